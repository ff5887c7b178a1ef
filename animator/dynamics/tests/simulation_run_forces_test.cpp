// Force elements in whole runs of the current session: the field pushes the
// session's bodies while they are keyed, the run's one undo step takes the
// keys back, and the contact attractor's ghosts leave with the run.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/dynamics/tests/simulation_run_fixture.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_registry.h"

namespace {

using dynamics_test::SimulationRunTest;

class RunForcesTest : public SimulationRunTest {
 protected:
  void SetUp() override {
    SimulationRunTest::SetUp();
    Forces_Install();
    floor_ = Box(kRigidBodyStatic, 0, -0.5, 0, 40, 1, 40);
    box_ = Box(kRigidBodyDynamic, 0, 10, 0);
  }
  void TearDown() override {
    SimulationRunTest::TearDown();
    Forces_Uninstall();
  }
  // A force of the session acting on the members of the affected set.
  ForceElement* Force(std::int32_t type, SelectionSet* affected) {
    Element* e = Element_Create(kKindForce);
    Element_AddToScene(e);
    ForceElement* f = Force_Record(e);
    f->forceType = type;
    f->affectedSet = affected;
    SelectionSet_AddElement(set(), e);
    return f;
  }
  GroupElement* floor_ = nullptr;
  GroupElement* box_ = nullptr;
};

TEST_F(RunForcesTest, ADirectionalForcePushesTheFallingBoxAlongXAndOneUndoTakesTheKeysBack) {
  SelectionSet_AddElement(sets[1], box_);
  Force(kForceDirectional, sets[1]);
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_FALSE(BulletSessionRunning());
  // Strength 1 along X: x = t^2 / 2 while the box falls freely, y unchanged.
  for (std::int32_t f : {11, 21, 31}) {
    const double t = (f - 1) / 30.0;
    EXPECT_NEAR(ValueAt(box_, 1010, f, 0), 0.5 * t * t, 0.02 * 0.5 * t * t + 1e-4) << f;
    EXPECT_NEAR(ValueAt(box_, 1010, f, 1), 10 - 0.5 * 9.81 * t * t, 0.01 * 10) << f;
    EXPECT_NEAR(ValueAt(box_, 1010, f, 2), 0, 1e-4) << f;
  }
  EXPECT_GT(ValueAt(box_, 1010, 90, 0), ValueAt(box_, 1010, 31, 0)) << "the force keeps pushing on the floor";

  Undo_PerformStep();
  for (std::int32_t f : {2, 31, 90}) EXPECT_FALSE(KeyedAt(box_, f)) << f;
}

// With occlusion on, the force reaches a body only when nothing stands
// before it along the force's direction: a wall upstream shadows the box.
class OccludingForceTest : public RunForcesTest {
 protected:
  // The box's x at frame 31 under an occluding push along +X.
  double PushedX() {
    SelectionSet_AddElement(sets[1], box_);
    Force(kForceDirectional, sets[1])->occlusion = 1;
    EXPECT_TRUE(BulletRunCommand(nullptr));
    EXPECT_NEAR(ValueAt(box_, 1010, 31, 1), 10 - 0.5 * 9.81, 0.1) << "it falls all the same";
    return ValueAt(box_, 1010, 31, 0);
  }
};

TEST_F(OccludingForceTest, NothingInTheWayPushesTheBox) { EXPECT_NEAR(PushedX(), 0.5, 0.01); }

TEST_F(OccludingForceTest, AWallBeforeTheBoxShadowsIt) {
  Box(kRigidBodyStatic, -3, 10, 0, 1, 40, 40);
  EXPECT_NEAR(PushedX(), 0, 1e-4);
}

TEST_F(RunForcesTest, AForceOutsideTheSessionOrWithoutItsMembersPushesNothing) {
  // Affecting a set without the box: the box falls straight.
  Force(kForceDirectional, sets[2]);
  // A force that is not a member of the session acts in no run.
  SelectionSet_AddElement(sets[1], box_);
  Element* outside = Element_Create(kKindForce);
  Element_AddToScene(outside);
  Force_Record(outside)->affectedSet = sets[1];
  ASSERT_TRUE(BulletRunCommand(nullptr));
  EXPECT_NEAR(ValueAt(box_, 1010, 31, 0), 0, 1e-4);
}

// The contact attractor's ghosts are in the run's world; the world deletes
// whatever collision objects it still holds, so they must be out of it
// before it goes.  Two runs and a plain world afterwards, under the
// sanitizers.
TEST_F(RunForcesTest, TheContactGhostsLeaveWithEachRun) {
  GroupElement* target = Box(kRigidBodyDynamic, 0, 3, 0);
  SelectionSet_AddElement(sets[1], box_);
  SelectionSet_AddElement(sets[2], target);
  ForceElement* f = Force(kForceAttractor, sets[1]);
  f->attractTarget = 1;
  f->contactMode = 1;
  f->targetSet = sets[2];
  session_->endFrame = 20;
  for (int run = 0; run < 2; ++run) {
    int ghosts = -1;
    onFrame_ = [&](std::int32_t frame) {
      btDiscreteDynamicsWorld* world = BulletSimulationWorld();
      if (frame != 5 || !world) return;
      ghosts = 0;
      for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        if (!btRigidBody::upcast(world->getCollisionObjectArray()[i])) ++ghosts;
    };
    ASSERT_TRUE(BulletRunCommand(nullptr)) << run;
    EXPECT_GE(ghosts, 1) << run;
    EXPECT_FALSE(BulletSessionRunning());
  }
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
  btRigidBody a(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &shape, btVector3(1, 1, 1)));
  btRigidBody b(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
  a.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.9f, 0)));
  world.addRigidBody(&a);
  world.addRigidBody(&b);
  for (int i = 0; i < 5; ++i) world.stepSimulation(1.0f / 30);
  EXPECT_GT(a.getWorldTransform().getOrigin().y(), 0.5f);
  world.removeRigidBody(&a);
  world.removeRigidBody(&b);
}

}  // namespace
