// The baked frame files through the test host's file streams: the chunk
// layout read back by a walker of the file format's own, the frames read
// back, and damaged files that must fail cleanly.
#include "plugins/cloth/baked_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/kit/matrix_utils.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
std::uint32_t MakeFourCC(const char* s) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 | std::uint32_t(b.at(at + 2)) << 8 |
         b.at(at + 3);
}
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(v >> (24 - 8 * i));
}
double BeF64(const Bytes& b, std::size_t at) {
  std::uint64_t u = std::uint64_t(Be32(b, at)) << 32 | Be32(b, at + 4);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// A chunk as the file's table lays it out: id, size (of what follows), parent.
struct Chunk {
  std::uint32_t id, parent;
  std::int32_t size;
  std::size_t offset;  // of the id
  std::vector<Chunk> children;
  std::size_t Body() const { return offset + 12; }
};

bool IsContainer(std::uint32_t id) {
  for (const char* c : {"FRAM", "GRUP", "NRML", "UVWM", "VCOL", "BLUR"})
    if (id == MakeFourCC(c)) return true;
  return false;
}

std::vector<Chunk> Walk(const Bytes& b, std::size_t from, std::size_t to) {
  std::vector<Chunk> out;
  while (from + 12 <= to) {
    Chunk c{Be32(b, from), Be32(b, from + 8), std::int32_t(Be32(b, from + 4)), from, {}};
    if (c.size < 4 || from + 8 + std::size_t(c.size) > to) break;
    if (IsContainer(c.id)) c.children = Walk(b, from + 12, from + 8 + std::size_t(c.size));
    out.push_back(c);
    from += 8 + std::size_t(c.size);
  }
  return out;
}

std::string Ids(const std::vector<Chunk>& chunks) {
  std::string s;
  for (const Chunk& c : chunks) {
    const std::uint32_t id = c.id;
    s += std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)} + " ";
  }
  return s;
}

const Chunk& Child(const Chunk& c, const char* id, int nth = 0) {
  for (const Chunk& k : c.children)
    if (k.id == MakeFourCC(id) && nth-- == 0) return k;
  static const Chunk none{};
  ADD_FAILURE() << "no " << id;
  return none;
}

// A 2 x 2 quad in triangles, with texture values and face colours.
ObjectMesh QuadMesh(float lift) {
  ObjectMesh m;
  for (int i = 0; i < 4; ++i) *m.vertices.ElemNew() = MeshVertex{0, float(i % 2), float(i / 2), lift * i};
  const std::int32_t a[4] = {0, 1, 3, 0}, b[4] = {0, 3, 2, 0};
  m.facets.ElemNew();
  m.facets.ElemNew();
  m.SetFacet(0, 0xFF112233, 3, a);
  m.SetFacet(1, 0xFF445566, 3, b);
  VertexMap& uv = m.GetAttributeMap(kMapTexture, 4);
  m.CopyFacetsInto(uv);
  for (int i = 0; i < 4; ++i) *uv.values.ElemNew() = Vec3f{0.25f * i, 0.5f, 0};
  return m;
}

struct Matrices {
  double m[6][16];
  Matrices() {
    for (auto& x : m) SetIdentity(x);
  }
};

// Sets the model state for a frame; identity again when the test ends.
struct ModelState {
  explicit ModelState(std::int32_t frame, const Matrices& ms = Matrices()) { Set(frame, ms); }
  ~ModelState() { Set(0, Matrices()); }
  static void Set(std::int32_t frame, const Matrices& ms) {
    PlugInSetModelRecord r{};
    r.frame = frame;
    r.time = frame / 24.0;
    r.frameDuration = 1.0 / 24;
    std::memcpy(r.matrix, ms.m, sizeof r.matrix);
    ModelTransformState::Get().Set(r);
  }
};

TW_Stream Open(const char* name, std::int32_t mode) {
  TW_FileRef f = TW_MakeFileRef(TW_GetHomeDirectory(), name, 0, "gnm");
  TW_Stream s = TW_OpenFileStream(f, mode);
  TW_DestroyFileRef(f);
  return s;
}

std::int32_t Write(std::int32_t frame, ObjectMesh mesh, const char* name = "1.gnm",
                   const Matrices& ms = Matrices()) {
  ModelState state(frame, ms);
  return WriteBakedFrame(Open(name, TestFiles().count(name) ? 2 : 1), mesh);
}

std::int32_t Read(TestHost& host, std::int32_t frame, std::uint32_t maps = kGenerateTexture,
                  const char* name = "1.gnm", const Matrices& ms = Matrices()) {
  ModelState state(frame, ms);
  host.addedVertices.clear();
  return ReadBakedFrame(Open(name, 0), 0, maps);
}

class BakedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { TestFiles().clear(); }
  void TearDown() override {
    EXPECT_EQ(TestOpenStreams(), 0);
    SetTestFileWriteBudget(-1);
  }
  TestHost host;
};

TEST_F(BakedFileTest, TheSecondFrameSharesTheStillChunksOfTheFirst) {
  RunInCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    const Bytes one = TestFiles()["1.gnm"];
    std::vector<Chunk> top = Walk(one, 0, one.size());
    ASSERT_EQ(Ids(top), "HEAD FRAM ");
    EXPECT_EQ(top[0].size, 20);
    EXPECT_EQ(top[0].parent, 0u);
    EXPECT_EQ(Be32(one, 12), 0x00010000u);
    EXPECT_DOUBLE_EQ(BeF64(one, 16), 1.0 / 24);
    EXPECT_EQ(top[1].offset + 8 + std::size_t(top[1].size), one.size());
    EXPECT_EQ(Ids(top[1].children), "FTIM MATC MATG MATB GRUP ");
    EXPECT_EQ(Ids(Child(top[1], "GRUP").children), "MATG MATB MATP VERT FACE FCOL UVWM ");

    // Frame 2 adds normals: a kind the first frame lacks is written in full.
    ObjectMesh second = QuadMesh(1);
    VertexMap& normals = second.GetAttributeMap(kMapNormal, 4);
    second.CopyFacetsInto(normals);
    for (int i = 0; i < 4; ++i) *normals.values.ElemNew() = Vec3f{0, 0, 1};
    ASSERT_EQ(Write(1, second), 0);
    const Bytes two = TestFiles()["1.gnm"];
    ASSERT_EQ(Bytes(two.begin(), two.begin() + std::ptrdiff_t(one.size())), one);
    top = Walk(two, 0, two.size());
    ASSERT_EQ(Ids(top), "HEAD FRAM FRAM ");
    EXPECT_EQ(top[2].parent, MakeFourCC("HEAD"));
    EXPECT_EQ(Ids(top[2].children), "FTIM MATC MATG MATB GRUP ");
    const Chunk& g1 = Child(top[1], "GRUP");
    const Chunk& g2 = Child(top[2], "GRUP");
    EXPECT_EQ(Ids(g2.children), "MATG MATB REFR VERT REFR REFR NRML REFR ");
    const char* shared[] = {"MATP", "FACE", "FCOL", "UVWM"};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(shared[i]);
      const Chunk& ref = Child(g2, "REFR", i);
      EXPECT_EQ(ref.parent, MakeFourCC("GRUP"));
      EXPECT_EQ(Be32(two, ref.Body()), Child(g1, shared[i]).offset);
    }
    EXPECT_EQ(Ids(Child(g2, "NRML").children), "FACE VERT ");
    EXPECT_EQ(Be32(two, Child(top[2], "FTIM").Body()), 1u);
  });
}

}  // namespace
