// The camera's view geometry: angles, look-at, stereo eyes, depth-of-field
// lens, cube faces, tiles, pan and tilt, and the new-camera tool.
#include <cmath>

#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/tests/camera_test_support.h"
#include "base/math/matrix.h"

namespace {

using camera_test::CameraTest;
using ::testing::_;
using Atlas::Matrix4;

constexpr double kPi = 3.1415926292538643;
constexpr double kHalfPi = 1.5707963146269321;

double Tx(const Matrix4& m) { return m.m[3][0]; }

TEST(CameraAngles, AngleFromComponentsAndLookAngles) {
  EXPECT_EQ(AngleFromComponents(1, 0), 0);
  EXPECT_EQ(AngleFromComponents(0, 1), -kHalfPi);
  EXPECT_EQ(AngleFromComponents(-1, 0), -kPi);
  EXPECT_EQ(AngleFromComponents(0, 0), 0);
  const double from[3] = {0, 0, 0};
  double a[3];
  const double ahead[3] = {0, 0, 5};
  CameraLookAngles(from, ahead, nullptr, a);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], 0);
  const double right[3] = {3, 0, 0};
  const double roll = 90;
  CameraLookAngles(from, right, &roll, a);
  EXPECT_DOUBLE_EQ(a[1], -kHalfPi);
  EXPECT_NEAR(a[2], -kHalfPi, 1e-6);
}

TEST(CameraAngles, TheLookAtMatrixTurnsTheViewAxisOntoTheTarget) {
  const double from[3] = {1, 2, 3};
  const double to[3] = {1, 2 + 4, 3 + 4};
  Matrix4 m;
  CameraLookAtMatrix(from, to, nullptr, &m);
  double z[3] = {0, 0, 1};
  Atlas::TransformPointInPlace(z[0], z[1], z[2], m);
  // The camera's axis comes out along (0, 1, 1) / sqrt 2, up to the sign
  // convention of its looking direction.
  EXPECT_NEAR(std::fabs(z[1]), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(std::fabs(z[2]), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(z[0], 0, 1e-9);
}

// The distance field takes any number the parser allows: a huge distance
// over a short (or no) old one, or one past the end of the range, must not
// leave the second point at infinity or NaN.
TEST(CameraAngles, ASecondPointMovedToADistanceStaysFinite) {
  struct Case {
    const char* what;
    double p[3], t[3];
    double distance;
    double out[3];
  } cases[] = {
      {"on the position", {0, 0, 0}, {0, 0, 0}, 1e308, {0, 0, 0}},
      {"short old distance", {0, 0, 0}, {0, 0, 1e-300}, 1e308, {0, 0, 1e308}},
      {"along the axis", {1, 2, 3}, {1, 2, 13}, 1e308, {1, 2, 1e308}},
      {"far old distance", {0, 0, 0}, {1e200, 0, 1e200}, std::sqrt(2.0), {1, 0, 1}},
      {"past the range: stays", {1e308, 0, 0}, {1.5e308, 0, 0}, 1e308, {1.5e308, 0, 0}},
      {"zero distance", {1, 2, 3}, {1, 2, 13}, 0, {1, 2, 3.00001}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double out[3] = {};
    ElementAimAtDistance(k.p, k.t, k.distance, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.out[i], std::fabs(k.out[i]) * 1e-12 + 1e-12) << i;
  }
}

TEST(CameraStereo, EyesConvergeByRotationOrShiftSideways) {
  Matrix4 left, right;
  CameraStereoEyeMatrix(1, 2, 1.0, 0, &left);
  CameraStereoEyeMatrix(2, 2, 1.0, 0, &right);
  EXPECT_EQ(Tx(left), 0.5);
  EXPECT_EQ(Tx(right), -0.5);
  Matrix4 same;
  CameraStereoEyeMatrix(1, 0, 1.0, 0, &same);  // no convergence distance
  EXPECT_TRUE(same.Equals(Matrix4{}));
  CameraStereoEyeMatrix(3, 0, 1.0, 10, &same);  // no such eye
  EXPECT_TRUE(same.Equals(Matrix4{}));
  CameraStereoEyeMatrix(1, -1, 1.0, 10, &same);
  EXPECT_TRUE(same.Equals(Matrix4{}));
  Matrix4 turned;
  CameraStereoEyeMatrix(1, 0, 2.0, 10, &turned);
  // The eye turns about the point at the convergence distance: that point
  // stays where it is.
  double p[3] = {0, 0, 10};
  Atlas::TransformPointInPlace(p[0], p[1], p[2], turned);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[2], 10, 1e-12);
  EXPECT_NEAR(std::atan2(turned.m[0][2], turned.m[0][0]), std::atan(0.1), 1e-12);
}

TEST(CameraDof, TheLensTiltsTowardsTheSampleAndNotAtAFocusOfZero) {
  const std::vector<double> samples = {0.0, 1.0};  // angle 0, radius 1
  Matrix4 m;
  CameraDofLensMatrix(0, samples, 0.5, 10, &m);
  EXPECT_FALSE(m.Equals(Matrix4{}));
  // The focus plane's centre stays in place.
  double p[3] = {0, 0, 10};
  Atlas::TransformPointInPlace(p[0], p[1], p[2], m);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[2], 10, 1e-12);
  for (double focus : {0.0, -1.0}) {
    Matrix4 unchanged;
    CameraDofLensMatrix(0, samples, 0.5, focus, &unchanged);
    EXPECT_TRUE(unchanged.Equals(Matrix4{})) << focus;
  }
  Matrix4 outside;
  CameraDofLensMatrix(1, samples, 0.5, 10, &outside);
  EXPECT_TRUE(outside.Equals(Matrix4{}));
}

TEST(CameraTiles, TilesSpreadPansOverColumnsAndTiltsOverRows) {
  auto tileOf = [](int32_t tile, int32_t rows) {
    Matrix4 m;
    TiledViewMatrix(tile, 0, &m, rows, -30, 30, 4, 0, 360);
    return m;
  };
  Matrix4 tilted;
  Atlas::MatrixRotateX(tilted, 30 * 0.017453292);
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(tileOf(5, 2), tilted));  // row 1, column 0: pan 0, tilt 30
  EXPECT_TRUE(tileOf(9, 2).Equals(Matrix4{}));
  Matrix4 lowest;
  Atlas::MatrixRotateX(lowest, -30 * 0.017453292);
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(tileOf(1, 1), lowest));  // one row: tiltMin
  Matrix4 panned;
  Atlas::MatrixRotateY(panned, 90 * 0.017453292);
  Atlas::MatrixRotateX(panned, -30 * 0.017453292);
  EXPECT_TRUE(Atlas::MatrixNearlyEqual(tileOf(2, 2), panned));
}

TEST(CameraCubeFaces, FacesTurnTheView) {
  for (int32_t face : {1, 7}) {
    Matrix4 m;
    CameraCubeFaceRotate(face, &m);
    EXPECT_TRUE(m.Equals(Matrix4{})) << face;
  }
  Matrix4 back;
  CameraCubeFaceRotate(2, &back);
  EXPECT_NEAR(back.m[0][0], -1, 1e-6);
  const double centre[3] = {1, 2, 3};
  Matrix4 face;
  CameraCubeFaceMatrix(2, centre, &face);
  double p[3] = {1, 2, 3};
  Atlas::TransformPointInPlace(p[0], p[1], p[2], face);
  EXPECT_NEAR(p[0], 0, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_NEAR(p[2], 0, 1e-12);
}

TEST_F(CameraTest, PanAndTiltComeBackAsTheAim) {
  CameraElement* c = NewCamera();
  const double position[3] = {1, 2, 3};
  const double target[3] = {4, 6, 15};
  Element_SetPosition(c, position, 7, 0);
  Element_SetRotation(c, target, 7, 0);
  double pan = 0, tilt = 0;
  ElementPanTilt(c, &pan, &tilt);
  double aim[3];
  ElementAimFromPanTilt(c, pan, tilt, aim);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(aim[i], target[i], 1e-4) << i;
  double unchanged = 5;
  Element* group = Add(kKindGroup);
  ElementPanTilt(group, &unchanged, nullptr);
  EXPECT_EQ(unchanged, 5);
}

TEST_F(CameraTest, TheNewCameraToolPlacesACameraAtThePointInOneStep) {
  ON_CALL(views_, ScreenToWorld(_, _, _, _)).WillByDefault([](TWWindowView*, const FWPoint& p, const double*,
                                                                double* out) {
    out[0] = p.h, out[1] = p.v, out[2] = 0;
  });
  Element* made = CameraCreateAtViewPoint(nullptr, FWPoint(20, 10));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 1);
  double p[3] = {};
  Element_GetPosition(made, nullptr, p);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 20);
}

// A failure after the camera exists takes it back out of the scene and shows
// the alert: no camera stays behind without its undo record.
TEST_F(CameraTest, AFailedNewCameraLeavesNothingBehind) {
  EXPECT_CALL(layout_, Layout_AddElement(_)).WillOnce([](Element*) -> void { throw std::bad_alloc(); });
  EXPECT_CALL(shell_, ShowAlert(25102, 26));
  EXPECT_EQ(CameraCreateAtViewPoint(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 0);
  EXPECT_EQ(Element_CountAll(), 0);
}

}  // namespace
