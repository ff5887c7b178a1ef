// The database baker: edge and triangle subdivision, the records it writes
// (read back by a walker of the test's own) and its limits.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "geometry_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonBakedTree.h"
#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/Source/ShadeContext.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, so callers see a missing file as a size
// of 0 or a failed record, not as an error of its own.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One GRUP record as the test reads it.
struct GroupRecord {
  // size leaves out the tag and itself, so a record takes size + 8 bytes of the file. dataSize is
  // vertBytes + faceBytes. vertices counts the group's coordinates, while the baked points number
  // vertBytes / 8, which can be more.
  std::uint32_t size, vertices, facets, dataSize, vertBytes, faceBytes;
  std::vector<std::int32_t> words;
};

// Reads the GRUP record at `at`, checking its tags; false when it is not one.
bool ReadRecord(const std::vector<std::uint8_t>& b, std::size_t at, GroupRecord* r) {
  // Offsets are relative to the record's start and nothing is bounds-checked here, so each use
  // below must follow a test that the bytes exist.
  auto be = [&](std::size_t k) { return Atlas::LoadBE32(b.data() + at + k); };
  if (at + 28 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "GRUP") return false;
  r->size = be(4), r->vertices = be(8), r->facets = be(12), r->dataSize = be(16), r->vertBytes = be(24);
  if (std::string(b.begin() + at + 20, b.begin() + at + 24) != "VERT") return false;
  // The FACE tag follows the VERT payload directly. The sum is made in size_t, so a huge vertBytes
  // gives a position past the end, which the next test refuses, and does not wrap to a small one.
  const std::size_t face = at + 28 + r->vertBytes;
  if (face + 8 > b.size() || std::string(b.begin() + face, b.begin() + face + 4) != "FACE") return false;
  r->faceBytes = be(28 + r->vertBytes + 4);
  if (face + 8 + r->faceBytes > b.size()) return false;
  // Words are appended to what r already holds, so a record must be read into a fresh GroupRecord.
  for (std::uint32_t k = 0; k < r->faceBytes / 4; ++k)
    r->words.push_back(static_cast<std::int32_t>(Atlas::LoadBE32(b.data() + face + 8 + 4 * k)));
  return true;
}

// Words of the tree at i, with each middle point checked against the point count.
std::size_t TreeWords(const std::vector<std::int32_t>& w, std::size_t i, std::uint32_t points, bool* ok) {
  // The comma expression clears the flag and returns 0 words, so a walk that has run off the end
  // stays where it is.
  if (i >= w.size()) return *ok = false, 0;
  const std::uint32_t code = static_cast<std::uint32_t>(w[i]);
  // A word of 0 is a leaf: no split, no middle point, one word long.
  if (code == 0) return 1;
  std::size_t total = 0, middle = 0;
  // Short form: the low two bits are the split edge, the next 15 the first child's words plus 2,
  // the top 15 the second child's words. The 2 stands for the node's own words, so the sum is the
  // whole tree. Children of 2 and 0 words give a code of 16 on edge 0, which reads back as 4 + 0 =
  // 4.
  if ((code & 3) != 3) {
    total = ((code >> 2) & 0x7FFF) + (code >> 17);
    middle = i + 1;
  } else {
    // Long form: the first count already includes the node's own 4 words, so the sum is again the
    // whole tree. The middle point is the fourth word.
    total = std::size_t(w[i + 1]) + std::size_t(w[i + 2]);
    middle = i + 3;
  }
  // This looks at the root node's middle point; the children are stepped over by their count. The
  // unsigned cast makes a negative index a large one, which fails the same comparison.
  if (middle >= w.size() || std::uint32_t(w[middle]) >= points) *ok = false;
  return total;
}

// Walks the words of facets of the given corner counts; the words used, or
// -1 when a corner or middle point is out of range.
std::int64_t WalkFacets(const GroupRecord& r, const std::vector<int>& corners) {
  // The limit for corners and middle points is r.vertices. A caller with a record from a file must
  // first set it to the number of baked points, because subdivision adds points beyond the group's
  // coordinates.
  std::size_t i = 0;
  bool ok = true;
  for (int n : corners) {
    // A quadrilateral is stored as two triangles, each with three corners and a tree of its own.
    // Points and lines store bare corners with no tree word after them.
    const int halves = n == 4 ? 2 : n == 3 ? 1 : 0;
    if (halves == 0) {
      // Once ok is false the && chain stops before indexing, so a walk past the end goes on
      // counting without reading.
      for (int k = 0; k < n; ++k, ++i) ok = ok && i < r.words.size() && std::uint32_t(r.words[i]) < r.vertices;
      continue;
    }
    for (int h = 0; h < halves; ++h) {
      for (int k = 0; k < 3; ++k, ++i) ok = ok && i < r.words.size() && std::uint32_t(r.words[i]) < r.vertices;
      i += TreeWords(r.words, i, r.vertices, &ok);
    }
  }
  // The caller compares the result with the number of words, since a walk that stays in range may
  // still end early.
  return ok ? std::int64_t(i) : -1;
}

// Rules that can be tested on plain values, without the threads, photon manager or folder that the
// next fixture sets up.
class PhotonBakerRules : public RendererTest {};

// Gives each test running render threads, a photon manager holding one baked light, and an empty
// folder. Tests build a group with Group, Vertex and Face in that order, then bake it through Bake
// or write a whole light file themselves.
class PhotonBakerTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    gRenderScene.RayTracingActive = true;
    // The preferences outlive the test, so the count is kept here and put back in TearDown. The
    // new count must be set before InitThreads.
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 4;
    InitThreads();
    StartManager();
    // The process id keeps test processes running at the same time out of each other's files.
    folder_ = fs::temp_directory_path().string() + "/baker-" + std::to_string(::getpid()) + "/";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the manager goes before the threads, and the base
    // fixture last.
    FinishPhotonManager();
    FinishThreads();
    RendererPreferences().threadCount = saved_;
    fs::remove_all(folder_);
    GeometryTest::TearDown();
  }
  // Looked up afresh on each call, because a test that restarts the manager replaces the list, and
  // a reference kept from before would dangle.
  PhotonLightEntry& Entry() { return thePhotonManager.Lights()[0]; }
  // A photon manager of the frame's start, holding the baked light.
  void StartManager() {
    // Also called in the middle of a test, after FinishPhotonManager, to begin another frame with
    // the same light.
    InitPhotonManager();
    PhotonLightEntry e;
    e.light = &light_;
    e.flags = kPhotonBaked | kPhotonBakedDataBase;
    float radius[2] = {0.4f, 0.4f};
    // Four blocks to go with the four threads of SetUp; a test that runs more threads has to
    // replace them. A failed ASSERT leaves this function but not the test that called it.
    for (int t = 0; t < 4; ++t) ASSERT_TRUE(PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), radius));
    ASSERT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    // Index 0 is the entry just appended, the one Entry returns.
    light_.photonMapIndex = 0;
  }

  // A group of ray-traced records, with stored vertex normals when smooth.
  static GroupRec* Group(bool smooth) {
    GroupRec* g = InitGroup(-1, nullptr, false);
    if (smooth) g->flags |= kGroupStoresNormals;
    // Normals lie behind the ray-traced coordinate record. A smooth group's stride grows by 16
    // bytes for them, of which a normal's three floats take 12.
    g->normalOffset = kCoordRayTracedSize;
    // Room for the facets' baked-data pointers, as the group set-up makes it for database groups.
    SetRecordSizes(g, kFacetRayTracedSize + 8, kCoordRayTracedSize + (smooth ? 16 : 0));
    // The 8 bytes behind the ray-traced facet record hold the pointer to the facet's baked words.
    // Tests read it back through this offset.
    g->facetPhotonOffset = kFacetRayTracedSize;
    return g;
  }
  static void Vertex(GroupRec* g, double x, double y, double z, const float normal[3] = nullptr) {
    Coord* c = AddCoord(g, x, y, z);
    // Eye space and model space are made to coincide, so expected values can be worked out from
    // the coordinates given here.
    c->eyePosition[0] = x, c->eyePosition[1] = y, c->eyePosition[2] = z;
    if (normal) std::memcpy(reinterpret_cast<unsigned char*>(c) + g->normalOffset, normal, 12);
  }
  // A facet on the group's coordinates with its plane normal; the template
  // has room for the group's whole stride.
  static Facet* Face(GroupRec* g, std::initializer_list<std::uint32_t> v, double nx = 0, double ny = -1, double nz = 0) {
    // Zeroed over the largest facet size, so the bytes behind the Facet, the baked-data pointer
    // among them, start as null.
    alignas(8) unsigned char record[kMaxFacetSize] = {};
    Facet* t = new (record) Facet{};
    t->group = g;
    // The corner count is stored less one: a triangle gives 2, a quadrilateral 3.
    t->flags = static_cast<std::uint32_t>(v.size() - 1);
    int k = 0;
    // Corner numbers count the group's Vertex calls from 0, so the vertices must be added before
    // the facets that use them.
    for (std::uint32_t i : v) t->vertex[k++] = GetCoordIndex(g, i);
    t->plane[0] = nx, t->plane[1] = ny, t->plane[2] = nz;
    return GetNewFacet(t);
  }

  // Bakes the group into a file of its own; the record, or false.
  bool Bake(GroupRec* g, float step, std::int32_t edgeMax, GroupRecord* r, const std::string& name = "bake.phm",
            bool expectOk = true) {
    UFFileRec* f = nullptr;
    UFGetExactPathFile((folder_ + name).c_str(), &f);
    if (!f) return false;
    // A test may bake several times; the file of the previous bake is released before the entry
    // takes the new one.
    if (Entry().file) UFReleaseFile(Entry().file);
    Entry().file = f;
    if (!CreateOutFile(f, 0, 0)) return false;
    const bool ok = BakeGroup2DataBase(g, &Entry(), 0, step, edgeMax, nullptr);
    // Closed after a failed bake too, and before the file is read back, so that what is read is
    // what the close leaves on disk.
    CloseOutFile(f);
    // expectOk only silences this message for tests that force a failure; the return value still
    // tells them what happened.
    EXPECT_TRUE(ok || !expectOk) << ErrorId();
    // No light header is written here, so the GRUP record starts at byte 0. The tests that write a
    // whole light file have to search for it.
    const bool read = ReadRecord(FileBytes(folder_ + name), 0, r);
    EXPECT_TRUE(!ok || read) << FileBytes(folder_ + name).size();
    return ok && read;
  }

  // Zeroed, and owned by the fixture because the manager's entry keeps a pointer to it.
  LightRec light_{};
  std::int32_t saved_ = 1;
  std::string folder_;
};

TEST_F(PhotonBakerRules, EdgeSegments) {
  struct Case {
    double length;
    float step;
    std::int32_t edgeMax;
    std::uint32_t points;
  };
  // Points are one more than segments. A length of 2.6 at step 1 gives 4 segments, not 3, while
  // 1.04 still passes as one. 100 steps under a maximum of 4 give 5 points, a maximum of 0 or less
  // leaves the edge whole, and an enormous length stops at 2^24 segments.
  for (const Case& c : {Case{1.04, 1, 100, 2}, Case{1.2, 1, 100, 3}, Case{2.6, 1, 100, 5}, Case{10, 0.1f, 4, 5},
                        Case{10, 0.1f, 0, 2}, Case{10, 0.1f, -3, 2}, Case{1e30, 0.1f, 2147483647, (1u << 24) + 1}})
    EXPECT_EQ(EdgePointCount(c.length, c.step, c.edgeMax), c.points) << c.length << " " << c.edgeMax;
}

TEST_F(PhotonBakerRules, NodesTakeTheShortFormWhileTheirCountsFitAndReadBackEitherWay) {
  struct Case {
    std::int64_t B, C, header;
  };
  // The first two pairs sit on either side of the limit for B: it is stored plus 2 in 15 bits, so
  // 32765 fills the field and 32766 overflows it. C is stored as it is, so 32767 fits and 32768
  // does not.
  for (const Case& c : {Case{32765, 32767, 2}, Case{32766, 0, 4}, Case{0, 32768, 4}, Case{5, 7, 2}}) {
    CChunkArray<std::uint32_t> face;
    // A leading word, the node's placeholder and middle point 9, then its children's words.
    ASSERT_TRUE(face.Append(3 + std::uint32_t(c.B + c.C)));
    // Zero words read as leaves, so the children's content is harmless filler.
    for (std::uint32_t i = 0; i < face.Count(); ++i) face[i] = 0;
    face[2] = 9;
    // The node is at index 1 with split edge 2. The two words reserved suffice for the short form;
    // the long form makes the array two words longer and moves the children along.
    ASSERT_EQ(EncodeBakedNode(face, 1, 2, c.B, c.C), c.header);
    std::vector<std::int32_t> w(face.Count());
    for (std::uint32_t i = 0; i < face.Count(); ++i) w[i] = std::int32_t(face[i]);
    ASSERT_EQ(w.size(), std::size_t(1 + c.header + c.B + c.C));
    EXPECT_EQ(BakedTreeWords(w.data() + 1, std::int64_t(w.size()) - 1), c.header + c.B + c.C) << c.B << " " << c.C;
    // The node starts at index 1, so the last word of its header is at index 1 + header - 1.
    EXPECT_EQ(w[std::size_t(c.header)], 9) << "the middle point follows the header";
    EXPECT_EQ(w[1] & 3, c.header == 2 ? 2 : 3);
    if (c.header == 4) {
      // The low bits are taken by the long form's mark of 3, so the split edge moves up to bits 2
      // and 3.
      EXPECT_EQ((w[1] >> 2) & 3, 2);
    }
  }
}

TEST_F(PhotonBakerRules, LargeBlocksAreCutIntoBlocksOfTheTargetSize) {
  struct Case {
    std::uint32_t points, E;
    std::vector<std::uint32_t> sizes;
  };
  // A block is cut once it holds twice E: 14 points at E 7 give two of 7, while 13 stay whole. The
  // last block takes the remainder, so 22 at E 5 give 5, 5, 5 and 7. At E 4 even 40 points stay
  // together.
  for (const Case& c : {Case{14, 7, {7, 7}}, Case{13, 7, {13}}, Case{40, 4, {40}}, Case{22, 5, {5, 5, 5, 7}}}) {
    std::vector<CPoint> points(c.points);
    // The blocks point into this vector, so it is sized once and not grown afterwards. The last
    // point's next stays null and ends the chain.
    for (std::uint32_t i = 0; i + 1 < c.points; ++i) points[i].next = &points[i + 1];
    CChunkArray<CVertexBlock> blocks;
    *blocks.Alloc() = CVertexBlock{&points[0], &points[c.points - 1], c.points};
    ASSERT_TRUE(SplitVertexBlocks(blocks, c.E));
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t i = 0; i < blocks.Count(); ++i) {
      std::uint32_t n = 0;
      for (CPoint* p = blocks[i].first; p; p = p->next) ++n;
      EXPECT_EQ(n, blocks[i].count);
      // Cutting must end each block's own chain; otherwise a walk from its first point would run
      // on into the next block.
      EXPECT_EQ(blocks[i].last->next, nullptr);
      sizes.push_back(n);
    }
    EXPECT_EQ(sizes, c.sizes) << c.points << " points, E " << c.E;
  }
}

TEST_F(PhotonBakerTest, CornersAreSharedByPositionAndNormal) {
  const float up[3] = {0, -1, 0};
  struct Case {
    const char* name;
    bool smooth;
    double secondNormalX;
    std::uint32_t points;
  };
  // The two triangles share corners 0 and 2. With equal normals the four positions give 4 points;
  // with a second normal of (0.6, -0.8, 0) both shared corners are needed twice, which makes 6.
  for (const Case& c : {Case{"smooth", true, 0, 4}, Case{"flat, equal normals", false, 0, 4},
                        Case{"flat, other normals", false, 0.6, 6}}) {
    SCOPED_TRACE(c.name);
    GroupRec* g = Group(c.smooth);
    Vertex(g, 0, 1, 5, up), Vertex(g, 1, 1, 5, up), Vertex(g, 1, 1, 6, up), Vertex(g, 0, 1, 6, up);
    Face(g, {0, 1, 2});
    Face(g, {0, 2, 3}, c.secondNormalX, c.secondNormalX == 0 ? -1 : -0.8, 0);
    GroupRecord r;
    // An edge maximum of 0 keeps each edge in one piece, so the word layout is fixed: corners in 0
    // to 2 and 4 to 6, leaves in 3 and 7.
    ASSERT_TRUE(Bake(g, 1, 0, &r)) << ErrorText();
    EXPECT_EQ(r.vertices, 4u);
    EXPECT_EQ(r.vertBytes, 8 * c.points);
    // Unsplit triangles: their corners and one word 0 each.
    ASSERT_EQ(r.words.size(), 8u);
    EXPECT_EQ(r.words[3], 0);
    EXPECT_EQ(r.words[7], 0);
    // Words 0 and 4 are both vertex 0, words 2 and 5 both vertex 2. They carry the same point
    // number exactly when the normals let the corners merge.
    EXPECT_EQ(r.words[0] == r.words[4] && r.words[2] == r.words[5], c.points == 4);
  }
}

TEST_F(PhotonBakerTest, RecordsOfAFloorACubeAndPointsAndLinesWalkToTheirEnds) {
  const float none[3] = {0, 0, -1};
  struct Built {
    const char* name;
    GroupRec* group;
    std::vector<int> corners;
  };
  std::vector<Built> built;
  {
    GroupRec* g = Group(false);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) Vertex(g, -1 + i, 1.5, 5 + j);
    for (std::uint32_t j = 0; j < 2; ++j)
      for (std::uint32_t i = 0; i < 2; ++i) Face(g, {j * 3 + i, j * 3 + i + 1, j * 3 + i + 4, j * 3 + i + 3});
    built.push_back({"floor", g, {4, 4, 4, 4}});
  }
  {
    GroupRec* g = Group(false);
    // The bits of k are the coordinates: bit 0 is x, bit 1 is y, bit 2 adds to z. Corner 5 is (1,
    // 0, 6).
    for (int k = 0; k < 8; ++k) Vertex(g, k & 1, (k >> 1) & 1, 5 + ((k >> 2) & 1));
    const std::uint32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int k = 0; k < 6; ++k)
      Face(g, {faces[k][0], faces[k][1], faces[k][2], faces[k][3]}, normals[k][0], normals[k][1], normals[k][2]);
    built.push_back({"cube", g, {4, 4, 4, 4, 4, 4}});
  }
  {
    GroupRec* g = Group(false);
    Vertex(g, 0, 0, 5, none), Vertex(g, 1, 0, 5, none), Vertex(g, 1, 1, 5, none);
    Face(g, {0});
    Face(g, {0, 1});
    Face(g, {1, 2});
    built.push_back({"points and lines", g, {1, 2, 2}});
  }
  for (const Built& b : built) {
    SCOPED_TRACE(b.name);
    GroupRecord r;
    ASSERT_TRUE(Bake(b.group, 0.25f, 100, &r)) << ErrorText();
    // A baked point takes 8 bytes, a packed front colour and a packed back colour of 4 each.
    const std::uint64_t V = r.vertBytes / 8, F = r.words.size();
    EXPECT_EQ(r.size, 28 + 8 * V + 4 * F);
    EXPECT_EQ(r.dataSize, 8 * V + 4 * F);
    EXPECT_EQ(r.vertices, b.group->coordCount);
    EXPECT_EQ(r.facets, b.group->facetCount);
    // A copy, so that raising its vertex count for the walk leaves the record read from the file
    // as it was.
    GroupRecord points = r;
    points.vertices = static_cast<std::uint32_t>(V);  // corners and middle points are baked points
    // The walk must use up exactly F words: fewer would mean stray words at the end, more a count
    // that runs past the record.
    EXPECT_EQ(WalkFacets(points, b.corners), std::int64_t(F));
    const std::uint32_t size = static_cast<std::uint32_t>(FileBytes(folder_ + "bake.phm").size());
    // The 8 bytes beyond size are the GRUP tag and the size field.
    EXPECT_EQ(size, 8 + r.size);
    if (b.corners[0] == 1) {
      EXPECT_EQ(V, 3u) << "point and line facets share their corners and add no points";
    } else {
      // Cells of 1 with a bake step of 0.25: every edge has 5 points, and the triangles are refined.
      EXPECT_GT(V, 9u * b.corners.size());
      // Word 3 follows the first triangle's corners and is its root node; 0 would mean it was left
      // unsplit.
      EXPECT_NE(r.words[3], 0);
    }
  }
}

TEST_F(PhotonBakerTest, SliversAndEqualEdgesSplitByTheRules) {
  const float none[3] = {0, 0, -1};
  {
    GroupRec* g = Group(false);
    // The third corner lies 1e-7 off the line through the other two. The long edges call for many
    // points at this step, so it is the shape and not the size that keeps the triangle whole.
    Vertex(g, 0, 0, 5, none), Vertex(g, 2, 0, 5, none), Vertex(g, 1, 1e-7, 5, none);
    Face(g, {0, 1, 2}, 0, 0, -1);
    GroupRecord r;
    ASSERT_TRUE(Bake(g, 0.25f, 100, &r)) << ErrorText();
    ASSERT_EQ(r.words.size(), 4u) << "a sliver is a leaf";
    EXPECT_EQ(r.words[3], 0);
  }
  {
    GroupRec* g = Group(false);
    // The height is half the root of 3, which makes all three sides 1 up to rounding. The choice
    // of edge must therefore not hang on the last bits of the lengths.
    Vertex(g, 0, 0, 5, none), Vertex(g, 1, 0, 5, none), Vertex(g, 0.5, 0.8660254037844386, 5, none);
    Face(g, {0, 1, 2}, 0, 0, -1);
    GroupRecord r;
    ASSERT_TRUE(Bake(g, 0.3f, 100, &r)) << ErrorText();
    ASSERT_GT(r.words.size(), 5u);
    // The low two bits hold the split edge in the short form, so 0 is edge 0.
    EXPECT_EQ(r.words[3] & 3, 0) << "equal lengths split the lower edge";
    std::vector<std::int32_t> words = r.words;
    const std::uint8_t corners[] = {3};
    std::int64_t start = 0;
    EXPECT_TRUE(CheckBakedFacetWords(corners, 1, words.data(), std::int64_t(words.size()), r.vertBytes / 8, &start));
  }
}

TEST_F(PhotonBakerTest, DenseGroupsShareGathersInBlocksAndExactlyHalfShortPairsAreNotDense) {
  // A lookup radius of 0.4 makes pairs shorter than 0.1 short.
  struct Case {
    int shortLines, longLines;
    bool dense;
  };
  // Short pairs must be more than half: 1 of 2 and 2 of 4 are not enough, 2 of 3 are.
  for (const Case& c : {Case{1, 1, false}, Case{2, 1, true}, Case{2, 2, false}}) {
    GroupRec* g = Group(false);
    std::uint32_t v = 0;
    for (int k = 0; k < c.shortLines + c.longLines; ++k) {
      const double length = k < c.shortLines ? 0.05 : 1.0;
      // Lines start 3 apart and are at most 1 long, so no two of them share a point and the pairs
      // counted are the lines themselves.
      Vertex(g, 3.0 * k, 0, 5), Vertex(g, 3.0 * k + length, 0, 5);
      Face(g, {v, v + 1}, 0, 0, -1);
      v += 2;
    }
    CControlBlock cb(1, 0, g, 0, nullptr);
    CPrim* prims = BuildGeometry(cb);
    ASSERT_NE(prims, nullptr);
    bool linked = false;
    // Points are chained through next when they are put into blocks, so one non-null link shows
    // that the group was treated as dense.
    for (std::uint32_t k = 0; k < cb.mPoint.Count(); ++k) linked = linked || cb.mPoint[k].next != nullptr;
    EXPECT_EQ(linked, c.dense) << c.shortLines << " short of " << c.shortLines + c.longLines;
    // The primitives belong to the caller of BuildGeometry and are released here, once per case.
    ReleaseMemoryBlock(prims);
  }
}

// A database file loaded without the check that precedes loading in a frame
// (a file changed between the two): its sizes are checked against each other
// and the file before anything is allocated or written.
TEST_F(PhotonBakerTest, LoadingChecksTheSizesBeforeAllocating) {
  GroupRec* g = Group(false);
  Vertex(g, 0, 1, 5), Vertex(g, 1, 1, 5), Vertex(g, 1, 1, 6), Vertex(g, 0, 1, 6);
  Face(g, {0, 1, 2, 3});
  // The bake table is built from the scene's groups, so the group has to be in the scene before
  // BuildBakeInfoTable.
  gRenderScene.firstGroup = g;
  ASSERT_TRUE(BuildBakeInfoTable());
  const std::string path = folder_ + "db.phm";
  {
    UFFileRec* f = nullptr;
    UFGetExactPathFile(path.c_str(), &f);
    ASSERT_NE(f, nullptr);
    Entry().file = f;
    ASSERT_TRUE(CreateOutFile(f, 0, 0));
    // A loadable file needs the light header in front of the group records, which Bake leaves out.
    ASSERT_TRUE(WriteLightHeader(&Entry()));
    ASSERT_TRUE(BakeGroup2DataBase(g, &Entry(), 0, 0.25f, 100, nullptr));
    CloseOutFile(f);
  }
  const std::vector<std::uint8_t> good = FileBytes(path);
  // Tagged entries start here: a 4-byte tag, a 4-byte length, then that many bytes. The loop steps
  // over them until a tag of 0, whose 8 bytes are skipped as well, leaving at on the GRUP record.
  std::size_t at = 156;
  while (Atlas::LoadBE32(good.data() + at) != 0) at += 8 + Atlas::LoadBE32(good.data() + at + 4);
  at += 8;
  // L is the VERT payload and D the whole data size, so the FACE size T is D - L. T is stored at
  // 32 + L, behind the FACE tag, and the words begin at 36 + L.
  const std::uint32_t L = Atlas::LoadBE32(good.data() + at + 24), D = Atlas::LoadBE32(good.data() + at + 16);
  struct Case {
    const char* name;
    std::uint32_t offset, value;
  };
  // Each case breaks one relation of D = L + T, T a multiple of 4, and the record within the file.
  // Starting from the good bytes every time keeps the damages from adding up.
  for (const Case& c : {Case{"L beyond D", 24, D + 8}, Case{"L and D beyond the file", 24, 0x7FFFFFF8},
                        Case{"T not a multiple of 4", 32 + L, D - L - 2}, Case{"D unequal to L + T", 16, D + 4}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bad = good;
    Atlas::StoreBE32(bad.data() + at + c.offset, c.value);
    // D is raised along with L so that D = L + T still holds; the file's length is then what the
    // sizes contradict.
    if (c.value == 0x7FFFFFF8) Atlas::StoreBE32(bad.data() + at + 16, c.value + (D - L));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    // Errors persist from one load to the next, so without this the id checked below could be the
    // previous case's.
    UEInitialize();
    EXPECT_FALSE(LoadFile(&Entry(), false));
    EXPECT_EQ(ErrorId(), "PHMP -38");
    EXPECT_FALSE(BakedDataLoaded(g));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
  UEInitialize();
  // The group that refused the four damaged files must still take the good one, so a refusal may
  // leave nothing half loaded behind.
  ASSERT_TRUE(LoadFile(&Entry(), false)) << ErrorText();
  ASSERT_TRUE(BakedDataLoaded(g));
  // Every facet points at its words: the quad's first corner is its first word.
  const std::int32_t* words = nullptr;
  std::memcpy(&words, reinterpret_cast<unsigned char*>(GetFacetIndex(g, 0)) + g->facetPhotonOffset, sizeof words);
  ASSERT_NE(words, nullptr);
  // The file keeps its words big-endian; the loaded ones are compared as native integers, so this
  // checks the conversion as well as the pointer.
  EXPECT_EQ(std::uint32_t(words[0]), Atlas::LoadBE32(good.data() + at + 36 + L));
}

// A database file cut at any byte: the check refuses it quietly and the
// load, asked without the check, refuses it too, neither reading past what
// the file holds.
TEST_F(PhotonBakerTest, ADataBaseFileCutAnywhereIsRefused) {
  GroupRec* g = Group(false);
  // The fifth vertex serves a triangle and a point facet, so the cuts also fall in the words of
  // facets of other kinds.
  Vertex(g, 0, 1, 5), Vertex(g, 1, 1, 5), Vertex(g, 1, 1, 6), Vertex(g, 0, 1, 6), Vertex(g, 2, 1, 6);
  Face(g, {0, 1, 2, 3});
  Face(g, {1, 4, 2});
  Face(g, {4});
  gRenderScene.firstGroup = g;
  ASSERT_TRUE(BuildBakeInfoTable());
  const std::string path = folder_ + "db.phm";
  UFGetExactPathFile(path.c_str(), &Entry().file);
  ASSERT_NE(Entry().file, nullptr);
  ASSERT_TRUE(CreateOutFile(Entry().file, 0, 0));
  ASSERT_TRUE(WriteLightHeader(&Entry()));
  ASSERT_TRUE(BakeGroup2DataBase(g, &Entry(), 0, 0.25f, 100, nullptr));
  CloseOutFile(Entry().file);
  const std::vector<std::uint8_t> good = FileBytes(path);
  // The whole file must pass first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(CheckFile(&Entry()));
  // cut is the number of bytes kept, from an empty file to one byte short of the whole.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), std::streamsize(cut));
    UEInitialize();
    // The table and the group's data start anew for each cut, so a result left by the previous one
    // cannot decide this one.
    ASSERT_TRUE(BuildBakeInfoTable());
    g->bakedData = nullptr;
    ASSERT_FALSE(CheckFile(&Entry()));
    // The check may say no but must not raise an abort: an unusable file is an ordinary answer at
    // that point.
    ASSERT_FALSE(UEAborted());
    ASSERT_FALSE(LoadFile(&Entry(), false));
    ASSERT_FALSE(BakedDataLoaded(g));
  }
}

// Shading a hit on a loaded baked facet: its corners' colours interpolated
// at the hit, the edges of the baked triangles drawn when asked, the front
// or back colours by the side the hit is seen from.
TEST_F(PhotonBakerTest, AHitTakesTheBakedColoursOfItsSideAndDrawsTheEdges) {
  GroupRec* g = Group(false);
  Vertex(g, 0, 1, 5), Vertex(g, 1, 1, 5), Vertex(g, 0, 1, 6);
  Facet* facet = Face(g, {0, 1, 2});
  gRenderScene.firstGroup = g;
  ASSERT_TRUE(BuildBakeInfoTable());
  const std::string path = folder_ + "db.phm";
  UFFileRec* f = nullptr;
  UFGetExactPathFile(path.c_str(), &f);
  Entry().file = f;
  ASSERT_TRUE(CreateOutFile(f, 0, 0));
  ASSERT_TRUE(WriteLightHeader(&Entry()));
  // A step as long as the short edges and an edge maximum of 0 keep the triangle in one piece.
  ASSERT_TRUE(BakeGroup2DataBase(g, &Entry(), 0, 1, 0, nullptr));  // unsplit: the hit's weights are its own
  CloseOutFile(f);
  std::vector<std::uint8_t> b = FileBytes(path);
  std::size_t at = 156;
  while (Atlas::LoadBE32(b.data() + at) != 0) at += 8 + Atlas::LoadBE32(b.data() + at + 4);
  at += 8;
  ASSERT_EQ(Atlas::LoadBE32(b.data() + at + 24), 3u * 8);
  // Fronts of 0.5, 0.25 and 0 in red, backs of 0.75 in blue.
  const float fronts[3] = {0.5f, 0.25f, 0};
  for (int k = 0; k < 3; ++k) {
    // Colours are written straight into the point pairs, front at 28 + 8k and back 4 bytes later,
    // so the expected values do not depend on any photons.
    PackRGB(b.data() + at + 28 + 8 * k, fronts[k], 0, 0);
    PackRGB(b.data() + at + 32 + 8 * k, 0, 0, 0.75f);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  // Set before loading. The expected colours are doubled to match: a back of 0.75 blue is expected
  // as 1.5.
  light_.intensity = 2;
  ASSERT_TRUE(LoadFile(&Entry(), false)) << ErrorText();
  // The baked points follow their sort (position, then normal): the corners' numbers.
  const std::int32_t* words = nullptr;
  std::memcpy(&words, reinterpret_cast<unsigned char*>(facet) + g->facetPhotonOffset, sizeof words);
  ASSERT_NE(words, nullptr);
  float byCorner[3];
  // The colours were written by point number, while the hit's weights go by facet corner; words[c]
  // leads from the one to the other.
  for (int c = 0; c < 3; ++c) byCorner[c] = 2 * fronts[words[c]];
  struct Case {
    const char* name;
    double w[3];
    bool edges;
    float viewY;
    float red, blue;
  };
  // The three weights sum to 1: 0.025 + 0.4875 + 0.4875. The smallest one measures how close the
  // hit is to an edge.
  const double a = 0.025, half = (1 - 0.025) / 2;
  for (const Case& c : {Case{"inside", {0.2, 0.3, 0.5}, false, -1, 0, 0}, Case{"edge shown", {0.2, 0.3, 0.5}, true, -1, 0, 0},
                        Case{"on an edge", {a, half, half}, true, -1, 0, 0}, Case{"from the back", {0.2, 0.3, 0.5}, false, 1, 0, 1.5f}}) {
    SCOPED_TRACE(c.name);
    ShaderVarsRec v{};
    v.facet = facet;
    v.group = g;
    // The facet's normal is (0, -1, 0), so a view of -1 in y sees its front and +1 its back.
    v.view[1] = c.viewY;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) v.position[k] += c.w[i] * facet->vertex[i]->eyePosition[k];
    thePhotonManager.showEdges = c.edges ? 1 : 0;
    // Green is absent from the baked colours, so whatever shows in channel 1 comes from the edge.
    thePhotonManager.edgeColour[0] = 0, thePhotonManager.edgeColour[1] = 1, thePhotonManager.edgeColour[2] = 0;
    AddBakedLight(&v, false);
    float red = 0;
    for (int i = 0; i < 3; ++i) red += float(c.w[i]) * byCorner[i];
    if (c.viewY > 0) {
      EXPECT_NEAR(v.ambient[0], 0, 0.01f);  // a zero channel unpacks to half a mantissa step
      EXPECT_NEAR(v.ambient[2], 1.5f, 0.01f);
    } else if (c.w[0] == a && c.edges) {
      // The smallest weight 0.025 blends half the edge colour.
      EXPECT_NEAR(v.ambient[0], red * 0.5f, 0.01f);
      // Half of the edge's full green. The edge colour is not multiplied by the light's intensity,
      // or this would be 1.
      EXPECT_NEAR(v.ambient[1], 0.5f, 0.01f);
    } else {
      // A smallest weight of 0.2 is far enough from the edges to keep the plain baked colour, even
      // with edges shown.
      EXPECT_NEAR(v.ambient[0], red, 0.01f);
      EXPECT_NEAR(v.ambient[1], 0, 0.01f);  // a zero channel unpacks to half a mantissa step
      EXPECT_NEAR(v.ambient[2], 0, 0.01f);  // a zero channel unpacks to half a mantissa step
    }
  }
}

// The block estimate: one gather at the block's first point serves every
// point of the block, each weighted from its own position and normal, and
// agrees with the point estimate made at each point alone.
TEST_F(PhotonBakerTest, ABlockEstimateAgreesWithThePointEstimatesOfItsPoints) {
  for (CPhotonDistBlock& b : Entry().blocks)
    for (CPhotonDistVec& l : b.lists) {
      ASSERT_TRUE(l.ResizeEntries(201));
      l.secondSize = 201;
      l.expected = 100;
    }
  // Photons falling (+y) on the plane y = 1, 0.05 apart.
  const std::uint8_t power[4] = {128, 128, 128, 129};
  const float up[3] = {0, -1, 0};
  // 41 by 41 photons cover x from -1 to 1 and z from 4 to 6, so the points near (0, 1, 5) have
  // full lookup discs.
  for (int i = 0; i <= 40; ++i)
    for (int k = 0; k <= 40; ++k) {
      const double p[3] = {-1 + 0.05 * i, 1, 4 + 0.05 * k}, d[3] = {0, 1, 0};
      ASSERT_TRUE(thePhotonManager.Store(power, p, d, up, 0, true));
    }
  // The photons must be balanced after the last Store and before the first estimate.
  ASSERT_TRUE(thePhotonManager.Balance());
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side > 0 ? "facing the photons" : "facing away");
    // The points lie within 0.09 of one another, well inside the lookup radius of 0.4, so one
    // gather can stand for the three.
    double pos[3][3] = {{0.01, 1, 5.01}, {0.06, 1, 5.01}, {0.01, 1, 5.08}};
    float normal[3] = {0, -side, 0};
    CPointOut out[3];
    CPointData data[3];
    CPoint points[3];
    for (int k = 0; k < 3; ++k) {
      data[k] = CPointData{{0, 0, 0}, {0, 0, 0}, &out[k], 1, 1};
      // The points form one chain, ended by null at the third; the estimate is handed just the
      // head.
      points[k] = CPoint{pos[k], normal, std::uint32_t(k), k < 2 ? &points[k + 1] : nullptr, &data[k]};
    }
    thePhotonManager.CalcBakeMulti(0, &points[0], 0);
    for (int k = 0; k < 3; ++k) {
      const float q[3] = {float(pos[k][0]), float(pos[k][1]), float(pos[k][2])};
      float alone[6];
      thePhotonManager.Calc1Bake(0, q, normal, alone, 0);
      // The six floats are the front colour, then the back. Turning the normal round swaps which
      // of them is lit.
      const float* lit = side > 0 ? alone : alone + 3;
      const float* dark = side > 0 ? alone + 3 : alone;
      ASSERT_GT(lit[0], 0) << k;
      EXPECT_NEAR(dark[0], 0, 1e-6);
      const float* block = side > 0 ? data[k].front : data[k].back;
      const float* other = side > 0 ? data[k].back : data[k].front;
      // The tolerance is 15 percent because the block uses the photons found around its first
      // point, while the single estimate gathers around each point itself.
      EXPECT_NEAR(block[0], lit[0], 0.15f * lit[0]) << k;
      EXPECT_NEAR(other[0], 0, 1e-6) << k;
      // Results go to the point's data and also to the output it refers to.
      EXPECT_EQ(out[k].front[0], data[k].front[0]);
      EXPECT_EQ(out[k].back[0], data[k].back[0]);
    }
  }
  // A block outside the photons' reach is black.
  double far[3] = {0, 1, 50};
  float n[3] = {0, -1, 0};
  // The colours start at 1, so a pass shows that black was written and not that nothing was
  // touched.
  CPointOut o{{1, 1, 1}, {1, 1, 1}};
  CPointData d{{1, 1, 1}, {1, 1, 1}, &o, 1, 1};
  CPoint p{far, n, 0, nullptr, &d};
  thePhotonManager.CalcBakeMulti(0, &p, 0);
  EXPECT_EQ(d.front[0] + d.back[0] + o.front[0] + o.back[0], 0);
}

// The bake's jobs run on every render thread; one thread and sixteen give
// the same words and the same colours within one mantissa step.
TEST_F(PhotonBakerTest, OneThreadAndSixteenBakeTheSameRecord) {
  // The fixture's four blocks are replaced by sixteen, enough for the larger thread count; the run
  // with one thread uses the same set.
  Entry().blocks.Free();
  for (int t = 0; t < 16; ++t) {
    float radius[2] = {0.4f, 0.4f};
    ASSERT_TRUE(PhotonLightEntry::SetupDistBlock(Entry().blocks.AppendNew(), radius));
  }
  for (CPhotonDistBlock& b : Entry().blocks)
    for (CPhotonDistVec& l : b.lists) {
      ASSERT_TRUE(l.ResizeEntries(201));
      l.secondSize = 201;
      l.expected = 100;
    }
  const std::uint8_t power[4] = {128, 128, 128, 129};
  const float up[3] = {0, -1, 0};
  for (int i = 0; i <= 60; ++i)
    for (int k = 0; k <= 60; ++k) {
      // Denser towards x = 0, so that the colours vary over the floor.
      const double x = -1.5 + 3.0 * i / 60, p[3] = {x * std::abs(x) / 1.5, 1, 3.5 + 3.0 * k / 60}, d[3] = {0, 1, 0};
      ASSERT_TRUE(thePhotonManager.Store(power, p, d, up, 0, true));
    }
  ASSERT_TRUE(thePhotonManager.Balance());
  GroupRec* g = Group(false);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) Vertex(g, -1 + i, 1, 4 + j);
  for (std::uint32_t j = 0; j < 2; ++j)
    for (std::uint32_t i = 0; i < 2; ++i) Face(g, {j * 3 + i, j * 3 + i + 1, j * 3 + i + 4, j * 3 + i + 3});
  GroupRecord records[2];
  std::vector<std::uint8_t> bytes[2];
  const int threads[2] = {1, 16};
  for (int r = 0; r < 2; ++r) {
    RendererPreferences().threadCount = threads[r];
    // The threads are started again for the new count. Checking the returned number makes sure
    // that the second bake really has sixteen.
    ASSERT_EQ(InitThreads(), threads[r]);
    const std::string name = "t" + std::to_string(threads[r]) + ".phm";
    ASSERT_TRUE(Bake(g, 0.1f, 100, &records[r], name)) << ErrorText();
    bytes[r] = FileBytes(folder_ + name);
  }
  // Words hold no rounded sums, so they must match exactly: point numbers and splits may not
  // depend on which thread finished first.
  EXPECT_EQ(records[0].words, records[1].words);
  ASSERT_EQ(records[0].vertBytes, records[1].vertBytes);
  int lit = 0;
  // Steps through packed colours of 4 bytes, fronts and backs in turn.
  for (std::uint32_t k = 0; k < records[0].vertBytes; k += 4) {
    float a[3], b[3];
    UnpackRGB(bytes[0].data() + 28 + k, &a[0], &a[1], &a[2]);
    UnpackRGB(bytes[1].data() + 28 + k, &b[0], &b[1], &b[2]);
    if (a[0] > 0.01f) ++lit;
    // One step of a 9-bit mantissa of the largest channel.
    EXPECT_NEAR(a[0], b[0], std::max(a[0], b[0]) / 256 + 1e-6f) << k / 8;
  }
  // Two black records would agree as well, so a fair number of colours must be lit for the
  // comparison to mean anything.
  EXPECT_GT(lit, 100);
}

// A facet whose plane was turned to face the eye bakes with the model's
// normal: the plane's reversed.
TEST_F(PhotonBakerTest, AFlippedFacetBakesWithItsReversedNormal) {
  for (CPhotonDistBlock& b : Entry().blocks)
    for (CPhotonDistVec& l : b.lists) {
      ASSERT_TRUE(l.ResizeEntries(201));
      l.secondSize = 201;
      l.expected = 100;
    }
  const std::uint8_t power[4] = {128, 128, 128, 129};
  const float up[3] = {0, -1, 0};
  for (int i = 0; i <= 40; ++i)
    for (int k = 0; k <= 40; ++k) {
      const double p[3] = {-1 + 0.05 * i, 1, 4 + 0.05 * k}, d[3] = {0, 1, 0};
      ASSERT_TRUE(thePhotonManager.Store(power, p, d, up, 0, true));
    }
  ASSERT_TRUE(thePhotonManager.Balance());
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped" : "as it is");
    GroupRec* g = Group(false);
    Vertex(g, 0, 1, 5), Vertex(g, 0.5, 1, 5), Vertex(g, 0, 1, 5.5);
    Facet* f = Face(g, {0, 1, 2});
    // The flag alone changes; the plane stays (0, -1, 0). The model's normal is then (0, 1, 0),
    // which points along the photons' flight, so the light must land in the back colour.
    if (flipped) f->flags |= kFacetFlipped;
    GroupRecord r;
    ASSERT_TRUE(Bake(g, 1, 0, &r)) << ErrorText();
    const std::vector<std::uint8_t> b = FileBytes(folder_ + "bake.phm");
    float front[3], back[3];
    // The first baked point stands for the facet: front at byte 28, back at 32.
    UnpackRGB(b.data() + 28, &front[0], &front[1], &front[2]);
    UnpackRGB(b.data() + 32, &back[0], &back[1], &back[2]);
    EXPECT_GT(flipped ? back[0] : front[0], 0.01f);
    EXPECT_LT(flipped ? front[0] : back[0], 0.001f);
  }
}

TEST_F(PhotonBakerTest, TheSizeLimitCountsEightBytesAPointAndFourAWord) {
  struct Case {
    std::uint64_t points, words;
    const char* name;
    const char* text;
  };
  const char* kAdvice = ". Use larger bake step or smaller Edge Subdivision Max";
  // The limit is 1,048,576,000 bytes, and reaching it exactly still fits: 131,072,000 points or
  // 262,144,000 words. One word more, or one point less with three words, is 4 bytes over. The
  // last case totals 12 times 2^40, whose low 32 bits are zero, so the sum must be made in 64
  // bits. An empty name leaves the group out of the message.
  for (const Case& c : {Case{131072000, 0, "Floor", nullptr}, Case{0, 262144000, "", nullptr},
                        Case{131072000, 1, "Floor", "Error baking Photon Map File (group Floor)"},
                        Case{131071999, 3, "", "Error baking Photon Map File"},
                        Case{1ull << 40, 1ull << 40, "", "Error baking Photon Map File"}}) {
    UEInitialize();
    EXPECT_EQ(BakedRecordFits(c.points, c.words, c.name), c.text == nullptr) << c.points << " " << c.words;
    if (!c.text) {
      EXPECT_EQ(ErrorId(), "none");
      continue;
    }
    EXPECT_EQ(ErrorId(), "PHBK -38");
    EXPECT_EQ(ErrorText(), std::string(c.text) + kAdvice);
  }
}

TEST_F(PhotonBakerRules, BakeTimeIsMinutesAndSeconds) {
  // Both parts are padded to two digits, and 3599 is the last second before the minutes would
  // reach 60.
  for (const auto& [seconds, text] : {std::pair{61, "bake time = 01:01\n"}, std::pair{0, "bake time = 00:00\n"},
                                      std::pair{3599, "bake time = 59:59\n"}}) {
    testing::internal::CaptureStdout();
    PrintBakeTime(seconds);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
  }
}

// A write that fails midway (the file size limit of a full disk) fails the
// bake and leaves the earlier file as it was, with nothing beside it.
TEST_F(PhotonBakerTest, AFailedWriteKeepsTheEarlierFile) {
  // 64 quadrilaterals at a fine step, so that the record is larger than the 20,000 bytes allowed
  // below.
  GroupRec* g = Group(false);
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 9; ++i) Vertex(g, -4 + i, 1.5, 5 + j);
  for (std::uint32_t j = 0; j < 8; ++j)
    for (std::uint32_t i = 0; i < 8; ++i) Face(g, {j * 9 + i, j * 9 + i + 1, j * 9 + i + 10, j * 9 + i + 9});
  const std::string earlier(5000, 'e');
  std::ofstream(folder_ + "kept.phm", std::ios::binary) << earlier;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // A write over the size limit raises SIGXFSZ, which ends the process by default. Ignoring it
  // turns the write into an ordinary error that the bake has to handle.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  GroupRecord r;
  const bool ok = Bake(g, 0.1f, 100, &r, "kept.phm", false);
  // Lifted straight after the bake, so that later writes of the test process are not cut off.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(ok);
  EXPECT_NE(ErrorId(), "none");
  EXPECT_EQ(FileBytes(folder_ + "kept.phm"), std::vector<std::uint8_t>(earlier.begin(), earlier.end()));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
  // The folder must hold the earlier file and nothing else, so partial output under another name
  // is caught too.
  EXPECT_EQ(names, std::vector<std::string>{"kept.phm"});
  // The whole light's bake: it fails, and what it wrote is discarded.
  UEInitialize();
  // BakeDataBase is given just the light; it finds the group through the scene and the step
  // through the manager.
  gRenderScene.firstGroup = g;
  thePhotonManager.bakeStep = 0.1f;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::signal(SIGXFSZ, SIG_IGN);
  testing::internal::CaptureStdout();
  const bool baked = BakeDataBase(&Entry());
  testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(baked) << FileBytes(folder_ + "kept.phm").size() << " " << ErrorId();
  EXPECT_EQ(FileBytes(folder_ + "kept.phm"), std::vector<std::uint8_t>(earlier.begin(), earlier.end()));
  names.clear();
  for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.phm"});
}

}  // namespace

// A failed allocation anywhere in a light's bake (an abort midway through
// it) fails the bake, keeps the earlier file and leaves nothing beside it.
TEST_F(PhotonBakerTest, AnAllocationThatFailsAnywhereInTheBakeKeepsTheEarlierFile) {
  // Smooth quadrilaterals, a triangle across the floor and a point facet bring several kinds of
  // facet into the run.
  GroupRec* g = Group(true);
  const float up[3] = {0, -1, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) Vertex(g, -1 + i, 1.5, 5 + j, up);
  for (std::uint32_t j = 0; j < 2; ++j)
    for (std::uint32_t i = 0; i < 2; ++i) Face(g, {j * 3 + i, j * 3 + i + 1, j * 3 + i + 4, j * 3 + i + 3});
  Face(g, {0, 4, 8});
  Face(g, {2});
  const std::string earlier(5000, 'e');
  std::ofstream(folder_ + "kept.phm", std::ios::binary) << earlier;
  gRenderScene.firstGroup = g;
  std::int64_t failures = 0;
  // Each try is a frame of its own: its errors reported afresh.
  auto freshFrame = [&]() {
    UEInitialize();
    // The manager is finished before it is started again. The file and the bake step are set last,
    // since they belong to the new entry and manager.
    FinishPhotonManager();
    StartManager();
    UFGetExactPathFile((folder_ + "kept.phm").c_str(), &Entry().file);
    thePhotonManager.bakeStep = 0.25f;
    return Entry().file != nullptr;
  };
  // Try k lets k allocations succeed and fails the next, so the loop moves the failure through the
  // whole bake. It has no bound of its own and ends at the first k that the bake does not reach.
  for (std::int64_t k = 0;; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(freshFrame());
    // Armed after the frame is set up, so the count covers the bake alone.
    FailAllocationAfter(k);
    testing::internal::CaptureStdout();
    const bool baked = BakeDataBase(&Entry());
    testing::internal::GetCapturedStdout();
    // Passing -1 disarms the failure. A result of 0 or more means that it was still waiting, so no
    // allocation was refused in this try.
    if (FailAllocationAfter(-1) >= 0) {
      // Every allocation succeeded: the bake is whole.
      EXPECT_TRUE(baked) << ErrorId();
      EXPECT_GT(FileBytes(folder_ + "kept.phm").size(), 200u);
      break;
    }
    ++failures;
    EXPECT_FALSE(baked);
    EXPECT_NE(ErrorId(), "none");
    EXPECT_EQ(FileBytes(folder_ + "kept.phm"), std::vector<std::uint8_t>(earlier.begin(), earlier.end()));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.phm"});
    // One broken try is enough; going on would repeat the same failure for the remaining k.
    if (HasFailure()) break;
  }
  // Guards against a loop that ends at once because the failure never took hold.
  EXPECT_GT(failures, 10);
  // Checking and loading the baked file fail as cleanly, the facet index included.
  const std::vector<std::uint8_t> baked = FileBytes(folder_ + "kept.phm");
  failures = 0;
  for (std::int64_t k = 0;; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(freshFrame());
    ASSERT_TRUE(BuildBakeInfoTable());
    // The index is dropped so that loading has to build it again and its allocation is among those
    // refused. The exchange clears the field before the release, so the group does not keep a
    // pointer to freed memory.
    ReleaseMemoryBlock(std::exchange(g->facetIndex, nullptr));
    g->facetIndexLength = 0;
    FailAllocationAfter(k);
    // The load runs only when the check passes, so a failure in either one counts as the try's
    // refusal.
    const bool loaded = CheckFile(&Entry()) && LoadFile(&Entry(), false);
    if (FailAllocationAfter(-1) >= 0) {
      EXPECT_TRUE(loaded) << ErrorId();
      EXPECT_TRUE(BakedDataLoaded(g));
      break;
    }
    ++failures;
    EXPECT_FALSE(loaded);
    // Reading must leave the baked file untouched whichever allocation fails.
    EXPECT_EQ(FileBytes(folder_ + "kept.phm"), baked);
    if (HasFailure()) break;
  }
  EXPECT_GT(failures, 2);
}
