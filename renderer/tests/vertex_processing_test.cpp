// Morphing a group's vertices and moving them into camera space.
#include <gtest/gtest.h>

#include <cmath>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "geometry_fixture.h"
#include "later_stage_doubles.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/VertexProcessing.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "base/byte_order.h"
#include <cstring>

namespace {

// Each test runs with gControlFile set to a small control file, because a morph entry names its
// target by a number in that file's table. A test builds a group with Group, writes a target with
// Target, hangs entries on the group with Morph, and then calls MorphCoordinates or
// TransformVertices directly.
class VertexProcessingTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    // The control file names the morph target's object file as entry 1.
    ControlJobFile file;
    // These two entries are the whole table, so the number 99 used in MorphEntries names no file.
    file.table = {PathEntry(Scratch(), true), PathEntry(Scratch() + "target.fact")};
    file.commands.Text("QUIT");
    const std::string path = Scratch() + "job.ccn";
    WriteBytes(path, file.Bytes());
    ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
    ASSERT_TRUE(UFSetupControlFile(gControlFile));
  }
  void TearDown() override {
    UFReleaseFile(gControlFile);
    // The pointer is cleared so that nothing run later can reach the released file.
    gControlFile = nullptr;
    GeometryTest::TearDown();
  }

  // A group with the flags and n vertices at (i, 0, 10), normals (0, 0, 1).
  static GroupRec* Group(std::uint32_t flags, std::uint32_t n) {
    GroupRec* g = InitGroup(-1, nullptr, false);
    g->flags |= flags;
    SetupGroup(g, false);
    for (std::uint32_t i = 0; i < n; ++i) {
      Coord* c = AddCoord(g, i, 0, 10);
      // Callers ask for kGroupWantsNormals, but the test here is on kGroupStoresNormals as it
      // stands after SetupGroup; only then is a normal written.
      if (g->flags & kGroupStoresNormals) {
        float* normal = VertexNormal(g, c);
        normal[0] = normal[1] = 0;
        normal[2] = 1;
      }
    }
    return g;
  }
  // The morph target file: its coordinates and normals, and their offsets.
  void Target(const std::vector<std::array<float, 3>>& points, const std::vector<std::array<float, 3>>& normals) {
    ByteWriter w;
    // A chunk is a four-letter tag, a big-endian byte count and 12 bytes per point. With one point
    // the NVRT tag therefore starts at 4 + 4 + 12 = 20, and that is the offset kept.
    w.Text("CORD").BE32(static_cast<std::uint32_t>(points.size() * 12)).Append(Coordinates(points));
    normalOffset_ = static_cast<std::int32_t>(w.Bytes().size());
    w.Text("NVRT").BE32(static_cast<std::uint32_t>(normals.size() * 12)).Append(Coordinates(normals));
    WriteBytes(Scratch() + "target.fact", w.Bytes());
  }
  static void Morph(GroupRec* g, std::vector<MORFEntry> entries) {
    // The group holds a block of its own, not the vector's storage, which is gone when this
    // function returns.
    g->morphData = static_cast<MORFEntry*>(AllocateMemoryBlock(entries.size() * sizeof(MORFEntry)));
    std::copy(entries.begin(), entries.end(), g->morphData);
    g->morphCount = static_cast<std::uint32_t>(entries.size());
  }

  // Where the NVRT tag starts in the file Target last wrote. Target has to run before an entry
  // that uses this value is built.
  std::int32_t normalOffset_ = 0;
};

TEST_F(VertexProcessingTest, MorphedNormalsAreNormalised) {
  GroupRec* g = Group(kGroupWantsNormals, 1);
  Target({{0, 0, 10}}, {{0, 1, 0}});
  // Half weight blends (0, 0, 1) and (0, 1, 0) into (0, 0.5, 0.5), whose length is 0.7071.
  // Dividing by that length gives the 0.7071 expected in y and z; without the normalising step
  // both would be 0.5.
  Morph(g, {{0.5f, 0, 1, 0, normalOffset_}});
  EXPECT_TRUE(MorphCoordinates(g));
  EXPECT_EQ(ErrorId(), "none");
  const float* n = VertexNormal(g, GetCoordIndex(g, 0));
  EXPECT_FLOAT_EQ(n[0], 0);
  EXPECT_NEAR(n[1], 0.70710678, 1e-6);
  EXPECT_NEAR(n[2], 0.70710678, 1e-6);
  EXPECT_EQ(g->morphCount, 0u);
  EXPECT_EQ(g->morphData, nullptr);
}

TEST_F(VertexProcessingTest, AShortTargetMorphsTheVerticesItHas) {
  // The group has two vertices more than the target has points. At full weight vertex 9 moves to x
  // = 10, while vertices 10 and 11 keep their own x, so the shorter count must end the walk.
  GroupRec* g = Group(0, 12);
  std::vector<std::array<float, 3>> points;
  for (int i = 0; i < 10; ++i) points.push_back({float(i + 1), 0, 10});
  // Without normals in the target (offset 0) only the positions move.
  Target(points, {});
  Morph(g, {{1, 0, 1, 0, 0}});
  MorphCoordinates(g);
  EXPECT_EQ(ErrorId(), "none");
  for (std::uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(GetCoordIndex(g, i)->position[0], i < 10 ? i + 1.0 : i) << i;
}

TEST_F(VertexProcessingTest, MorphEntries) {
  struct Case {
    const char* name;
    // In order: weight, blur weight, table number of the file, offset of the coordinates, offset
    // of the normals.
    MORFEntry entry;
    const char* id;
  };
  Target({{5, 0, 10}}, {{0, 1, 0}});
  // The target is 40 bytes, two chunks of 8 + 12. Offset 4 lands on the byte count of CORD, where
  // there is no tag, and 10000 lies past the end. The first two cases name the absent file 99 and
  // still expect no error, which shows that the file is not looked up when nothing would be
  // morphed.
  const Case cases[] = {
      {"no weight opens no file", {0, 0, 99, 0, 0}, "none"},
      {"a blur weight without blurred positions", {0, 1, 99, 0, 0}, "none"},
      {"missing file", {1, 0, 99, 0, 0}, "ANIO 26"},
      {"coordinates are not a chunk of them", {1, 0, 1, 4, 0}, "RRTN 6"},
      {"normals are not a chunk of them", {1, 0, 1, 0, 4}, "RRTN 7"},
      {"offset outside the file", {1, 0, 1, 10000, 0}, "RRTN 6"},
  };
  for (const Case& c : cases) {
    // Clears the error of the case before, which ErrorId would otherwise report again.
    UEInitialize();
    GroupRec* g = Group(kGroupWantsNormals, 1);
    Morph(g, {c.entry});
    MorphCoordinates(g);
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    // The entries are dropped after a failure as well as after a success.
    EXPECT_EQ(g->morphCount, 0u) << c.name;
  }
}

TEST_F(VertexProcessingTest, BlurredPositions) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    double blurred;
  } cases[] = {
      {"interpolated", kGroupVertexBlur, 1},
      {"previous position", kGroupVertexBlur | kGroupPluginChild, 2},
      {"centred", kGroupObjectBlur, 0.5},
  };
  // The vertex is at x = 0 now, at 2 under the blur matrix and at 1 under the middle one. With a
  // shutter fraction of 0.5, interpolation gives 0.5 x 2 = 1, the previous position is the full 2,
  // and the centred case gives 0.5, half of the middle matrix's 1.
  for (const Case& c : cases) {
    GroupRec* g = Group(c.flags, 1);
    GetCoordIndex(g, 0)->position[0] = 0;
    TranslateMatrix4(&g->blurModelToCamera, 2, 0, 0);
    g->blurStep = g->modelToCamera;
    TranslateMatrix4(&g->blurStep, 1, 0, 0);  // the middle of the interval
    gRenderScene.camera.shutterFraction = 0.5;
    TransformVertices(g, false);
    EXPECT_EQ(ErrorId(), "none") << c.name;
    const float* b = VertexBlurPosition(g, GetCoordIndex(g, 0));
    EXPECT_FLOAT_EQ(b[0], static_cast<float>(c.blurred)) << c.name;
    EXPECT_FLOAT_EQ(b[2], 10) << c.name;
  }
  // A plug-in vertex: its blurred position moves a shutter fraction towards it.
  GroupRec* g = Group(kGroupVertexBlur, 1);
  Coord* v = GetCoordIndex(g, 0);
  v->position[0] = 4;
  float* b = VertexBlurPosition(g, v);
  b[0] = 0;
  b[2] = 10;
  // The shutter fraction is still 0.5 from the loop above, so x goes from 0 halfway to 4.
  BlurPluginVertex(g, g, v);
  EXPECT_FLOAT_EQ(b[0], 2);
}

TEST_F(VertexProcessingTest, VerticesAndNormalsIntoCameraSpace) {
  GroupRec* g = Group(kGroupWantsNormals, 3);
  // A quarter turn about z, then 5 further away.
  g->modelToCamera = Matrix4{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}};
  // Assigning modelToCamera does not touch its inverse, so the two are brought into step by hand
  // before the transform.
  InvertMatrix4(&g->cameraToModel, &g->modelToCamera);
  float* n = VertexNormal(g, GetCoordIndex(g, 1));
  n[0] = 1;
  n[2] = 0;
  gRenderScene.maxDepth = 12;
  TransformVertices(g, false);
  // Points are row vectors: (2, 0, 10) becomes 2 x (0, 1, 0) + 10 x (0, 0, 1) + (0, 0, 5) = (0, 2,
  // 15).
  const Coord* c = GetCoordIndex(g, 2);
  EXPECT_DOUBLE_EQ(c->position[0], 0);
  EXPECT_DOUBLE_EQ(c->position[1], 2);
  EXPECT_DOUBLE_EQ(c->position[2], 15);
  EXPECT_NEAR(n[0], 0, 1e-7);
  EXPECT_NEAR(n[1], 1, 1e-7);
  EXPECT_EQ(gRenderScene.maxDepth, 15);
  // The scene's depth only grows: 12 rose to 15 above, and a vertex at depth 10 must leave 40
  // alone.
  gRenderScene.maxDepth = 40;
  Group(0, 1);
  TransformVertices(gRenderScene.lastGroup, false);
  EXPECT_EQ(gRenderScene.maxDepth, 40);
}

// A deformation block of one region (z 0 to 10) bending 90 degrees about z
// towards x, as the control file carries it.
void* BendBlock() {
  DeformRegionSettings region;
  region.box.minimum = {-1, -1, 0};
  region.box.maximum = {1, 1, 10};
  DeformerSettings bend;
  bend.kind = 4;
  bend.amount = 90;
  bend.axis = 2;
  GeometryBuffer b;
  WriteObjectSection(b, nullptr, 0, {0, 0, 0}, {{&region, {&bend}}});
  // The bytes are copied because the buffer dies with this function; the caller hangs the block on
  // a group.
  void* block = AllocateMemoryBlock(b.bytes().size());
  std::memcpy(block, b.bytes().data(), b.bytes().size());
  return block;
}

TEST_F(VertexProcessingTest, DeformedGroupsRunTheDeformationWalk) {
  GroupRec* g = Group(0, 1);
  g->deformation = BendBlock();
  TransformVertices(g, false);
  EXPECT_EQ(ErrorId(), "none");
  // The 10 units of height become a quarter circle, so the radius is 10 / (pi / 2) = 6.366. The
  // vertex at the top, (0, 0, 10), ends one radius along x and one along z.
  const double r = 1800.0 / (90.0 * 3.141592653589793);
  EXPECT_NEAR(GetCoordIndex(g, 0)->position[0], r, 1e-5);
  EXPECT_NEAR(GetCoordIndex(g, 0)->position[2], r, 1e-5);
}

TEST_F(VertexProcessingTest, ADamagedDeformationEndsTheJobAndKeepsTheVertex) {
  // The same damage is reported under a different number when the group carries normals.
  const struct {
    std::uint32_t flags;
    const char* error;
  } cases[] = {{0, "RRTN 1"}, {kGroupWantsNormals | kGroupStoresNormals, "RRTN 2"}};
  for (const auto& c : cases) {
    GroupRec* g = Group(c.flags, 1);
    g->deformation = BendBlock();
    // A deformer record one byte short of its layout.
    auto* bytes = static_cast<std::uint8_t*>(g->deformation);
    // The offset fits the block as BendBlock writes it, so a change to the region or deformer
    // there means checking it again.
    Atlas::StoreBE32(bytes + 492, 547);
    TransformVertices(g, false);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_TRUE(UEAborted());
    EXPECT_EQ(GetCoordIndex(g, 0)->position[2], 10);
    // Lifts the abort state, so that neither the next case nor a later test starts with it.
    UEInitialize();
  }
}

}  // namespace
