// Maps projected from a camera: the matrices from the owner's lens or the
// map's own eye and target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "base/math/matrix.h"

namespace {

using Atlas::Matrix4;

// Builds maps with and without an owning group and checks the projection matrices, the attributes
// derived from them and the render flags. Field of view, look-at and tracking answers come from a
// double installed as a global service, so the expected numbers can be worked out by hand. The
// fixture installs that double before a test and takes it out afterwards. Maps are locals of the
// test body, so they are freed before the fixture frees the channels of the group that may own
// them.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

class CameraDouble : public MapCameraServices {
 public:
  // Keeps the measure it was asked with, so a test can tell which side of the crop the angle was
  // fitted to.
  double LensToFieldOfView(const Element*, double, int m) override {
    measure = m;
    return fieldOfView;
  }
  // Ignores the target and the value after it: the view is a pure translation by minus the eye,
  // and no turn gets into the expected numbers.
  void LookAtMatrix(const double eye[3], const double[3], double, Matrix4* out) override {
    *out = Matrix4();
    Atlas::MatrixTranslate(*out, -eye[0], -eye[1], -eye[2]);
  }
  bool ProjectionLockMatrix(const Element*, const MapRecord&, Matrix4*) override { return false; }
  bool CameraTracksMap(const Element*, const MapRecord&) override { return tracks; }
  bool tracks = false;
  double fieldOfView = 90;
  int measure = 0;
};

bool Finite(const Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

class CameraProjectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  void SetUp() override {
    MapCameras::Install(&cameras);
    Element_InitFull(&group, kKindGroup);
  }
  void TearDown() override {
    // The service pointer refers to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    MapCameras::Install(nullptr);
    ChannelList_FreeAll(Element_GetChannels(&group));
  }
  CameraDouble cameras;
  GroupElement group;
};

TEST_F(CameraProjectionTest, AMapWithoutAnOwnerLooksFromItsOwnEyeWithItsScaleAndAspect) {
  Map map(MapRecordCreate(nullptr, 1, 6, 5, 1, nullptr));
  double* p = map->params.doubles;
  p[0] = 1, p[1] = 2, p[2] = 3;  // eye
  p[7] = 2;                      // scale
  p[8] = 0.5;                    // aspect
  Matrix4 placement, texture;
  // The translation row shows the order of the steps: the eye gives (-1, -2, -3), the flip makes
  // it (-1, 2, -3), and the scale (2, -1, 1) makes it (-2, -2, -3).
  MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *map, std::nullopt);
  // Look-at, then (1, -1, 1), then (s, -a s, 1).
  EXPECT_DOUBLE_EQ(placement.m[0][0], 2);
  EXPECT_DOUBLE_EQ(placement.m[1][1], 1);
  EXPECT_DOUBLE_EQ(placement.m[2][2], 1);
  EXPECT_DOUBLE_EQ(placement.m[3][0], -2);
  EXPECT_DOUBLE_EQ(placement.m[3][1], -2);
  EXPECT_DOUBLE_EQ(placement.m[3][2], -3);
  EXPECT_DOUBLE_EQ(texture.m[1][1], -1) << "the texture matrix is the rotation before the scale";
  EXPECT_DOUBLE_EQ(texture.m[3][0], 0);

  Matrix4 extra;
  Atlas::MatrixScale(extra, 2, 2, 2);
  MapRecordPlacementMatrices(nullptr, &placement, &texture, &extra, nullptr, *map, std::nullopt);
  EXPECT_DOUBLE_EQ(placement.m[0][0], 4);
  EXPECT_DOUBLE_EQ(placement.m[3][2], -3) << "E · M: the extra matrix comes first and leaves the eye's place";
}

// The owner's lens fits the field of view to the crop's longer side; an
// empty crop counts one pixel, so no scale divides by zero.
TEST_F(CameraProjectionTest, TheOwnersFieldOfViewGivesTheScaleEvenForAnEmptyCrop) {
  // At 90 degrees the tangent of the half angle is 1, so an empty crop gives 1/2 and a 2:1 crop
  // gives 1. Angles of 180 and more are held at 1e-10, those of 0 and less at 1e10. The measure is
  // 1 where the crop is wider than high; equal sides give 2.
  const struct {
    double fieldOfView;
    FWRect crop;  // left, top, right, bottom
    double scale;
    int measure;
  } cases[] = {
      {90, FWRect(0, 0, 0, 0), 0.5, 2},   {90, FWRect(0, 0, 200, 100), 1.0, 1},
      {90, FWRect(0, 0, 100, 200), 1.0, 2}, {180, FWRect(0, 0, 0, 0), 1e-10, 2},
      {200, FWRect(0, 0, 64, 64), 1e-10, 2}, {0, FWRect(0, 0, 64, 64), 1e10, 2},
      {-5, FWRect(0, 0, 0, 10), 1e10, 2},
  };
  for (const auto& c : cases) {
    Map map(MapRecordCreate(&group, 1, 6, 5, 1, nullptr));
    map->cropRect = c.crop;
    cameras.fieldOfView = c.fieldOfView;
    Matrix4 placement, texture;
    MapRecordPlacementMatrices(nullptr, &placement, &texture, nullptr, nullptr, *map, std::nullopt);
    EXPECT_TRUE(Finite(placement)) << c.fieldOfView;
    EXPECT_TRUE(Finite(texture)) << c.fieldOfView;
    EXPECT_EQ(cameras.measure, c.measure) << c.fieldOfView;
    // The group's view is the identity turned by (1, -1, 1); the scale
    // goes on by (s, -s, 1) with the default pixel aspect of 1.
    EXPECT_NEAR(placement.m[0][0], c.scale, c.scale * 1e-9) << c.fieldOfView;
    // The tolerance is relative because the scales run from 1e-10 to 1e10; a fixed 1e-9 would
    // accept any tiny value for 1e-10.
    EXPECT_NEAR(placement.m[1][1], c.scale, c.scale * 1e-9) << c.fieldOfView;

    MapRecordBody attributes;
    MapRecordToFACT(nullptr, map.get(), nullptr, nullptr, &attributes, nullptr, nullptr, std::nullopt);
    EXPECT_TRUE(Finite(attributes.matrix) && Finite(attributes.matrix2)) << c.fieldOfView;
    for (double v : attributes.scale) EXPECT_TRUE(std::isfinite(v)) << c.fieldOfView;
  }
}

TEST_F(CameraProjectionTest, ACameraEnvironmentItsCameraTracksFollowsNoOwnerAndKeepsItsCoordinates) {
  Element camera;
  Element_InitFull(&camera, kKindCamera);
  Map environment(MapRecordCreate(nullptr, 1, 6, 5, 1, nullptr));
  environment->mapFlags = 1u << 1 | 1u << 20;
  EXPECT_EQ(MapRenderFlagsEx(environment.get(), &camera), MapDefaultFlags());
  cameras.tracks = true;
  // With tracking on, bit 1 gives way to bit 9 while bit 20 stays.
  EXPECT_EQ(MapRenderFlagsEx(environment.get(), &camera), 1u << 9 | 1u << 20);
  // The double still reports tracking here, so only the projection, 1 instead of 6, makes the
  // flags come back unchanged.
  Map plain(MapRecordCreate(nullptr, 1, 1, 5, 1, nullptr));
  plain->mapFlags = 1u << 1;
  EXPECT_EQ(MapRenderFlagsEx(plain.get(), &camera), 1u << 1) << "no camera environment";
}

}  // namespace
