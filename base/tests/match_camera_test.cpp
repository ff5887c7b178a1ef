// The camera pose solver: convergence from a disturbed camera, the pass
// counts, points on the camera plane, and the dense-matrix routines.
#include "base/math/match_camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace Atlas;

// A camera at (1, -2, -60) turned a little, looking along +z at a cloud of points.
MatchCamera TrueCamera() {
  MatchCamera c;
  c.position[0] = 1, c.position[1] = -2, c.position[2] = -60;
  RotationFromAngles(c.rotation, 0.05, -0.03, 0.02);
  Matrix3Transpose(c.rotation, c.rotationT);
  c.focal = 2.5;
  c.aspect = 1.1;
  c.scale = 320;
  c.spare = 240;
  c.centerX = 320;
  c.centerY = 240;
  return c;
}

struct Scene {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<double, 2>> observed;
  MatchPointSet Set() const {
    MatchPointSet s;
    s.count = std::int32_t(points.size());
    s.points = reinterpret_cast<const double(*)[3]>(points.data());
    s.observed = reinterpret_cast<const double(*)[2]>(observed.data());
    return s;
  }
};

Scene Observe(const MatchCamera& camera, int n) {
  Scene s;
  for (int i = 0; i < n; ++i) {
    // Spread over a box in front of the camera, not on one plane.
    const double p[3] = {-20.0 + 37 * std::fmod(i * 0.618, 1.0), -15.0 + 29 * std::fmod(i * 0.414 + 0.3, 1.0),
                         -10.0 + 25 * std::fmod(i * 0.732 + 0.1, 1.0)};
    double o[2];
    EXPECT_TRUE(MatchProjectPoint(camera, p, o));
    s.points.push_back({p[0], p[1], p[2]});
    s.observed.push_back({o[0], o[1]});
  }
  return s;
}

TEST(MatchSolveCamera, ACameraOnItsObservationsStopsAtOnce) {
  const MatchCamera truth = TrueCamera();
  const Scene scene = Observe(truth, 12);
  MatchCamera c = truth;
  std::int32_t passes = 50;
  // The first step rebuilds the position from the camera frame: rounding only.
  EXPECT_NEAR(MatchSolveCamera(scene.Set(), c, passes), 0, 1e-12);
  EXPECT_EQ(passes, 0);
  EXPECT_NEAR(c.position[2], truth.position[2], 1e-9);
}

TEST(MatchSolveCamera, ADisturbedCameraComesBack) {
  const MatchCamera truth = TrueCamera();
  const Scene scene = Observe(truth, 12);
  struct Case {
    const char* name;
    double move, turn, focal;
  } cases[] = {{"5% off, 2 degrees", 0.05, 2, 1.03}, {"far off", 0.3, 6, 1.4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MatchCamera c = truth;
    for (double& p : c.position) p *= 1 + k.move;
    double turn[9], turned[9];
    RotationFromAngles(turn, k.turn * M_PI / 180, -k.turn * M_PI / 360, k.turn * M_PI / 270);
    Matrix3Multiply(c.rotation, turn, turned);
    for (int i = 0; i < 9; ++i) c.rotation[i] = turned[i];
    Matrix3Transpose(c.rotation, c.rotationT);
    c.focal *= k.focal;
    c.centerX += 4;
    std::int32_t passes = 0;  // the default limit
    const double rms = MatchSolveCamera(scene.Set(), c, passes);
    EXPECT_LT(rms, 1e-6);
    EXPECT_GT(passes, 0);
    EXPECT_LT(passes, 10000);
    EXPECT_NEAR(c.focal, truth.focal, 1e-6);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.position[i], truth.position[i], 1e-5);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(c.rotationT[i], c.rotation[3 * (i % 3) + i / 3], 0);
  }
}

TEST(MatchSolveCamera, PassLimitsAndLargeErrors) {
  const MatchCamera truth = TrueCamera();
  const Scene scene = Observe(truth, 12);
  MatchCamera start = truth;
  start.focal *= 1.5;
  start.centerX += 200;
  // One pass requested: one made.
  MatchCamera c = start;
  std::int32_t passes = 1;
  const double afterOne = MatchSolveCamera(scene.Set(), c, passes);
  EXPECT_EQ(passes, 1);
  // The start's RMS is above a tenth of the scale, yet the camera moves closer.
  EXPECT_GT(afterOne, 0);
  EXPECT_NE(c.focal, start.focal);
  EXPECT_LT(std::fabs(c.centerX - truth.centerX), 200);
  // Below 1 is the large default, not a single pass.
  passes = -5;
  MatchCamera probe = start;
  EXPECT_LT(MatchSolveCamera(scene.Set(), probe, passes), 1e-6);
  EXPECT_GT(passes, 1);
}

TEST(MatchSolveCamera, PointsOnTheCameraPlaneAreLeftOut) {
  const MatchCamera truth = TrueCamera();
  Scene scene = Observe(truth, 8);
  // A point on the image plane through the camera: depth 0.
  double onPlane[3] = {10, 0, 0};
  double inPlane[3];
  Vector3TransformByMatrix3(onPlane, truth.rotationT, inPlane);  // camera frame to world
  scene.points.push_back({truth.position[0] + inPlane[0], truth.position[1] + inPlane[1], truth.position[2] + inPlane[2]});
  scene.observed.push_back({0, 0});
  double out[2] = {7, 7};
  EXPECT_FALSE(MatchProjectPoint(truth, scene.points.back().data(), out));
  EXPECT_EQ(out[0], 7);
  MatchCamera c = truth;
  c.focal *= 1.1;
  c.centerX -= 3;
  c.centerY += 2;
  std::int32_t passes = 0, skipped = -1;
  const double rms = MatchSolveCamera(scene.Set(), c, passes, &skipped);
  EXPECT_LT(rms, 1e-6);
  EXPECT_EQ(skipped, 1);
  EXPECT_FALSE(std::isnan(c.focal));
  EXPECT_NEAR(c.focal, truth.focal, 1e-6);
  for (double p : c.position) EXPECT_FALSE(std::isnan(p));
}

TEST(MatchMatrices, InversionRotationAndProducts) {
  double identity[9];
  RotationFromAngles(identity, 0, 0, 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(identity[i], i % 4 == 0 ? 1 : 0);

  double** m = MatrixAllocate(2, 2);
  ASSERT_NE(m, nullptr);
  m[0][0] = 0, m[0][1] = 1, m[1][0] = 1, m[1][1] = 0;
  EXPECT_EQ(MatrixInvertInPlace(m, 2), -1);
  EXPECT_EQ(m[0][0], 0);
  EXPECT_EQ(m[0][1], 1);
  EXPECT_EQ(m[1][0], 1);
  EXPECT_EQ(m[1][1], 0);
  m[0][0] = 3, m[0][1] = 4, m[1][0] = 0, m[1][1] = 0;
  EXPECT_EQ(MatrixInvertInPlace(m, 2), 0);
  MatrixFree(m, 2);

  // A 4 x 4 with pivots off the diagonal: A·A⁻¹ = I and the determinant.
  const double a[4][4] = {{0, 2, 1, 3}, {1, 0, 4, 1}, {2, 5, 0, 1}, {1, 1, 1, 7}};
  double** b = MatrixAllocate(4, 4);
  double** inv = MatrixAllocate(4, 4);
  double** product = MatrixAllocate(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) b[i][j] = inv[i][j] = a[i][j];
  const double det = MatrixInvertInPlace(inv, 4);
  EXPECT_NEAR(det, 154, 1e-9);
  MatrixMultiply(b, inv, product, 4, 4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product[i][j], i == j ? 1 : 0, 1e-12) << i << " " << j;
  MatrixTranspose(b, product, 4, 4);
  EXPECT_EQ(product[0][2], a[2][0]);
  MatrixFree(b, 4);
  MatrixFree(inv, 4);
  MatrixFree(product, 4);

  const double v[3] = {1, 2, 3}, rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  double r[3];
  Vector3TransformByMatrix3(v, rows, r);
  EXPECT_EQ(r[0], 1 + 8 + 21);
  EXPECT_EQ(r[2], 3 + 12 + 27);
}

}  // namespace

// Hostile inputs: too few points, observations or points that are no
// numbers, and every point behind the camera.  The solver ends, and the
// camera never takes a value that is no number.
TEST(MatchSolveCamera, HostilePointSets) {
  const MatchCamera truth = TrueCamera();
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    const char* name;
    int good;            // observations of the true camera
    bool extra;          // one more observation, of the point below
    double observed[2];
    double point[3];
    bool converges;      // back within 1e-6 RMS; else the camera stays
    std::int32_t skipped;
  } cases[] = {
      {"no points", 0, false, {0, 0}, {nan, 0, 0}, false, 0},
      {"one point", 1, false, {0, 0}, {nan, 0, 0}, false, 0},
      {"two points", 2, false, {0, 0}, {nan, 0, 0}, false, 0},
      {"four points", 4, false, {0, 0}, {nan, 0, 0}, false, 0},
      {"four points and a NaN observation", 4, true, {nan, 0}, {1, 2, 3}, false, 1},
      {"a NaN observation", 12, true, {nan, 240}, {1, 2, 3}, true, 1},
      {"an infinite observation", 12, true, {320, -inf}, {1, 2, 3}, true, 1},
      {"an infinite point", 12, true, {320, 240}, {inf, 2, 3}, true, 1},
      {"a point far behind", 12, true, {320, 240}, {1, 2, -1e300}, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene scene = Observe(truth, k.good);
    if (k.extra) {
      scene.points.push_back({k.point[0], k.point[1], k.point[2]});
      scene.observed.push_back({k.observed[0], k.observed[1]});
    }
    MatchCamera start = truth;
    start.focal *= 1.05;
    start.centerX += 3;
    MatchCamera c = start;
    std::int32_t passes = 0, skipped = -1;
    const double rms = MatchSolveCamera(scene.Set(), c, passes, &skipped);
    EXPECT_FALSE(std::isnan(rms));
    EXPECT_LE(passes, 10000);
    EXPECT_EQ(skipped, k.skipped);
    for (double v : {c.focal, c.centerX, c.centerY, c.position[0], c.position[1], c.position[2]})
      EXPECT_TRUE(std::isfinite(v));
    for (double v : c.rotation) EXPECT_TRUE(std::isfinite(v));
    if (k.converges) {
      EXPECT_LT(rms, 1e-6);
      EXPECT_NEAR(c.focal, truth.focal, 1e-6);
    } else {
      // Too few equations for nine parameters: the start, and its true RMS.
      EXPECT_EQ(passes, 0);
      EXPECT_EQ(c.focal, start.focal);
      EXPECT_EQ(c.centerX, start.centerX);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c.position[i], start.position[i]);
      EXPECT_EQ(rms > 0, k.good > 0);
    }
  }
  // Every point behind the camera: nothing to fit, the camera stays.
  Scene behind = Observe(truth, 6);
  for (auto& p : behind.points) p[2] = truth.position[2] - 20 - p[2];
  MatchCamera c = truth;
  std::int32_t passes = 0, skipped = -1;
  EXPECT_EQ(MatchSolveCamera(behind.Set(), c, passes, &skipped), 0);
  EXPECT_EQ(skipped, 6);
  EXPECT_EQ(c.focal, truth.focal);
}
