// The three IK solvers on hand-built chains (bones along +y, root at the
// origin), their shared geometric moves, and the mended faults: a two-bone
// chain with a zero-length bone and the pseudo-inverse's subgoal stacks.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/rigging/ik_solvers.h"
#include "animator/rigging/tests/ik_fixtures.h"

namespace {

using Atlas::QuaternionD;
using Atlas::Vector3;
using ik_test::AllFinite;
using ik_test::Distance;
using ik_test::MakeChain;

// A clock that never reaches the deadline, so results do not depend on the
// machine's speed.
void NeverExpires(IKEngine& engine) {
  engine.SetTickSource([] { return 0u; });
  engine.deadline = 1;
}

int SolveTo(IKEngine& engine, IKChain& chain, Vector3 goal) {
  const double position[3] = {goal.x, goal.y, goal.z};
  engine.SetGoal(chain, *chain.Last(), position, nullptr);
  engine.UpdateLimitFlags(&chain);
  NeverExpires(engine);
  return engine.Solve(&chain);
}

TEST(IKSolvers, EveryKindReachesAReachableGoal) {
  for (int kind : {0, 1, 2}) {
    auto chain = MakeChain({1, 1});
    auto engine = IKEngineCreate(kind);
    ASSERT_TRUE(engine);
    EXPECT_EQ(SolveTo(*engine, *chain, Vector3(1.2, 0.8, 0)), kIKReached) << "kind " << kind;
    IKChainForwardKinematics(*chain, -1);
    EXPECT_LT(Distance(chain->Last()->worldPosition, chain->Last()->goalPosition), 1e-5 * 2) << "kind " << kind;
    EXPECT_TRUE(AllFinite(*chain));
  }
  EXPECT_FALSE(IKEngineCreate(3));
}

TEST(IKSolvers, UnreachableGoalsStretchTheChainTowardsThem) {
  // Distance 3, and 2 - 1e-5·2, which still counts as out of reach.
  for (double distance : {3.0, 2.0 - 1e-5 * 2}) {
    for (int kind : {0, 1, 2}) {
      auto chain = MakeChain({1, 1});
      auto engine = IKEngineCreate(kind);
      const Vector3 goal(distance * 0.6, distance * 0.8, 0);
      EXPECT_EQ(SolveTo(*engine, *chain, goal), kIKMissed) << "kind " << kind << " distance " << distance;
      IKChainForwardKinematics(*chain, -1);
      const double* tip = chain->Last()->worldPosition;
      EXPECT_NEAR(std::hypot(tip[0], tip[1], tip[2]), 2.0, 1e-6);
      EXPECT_NEAR(tip[0] / 2.0, 0.6, 1e-6);
      EXPECT_NEAR(tip[1] / 2.0, 0.8, 1e-6);
    }
  }
}

// The closed form: the elbow's interior angle follows the law of cosines.
TEST(IKSolvers, TwoBoneMatchesTheLawOfCosines) {
  auto chain = MakeChain({1, 1.5});
  IKEngine2B engine;
  const Vector3 goal(0.9, 1.7, 0.4);
  ASSERT_EQ(SolveTo(engine, *chain, goal), kIKReached);
  IKChainForwardKinematics(*chain, -1);
  const double* r = chain->joints[0]->worldPosition;
  const double* e = chain->joints[1]->worldPosition;
  const double* t = chain->joints[2]->worldPosition;
  const Vector3 a(e[0] - r[0], e[1] - r[1], e[2] - r[2]), b(t[0] - e[0], t[1] - e[1], t[2] - e[2]);
  const double d2 = goal.LengthSquared();
  const double bend = std::acos((d2 - 1.0 - 2.25) / (2 * 1.0 * 1.5));
  EXPECT_NEAR(a.Angle(b), bend, 1e-9);
  EXPECT_NEAR(Distance(t, chain->Last()->goalPosition), 0.0, 1e-9);
}

TEST(IKSolvers, ElbowLimitIsKept) {
  for (int kind : {0, 1, 2}) {
    auto chain = MakeChain({1, 1});
    IKJoint& elbow = *chain->joints[1];
    const double minimum[3] = {0, 0, -180}, maximum[3] = {90, 0, 180};
    elbow.SetRotationLimits(minimum, maximum);
    elbow.limitMask = 1u | (1u << 3);  // x only
    elbow.lockBits = 6;
    auto engine = IKEngineCreate(kind);
    SolveTo(*engine, *chain, Vector3(0.3, 0.2, 0.9));
    EXPECT_GE(elbow.angles[0], elbow.rotationMin[0] - 1e-6) << "kind " << kind;
    EXPECT_LE(elbow.angles[0], elbow.rotationMax[0] + 1e-6) << "kind " << kind;
    EXPECT_TRUE(AllFinite(*chain));
  }
}

// Stiffness pulls a joint towards its rest angles: with it, the joint
// turns less for the same goal, and the goal is still reached.
TEST(IKSolvers, StiffJointTurnsLessWhileOthersMove) {
  for (int kind : {0, 1}) {
    double turned[2] = {};
    for (int stiff = 0; stiff < 2; ++stiff) {
      auto chain = MakeChain({1, 1, 1});
      IKJoint& middle = *chain->joints[1];
      if (stiff) middle.goalFlags |= kIKGoalStiffness;
      auto engine = IKEngineCreate(kind);
      EXPECT_EQ(SolveTo(*engine, *chain, Vector3(1.0, 1.8, 0.5)), kIKReached) << "kind " << kind << " stiff " << stiff;
      turned[stiff] = std::hypot(middle.angles[0] - 0.0174533, middle.angles[1], middle.angles[2]);
    }
    EXPECT_LT(turned[1], 0.9 * turned[0]) << "kind " << kind << ": " << turned[1] << " " << turned[0];
  }
}

TEST(IKSolvers, LockedJointNeverTurns) {
  for (int kind : {0, 1, 2}) {
    auto chain = MakeChain({1, 1, 1});
    IKJoint& locked = *chain->joints[1];
    locked.lockBits = 7;
    auto engine = IKEngineCreate(kind);
    SolveTo(*engine, *chain, Vector3(1.0, 1.8, 0.5));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(locked.angles[k], 0.0) << "kind " << kind;
  }
}

TEST(IKSolvers, PenaltyGradientFollowsStiffness) {
  auto chain = MakeChain({1, 1});
  IKJoint& root = *chain->joints[0];
  root.goalFlags |= kIKGoalStiffness;
  root.angles[0] = 0.5;
  IKEnginePI engine;
  IKVecf g(6);
  g.Zero();
  engine.PenaltyGradient(*chain, g);
  EXPECT_NEAR(g[1], 2 * 0.1 * 0.5, 1e-7);
  EXPECT_EQ(g[4], 0.0f);  // no stiffness on the elbow
}

TEST(IKSolvers, AimRootLeavesAFullyLockedRoot) {
  auto chain = MakeChain({1, 1});
  chain->First()->lockBits = 7;
  chain->Last()->goalPosition[0] = 1.5;
  IKEngine2B engine;
  EXPECT_EQ(engine.AimRoot(chain.get()), kIKReached);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(chain->First()->angles[k], 0.0);
}

TEST(IKSolvers, RotationToTurnsHalfWayRoundForOppositeDirections) {
  QuaternionD q;
  IKEngine::RotationTo(Vector3(), Vector3(0, 1, 0), Vector3(0, -2, 0), q);
  Vector3 v(0, 1, 0);
  q.RotateVector(v);
  EXPECT_NEAR(v.y, -1.0, 1e-12);
  EXPECT_TRUE(std::isfinite(q.w));
  IKEngine::RotationTo(Vector3(), Vector3(1, 0, 0), Vector3(0, 3, 0), q);
  v.Set(1, 0, 0);
  q.RotateVector(v);
  EXPECT_NEAR(v.y, 1.0, 1e-12);
  // About an axis: degenerate axes and parallel vectors refuse.
  EXPECT_FALSE(IKEngine::RotationAbout(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(), q));
  EXPECT_FALSE(IKEngine::RotationAbout(Vector3(0, 0, 2), Vector3(0, 1, 0), Vector3(0, 0, 1), q));
  ASSERT_TRUE(IKEngine::RotationAbout(Vector3(1, 0, 1), Vector3(0, 1, 5), Vector3(0, 0, 1), q));
  v.Set(0, 1, 0);
  q.RotateVector(v);
  EXPECT_NEAR(v.x, 1.0, 1e-12);
}

TEST(IKSolvers, NoChainOrNoFreeAxes) {
  for (int kind : {0, 1, 2}) {
    auto engine = IKEngineCreate(kind);
    EXPECT_EQ(engine->Solve(nullptr), kIKNoChain);
  }
  // Every axis locked: the loop ends at once, the pose stays as aimed.
  auto chain = MakeChain({1, 1});
  chain->joints[0]->lockBits = 7;
  chain->joints[1]->lockBits = 7;
  IKEnginePI engine;
  EXPECT_EQ(SolveTo(engine, *chain, Vector3(1, 1, 0)), kIKMissed);
  EXPECT_EQ(chain->freeCount, 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(chain->joints[1]->angles[k], 0.0);  // locked: not even pre-bent
}

TEST(IKSolvers, EqualLimitsLockTheAxis) {
  auto chain = MakeChain({1, 1});
  IKJoint& root = *chain->First();
  root.limitMask = (1u << 1) | (1u << 4);
  root.rotationMin[1] = root.rotationMax[1] = 0.2;
  IKEngine2B engine;
  engine.UpdateLimitFlags(chain.get());
  EXPECT_TRUE(root.Locked(1));
  EXPECT_EQ(chain->freeCount, 5);
}

// With the pole vector along +z, the two-bone solution bends the elbow in
// the plane that holds it.
TEST(IKSolvers, PoleVectorTurnsTheChainPlane) {
  auto chain = MakeChain({1, 1});
  chain->pole[2] = 1.0;
  IKEngine2B engine;
  ASSERT_EQ(SolveTo(engine, *chain, Vector3(0, 1.5, 0)), kIKReached);
  IKChainForwardKinematics(*chain, -1);
  EXPECT_GT(chain->joints[1]->worldPosition[2], 0.1);
  EXPECT_NEAR(chain->joints[1]->worldPosition[0], 0.0, 1e-9);
  chain->pole[2] = -1.0;
  ASSERT_EQ(SolveTo(engine, *chain, Vector3(0, 1.5, 0)), kIKReached);
  IKChainForwardKinematics(*chain, -1);
  EXPECT_LT(chain->joints[1]->worldPosition[2], -0.1);
}

// Mended: a zero-length bone leaves the aimed pose and answers 13.
TEST(IKSolvers, TwoBoneWithAZeroLengthBoneKeepsAFinitePose) {
  auto chain = MakeChain({1, 0});
  IKEngine2B engine;
  EXPECT_EQ(SolveTo(engine, *chain, Vector3(0.5, 0.5, 0)), kIKNoChain);
  EXPECT_TRUE(AllFinite(*chain));
}

// Mended: a goal the chain cannot move towards splits into subgoals with
// the stacks capped, and the solve ends without a deadline.
TEST(IKSolvers, PseudoInverseSubgoalStacksAreCapped) {
  auto chain = MakeChain({1, 1});
  // Only the elbow's x may turn: the tip stays in the yz plane, and a goal
  // at x = 1 cannot be approached.
  chain->joints[0]->lockBits = 7;
  chain->joints[1]->lockBits = 6;
  IKEnginePI engine;
  const int result = SolveTo(engine, *chain, Vector3(1.0, 1.0, 0.0));
  EXPECT_NE(result, kIKReached);
  EXPECT_LE(engine.deepestStack(), IKEnginePI::kStackCapacity);
  EXPECT_TRUE(AllFinite(*chain));
}

TEST(IKSolvers, ConjugateGradientConvergesOnAThreeJointReach) {
  auto chain = MakeChain({1, 1, 1});
  IKEngineCG engine;
  const double goal[3] = {1.1, 1.9, 0.6};
  engine.SetGoal(*chain, *chain->Last(), goal, nullptr);
  engine.UpdateLimitFlags(chain.get());
  // A cap of 200 iterations on a clock that counts reads.
  int reads = 0;
  engine.SetTickSource([&reads] { return std::uint32_t(reads++); });
  engine.deadline = 200;
  EXPECT_EQ(engine.Solve(chain.get()), kIKReached);
  EXPECT_LT(Distance(chain->Last()->worldPosition, goal), 1e-5 * 3);
}

TEST(IKSolvers, OutOfTimeEndsThePseudoInverse) {
  auto chain = MakeChain({1, 1, 1});
  IKEnginePI engine;
  const double goal[3] = {1.1, 1.9, 0.6};
  engine.SetGoal(*chain, *chain->Last(), goal, nullptr);
  engine.UpdateLimitFlags(chain.get());
  engine.SetTickSource([] { return 10u; });
  engine.deadline = 5;
  EXPECT_EQ(engine.Solve(chain.get()), kIKOutOfTime);
  EXPECT_TRUE(AllFinite(*chain));
}

}  // namespace
