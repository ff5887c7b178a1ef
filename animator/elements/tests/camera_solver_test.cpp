// The camera solver on points seen by a known camera: lens and focal
// factor, too few points, the pose, lens and roll recovered (rolled either
// way, and looking straight down).
#include "animator/elements/camera_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/elements/tests/camera_solve_test_support.h"
#include "base/math/match_camera.h"

namespace {

using camera_test::kRadians;
using camera_test::TrueCamera;

// Projects the first `count` known points through the camera, pairing each place with its image.
// `count` must not pass 8, the size of the point array. The checks inside are EXPECT because an
// ASSERT can't be used in a function that returns a value.
std::vector<SolveCorrespondence> Seen(const Atlas::MatchCamera& camera, int count = 8) {
  const auto& points = camera_test::KnownPoints();
  std::vector<SolveCorrespondence> out;
  for (int i = 0; i < count; ++i) {
    const auto& p = points[std::size_t(i)];
    double image[2];
    EXPECT_TRUE(Atlas::MatchProjectPoint(camera, p.data(), image));
    // Places and pixels are rounded to float here, so a solve can match the camera only within a
    // tolerance.
    out.push_back({{float(p[0]), float(p[1]), float(p[2]), 1},
                   {float(image[0]), float(image[1]), 1, 1}});
  }
  return out;
}

TEST(CameraSolver, TheLensMapsToTheFocalFactorAndBack) {
  CameraSolver solver(FWRect(0, 0, 720, 576), 1);
  solver.SetLens(2);
  EXPECT_NEAR(solver.focal, 3.2, 1e-12);
  EXPECT_NEAR(solver.GetLens(), 2, 1e-12);
  // Starting from 1 shows that the zeros below were written by the call.
  double h = 1, v = 1;
  solver.GetFrameOffsets(h, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(v, 0);
}

TEST(CameraSolver, FourPointsAreTooFewAndFiveSolve) {
  const double at[3] = {1, 2, 10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  const Atlas::MatchCamera truth = TrueCamera(at, target, up, 0, 3.2);
  CameraSolver solver(FWRect(0, 0, 720, 576), 1);
  // The start pose and lens are already the true ones, so only the number of points can make this
  // solve fail.
  solver.SetStartPose(at, target, up);
  solver.SetLens(2);
  solver.SetCorrespondences(Seen(truth, 4));
  EXPECT_FALSE(solver.Solve());
  EXPECT_EQ(solver.status, CameraSolver::kTooFewPoints);
  // The same solver is used again: the refusal must not stick once a fifth point is there. Only
  // the status and the iterations are checked, not whether five points converge.
  solver.SetCorrespondences(Seen(truth, 5));
  solver.Solve();
  EXPECT_NE(solver.status, CameraSolver::kTooFewPoints);
  EXPECT_GT(solver.iterations, 0);
}

TEST(CameraSolver, RecoversThePoseLensAndRollEitherWay) {
  const double at[3] = {1, 2, 10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  // The start pose has no roll, so the 10 and -10 degrees must come from the points alone.
  for (double roll : {10.0, -10.0, 0.0}) {
    const Atlas::MatchCamera truth = TrueCamera(at, target, up, roll, 3.2);
    const std::vector<SolveCorrespondence> seen = Seen(truth);
    CameraSolver solver(FWRect(0, 0, 720, 576), 1);
    // Up to 0.4 units off in position, with the aim and lens off too, so the solver has to move
    // every one of them.
    const double start[3] = {1.3, 1.7, 10.4}, aim[3] = {0.2, -0.1, 0};
    solver.SetStartPose(start, aim, up);
    solver.SetLens(2.2);
    solver.SetCorrespondences(seen);
    ASSERT_TRUE(solver.Solve()) << roll;
    double p[3];
    solver.GetPosition(p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], at[i], 1e-3) << "roll " << roll << " axis " << i;
    EXPECT_NEAR(solver.GetLens(), 2, 1e-3) << roll;
    EXPECT_NEAR(solver.GetRoll(), roll, 0.01) << "its own side";
    double h = 1, v = 1;
    solver.GetFrameOffsets(h, v);
    EXPECT_NEAR(h, 0, 1e-4);
    EXPECT_NEAR(v, 0, 1e-4);
    for (const SolveCorrespondence& c : seen) EXPECT_LT(solver.ReprojectionError(c), 0.01f);
  }
}

TEST(CameraSolver, AStraightDownCameraSolvesWithoutNaN) {
  // The line of sight is (0, -1, 0). A world up of (0, 1, 0) would be parallel to it, and
  // TrueCamera would normalise a zero cross product, so -z serves as up.
  const double at[3] = {0.5, 12, -0.3}, target[3] = {0.5, 0, -0.3}, up[3] = {0, 0, -1};
  const Atlas::MatchCamera truth = TrueCamera(at, target, up, 0, 3.2);
  CameraSolver solver(FWRect(0, 0, 720, 576), 1);
  const double start[3] = {0.6, 11.5, -0.2};
  solver.SetStartPose(start, target, up);
  solver.SetLens(2);
  solver.SetCorrespondences(Seen(truth));
  ASSERT_TRUE(solver.Solve());
  // The solved axes lie within rounding of the vertical: any roll read
  // from them is a number, never NaN.
  EXPECT_FALSE(std::isnan(solver.GetRoll()));
  double p[3];
  solver.GetPosition(p);
  EXPECT_NEAR(p[1], 12, 1e-3);
  // Looking straight down, the right and up axes both have a y of 0, which leaves no angle to
  // read; the roll is then 0.
  EXPECT_EQ(CameraRollFromAxes(0, 0), 0);
  // The arguments are the y parts of the right and up axes. TrueCamera, level and rolled by 10,
  // gives -sin 10 = -0.174 and cos 10 = 0.985, which must read back as +10.
  EXPECT_NEAR(CameraRollFromAxes(-std::sin(10 * kRadians), std::cos(10 * kRadians)), 10, 1e-6);
  EXPECT_NEAR(CameraRollFromAxes(std::sin(10 * kRadians), std::cos(10 * kRadians)), -10, 1e-6);
}

}  // namespace
