// The baked frame files through the test host's file streams: the chunk
// layout read back by a walker of the file format's own, the frames read
// back, and damaged files that must fail cleanly.
#include "plugins/cloth/baked_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/cloth/tests/cloth_test_host.h"
#include "plugins/kit/matrix_utils.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The first letter lands in the high byte, so "HEAD" is 0x48454144 and compares equal to an id
// read with Be32.
std::uint32_t MakeFourCC(const char* s) {
  return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
         std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// at() throws past the end of the file, which InCall turns into a test failure instead of a stray
// read.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 | std::uint32_t(b.at(at + 2)) << 8 |
         b.at(at + 3);
}
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(v >> (24 - 8 * i));
}
// The high word comes first; the bits are copied, not converted, into the double.
double BeF64(const Bytes& b, std::size_t at) {
  std::uint64_t u = std::uint64_t(Be32(b, at)) << 32 | Be32(b, at + 4);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// A chunk as the file's table lays it out: id, size (of what follows), parent.
struct Chunk {
  std::uint32_t id, parent;
  // Counts the parent field and the body, so the next chunk starts at offset + 8 + size and no
  // whole chunk has a size below 4.
  std::int32_t size;
  std::size_t offset;  // of the id
  std::vector<Chunk> children;
  // Id, size and parent take four bytes each.
  std::size_t Body() const { return offset + 12; }
};

// The kinds whose body is itself a row of chunks; Walk treats the others as plain data.
bool IsContainer(std::uint32_t id) {
  for (const char* c : {"FRAM", "GRUP", "NRML", "UVWM", "VCOL", "BLUR"})
    if (id == MakeFourCC(c)) return true;
  return false;
}

// Reads the chunks that lie whole between from and to and stops at the first that does not fit, so
// a cut tail is left out of the result.
std::vector<Chunk> Walk(const Bytes& b, std::size_t from, std::size_t to) {
  std::vector<Chunk> out;
  while (from + 12 <= to) {
    // The members are declared id, parent, size, while the file holds id, size, parent: hence the
    // reads at +0, +8 and +4.
    Chunk c{Be32(b, from), Be32(b, from + 8), std::int32_t(Be32(b, from + 4)), from, {}};
    // The test for less than 4 comes first, so a negative size is not turned into a huge unsigned
    // one, and each round moves forward.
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
    // Each id is followed by a space, so the expected strings in the tests end with one too.
    s += std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)} + " ";
  }
  return s;
}

// Finds the nth child of that id, counted from 0. The result refers into c, so it lasts no longer
// than c does.
const Chunk& Child(const Chunk& c, const char* id, int nth = 0) {
  // nth-- is evaluated for matching ids alone, so children of other kinds do not use up the count.
  for (const Chunk& k : c.children)
    if (k.id == MakeFourCC(id) && nth-- == 0) return k;
  // A missing child fails the test but still yields an empty chunk, so the caller's expression can
  // be evaluated to its end.
  static const Chunk none{};
  ADD_FAILURE() << "no " << id;
  return none;
}

// A 2 x 2 quad in triangles, with texture values and face colours.
ObjectMesh QuadMesh(float lift) {
  ObjectMesh m;
  // Heights are 0, lift, 2 lift and 3 lift. Two meshes of different lift thus differ in their
  // vertices alone, which lets a second frame share the other chunks.
  for (int i = 0; i < 4; ++i) *m.vertices.ElemNew() = MeshVertex{0, float(i % 2), float(i / 2), lift * i};
  // With three corners to a facet, the fourth entry is filler.
  const std::int32_t a[4] = {0, 1, 3, 0}, b[4] = {0, 3, 2, 0};
  m.facets.ElemNew();
  m.facets.ElemNew();
  m.SetFacet(0, 0xFF112233, 3, a);
  m.SetFacet(1, 0xFF445566, 3, b);
  VertexMap& uv = m.GetAttributeMap(kMapTexture, 4);
  // The map gets the mesh's own corner indices, so value i below belongs to vertex i, and its u of
  // 0.25 * i tells which vertex a texture value came from.
  m.CopyFacetsInto(uv);
  for (int i = 0; i < 4; ++i) *uv.values.ElemNew() = Vec3f{0.25f * i, 0.5f, 0};
  return m;
}

struct Matrices {
  double m[6][16];
  // All six start as identity, so a test sets just those it wants moved.
  Matrices() {
    for (auto& x : m) SetIdentity(x);
  }
};

// Sets the model state for a frame, and puts back the one before.
struct ModelState {
  // saved is a member and so is filled before the body runs Set; otherwise the destructor would
  // put back the test's own state.
  explicit ModelState(std::int32_t frame, const Matrices& ms = Matrices()) : saved(ModelTransformState::Get()) {
    Set(frame, ms);
  }
  ~ModelState() { ModelTransformState::Get() = saved; }
  const ModelTransformState saved;
  // Field by field: Set would ask the host for its kind, which the kit
  // keeps for the process.
  static void Set(std::int32_t frame, const Matrices& ms) {
    ModelTransformState& state = ModelTransformState::Get();
    state.frame = frame;
    // A fixed 24 frames a second: frame 12 is at 0.5 s. The header check in the first test expects
    // the same 1/24.
    state.time = frame / 24.0;
    state.frameDuration = 1.0 / 24;
    std::memcpy(state.matrix, ms.m, sizeof state.matrix);
    // The inverses are stored beside their matrices and have to follow them whenever the matrices
    // are replaced.
    InvertMatrix(state.inverse[0], state.matrix[0]);
    InvertMatrix(state.inverse[1], state.matrix[1]);
  }
};

// Mode 0 serves the reads, 1 a file that is not there yet and 2 an append to one that is.
TW_Stream Open(const char* name, std::int32_t mode) {
  TW_FileRef f = TW_MakeFileRef(TW_GetHomeDirectory(), name, 0, "gnm");
  TW_Stream s = TW_OpenFileStream(f, mode);
  TW_DestroyFileRef(f);
  return s;
}

// The mesh is taken by value, so a test can pass a temporary or write the same mesh again
// unchanged.
std::int32_t Write(std::int32_t frame, ObjectMesh mesh, const char* name = "1.gnm",
                   const Matrices& ms = Matrices()) {
  ModelState state(frame, ms);
  // Nothing here closes the stream: it is handed over to WriteBakedFrame, and TearDown checks that
  // none stays open.
  return WriteBakedFrame(Open(name, TestFiles().count(name) ? 2 : 1), mesh);
}

std::int32_t Read(TestHost& host, std::int32_t frame, std::uint32_t maps = kGenerateTexture,
                  const char* name = "1.gnm", const Matrices& ms = Matrices()) {
  ModelState state(frame, ms);
  // Cleared first, so the host's list holds the vertices of this read alone.
  host.addedVertices.clear();
  return ReadBakedFrame(Open(name, 0), 0, maps);
}

// RunInCall that fails the test when the body did not run to its end (the
// call never reached it, or it threw into the plug-in's frames).
void InCall(TestHost& host, const std::function<void()>& f) {
  bool ran = false;
  RunInCall(host, [&] {
    try {
      f();
      ran = true;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw " << e.what();
      // Raised here as well, so a throw is reported once, by its own message. A fatal assertion
      // inside f merely returns from f and also counts as having run.
      ran = true;
    }
  });
  ASSERT_TRUE(ran);
}

class BakedFileTest : public ::testing::Test {
 protected:
  // The file store outlives a single test, so each test starts by emptying it.
  void SetUp() override { TestFiles().clear(); }
  void TearDown() override {
    // Holds for the failing reads and writes too: an error path that leaves its stream open fails
    // here.
    EXPECT_EQ(TestOpenStreams(), 0);
    // Lifts a write limit that a test left set when it ended early.
    SetTestFileWriteBudget(-1);
  }
  TestHost host;
};

TEST_F(BakedFileTest, TheSecondFrameSharesTheStillChunksOfTheFirst) {
  InCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    const Bytes one = TestFiles()["1.gnm"];
    std::vector<Chunk> top = Walk(one, 0, one.size());
    ASSERT_EQ(Ids(top), "HEAD FRAM ");
    // 20 bytes follow the size field, so the whole chunk takes 28; a later test cuts the file to
    // just that.
    EXPECT_EQ(top[0].size, 20);
    EXPECT_EQ(top[0].parent, 0u);
    EXPECT_EQ(Be32(one, 12), 0x00010000u);
    EXPECT_DOUBLE_EQ(BeF64(one, 16), 1.0 / 24);
    // The frame's size reaches exactly to the end of the file, with no stray bytes after it.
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
    // An append leaves the bytes already in the file as they were.
    ASSERT_EQ(Bytes(two.begin(), two.begin() + std::ptrdiff_t(one.size())), one);
    top = Walk(two, 0, two.size());
    ASSERT_EQ(Ids(top), "HEAD FRAM FRAM ");
    EXPECT_EQ(top[2].parent, MakeFourCC("HEAD"));
    EXPECT_EQ(Ids(top[2].children), "FTIM MATC MATG MATB GRUP ");
    const Chunk& g1 = Child(top[1], "GRUP");
    const Chunk& g2 = Child(top[2], "GRUP");
    // A REFR stands where the shared chunk would be. Going from lift 0 to 1 changed the vertices,
    // so VERT is written again, and NRML has nothing earlier to point to.
    EXPECT_EQ(Ids(g2.children), "MATG MATB REFR VERT REFR REFR NRML REFR ");
    // In the order of the REFR chunks, so the nth name goes with the nth reference.
    const char* shared[] = {"MATP", "FACE", "FCOL", "UVWM"};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(shared[i]);
      const Chunk& ref = Child(g2, "REFR", i);
      EXPECT_EQ(ref.parent, MakeFourCC("GRUP"));
      // The body of a reference is the file offset of the first frame's chunk, counted to its id.
      EXPECT_EQ(Be32(two, ref.Body()), Child(g1, shared[i]).offset);
    }
    EXPECT_EQ(Ids(Child(g2, "NRML").children), "FACE VERT ");
    // The frame number is the first value in FTIM.
    EXPECT_EQ(Be32(two, Child(top[2], "FTIM").Body()), 1u);
  });
}

Matrices Moved() {
  Matrices ms;
  // A quarter turn about z with a move by (5, -2, 3), which stands in the last four numbers. The
  // next two are a doubling with a move by 1 on each axis, and a quarter turn about x with a move
  // by 7 along y. Matrices 1, 2 and 4 stay identity.
  const double m0[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, -2, 3, 1};
  const double m3[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
  const double m5[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 7, 0, 1};
  std::memcpy(ms.m[0], m0, sizeof m0);
  std::memcpy(ms.m[3], m3, sizeof m3);
  std::memcpy(ms.m[5], m5, sizeof m5);
  return ms;
}

TEST_F(BakedFileTest, AStoredFrameReadsBackAsWritten) {
  InCall(host, [&] {
    const Matrices ms = Moved();
    for (std::int32_t f = 0; f < 3; ++f) ASSERT_EQ(Write(f, QuadMesh(float(f)), "1.gnm", ms), 0);
    // Starting at -1 shows that both ends were really filled in, since the expected first frame is
    // 0.
    std::int32_t first = -1, last = -1;
    EXPECT_EQ(GetBakedFrameRange(Open("1.gnm", 0), first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    // Placed through the model state it was stored under: the stored
    // shape comes back where it was.
    ASSERT_EQ(Read(host, 1, kGenerateTexture, "1.gnm", ms), 0);
    const ObjectMesh want = QuadMesh(1);
    ASSERT_EQ(host.addedVertices.size(), 4u);
    // Vertices are matched by position, not by order, so the test does not depend on the order in
    // which the reader hands them over.
    for (const HostAddVertexBlock& v : host.addedVertices) {
      bool found = false;
      for (std::int32_t i = 0; i < 4; ++i) {
        const MeshVertex& w = want.vertices.At(i);
        const double d = std::abs(v.position[0] - w.x) + std::abs(v.position[1] - w.y) + std::abs(v.position[2] - w.z);
        if (d < 1e-5) {
          found = true;
          // The u value proves that the texture stayed with its own vertex.
          EXPECT_NEAR(v.texture[0], 0.25 * i, 1e-6);
        }
      }
      EXPECT_TRUE(found) << v.position[0] << " " << v.position[1] << " " << v.position[2];
    }
    // A map kind the host did not ask for is not handed over.
    ASSERT_EQ(Read(host, 2, 0, "1.gnm", ms), 0);
    ASSERT_EQ(host.addedVertices.size(), 4u);
    for (const HostAddVertexBlock& v : host.addedVertices) EXPECT_EQ(v.texture[0], 0);
  });
}

TEST_F(BakedFileTest, AFrameStoredTwiceReadsTheEarlierCopy) {
  InCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    ASSERT_EQ(Write(1, QuadMesh(1)), 0);
    // Frame 1 is now in the file twice, with top heights of 3 and 15 (three times the lift);
    // reading 3 shows that the earlier copy was taken.
    ASSERT_EQ(Write(1, QuadMesh(5)), 0);
    ASSERT_EQ(Read(host, 1), 0);
    double top = 0;
    for (const HostAddVertexBlock& v : host.addedVertices) top = std::max(top, v.position[2]);
    EXPECT_FLOAT_EQ(top, 3);
  });
}

TEST_F(BakedFileTest, FilesThatHoldNoSuchFrameAreRefused) {
  InCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    // A well-formed file that lacks the frame answers -203, apart from a file with no frames
    // (-200) and one that does not start as expected (-102).
    EXPECT_EQ(Read(host, 7), -203);
    // 'HEAD' alone.
    Bytes& file = TestFiles()["1.gnm"];
    // Keeps the 28 bytes of the header chunk and drops the frame.
    file.resize(8 + 20);
    EXPECT_EQ(Read(host, 0), -200);
    file[0] = 'X';
    EXPECT_EQ(Read(host, 0), -102);
    // Naming the entry creates an empty file, which is refused like one with a wrong first id.
    TestFiles()["2.gnm"];
    EXPECT_EQ(Read(host, 0, 0, "2.gnm"), -102);
    EXPECT_TRUE(host.addedVertices.empty());
  });
}

// The chunk of the id among the second frame's group children.
std::size_t SecondFrameGroupChild(const Bytes& file, const char* id, int nth = 0) {
  // Entry 0 is the header and 1 the first frame, so the second frame is entry 2.
  const std::vector<Chunk> top = Walk(file, 0, file.size());
  return Child(Child(top.at(2), "GRUP"), id, nth).offset;
}

TEST_F(BakedFileTest, ReferencesThatDoNotLeadBackAreCorrupt) {
  InCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    ASSERT_EQ(Write(1, QuadMesh(1)), 0);
    const Bytes good = TestFiles()["1.gnm"];
    // The references run MATP, FACE, FCOL, UVWM, so number 1 stands for the faces and number 2 for
    // the colours.
    const std::size_t faceRef = SecondFrameGroupChild(good, "REFR", 1), colourRef = SecondFrameGroupChild(good, "REFR", 2);
    const std::size_t firstFrame = Walk(good, 0, good.size()).at(1).offset;
    struct Case {
      const char* name;
      // The offset of the reference to change, and below it the offset it is made to point to.
      std::size_t at;
      std::size_t target;
    } cases[] = {
        {"to itself", faceRef, faceRef},
        {"forward to the next reference", faceRef, colourRef},
        {"back to a reference", colourRef, faceRef},
        {"into the middle of a chunk", faceRef, Walk(good, 0, good.size()).at(1).children.at(4).offset + 20},
        {"to a chunk of another parent", faceRef, firstFrame},
        {"before the file", faceRef, std::size_t(-8)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Bytes bad = good;
      // Body of the reference, after its 12 header bytes. The target is cut to 32 bits, so -8 is
      // stored as 0xFFFFFFF8.
      PutBe32(bad, c.at + 12, std::uint32_t(c.target));
      TestFiles()["1.gnm"] = bad;
      EXPECT_EQ(Read(host, 1), -103);
      EXPECT_TRUE(host.addedVertices.empty());
    }
    // The untouched file still reads, so the failures above came from the changed offsets and not
    // from the setup.
    TestFiles()["1.gnm"] = good;
    EXPECT_EQ(Read(host, 1), 0);
  });
}

TEST_F(BakedFileTest, CountsAndIndicesOutsideTheirChunkAreCorrupt) {
  InCall(host, [&] {
    ObjectMesh eight = QuadMesh(0);
    // Four more vertices that no face uses: the file holds 8, while the host is given the 4 that
    // faces name.
    for (int i = 0; i < 4; ++i) *eight.vertices.ElemNew() = MeshVertex{0, 9, 9, float(i)};
    ASSERT_EQ(Write(0, eight), 0);
    const Bytes good = TestFiles()["1.gnm"];
    // Copied, not referenced: the vector from Walk is gone at the end of the statement.
    const Chunk group = Child(Walk(good, 0, good.size()).at(1), "GRUP");
    const Chunk vert = Child(group, "VERT"), face = Child(group, "FACE"), uv = Child(group, "UVWM");
    // 104 bytes: the parent, the count and eight vertices of three floats.
    ASSERT_EQ(vert.size, 4 + 4 + 8 * 12);
    ASSERT_EQ(Read(host, 0), 0);
    ASSERT_EQ(host.addedVertices.size(), 4u);  // those in a face
    struct Case {
      const char* name;
      // Offsets count from the chunk's body: the face count at 0, the first face's corner count at
      // 4 and its first index at 8.
      std::size_t at;
      std::uint32_t value;
    } cases[] = {
        {"2^30 vertices", vert.Body(), 1u << 30},
        {"a negative vertex count", vert.Body(), 0xFFFFFFFFu},
        {"2^30 faces", face.Body(), 1u << 30},
        {"a face naming vertex 8 of 8", face.Body() + 8, 8},
        {"a face with five corners", face.Body() + 4, 5},
        {"a map value past the map's", Child(uv, "FACE").Body() + 12, 4},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Bytes bad = good;
      PutBe32(bad, c.at, c.value);
      TestFiles()["1.gnm"] = bad;
      // Reset for each file, so the peak checked below belongs to this read.
      host.largestAllocation = 0;
      EXPECT_EQ(Read(host, 0), -103);
      // At 12 bytes a vertex, 2^30 of them would ask for 12 GiB; staying under 1 MiB shows that
      // the count is checked against the chunk before memory is taken.
      EXPECT_LT(host.largestAllocation, 1 << 20);
      EXPECT_TRUE(host.addedVertices.empty());
    }
  });
}

TEST_F(BakedFileTest, AnAppendCutShortLosesOnlyItsOwnFrame) {
  InCall(host, [&] {
    for (std::int32_t f = 0; f < 3; ++f) ASSERT_EQ(Write(f, QuadMesh(float(f))), 0);
    const Bytes whole = TestFiles()["1.gnm"];
    // Header, then three frames: entry 3 is the last one.
    const std::size_t third = Walk(whole, 0, whole.size()).at(3).offset;
    // From one byte of the third frame to all but its last byte, so the tail is broken at each
    // possible place.
    for (std::size_t cut = third + 1; cut < whole.size(); ++cut) {
      SCOPED_TRACE(cut);
      TestFiles()["1.gnm"] = Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
      BakeIndex index;
      ASSERT_EQ(ScanBakedFile(Open("1.gnm", 0), index, nullptr), 0);
      ASSERT_EQ(index.frames.Count(), 2);
      EXPECT_EQ(Read(host, 1), 0);
      ASSERT_EQ(Write(2, QuadMesh(2)), 0);
      // The new append starts where the broken tail began and leaves nothing of it: the file is
      // byte for byte the uncut one.
      ASSERT_EQ(TestFiles()["1.gnm"], whole);
    }
  });
}

TEST_F(BakedFileTest, AFailedWriteIsReported) {
  InCall(host, [&] {
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    // The budget runs out before the second frame is complete, and -1 lifts it again.
    SetTestFileWriteBudget(100);
    EXPECT_EQ(Write(1, QuadMesh(1)), -2);
    SetTestFileWriteBudget(-1);
    // The broken frame is a tail the next append writes over.
    ASSERT_EQ(Write(1, QuadMesh(1)), 0);
    EXPECT_EQ(Read(host, 1), 0);
  });
}

// Every byte of a two-frame file with maps changed to values a damaged or
// hostile file holds, and the file cut at every length: each read and the
// append after it end with 0 or an error, allocate only what the file can
// hold, and hand the host only faces whose corners it was given.
TEST_F(BakedFileTest, EveryDamagedByteAndEveryCutEndsCleanly) {
  InCall(host, [&] {
    // The normals are new in this frame, so the file holds references as well as chunks written in
    // full, and damage reaches both.
    ObjectMesh second = QuadMesh(1);
    VertexMap& normals = second.GetAttributeMap(kMapNormal, 4);
    second.CopyFacetsInto(normals);
    for (int i = 0; i < 4; ++i) *normals.values.ElemNew() = Vec3f{0, 0, 1};
    ASSERT_EQ(Write(0, QuadMesh(0)), 0);
    ASSERT_EQ(Write(1, second), 0);
    const Bytes good = TestFiles()["1.gnm"];
    // Asks for all four map kinds, so the reader does not pass over a damaged map as unwanted.
    const std::uint32_t every = kGenerateNormals | kGenerateTexture | kGenerateColours | kGenerateBlur;
    const auto tryFile = [&](const Bytes& bad) {
      for (std::int32_t frame : {0, 1}) {
        // Put back for each frame, because the append at the end of the round changes the file.
        TestFiles()["1.gnm"] = bad;
        host.largestAllocation = 0;
        host.addedFaces.clear();
        ModelState state(frame);
        host.addedVertices.clear();
        const std::int32_t e = ReadBakedFrame(Open("1.gnm", 0), 2, every);
        // Success is allowed: a changed byte in a coordinate, for one, leaves a file that still
        // reads.
        ASSERT_LE(e, 0);
        ASSERT_LT(host.largestAllocation, 1 << 20);
        for (const HostAddFaceBlock& f : host.addedFaces) {
          // The host's vertex indices start at 1, so the highest allowed below equals the number
          // of vertices added.
          ASSERT_TRUE(f.vertexCount >= 1 && f.vertexCount <= 4);
          for (int k = 0; k < f.vertexCount; ++k)
            ASSERT_TRUE(f.index[k] >= 1 && std::size_t(f.index[k]) <= host.addedVertices.size()) << f.index[k];
        }
      }
      // The run's next append over the damage.
      ASSERT_LE(Write(2, QuadMesh(2)), 0);
    };
    for (std::size_t at = 0; at < good.size(); ++at)
      for (int change = 0; change < 5; ++change) {
        Bytes bad = good;
        // The ends of the signed and unsigned byte ranges, and the old value with its lowest bit
        // flipped, which gives a count or index off by one.
        const std::uint8_t values[] = {0x00, 0xFF, 0x80, 0x7F, std::uint8_t(good[at] ^ 1)};
        bad[at] = values[change];
        SCOPED_TRACE(testing::Message() << "byte " << at << " set to " << int(bad[at]));
        tryFile(bad);
        // A fatal assertion returns from tryFile alone, so without this check one fault would be
        // reported again for the bytes that follow.
        if (HasFatalFailure()) return;
      }
    // Starts at 0, the empty file.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "cut at " << cut);
      tryFile(Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)));
      if (HasFatalFailure()) return;
    }
  });
}

TEST_F(BakedFileTest, VerticesAreStoredInTheGroupsLocalSpaceAndTheLiveMeshIsKept) {
  struct Case {
    const char* name;
    std::array<double, 16> world;
    // The world x of 1 taken back through the group's matrix: moved by 10, it is stored as 1 - 10
    // = -9. The all-zero matrix has no inverse, so there the 1 is stored as it is.
    float storedX;  // of vertex 1, at x = 1 in the world
  } cases[] = {
      {"moved by 10 along x", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}, -9},
      {"singular: the mesh's own identity stands", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases open the same name in the mode for a new file.
    TestFiles().clear();
    InCall(host, [&] {
      ObjectMesh mesh = QuadMesh(0);
      mesh.groupBlock.group = 77;
      // The test host's transform for group 77, the group this mesh claims to belong to.
      host.objectTransforms[77] = c.world;
      ModelState state(0);
      ASSERT_EQ(WriteBakedFrame(Open("1.gnm", 1), mesh), 0);
      const ObjectMesh want = QuadMesh(0);
      for (std::int32_t i = 0; i < 4; ++i) {
        // The change to local space must not show in the caller's mesh, which the run goes on
        // using after the write.
        EXPECT_NEAR(mesh.vertices.At(i).x, want.vertices.At(i).x, 1e-6);
        EXPECT_NEAR(mesh.vertices.At(i).y, want.vertices.At(i).y, 1e-6);
      }
      const Bytes& file = TestFiles()["1.gnm"];
      const Chunk vert = Child(Child(Walk(file, 0, file.size()).at(1), "GRUP"), "VERT");
      // Past the count (4 bytes) and vertex 0 (12 bytes) lies the x of vertex 1.
      const std::uint32_t x = Be32(file, vert.Body() + 4 + 12);
      float stored;
      std::memcpy(&stored, &x, 4);
      EXPECT_FLOAT_EQ(stored, c.storedX);
    });
  }
}

}  // namespace
