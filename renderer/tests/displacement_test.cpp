// Displacement of a group's vertices by a map: the move along the map's
// direction, the join of vertices that shared a position, and heights that
// are no finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cache_fixture.h"
#include "renderer/Source/Displacement.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/VertexJoin.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class DisplacementTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    // Groups of earlier tests were freed with their memory.
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    group_ = InitGroup(-1, nullptr, false);
    ASSERT_NE(group_, nullptr);
    SetRecordSizes(group_, kFacetBaseSize, kCoordBaseSize);
    group_->cameraToModel = kIdentityMatrix4;
  }
  void TearDown() override {
    if (map_) map_->threadStates = nullptr;  // the fixture's own, not a memory block
    CacheTest::TearDown();
  }
  Coord* Add(double x, double y, double z) {
    Coord* c = GetNewCoord(group_);
    c->position[0] = x, c->position[1] = y, c->position[2] = z;
    return c;
  }
  // A flat map of one grey over the plane z = 0 of the group's frame, its
  // edge texels repeated outward, moving vertices against z.
  void DisplacingMap(std::uint8_t grey) {
    OwnFrame f;
    f.right = f.bottom = 4;
    for (int k = 0; k < 16; ++k) f.data.insert(f.data.end(), {grey, grey, grey});
    WriteBytes(Home() + "grey.img", OwnImageBytes({f}));
    map_ = NewMap(Home() + "grey.img");
    ASSERT_TRUE(LoadMap(map_));
    map_->threadStates = &state_;
    map_->flags |= kMapDisplaces | kMapNoDepthRange;
    map_->shaderMode = 1;
    map_->opacity = 1;
    map_->minBlur = 1;
    map_->buffer.repeatU = map_->buffer.repeatV = 1;
    for (int k = 0; k < 16; ++k) map_->transform[k] = k % 5 == 0 ? 1.0f : 0.0f;
    for (int k = 0; k < 9; ++k) map_->eyeAxes[k] = map_->modelToEye[k] = k % 4 == 0 ? 1.0f : 0.0f;
    map_->scaleU = map_->scaleV = map_->scaleW = 1;
    map_->offsetU = map_->offsetV = 2;
    map_->next = group_->attachments;
    group_->attachments = reinterpret_cast<GroupAttachment*>(map_);
  }
  GroupRec* group_ = nullptr;
  TextureMapRec* map_ = nullptr;
  MapThreadState state_{};
};

TEST_F(DisplacementTest, VerticesMoveByTheMapsHeightAlongItsDirection) {
  DisplacingMap(255);
  map_->displacement = 0.5f;
  Coord* a = Add(0, 0, 5);
  Coord* b = Add(1, -1, 4);
  EXPECT_EQ(DisplaceVertices(group_), 0u);
  EXPECT_DOUBLE_EQ(a->position[2], 4.5);
  EXPECT_DOUBLE_EQ(b->position[2], 3.5);
  EXPECT_DOUBLE_EQ(b->position[0], 1);
  map_->seaLevel = 1;
  map_->displacement = 2;
  EXPECT_EQ(DisplaceVertices(group_), 0u);
  EXPECT_DOUBLE_EQ(a->position[2], 4.5) << "a map at its sea level moves nothing";
}

TEST_F(DisplacementTest, AHeightThatIsNoNumberLeavesTheVertexWhereItWas) {
  // An infinite amount: infinite above the sea level, no number at it.
  struct Case {
    float seaLevel;
  } cases[] = {{0}, {1}};
  DisplacingMap(255);
  Coord* a = Add(0.5, 0.5, 5);
  Add(0.5, 0.5, 5);
  for (const Case& c : cases) {
    map_->seaLevel = c.seaLevel;
    map_->displacement = kInf;
    EXPECT_EQ(DisplaceVertices(group_), 2u) << c.seaLevel;
    for (double p : a->position) EXPECT_TRUE(std::isfinite(p)) << c.seaLevel;
    EXPECT_DOUBLE_EQ(a->position[2], 5) << c.seaLevel;
  }
}

TEST_F(DisplacementTest, VerticesThatSharedAPositionEndAtTheirMean) {
  Coord* a = Add(1, 2, 3);
  Coord* b = Add(1, 2, 3);
  Coord* c = Add(-0.0, 2, 3);
  Coord* d = Add(0.0, 2, 3);
  Coord* e = Add(1, 2, 3 + 1e-12);  // near, but not the same position
  VertexJoin join;
  ASSERT_TRUE(join.Init(group_));
  a->position[2] = 4, b->position[2] = 6;
  c->position[1] = 1;
  const double eBefore = e->position[2];
  join.Done(group_);
  EXPECT_DOUBLE_EQ(a->position[2], 5);
  EXPECT_DOUBLE_EQ(b->position[2], 5);
  EXPECT_DOUBLE_EQ(c->position[1], 1.5) << "-0 and 0 are one position";
  EXPECT_DOUBLE_EQ(d->position[1], 1.5);
  EXPECT_DOUBLE_EQ(e->position[2], eBefore);
}

TEST(DisplacementPosTest, EachProjectionMovesAlongItsOwnDirection) {
  TextureMapRec map{};
  map.scaleU = map.scaleV = map.scaleW = 1;
  const float frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  struct Case {
    std::int32_t code;
    float point[3];
    float u, direction[3];
  } cases[] = {
      {0, {0.25f, 0.5f, 1}, 0.25f, {0, 0, -1}},
      {kFaceMinusZ, {0.25f, 0.5f, 1}, 0.25f, {0, 0, -1}},  // u along x, unlike the texture's face
      {kFacePlusZ, {0.25f, 0.5f, 1}, -0.25f, {0, 0, 1}},
      {kFacePlusX, {1, 0.5f, 0.25f}, 0.25f, {1, 0, 0}},
      {kFaceMinusX, {1, 0.5f, 0.25f}, -0.25f, {-1, 0, 0}},
      {kFacePlusY, {0.25f, 1, 0.5f}, 0.25f, {0, 1, 0}},
      {kFaceMinusY, {0.25f, 1, 0.5f}, -0.25f, {0, -1, 0}},
      {2, {1, 0.5f, 0}, 1.5707964f, {1, 0, 0}},  // the cylinder outward
      {3, {0, 2, 0}, 3.1415927f, {0, 1, 0}},     // the sphere at its pole
  };
  for (const Case& c : cases) {
    float x = c.point[0], y = c.point[1], z = c.point[2], d[3];
    DisplacementPos(&map, c.code, frame, &x, &y, &z, d);
    EXPECT_FLOAT_EQ(x, c.u) << c.code;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], c.direction[k], 1e-6f) << c.code << " axis " << k;
  }
}

}  // namespace
