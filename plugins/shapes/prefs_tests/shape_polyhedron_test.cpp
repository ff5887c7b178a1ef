// The polyhedron texts over a host whose resource file holds one text:
// what each block sends, and texts cut or broken anywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "plugins/abi/host_api.h"
#include "plugins/kit/api/plugin_controls.h"
#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_params.h"
#include "plugins/kit/tests/host/instance_blocks.h"
#include "plugins/shapes/tools/polyhedra/polyhedron_text.h"
#include "plugins/shapes/tools/polyhedra/uniform_polyhedra.h"

namespace {

// Runs ShapeMain against a fake host made of two globals: gResources lends one polyhedron text as
// the plug-in's resource, and gMesh collects the vertices and faces that come back through Answer.
// A test sets the text and the parameters, Generate empties the mesh and sends kPlugIn_GENM, and
// the test counts faces by their number of vertices. The resource functions count what they lend
// and take back, which ExpectAllGivenBack compares after a run. The INIT call in SetUp has to come
// first, since P() reads the parameters from the instance data.
struct ResourceHost {
  bool fileThere = true, resourceThere = true;
  std::string text;
  int gets = 0, releases = 0, opens = 0, closes = 0;
  std::set<void*> lent;
} gResources;

struct Vertex {
  double p[3], n[3];
};
struct Face {
  int count;
  std::int32_t index[4];
};
struct MeshHost : InstanceBlocks {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  // Addresses handed out by kHost_MMAL and not yet freed; what remains after a test is freed in
  // TearDown.
  std::set<void*> blocks;
} gMesh;

// The host callback. Codes without a case answer 0 and leave their block unchanged, so the plug-in
// sees them as successful.
std::int32_t Answer(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_ALOC: return gMesh.Allocate(block);
    case kHost_CREA: static_cast<HostCreatorBlock*>(block)->kind = kHostKindAnimator; return 0;
    case kHost_ADDV: {
      auto* b = static_cast<HostAddVertexBlock*>(block);
      Vertex v;
      std::memcpy(v.p, b->position, sizeof v.p);
      std::memcpy(v.n, b->normal, sizeof v.n);
      gMesh.vertices.push_back(v);
      // Indices start at 1: the size is taken after the push, so the first vertex gets 1. Tests
      // subtract 1 before they look a vertex up.
      b->index = std::int32_t(gMesh.vertices.size());
      return 0;
    }
    case kHost_ADDF: {
      auto* b = static_cast<HostAddFaceBlock*>(block);
      Face f{b->vertexCount, {}};
      // Copies all four slots whatever the count; only the first count entries belong to the face.
      std::memcpy(f.index, b->index, sizeof f.index);
      gMesh.faces.push_back(f);
      return 0;
    }
    case kHost_MMAL: {
      auto* b = static_cast<HostMemAllocBlock*>(block);
      // realloc may move the block, so the old address leaves the set before the call and the new
      // one enters after it. A null block erases nothing and becomes a first allocation.
      gMesh.blocks.erase(b->block);
      b->block = std::realloc(b->block, std::size_t(b->size));
      gMesh.blocks.insert(b->block);
      return 0;
    }
    case kHost_MFRE: {
      void* gone = static_cast<HostMemFreeBlock*>(block)->block;
      // Exactly one entry must go: a second free of the same block, or a pointer this host never
      // gave, fails here.
      EXPECT_EQ(gMesh.blocks.erase(gone), 1u);
      std::free(gone);
      return 0;
    }
    default: return 0;
  }
}

// The size passed to ShapeMain comes from the record's static type, so the argument has to be the
// concrete record for that selector.
template <class T>
std::int32_t Call(std::uint32_t selector, T& record) {
  gMesh.Fill(record, Answer);
  return ShapeMain(selector, sizeof record, &record);
}

}  // namespace

// The kit's opening of the plug-in's resource file, whose calls the link
// sends here.
extern "C" TW_ResourceFileRef __wrap__Z22OpenPluginResourceFilePKc(const char* name) {
  // The function's name is the linker's __wrap_ prefix on the mangled symbol. A changed name or
  // parameter list in OpenPluginResourceFile changes that symbol, and this one must follow.
  EXPECT_STREQ(name, "Gandry");
  if (!gResources.fileThere) return nullptr;
  ++gResources.opens;
  // The reference only has to be non-null; the functions below ignore it.
  return reinterpret_cast<TW_ResourceFileRef>(&gResources);
}
void TW_CloseResourceFile(TW_ResourceFileRef) { ++gResources.closes; }
void* TW_GetResource(TW_ResourceFileRef, uint32_t type, int32_t id, int32_t* size) {
  EXPECT_EQ(type, Atlas::MakeFourCC("objc"));
  EXPECT_EQ(id, 1001);
  if (!gResources.resourceThere) return nullptr;
  // Counted only when something is lent, so a null answer needs no release.
  ++gResources.gets;
  // Exactly the text's bytes, no terminator: a read past them is caught.
  void* copy = std::malloc(std::max<std::size_t>(gResources.text.size(), 1));
  // malloc(0) may return null, so at least 1 byte is asked for: an empty text still arrives as a
  // non-null resource of size 0.
  std::memcpy(copy, gResources.text.data(), gResources.text.size());
  *size = int32_t(gResources.text.size());
  gResources.lent.insert(copy);
  return copy;
}
int32_t TW_ReleaseResource(void* data) {
  ++gResources.releases;
  // Fails on a second release or on a pointer that was never lent.
  EXPECT_EQ(gResources.lent.erase(data), 1u);
  std::free(data);
  return 0;
}

namespace {

// The regular tetrahedron, its faces counter-clockwise seen from outside.
std::string Tetrahedron(bool ballsHeader = true, bool facesHeader = true) {
  // Alternate corners of a cube of side 2. Each string carries its closing bracket, so the callers
  // below add only the opening one.
  const char* p[4] = {"1, 1, 1>", "1, -1, -1>", "-1, 1, -1>", "-1, -1, 1>"};
  std::string t = "Tetrahedron           \r";  // 22 characters
  // Pairs with a < b name each edge once: 3 + 2 + 1 = 6 cylinders.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) t += std::string("cylinder{<") + p[a] + ",<" + p[b] + ", r}\r";
  t += "}\r";
  // Without the header the spheres and the closing brace are still written, which gives a block
  // with no start.
  if (ballsHeader) t += "#declare BALLS = union{\r";
  for (const char* q : p) t += std::string("sphere{<") + q + ", r}\r";
  t += "}\r";
  if (facesHeader) t += "#declare FACES = union{\r";
  // The first face has sides (0, -2, -2) and (-2, 0, -2), whose cross product is (4, 4, -4). Its
  // dot product with corner 0 is 4, so it faces outward.
  const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
  for (const auto& f : faces) t += std::string("triangle{<") + p[f[0]] + ",<" + p[f[1]] + ",<" + p[f[2]] + "}\r";
  t += "}\r";
  return t;
}

class Polyhedra : public ::testing::Test {
 protected:
  void SetUp() override {
    gResources = ResourceHost{};
    gResources.text = Tetrahedron();
    // Drops the previous test's instance, so INIT begins with no parameters.
    gMesh.data.clear();
    gMesh.second.clear();
    PlugInPlainRecord init{};
    ASSERT_EQ(Call(kPlugIn_INIT, init), 0);
    P().kind = kShapePolyhedron;
    P().stickMode = 1, P().ballMode = 2, P().emitFaces = 1;
  }
  void TearDown() override {
    for (void* b : gMesh.blocks) std::free(b);  // the instance's scratch table
    gMesh.blocks.clear();
  }
  // Points straight into the instance data, so a change takes effect at the next Generate. It is
  // valid only after INIT.
  ShapeParams& P() { return *reinterpret_cast<ShapeParams*>(gMesh.data.data()); }
  // Empties the mesh first, so the counts belong to one run; the parameters stay as the test left
  // them.
  std::int32_t Generate() {
    gMesh.vertices.clear();
    gMesh.faces.clear();
    PlugInGenerateModelRecord genm{};
    return Call(kPlugIn_GENM, genm);
  }
  int Faces(int count) const {
    int n = 0;
    for (const Face& f : gMesh.faces) n += f.count == count;
    return n;
  }
  void ExpectAllGivenBack() const {
    EXPECT_EQ(gResources.gets, gResources.releases);
    EXPECT_TRUE(gResources.lent.empty());
    EXPECT_EQ(gResources.opens, gResources.closes);
    // The one block left belongs to the instance and is expected after failed runs too.
    EXPECT_EQ(gMesh.blocks.size(), 1u) << "only the scratch table kept";
  }
};

TEST_F(Polyhedra, TheTetrahedronsBlocks) {
  ASSERT_EQ(Generate(), 0);
  // Sticks are two-vertex faces, spikes of ball mode 2 too: 6 + 4.
  EXPECT_EQ(Faces(2), 10);
  EXPECT_EQ(Faces(3), 4);
  for (const Face& f : gMesh.faces) {
    if (f.count != 3) continue;
    const Vertex& a = gMesh.vertices[std::size_t(f.index[0] - 1)];
    EXPECT_GT(a.n[0] * a.p[0] + a.n[1] * a.p[1] + a.n[2] * a.p[2], 0.0) << "outward";
    EXPECT_NEAR(std::sqrt(a.n[0] * a.n[0] + a.n[1] * a.n[1] + a.n[2] * a.n[2]), 1.0, 1e-12);
  }
  ExpectAllGivenBack();

  // Balls as points: every position scales, the flat normals stay.
  P().ballMode = 1;
  ASSERT_EQ(Generate(), 0);
  // A copy, because the next Generate empties gMesh.vertices. Both runs send vertices in the same
  // order, so they compare by index.
  const std::vector<Vertex> unscaled = gMesh.vertices;
  P().solidScale = 2 * P().solidScale;
  ASSERT_EQ(Generate(), 0);
  ASSERT_EQ(gMesh.vertices.size(), unscaled.size());
  for (std::size_t i = 0; i < unscaled.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(gMesh.vertices[i].p[k], 2 * unscaled[i].p[k], 1e-9);
      EXPECT_NEAR(gMesh.vertices[i].n[k], unscaled[i].n[k], 1e-12);
    }
}

TEST_F(Polyhedra, OnlyFacesSkipsTheOtherBlocks) {
  P().stickMode = 0, P().ballMode = 0;
  ASSERT_EQ(Generate(), 0);
  EXPECT_EQ(Faces(3), 4);
  // The total equals the triangle count, so no two-vertex face was sent.
  EXPECT_EQ(gMesh.faces.size(), 4u);
  ExpectAllGivenBack();
}

TEST_F(Polyhedra, MissingFileOrResourceAnswersSix) {
  gResources.fileThere = false;
  EXPECT_EQ(Generate(), kPlugInResourceErr);
  EXPECT_TRUE(gMesh.vertices.empty());
  // Now the file opens but the resource is null, so the plug-in has to close the file with nothing
  // to release.
  gResources.fileThere = true, gResources.resourceThere = false;
  EXPECT_EQ(Generate(), kPlugInResourceErr);
  EXPECT_TRUE(gMesh.vertices.empty());
  ExpectAllGivenBack();
}

TEST_F(Polyhedra, CutOrBrokenTextsStayWithinTheirBytes) {
  const std::string whole = Tetrahedron();
  std::vector<std::string> texts;
  // Each cut from 1 byte to one short of the whole; the empty text has another answer and is tried
  // last.
  for (std::size_t n = 1; n < whole.size(); ++n) texts.push_back(whole.substr(0, n));
  texts.push_back(Tetrahedron(false, true));
  texts.push_back(Tetrahedron(true, false));
  std::string badNumber = whole;
  // The first match is in the second cylinder, between corners 0 and 2, so the stick block breaks
  // while the faces stay whole.
  badNumber.replace(badNumber.find("-1, 1, -1"), 2, "x1");
  texts.push_back(badNumber);
  std::size_t lastFaces = 0;
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.size());
    gResources.text = t;
    ASSERT_EQ(Generate(), 0);
    // Upper bounds only, since the number of items that survive depends on where the cut falls.
    EXPECT_LE(Faces(3), 4);
    EXPECT_LE(Faces(2), 10);
    // Overwritten on each pass; the check after the loop relies on badNumber being the last text.
    lastFaces = std::size_t(Faces(3));
    ExpectAllGivenBack();
  }
  EXPECT_EQ(lastFaces, 4u) << "a number that cannot be read ends only its own block";
  gResources.text.clear();  // an empty text is no polyhedron
  EXPECT_EQ(Generate(), kPlugInResourceErr);
  ExpectAllGivenBack();
}

// Numbers a damaged text holds that are no finite double, and a scale that
// takes a point beyond one, end their block: no vertex is sent non-finite.
TEST_F(Polyhedra, OnlyFiniteVerticesAreSent) {
  struct Case {
    const char* number;
    double scale;
    int faces;  // triangles sent: the damaged one is the first
  };
  // A double ends near 1.8e308. 1e999 is beyond it when read, 1e300 * 1e10 = 1e310 only after
  // scaling, while 1 * 1e100 fits and all 4 triangles arrive.
  const Case cases[] = {
      {"nan", 1.0, 0},      {"inf", 1.0, 0},          {"-infinity", 1.0, 0}, {"1e999", 1.0, 0},
      {"1e300", 1e10, 0},   {"1e250", 1e100, 0},      {"1", 1e100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::string text = Tetrahedron();
    // "triangle{<" has 10 characters, so this replaces the x of the first triangle's first corner.
    text.replace(text.find("triangle{<1, 1, 1>") + 10, 1, c.number);
    gResources.text = text;
    P().solidScale = c.scale;
    ASSERT_EQ(Generate(), 0);
    for (const Vertex& v : gMesh.vertices)
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::isfinite(v.p[k]));
        ASSERT_TRUE(std::isfinite(v.n[k]));
      }
    EXPECT_EQ(Faces(3), c.faces);
    ExpectAllGivenBack();
  }
}

// The texts the build computes, through the plug-in: a ball and a spike
// per vertex, a stick per edge and the text's triangles.
TEST_F(Polyhedra, TheGeneratedTextsSendTheirSolids) {
  for (const char* name : {"tetrahedron", "cube", "truncated icosahedron", "great dodecahedron"}) {
    SCOPED_TRACE(name);
    const polyhedra::Symbol* symbol = nullptr;
    for (const auto& s : polyhedra::Symbols())
      if (std::string(s.name) == name) symbol = &s;
    ASSERT_NE(symbol, nullptr);
    const polyhedra::Polyhedron p = polyhedra::Build(*symbol);
    gResources.text = polyhedra::SceneText(p);
    ASSERT_EQ(Generate(), 0);
    // SetUp's ball mode 2 gives a spike per vertex: the cube sends 12 + 8 = 20 two-vertex faces.
    EXPECT_EQ(std::size_t(Faces(2)), p.edges.size() + p.vertices.size());
    EXPECT_EQ(std::size_t(Faces(3)), polyhedra::Triangles(p).size());
    ExpectAllGivenBack();
  }
  // The great dodecahedron's polygons: Euler characteristic -6.
  const polyhedra::Polyhedron great = polyhedra::Build(polyhedra::Symbols()[34]);
  EXPECT_EQ(great.name, "great dodecahedron");
  EXPECT_EQ(int(great.vertices.size()) - int(great.edges.size()) + int(great.faces.size()), -6);
}

}  // namespace
