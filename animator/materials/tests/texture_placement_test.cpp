// The placement matrix, the world-to-texture transform and the owner-frame
// fits of maps.
#include "animator/materials/placement/texture_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/materials/placement/map_light_frames.h"
#include "animator/materials/tests/camera_output_double.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

// A tolerance of 0 asks for exact equality, which the camera projection test uses where a matrix
// must come through with its values untouched.
void ExpectMatrixNear(const Atlas::Matrix4& got, const Atlas::Matrix4& want, double tolerance, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// One NaN or infinity in the sixteen entries is enough to fail, so a division by zero anywhere in
// an inverse shows up here.
bool AllFinite(const Atlas::Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

// A flat map of 400 x 200 pixels with sizes (2, 3, 4) and no owner.
void FlatMap(MapRecord& map) {
  // Role 1 with projection 1 is the flat case. Its scale divides by size times pixels, so this map
  // gives 1 / (2 * 400) = 1/800 across, 1 / (3 * 200) = 1/600 down and 1/4 in depth; the fourth
  // parameter, 5, does not enter.
  map.role = 1;
  map.projection = 1;
  map.cropRect = FWRect(0, 0, 400, 200);
  map.params.doubles[0] = 2, map.params.doubles[1] = 3, map.params.doubles[2] = 4, map.params.doubles[3] = 5;
}

// Stands in for the light service with a 3 x 6 frame. The sizes are written even when `frames` is
// false, so a caller that must report no frame has to go by the return value and not by the
// numbers.
class LightFrame : public MapLightFrameServices {
 public:
  bool LightFrameSize(const Element*, double* w, double* h) override {
    *w = width, *h = height;
    return frames;
  }
  double width = 3, height = 6;
  bool frames = true;
};

class TexturePlacementTest : public ::testing::Test {
 protected:
  // The services are installed as pointers to members of the fixture, and the region has half
  // sizes 1, 2 and 4 about the origin, so its extents are 2, 4 and 8.
  void SetUp() override {
    CameraLights::Install(&output);
    MapLightFrames::Install(&lightFrame);
    Element_InitFull(&camera, kKindCamera);
    Element_InitFull(&light, kKindLight);
    Element_InitFull(&group, kKindGroup);
    RegionSetBox(&group.source.extent, -1, -2, -4, 1, 2, 4);
  }
  // The installed pointers would outlive the fixture's members and reach into the next test if
  // they were not cleared here.
  void TearDown() override {
    CameraLights::Install(nullptr);
    MapLightFrames::Install(nullptr);
  }
  CameraOutputDouble output{1920, 1080};
  LightFrame lightFrame;
  Element camera;
  Element light;
  GroupElement group;
};

TEST_F(TexturePlacementTest, PlacementRotatesThenOffsetsThenAddsTheOrigin) {
  MapRecord map;
  FlatMap(map);
  // The stored angle is in degrees and turns the other way in the matrix: 90 becomes -pi/2 in the
  // expected rotation.
  map.rotation[0] = 90;
  map.offset[0] = 5, map.offset[1] = 6, map.offset[2] = 7;
  map.origin[0] = 1, map.origin[1] = 2, map.origin[2] = 3;
  Atlas::Matrix4 m;
  TexturePlacementMatrix(nullptr, map, MapTime(), nullptr, nullptr, &m);
  Atlas::Matrix4 want;
  Atlas::MatrixRotateEuler(want, Atlas::kRotateZXY, -M_PI / 2, 0, 0);
  // Offset and origin add up per axis after the rotation: 5 + 1, 6 + 2 and 7 + 3.
  Atlas::MatrixTranslate(want, 6, 8, 10);
  ExpectMatrixNear(m, want, 1e-7, "flat map");

  // A reflection map of a cubic projection keeps only its origin.
  map.role = 2;
  map.projection = 4;
  TexturePlacementMatrix(nullptr, map, MapTime(), nullptr, nullptr, &m);
  // Row 3 holds the translation. The rotation and offset are still set on the map, so 1, 2, 3
  // instead of 6, 8, 10 shows that the offset was left out.
  EXPECT_DOUBLE_EQ(m.m[3][0], 1);
  EXPECT_DOUBLE_EQ(m.m[3][1], 2);
  EXPECT_DOUBLE_EQ(m.m[3][2], 3);

  // The overrides replace the stored values; an element that is not the
  // owner and not a group puts the origin at 0.
  const double position[3] = {1, 1, 1}, rotation[3] = {0, 0, 0};
  // The camera is not the map's owner, so the stored origin (1, 2, 3) must drop out: the result is
  // the overriding position (1, 1, 1) alone, not (2, 3, 4).
  map.role = 1;
  TexturePlacementMatrix(&camera, map, MapTime(), position, rotation, &m);
  Atlas::Matrix4 moved;
  Atlas::MatrixTranslate(moved, 1, 1, 1);
  ExpectMatrixNear(m, moved, 1e-12, "overrides");

  // Placed for a group, the origin is the centre of the group's region.
  Atlas::MatrixSetIdentity(moved);
  group.source.extent = RegionBox();
  // The box from (0, 0, 0) to (2, 4, 6) has its centre at (1, 2, 3); the overriding position (1,
  // 1, 1) added to it gives (2, 3, 4).
  RegionSetBox(&group.source.extent, 0, 0, 0, 2, 4, 6);
  TexturePlacementMatrix(&group, map, MapTime(), position, rotation, &m);
  EXPECT_DOUBLE_EQ(m.m[3][0], 2);
  EXPECT_DOUBLE_EQ(m.m[3][1], 3);
  EXPECT_DOUBLE_EQ(m.m[3][2], 4);
}

TEST_F(TexturePlacementTest, ScaleVectorByProjection) {
  // Each row names a role and projection and the scale they must give. For the cylinder with {2,
  // 90, 4, 5} that is 360 / 90 = 4 around, 1 / 4 along and 1 / 2 outward. The shader row with unit
  // sizes gives 200 * (125 / 127) / 127 on two axes and 200 on the third.
  struct Case {
    const char* what;
    std::int16_t role, projection;
    // The meaning of a parameter depends on the projection: the second is a size for a flat map
    // but a sweep in degrees for a cylinder or sphere. A sweep of 0 is replaced by 0.000001 before
    // 360 is divided by it, while -360 keeps its sign and gives -1.
    double params[4];
    // With bit 31 the cylinder's second scale falls from 1 / 4 to 0.05, which is 1 / (4 * 5) for
    // that row.
    std::uint32_t mapFlags;
    double want[3];
  } cases[] = {
      {"flat", 1, 1, {2, 3, 4, 5}, 0, {1.0 / 800, 1.0 / 600, 1.0 / 4}},
      {"cylinder", 1, 2, {2, 90, 4, 5}, 0, {4, 0.25, 0.5}},
      {"cylinder by height", 1, 2, {2, 90, 4, 5}, 1u << 31, {4, 0.05, 0.5}},
      {"sphere", 1, 3, {1, 180, 90, 45}, 0, {2, 2, 0.5}},
      {"sphere without sweep", 1, 3, {1, 0, 90, 45}, 0, {360 / 0.000001, 2, 0.5}},
      {"sphere turned back", 1, 3, {1, -360, 90, 45}, 0, {-1, 2, 0.5}},
      {"reflection sphere", 2, 3, {1, 180, 90, 45}, 0, {2, 2, 0}},
      {"planar", 2, 5, {2, 3, 4, 5}, 0, {1, 1, 1}},
      {"light probe", 2, 7, {2, 3, 4, 5}, 0, {1, 1, 0}},
      {"shader", 1, 1000, {1, 1, 1, 1}, 0, {200.0 * 125 / 127 / 127, 200.0 * 125 / 127 / 127, 200}},
  };
  for (const Case& c : cases) {
    MapRecord map;
    FlatMap(map);
    map.role = c.role;
    map.projection = c.projection;
    map.mapFlags = c.mapFlags;
    std::copy(c.params, c.params + 4, map.params.doubles);
    // The opacity must come back unchanged as the amount, whatever the projection.
    map.opacity = 0.25;
    Atlas::Matrix4 m;
    // No row expects -7, so an output that the call leaves unwritten fails the comparison.
    double scale[3] = {-7, -7, -7}, amount = -7;
    TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, scale, &amount, false);
    // The tolerance grows with the expected value, since the rows run from 1/800 to 360 million;
    // the added 1e-15 keeps it above zero for the rows that expect 0.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale[i], c.want[i], 1e-12 * std::fabs(c.want[i]) + 1e-15) << c.what << " " << i;
    EXPECT_EQ(amount, 0.25) << c.what;
  }
}

TEST_F(TexturePlacementTest, EnvironmentBoxScalesByTheGroupsExtents) {
  MapRecord map;
  FlatMap(map);
  map.role = 2;
  // With this projection the scale comes from the owner's region and not from the map's sizes:
  // extents of 2, 4 and 8 give 1/2, 1/4 and 1/8. The amount is passed as null, as it is an
  // optional output.
  map.projection = 9;
  map.owner = &group;
  double scale[3];
  Atlas::Matrix4 m;
  TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, scale, nullptr, false);
  EXPECT_DOUBLE_EQ(scale[0], 0.5);
  EXPECT_DOUBLE_EQ(scale[1], 0.25);
  EXPECT_DOUBLE_EQ(scale[2], 0.125);
}

TEST_F(TexturePlacementTest, TheTransformUndoesThePlacementAndTheOwnersFirstMatrix) {
  MapRecord map;
  FlatMap(map);
  map.owner = &group;
  map.rotation[1] = 30;
  map.offset[0] = 4;
  Atlas::Matrix4 placement, inverse, m;
  TexturePlacementMatrix(nullptr, map, MapTime(), nullptr, nullptr, &placement);
  // An ASSERT is used because the comparisons below mean nothing without a valid inverse.
  ASSERT_TRUE(Atlas::MatrixInvert(placement, inverse));
  // An identity first matrix counts as none.
  TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, nullptr, nullptr, false);
  ExpectMatrixNear(m, inverse, 1e-12, "identity first matrix");

  // A first matrix that moves the owner: world to texture is its product with
  // the inverse placement.
  Atlas::Matrix4 first;
  Atlas::MatrixTranslate(first, 0, 10, 0);
  // Entry 0 of the owner's transform is the first matrix that the non-relative call reads; entry
  // 5, set further down, is the world matrix.
  group.transform.m[0] = first;
  TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, nullptr, nullptr, false);
  Atlas::Matrix4 want;
  // The order of the factors matters: translations sit in the last row, so the left factor is
  // applied to a point first, and the owner's matrix has to come before the inverse placement.
  Atlas::MatrixMultiply(first, inverse, want);
  ExpectMatrixNear(m, want, 1e-12, "first matrix");

  // The relative flag measures from the element's world matrix instead.
  Atlas::Matrix4 world;
  Atlas::MatrixTranslate(world, 3, 0, 0);
  camera.transform.m[5] = world;
  TextureSpaceTransform(&camera, map, MapTime(), nullptr, nullptr, &m, nullptr, nullptr, true);
  Atlas::Matrix4 placedForCamera, inverseForCamera;
  // The placement depends on the element it is asked for, so the inverse computed above for no
  // element cannot be reused. The group's first matrix is still set here, and the expected product
  // leaves it out.
  TexturePlacementMatrix(&camera, map, MapTime(), nullptr, nullptr, &placedForCamera);
  ASSERT_TRUE(Atlas::MatrixInvert(placedForCamera, inverseForCamera));
  Atlas::MatrixMultiply(world, inverseForCamera, want);
  ExpectMatrixNear(m, want, 1e-12, "relative");
}

// Only the lock varies in this double; the other answers are fixed so that nothing else can move
// the result.
class ProjectionLocks : public MapCameraServices {
 public:
  double LensToFieldOfView(const Element*, double, int) override { return 45; }
  void LookAtMatrix(const double*, const double*, double, Atlas::Matrix4* out) override { *out = Atlas::Matrix4(); }
  bool ProjectionLockMatrix(const Element*, const MapRecord&, Atlas::Matrix4* out) override {
    // The output is written only when a lock exists, so the caller must have its own matrix for
    // the unlocked case.
    if (locked) *out = lock;
    return locked;
  }
  bool CameraTracksMap(const Element*, const MapRecord&) override { return false; }
  bool locked = false;
  Atlas::Matrix4 lock;
};

// A map projected from its camera is placed by the camera and measured
// from the element's lock, or the element itself without one.
TEST_F(TexturePlacementTest, ACameraProjectionFollowsItsCameraAndTheLock) {
  ProjectionLocks locks;
  // The fixture's TearDown does not clear this service, and `locks` dies with the test, so the
  // last line of the test has to uninstall it.
  MapCameras::Install(&locks);
  MapRecord map;
  FlatMap(map);  // 400 x 200
  map.projection = 6;
  map.owner = &camera;
  Atlas::Matrix4 cameraWorld, groupWorld;
  Atlas::MatrixTranslate(cameraWorld, 0, 0, 10);
  Atlas::MatrixTranslate(groupWorld, 5, 0, 0);
  camera.transform.m[5] = cameraWorld;
  group.transform.m[5] = groupWorld;
  Atlas::Matrix4 m;
  // The map's own offset and the group's matrix play no part in the projection matrix; only the
  // camera's world matrix comes back, compared with tolerance 0.
  TextureProjectionMatrix(&group, map, MapTime(), nullptr, nullptr, &m);
  ExpectMatrixNear(m, cameraWorld, 0, "the camera's world matrix");

  // The expected transform is the inverse of camera world times inverse `further`. With the camera
  // at z = 10 and the group at x = 5 the product moves by (-5, 0, 10), so the transform moves by
  // (5, 0, -10). A failed ASSERT leaves only this lambda, so the test still goes on to uninstall
  // the service.
  auto expect = [&](const Atlas::Matrix4& further, const char* what) {
    Atlas::Matrix4 inverse, product, want;
    ASSERT_TRUE(Atlas::MatrixInvert(further, inverse));
    Atlas::MatrixMultiply(cameraWorld, inverse, product);
    ASSERT_TRUE(Atlas::MatrixInvert(product, want));
    double scale[3];
    TextureSpaceTransform(&group, map, MapTime(), nullptr, nullptr, &m, scale, nullptr, false);
    ExpectMatrixNear(m, want, 1e-12, what);
    EXPECT_DOUBLE_EQ(scale[1], 2) << what;  // crop width / height
    EXPECT_EQ(scale[2], 1) << what;
  };
  expect(groupWorld, "no lock: the element's world matrix");
  // The group's world matrix stays set, so the second check also proves that the lock replaces it
  // rather than adding to it: the expected movement is (0, 3, -10).
  locks.locked = true;
  Atlas::MatrixTranslate(locks.lock, 0, 3, 0);
  expect(locks.lock, "the lock's matrix");
  MapCameras::Install(nullptr);
}

// Zero sizes, empty crops and singular matrices give finite matrices and
// scales; valid maps give exactly what the unguarded arithmetic gives.
TEST_F(TexturePlacementTest, DegenerateMapsGiveFiniteResultsAndValidOnesAreUnchanged) {
  struct Degenerate {
    const char* what;
    std::int16_t projection;
    // Goes into the first parameter, which is the width per pixel of a flat map and the radius of
    // a cylinder.
    double p1;
    FWRect crop;
  } degenerate[] = {
      {"flat without size", 1, 0, FWRect(0, 0, 400, 200)},
      {"flat without crop", 1, 2, FWRect(10, 10, 10, 10)},
      {"cylinder without radius", 2, 0, FWRect(0, 0, 400, 200)},
      {"camera map without crop", 6, 2, FWRect(10, 10, 10, 10)},
  };
  for (const Degenerate& d : degenerate) {
    MapRecord map;
    FlatMap(map);
    map.projection = d.projection;
    map.params.doubles[0] = d.p1;
    map.cropRect = d.crop;
    Atlas::Matrix4 m;
    double scale[3];
    TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, scale, nullptr, false);
    EXPECT_TRUE(AllFinite(m)) << d.what;
    for (double s : scale) EXPECT_TRUE(std::isfinite(s)) << d.what;
  }

  // An owner whose first matrix is singular: the texture transform is the
  // placement's inverse alone rather than NaNs.
  MapRecord map;
  FlatMap(map);
  map.owner = &group;
  Atlas::Matrix4 flat;
  // A zero on the diagonal of the third axis flattens that axis, so the matrix has no inverse.
  flat.m[2][2] = 0;
  group.transform.m[0] = flat;
  Atlas::Matrix4 m;
  TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, nullptr, nullptr, false);
  EXPECT_TRUE(AllFinite(m));

  // These are compared with EXPECT_EQ, so the limits for degenerate maps must not touch valid
  // input by even one bit. The depth 1e-9 is small but valid and must give exactly 1 / 1e-9.
  struct Valid {
    std::int16_t projection;
    double p[4];
    FWRect crop;
  } valid[] = {
      {1, {2, 3, 4, 5}, FWRect(0, 0, 400, 200)},
      {1, {0.001, 7, 1e-9, 5}, FWRect(3, 5, 17, 11)},
      {2, {1.5, 270, 0.3, 2}, FWRect(0, 0, 1, 1)},
      {1000, {0.7, 1.3, 2.9, 1}, FWRect(0, 0, 400, 200)},
  };
  for (const Valid& v : valid) {
    MapRecord map;
    FlatMap(map);
    map.projection = v.projection;
    std::copy(v.p, v.p + 4, map.params.doubles);
    map.cropRect = v.crop;
    double scale[3];
    Atlas::Matrix4 m;
    TextureSpaceTransform(nullptr, map, MapTime(), nullptr, nullptr, &m, scale, nullptr, false);
    const double w = v.crop.right - v.crop.left, h = v.crop.bottom - v.crop.top;
    double want[3];
    if (v.projection == 1) {
      // The grouping of the operations is part of the expectation, because another order could
      // round differently. The crop (3, 5, 17, 11) is 14 x 6, which makes the first value 1 /
      // (0.001 * 14).
      want[0] = 1 / (v.p[0] * w), want[1] = 1 / (v.p[1] * h), want[2] = 1 / v.p[2];
    } else if (v.projection == 2) {
      want[0] = 360 / v.p[1], want[1] = 1 / v.p[2], want[2] = 1 / v.p[0];
    } else {
      const double f = (127.0 - 2) / 127;
      want[0] = 200 * f / (v.p[0] * 127), want[1] = 200 * f / (v.p[1] * 127), want[2] = 200 / v.p[2];
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scale[i], want[i]) << v.projection << " " << i;
  }
}

TEST_F(TexturePlacementTest, OwnerFramesOfCamerasAndLights) {
  double w = -1, h = -1;
  // The shorter side of the frame becomes 1: 1920 x 1080 gives (1.78, 1), and the light's 3 x 6
  // gives (1, 2).
  ASSERT_TRUE(ElementFrameAspect(&camera, &w, &h));
  EXPECT_DOUBLE_EQ(w, 1920.0 / 1080);
  EXPECT_DOUBLE_EQ(h, 1);
  ASSERT_TRUE(ElementFrameAspect(&light, &w, &h));
  EXPECT_DOUBLE_EQ(w, 1);
  EXPECT_DOUBLE_EQ(h, 2);
  lightFrame.frames = false;
  EXPECT_FALSE(ElementFrameAspect(&light, &w, &h));

  MapRecord map;
  FlatMap(map);  // 400 x 200 crop
  map.owner = &camera;
  // This ratio is height over width, the inverse of the frame's width above.
  EXPECT_DOUBLE_EQ(MapRecordOwnerAspectRatio(map), 1080.0 / 1920);
  // The crop is 400 x 200. Bit 13 keeps the frame's width 1.78 and derives the height 200 * 1.78 /
  // 400 = 0.89; bit 12 keeps the height 1 and derives the width 400 / 200 = 2.
  struct Case {
    std::uint32_t flags;
    double w, h;
  } cases[] = {
      {0, 1920.0 / 1080, 1},                                 // stretch
      {1u << 13, 1920.0 / 1080, 200 * (1920.0 / 1080) / 400},  // fit width
      {1u << 12, 400 * 1.0 / 200, 1},                        // fit height
      {(1u << 12) | (1u << 13), 2, 1},                       // bit 12 wins
  };
  for (const Case& c : cases) {
    map.mapFlags = c.flags;
    ASSERT_TRUE(MapRecordOwnerFrame(map, &w, &h));
    EXPECT_DOUBLE_EQ(w, c.w) << c.flags;
    EXPECT_DOUBLE_EQ(h, c.h) << c.flags;
  }
  map.mapFlags = 0;
  double a = 10, b = 10;
  // Without fit bits the pixel sizes are stretched over the frame: 10 * 1.78 / 400 across and 10 /
  // 200 down.
  ASSERT_TRUE(MapRecordOwnerScale(map, &a, &b));
  EXPECT_DOUBLE_EQ(a, 10 * (1920.0 / 1080) / 400);
  EXPECT_DOUBLE_EQ(b, 10 * 1.0 / 200);

  // Only a rotated flat map (types 21 to 23) is adjusted.
  a = b = 1;
  RotatedFlatAspectAdjust(map, true, &a, &b);
  EXPECT_EQ(a, 1);
  map.mapType = 21;
  // For a landscape frame the first value is the one adjusted, by width over height when the flag
  // is true and by the inverse when it is false.
  RotatedFlatAspectAdjust(map, true, &a, &b);
  EXPECT_DOUBLE_EQ(a, 1920.0 / 1080);
  a = 1;
  RotatedFlatAspectAdjust(map, false, &a, &b);
  EXPECT_DOUBLE_EQ(a, 1080.0 / 1920);
  EXPECT_EQ(b, 1);
  // Turned to portrait, 1000 x 2000, the adjustment moves to the second value, 2000 / 1000 = 2,
  // and the first stays 1.
  output.width = 1000, output.height = 2000;
  a = b = 1;
  RotatedFlatAspectAdjust(map, true, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_DOUBLE_EQ(b, 2);
}

// A group is neither camera nor light and has no frame. The calls must report false, or a ratio of
// 1, and leave the odd starting values 7, 3 and 4 as they were.
TEST_F(TexturePlacementTest, AnOwnerWithoutAFrameChangesNothing) {
  MapRecord map;
  FlatMap(map);
  map.mapType = 21;
  map.owner = &group;
  double w = 7, h = 7, a = 3, b = 4;
  EXPECT_FALSE(ElementFrameAspect(&group, &w, &h));
  EXPECT_EQ(MapRecordOwnerAspectRatio(map), 1);
  EXPECT_FALSE(MapRecordOwnerFrame(map, &w, &h));
  EXPECT_FALSE(MapRecordOwnerScale(map, &a, &b));
  RotatedFlatAspectAdjust(map, true, &a, &b);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  // The second argument is the smallest magnitude allowed: zero counts as positive, a negative
  // value keeps its sign, and -2 is already large enough to pass unchanged.
  EXPECT_EQ(ClampMagnitude(0, 0.5), 0.5);
  EXPECT_EQ(ClampMagnitude(-0.25, 0.5), -0.5);
  EXPECT_EQ(ClampMagnitude(-2, 0.5), -2);
}

}  // namespace
