// The IK chain model: forward kinematics and its derivatives, the objective
// and its gradient, the chain utilities, and the bounded conjugate-gradient
// minimiser.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/rigging/ik_chain.h"
#include "animator/rigging/ik_matrices.h"
#include "animator/rigging/ik_minimiser.h"
#include "animator/rigging/tests/ik_fixtures.h"
#include "base/math/rotation_order.h"

namespace {

using ik_test::MakeChain;

// MakeChain has already run the kinematics, so world positions can be read at once. After a change
// to an angle or to the base frame they are stale until IKChainForwardKinematics runs again.
TEST(IKChain, ForwardKinematicsPlacesTheJointsAlongTheirBones) {
  auto chain = MakeChain({1, 2});
  EXPECT_NEAR(chain->joints[2]->worldPosition[1], 3.0, 1e-12);
  EXPECT_NEAR(chain->length, 3.0, 1e-12);
  // A quarter turn about z at the root swings the arm from +y to -x (y
  // turns towards -x for a positive angle about z).
  chain->joints[0]->angles[2] = kIKPi / 2;
  IKChainForwardKinematics(*chain, -1);
  EXPECT_NEAR(chain->joints[2]->worldPosition[0], -3.0, 1e-12);
  EXPECT_NEAR(chain->joints[2]->worldPosition[1], 0.0, 1e-12);
  // A base frame moves the whole chain; start 0 leaves it out.
  chain->baseMatrix.m[3][0] = 5;
  IKChainForwardKinematics(*chain, -1);
  // The swung arm's -3 plus the base's 5.
  EXPECT_NEAR(chain->joints[2]->worldPosition[0], 2.0, 1e-12);
  IKChainForwardKinematics(*chain, 0);
  EXPECT_NEAR(chain->joints[2]->worldPosition[0], -3.0, 1e-12);
}

// The analytic derivatives agree with finite differences of the forward
// kinematics, for every joint, axis and order.
TEST(IKChain, PositionAndFrameDerivativesMatchFiniteDifferences) {
  for (int order : {1, 5, 6, 11}) {
    auto chain = MakeChain({1, 0.7, 0.4});
    const double angles[4][3] = {{0.3, -0.2, 0.5}, {-0.4, 0.6, 0.1}, {0.2, 0.1, -0.7}, {0, 0, 0}};
    // Three bones and the root make four joints, hence four rows of angles; the last row is the
    // end effector's and stays zero.
    for (int i = 0; i < chain->count; ++i) {
      chain->joints[std::size_t(i)]->rotationOrder = std::int16_t(order);
      for (int k = 0; k < 3; ++k) chain->joints[std::size_t(i)]->angles[k] = angles[i][k];
    }
    const int last = chain->count - 1;
    for (int j = 0; j < last; ++j) {
      for (int k = 0; k < 3; ++k) {
        // The angles were written straight into the joints, so the world frames must be brought up
        // to date before the derivatives and row0 are taken from them.
        IKChainForwardKinematics(*chain, -1);
        const Atlas::Vector3 analytic = IKChainPositionDerivative(*chain, j, k, last);
        // A copy of the end frame's first row, taken before the angle is disturbed; the frame
        // derivative below is the rate of change of this vector.
        const Atlas::Vector3 row0(chain->Last()->worldFrame.m[0][0], chain->Last()->worldFrame.m[0][1],
                                  chain->Last()->worldFrame.m[0][2]);
        const Atlas::Vector3 frame = IKChainFrameDerivative(*chain, j, k, last, row0);
        const double h = 1e-6;
        chain->joints[std::size_t(j)]->angles[k] += h;
        IKChainForwardKinematics(*chain, -1);
        const double* p = chain->Last()->worldPosition;
        const double* r = chain->Last()->worldFrame.m[0];
        // p and r point into the chain, and the next kinematics pass overwrites what they point
        // to. Without these copies the disturbed and undisturbed values would be the same numbers
        // and each difference would be 0.
        const double numeric[3] = {p[0], p[1], p[2]};
        const double numericRow[3] = {r[0], r[1], r[2]};
        chain->joints[std::size_t(j)]->angles[k] -= h;
        IKChainForwardKinematics(*chain, -1);
        const double* p0 = chain->Last()->worldPosition;
        const double* r0 = chain->Last()->worldFrame.m[0];
        // A one-sided difference is off by an amount of the order of h, here 1e-6, which the
        // tolerance of 1e-5 leaves room for.
        EXPECT_NEAR(analytic.x, (numeric[0] - p0[0]) / h, 1e-5) << "order " << order << " j " << j << " k " << k;
        EXPECT_NEAR(analytic.y, (numeric[1] - p0[1]) / h, 1e-5);
        EXPECT_NEAR(analytic.z, (numeric[2] - p0[2]) / h, 1e-5);
        EXPECT_NEAR(frame.x, (numericRow[0] - r0[0]) / h, 1e-5);
        EXPECT_NEAR(frame.y, (numericRow[1] - r0[1]) / h, 1e-5);
        EXPECT_NEAR(frame.z, (numericRow[2] - r0[2]) / h, 1e-5);
      }
    }
  }
}

// The gradient is the derivative of the objective itself, position and
// orientation goals and both penalties together; a gradient of the squared
// errors beside a value of the plain norms fails here.
TEST(IKChain, ObjectiveGradientIsTheDerivativeOfTheObjective) {
  auto chain = MakeChain({1, 1});
  IKJoint& last = *chain->Last();
  last.goalFlags = kIKGoalPosition | kIKGoalOrientation;
  last.goalPosition[0] = 1.2, last.goalPosition[1] = 0.8;
  Atlas::MatrixRotateEuler(last.goalFrame, 1, 0.2, 0.3, 0.4);
  for (int n = 0; n < 2; ++n) {
    IKJoint& joint = *chain->joints[std::size_t(n)];
    // MakeChain clears the goal flags, so these two joints carry the penalties alone, while the
    // end effector carries the goals.
    joint.goalFlags |= kIKGoalStiffness | kIKGoalDamping;
    joint.restAngles[0] = 0.1, joint.startAngles[2] = -0.2;
  }
  // Two joints before the end effector with three free axes each give six parameters.
  std::vector<float> p = {0.3f, -0.2f, 0.25f, 0.4f, 0.1f, -0.3f};
  std::vector<float> gradient(p.size());
  IKChainObjective(chain.get(), p.data());
  IKChainObjectiveGradient(chain.get(), p.data(), gradient.data());
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The objective returns a float, so a much smaller step would drown the difference in
    // rounding. The step is taken to both sides, which makes the error shrink with the square of
    // h.
    const float h = 1e-3f;
    std::vector<float> up = p, down = p;
    up[i] += h, down[i] -= h;
    const double numeric = (double(IKChainObjective(chain.get(), up.data())) - IKChainObjective(chain.get(), down.data())) / (2 * h);
    // The tolerance is 2 percent of the slope but at least 0.02: a slope of 5 may be off by 0.1, a
    // slope of 0.3 by 0.02.
    EXPECT_NEAR(gradient[i], numeric, 2e-2 * std::max(1.0, std::fabs(numeric))) << "parameter " << i;
  }
}

TEST(IKChain, ParametersSkipTheEndEffectorAndLockedAxes) {
  auto chain = MakeChain({1});
  int rows = 0;
  EXPECT_EQ(IKChainCountFree(*chain, rows), 3);  // one parameter joint
  EXPECT_EQ(rows, 3);
  chain->Last()->angles[0] = 0.5;
  std::vector<float> p = {0.1f, 0.2f, 0.3f};
  IKChainObjective(chain.get(), p.data());
  EXPECT_EQ(chain->Last()->angles[0], 0.5);  // the end effector is never written
  // Bits 0 to 2 lock the x, y and z rotation, so 7 leaves this joint no parameter.
  chain->First()->lockBits = 7;
  EXPECT_EQ(IKChainCountFree(*chain, rows), 0);

  auto three = MakeChain({1, 1});
  three->joints[1]->lockBits = 7;
  EXPECT_EQ(IKChainCountFree(*three, rows), 3);
  three->joints[0]->lockBits = 2;
  three->joints[0]->limitHits = 1;
  // The middle joint is fully locked. At the root, lock bit 1 takes y and limit hit bit 0 takes x,
  // so z is the one parameter left.
  EXPECT_EQ(IKChainCountFree(*three, rows), 1);
}

// With 0x8000 set, the low six bits of the type are themselves a lock mask, but with its halves
// swapped: 0x38 (bits 3 to 5) gives 7 (bits 0 to 2), and 0x05 (bits 0 and 2) gives 0x28 (bits 3
// and 5). Without 0x8000, the same 0x38 is an ordinary type number that locks nothing.
TEST(IKChain, JointTypeLockBits) {
  const struct {
    std::int32_t type;
    std::uint32_t bits;
  } cases[] = {{0, 0}, {2, 17}, {7, 31}, {9, 63}, {0x8000 | 0x38, 7}, {0x8000 | 0x05, 0x28}, {0x38, 0}};
  for (const auto& c : cases) EXPECT_EQ(IKJointTypeLockBits(c.type), c.bits) << c.type;
}

TEST(IKJoint, AngleUtilities) {
  IKJoint joint;
  // In degrees 270, 180 and -450: the first and last wrap to -90, while 180 is kept and does not
  // become -180.
  joint.angles[0] = 3 * kIKPi / 2, joint.angles[1] = kIKPi, joint.angles[2] = -5 * kIKPi / 2;
  joint.WrapAngles();
  EXPECT_NEAR(joint.angles[0], -kIKPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(joint.angles[1], kIKPi);
  EXPECT_NEAR(joint.angles[2], -kIKPi / 2, 1e-12);

  // Scene limits in degrees: x and y mirror ([a, b] -> [-b, -a]), z keeps.
  const double minimum[3] = {10, 90, -30}, maximum[3] = {20, 0, 40};
  // The y limits are passed in reverse, 90 to 0. Mirroring alone would give 0 to -90, so they must
  // also be put in order, as -90 to 0.
  joint.SetRotationLimits(minimum, maximum);
  EXPECT_NEAR(joint.rotationMin[0], -20 * 0.017453292, 1e-9);
  EXPECT_NEAR(joint.rotationMax[0], -10 * 0.017453292, 1e-9);
  EXPECT_NEAR(joint.rotationMin[1], -90 * 0.017453292, 1e-9);
  EXPECT_NEAR(joint.rotationMax[1], 0.0, 1e-12);
  EXPECT_NEAR(joint.rotationMin[2], -30 * 0.017453292, 1e-9);

  joint.limitMask = 0x3f;
  joint.lockBits = 4;
  const double wanted[3] = {0.0, -3.0, 1.0};
  joint.angles[2] = 0.25;
  // x asks for 0 but its range ends at -10 degrees, so it gets the maximum; y asks for -3 radians,
  // below -90 degrees, and gets the minimum. The locked z ignores the wanted 1.0.
  joint.SetAnglesLimited(wanted);
  EXPECT_DOUBLE_EQ(joint.angles[0], joint.rotationMax[0]);
  EXPECT_DOUBLE_EQ(joint.angles[1], joint.rotationMin[1]);
  EXPECT_DOUBLE_EQ(joint.angles[2], 0.25);  // locked
  joint.angles[0] = 0.0;
  // From an angle of 0 the step to the maximum equals the maximum itself, about -0.175. A joint
  // already past its limit thus gets a step back into range, even though +1 was asked for.
  EXPECT_DOUBLE_EQ(joint.LimitStep(0, 1.0), joint.rotationMax[0]);
  joint.UpdateLimitHits();
  EXPECT_EQ(joint.limitHits & 1u, 1u);
}

TEST(IKChain, PreBendBendsAStraightChainAtTheMiddleJoint) {
  auto chain = MakeChain({1, 1});
  EXPECT_TRUE(IKChainPreBend(*chain));
  // The bend is one degree, in radians, about the middle joint's x axis.
  EXPECT_NEAR(chain->joints[1]->angles[0], 0.017453292519943295, 1e-15);
  EXPECT_EQ(chain->joints[0]->angles[0], 0.0);
  IKChainForwardKinematics(*chain, -1);
  EXPECT_FALSE(IKChainPreBend(*chain));  // already bent
  // A root and an end effector have no joint between them to bend.
  auto two = MakeChain({1});
  EXPECT_FALSE(IKChainPreBend(*two));
}

TEST(IKChain, DefaultPoleIsTheFirstBonePerpendicularToTheReach) {
  auto chain = MakeChain({1, 1});
  chain->joints[1]->angles[2] = 0.5;  // bend in the xy plane
  // No kinematics pass follows the new angle, so the pole must be worked out from the bent pose
  // and not from the straight one MakeChain left.
  IKChainInitPole(*chain);
  IKChainForwardKinematics(*chain, -1);
  const double* root = chain->joints[0]->worldPosition;
  const double* tip = chain->Last()->worldPosition;
  const double reach[3] = {tip[0] - root[0], tip[1] - root[1], tip[2] - root[2]};
  // The first bone (0, 1, 0) less its part along the reach (-0.479, 1.878, 0) is about (0.240,
  // 0.061, 0); scaled to length 1, the pole is about (0.97, 0.25, 0).
  EXPECT_NEAR(chain->pole[0] * reach[0] + chain->pole[1] * reach[1] + chain->pole[2] * reach[2], 0.0, 1e-12);
  EXPECT_NEAR(std::hypot(chain->pole[0], chain->pole[1], chain->pole[2]), 1.0, 1e-12);
  EXPECT_NEAR(chain->pole[2], 0.0, 1e-12);
  // The first bone (+y) has a positive part along the pole.
  EXPECT_GT(chain->pole[1], 0.0);
}

TEST(IKChain, StepsAreCutByLimitsAndUndoneExactly) {
  auto chain = MakeChain({1, 1});
  IKJoint& root = *chain->First();
  root.limitMask = 1u << 3;  // maximum x
  root.rotationMax[0] = 0.1;
  // IKVecf counts from 1: six elements, three angles for each of the two joints before the end
  // effector.
  IKVecf step(6);
  for (int i = 1; i <= 6; ++i) step[i] = 0.5f;
  IKChainApplyStep(*chain, step);
  EXPECT_NEAR(root.angles[0], 0.1, 1e-7);
  EXPECT_NEAR(root.angles[1], 0.5, 1e-7);
  // The root's x moved by 0.1, not by the 0.5 asked for. The undo must take back what was really
  // applied; subtracting 0.5 would leave x at -0.4.
  IKChainUndoStep(*chain, step);
  for (int n = 0; n < 2; ++n)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(chain->joints[std::size_t(n)]->angles[k], 0.0, 1e-7);
}

TEST(IKChain, SavedPoseCopiesOnlyMatchingCounts) {
  auto chain = MakeChain({1, 1});
  double pose[2][3] = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
  // The matching count leaves out the end effector: this chain has three joints and takes two
  // rows, while a count of 3 below is refused with 0.
  EXPECT_EQ(IKChainLoadSavedPose(*chain, 2, pose), 2);
  EXPECT_EQ(chain->joints[1]->savedAngles[2], 0.6);
  double other[3][3] = {};
  EXPECT_EQ(IKChainLoadSavedPose(*chain, 3, other), 0);
  // The refused pose is all zeros, so a copy made by mistake would show here as 0.
  EXPECT_EQ(chain->joints[1]->savedAngles[2], 0.6);
  double out[2][3] = {};
  EXPECT_EQ(IKChainStoreSavedPose(*chain, 2, out), 2);
  EXPECT_EQ(out[0][1], 0.2);
}

// A quadratic bowl with its minimum outside the box.
float Bowl(void*, const float* p) { return (p[0] - 2.0f) * (p[0] - 2.0f) + (p[1] + 0.5f) * (p[1] + 0.5f); }
void BowlGradient(void*, const float* p, float* g) {
  g[0] = 2.0f * (p[0] - 2.0f);
  g[1] = 2.0f * (p[1] + 0.5f);
}

TEST(CGMinimizer, LineMinimumBeyondABoundLandsOnItAndStays) {
  CGMinimizer cg(2, nullptr, Bowl, BowlGradient);
  cg.p()[0] = 0.0f, cg.p()[1] = 0.0f;
  cg.flags()[0] = CGMinimizer::kHasUpper;
  cg.upper()[0] = 1.0f;
  // Called once the flags and bounds are set, since bounded() is expected to reflect them
  // afterwards.
  cg.CheckBounds();
  EXPECT_TRUE(cg.bounded());
  int converged = 0;
  // step returns 0 until it has converged; the cap of 50 keeps a failure to converge from hanging
  // the test.
  for (int i = 0; i < 50 && !converged; ++i) converged = cg.step(1e-6f);
  EXPECT_EQ(converged, 1);
  // Compared exactly: the parameter has to be set to the bound, not merely come close to it.
  EXPECT_EQ(cg.p()[0], 1.0f);
  EXPECT_TRUE(cg.flags()[0] & CGMinimizer::kAtUpper);
  // The bowl has no term mixing x and y, so holding x at 1 leaves the best y at -0.5.
  EXPECT_NEAR(cg.p()[1], -0.5f, 1e-3f);
  for (int i = 0; i < 5; ++i) cg.step(1e-6f);
  EXPECT_EQ(cg.p()[0], 1.0f);  // the gradient pushes outwards: it stays
}

TEST(CGMinimizer, UnboundedMinimumIsFound) {
  CGMinimizer cg(2, nullptr, Bowl, BowlGradient);
  cg.CheckBounds();
  int converged = 0;
  for (int i = 0; i < 50 && !converged; ++i) converged = cg.step(1e-7f);
  EXPECT_EQ(converged, 1);
  EXPECT_NEAR(cg.p()[0], 2.0f, 1e-3f);
  EXPECT_NEAR(cg.p()[1], -0.5f, 1e-3f);
}

// Falls for ever along +x: no bracket, no bound.
float Slope(void*, const float* p) { return -p[0]; }
void SlopeGradient(void*, const float*, float* g) { g[0] = -1.0f; }

TEST(CGMinimizer, NoBracketAndNoBoundLeavesTheParameters) {
  CGMinimizer cg(1, nullptr, Slope, SlopeGradient);
  cg.p()[0] = 0.5f;
  cg.CheckBounds();
  EXPECT_EQ(cg.step(1e-6f), 0);
  EXPECT_TRUE(std::isfinite(cg.p()[0]));
  // With the function falling without end, the search has no point to settle on, so the starting
  // value must come back unchanged and not some far trial point.
  EXPECT_EQ(cg.p()[0], 0.5f);
}

TEST(IKMatrices, GaussJordanSolvesAndReportsSingular) {
  IKMatf a(3, 3);
  const float values[3][3] = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) a[r][c] = values[r - 1][c - 1];
  IKVecf v(3);
  v[1] = 3, v[2] = 5, v[3] = 5;  // solution (1, 1, 1)
  // The solution replaces the right-hand side in v, and the matrix is overwritten too.
  EXPECT_EQ(a.Solve(v), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(v[i], 1.0f, 1e-5f);
  // a holds the inverse: a[1][1] of the inverse is 11/18.
  EXPECT_NEAR(a[1][1], 11.0f / 18.0f, 1e-5f);

  IKMatf s(2, 2);
  // The second row is twice the first, so there is no inverse and Solve returns 6; a vector whose
  // size does not fit the matrix gives 5.
  s[1][1] = 1, s[1][2] = 2, s[2][1] = 2, s[2][2] = 4;
  IKVecf w(2);
  EXPECT_EQ(s.Solve(w), 6);
  IKVecf wrong(3);
  EXPECT_EQ(s.Solve(wrong), 5);
}

TEST(IKMatrices, GramOfTallAndWideMatricesAndLargeSizes) {
  IKMatf tall(3, 2);
  tall[1][1] = 1, tall[2][1] = 2, tall[3][2] = 3;
  IKMatf g;
  // Gram multiplies on the side that gives the smaller square: a 3 by 2 matrix gives the 2 by 2
  // products of its columns (1*1 + 2*2 = 5), and the 2 by 3 one below those of its rows (1*1 + 1*1
  // = 2). It also sizes the result, which starts out empty.
  ASSERT_EQ(tall.Gram(g), 0);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g[1][1], 5.0f);
  EXPECT_EQ(g[2][2], 9.0f);
  EXPECT_EQ(g[1][2], 0.0f);
  IKMatf wide(2, 3);
  wide[1][1] = 1, wide[1][2] = 1, wide[2][3] = 2;
  ASSERT_EQ(wide.Gram(g), 0);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g[1][1], 2.0f);
  EXPECT_EQ(g[2][2], 4.0f);
  // Beyond the inline storage the sizes still hold every element.
  IKMatf big(6, 120);
  big[6][120] = 7.0f;
  big[1][1] = 1.0f;
  EXPECT_EQ(big[6][120], 7.0f);
  IKVecf longVector(150);
  longVector[150] = 2.0f;
  EXPECT_EQ(longVector.size(), 150);
  float values[2] = {1.0f, 2.0f};
  longVector.set(149, 2, values);
  EXPECT_EQ(longVector[150], 2.0f);
  // Two values from 150 would need an element 151. The whole write is dropped, not shortened, or
  // element 150 would now be 1.
  longVector.set(150, 2, values);  // past the end: nothing
  EXPECT_EQ(longVector[150], 2.0f);
}

}  // namespace
