/*
 * Tests how joints between scene elements become Bullet constraints, from the limits alone up to a
 * swinging pendulum. A test makes bodies under parent elements, sets their joint limits, places
 * them in the world with Realise and then calls Build, which reads all of that at once. A child
 * whose parent has a Bullet body is joined to it, while one whose parent has none hangs from an
 * anchor that must be updated when the parent moves. The simulation tests count 30 steps to the
 * second.
 */
#include "animator/dynamics/simulation/simulation_joints.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/tests/bullet_world_fixture.h"
#include "animator/scene/hierarchy_link.h"

namespace {

class SimulationJointsTest : public dynamics_test::BulletWorldTest {
 protected:
  void TearDown() override {
    // Constraints refer to bodies in the world, so they are freed while the world and its bodies
    // still exist.
    FreeSimulationJoints(world_.get(), joints_);
    BulletWorldTest::TearDown();
  }
  void Limits(SimBody& b, std::uint32_t flags, std::array<double, 6> rotation, std::array<double, 6> position) {
    JointConstraint joint;
    // The record is read first so that fields not set here keep their values. In both arrays the
    // three minimums come before the three maximums.
    Element_GetPivotRecord(b.element, &joint);
    joint.jointFlags = flags;
    for (int i = 0; i < 3; ++i) {
      joint.rmin[i] = rotation[i];
      joint.rmax[i] = rotation[3 + i];
      joint.pmin[i] = position[i];
      joint.pmax[i] = position[3 + i];
    }
    Element_SetPivotRecord(b.element, joint);
  }
  void Build() {
    std::map<int, SimBody*> map;
    // The size is taken before the subscript inserts, so the keys run 0, 1, 2 in the order the
    // bodies were made.
    for (auto& b : bodies_) map[int(map.size())] = b.get();
    BuildSimulationJoints(map, *world_, filter_, joints_);
    InstallContactCallback();
  }
  btGeneric6DofConstraint* JointOf(const SimBody& child) {
    // The child is looked up as body B, with the parent as body A. The cast relies on the builder
    // making six-degree-of-freedom constraints.
    for (btTypedConstraint* c : joints_.constraints)
      if (&c->getRigidBodyB() == child.body) return static_cast<btGeneric6DofConstraint*>(c);
    return nullptr;
  }
  // The element's position, as the simulation sees it.
  static btVector3 MoveTo(SimBody& b, double x, double y, double z) {
    const double offset[3] = {x, y, z};
    // Callers should use the returned position instead of their x, y and z, because the conversion
    // to simulation space may change them.
    LinkSetLinkOffset(&b.element->link, offset);
    return ElementToBtTransform(b.element).getOrigin();
  }
  SimulationJoints joints_;
};

TEST_F(SimulationJointsTest, LimitsFromTheJointTypeAndItsFlags) {
  // Bullet leaves an axis free when its lower limit exceeds the upper, so 0 and -1 mean free while
  // 0 and 0 mean locked. Bit 1 turns on the position limits and bit 7 the rotation limits. Type 2
  // with both also locks y movement and x rotation: -2 to 2 and -30 to 45 both become 0 to 0.
  struct Case {
    std::int32_t type;
    std::uint32_t flags;
    JointLimits expected;
  } cases[] = {
      {4, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}}},  // a ball joint
      {9, 0, {}},
      {0, 1u << 7, {{0, 0, 0}, {-1, -1, -1}, {-30, -5, -6}, {45, 5, 6}}},
      {0, 1u << 1, {{-1, -2, -3}, {1, 2, 3}, {0, 0, 0}, {-1, -1, -1}}},
      {2, (1u << 1) | (1u << 7), {{-1, 0, -3}, {1, 0, 3}, {0, -5, -6}, {0, 5, 6}}},
      {kJointMaskBit | 0x3f, 0, {}},
  };
  for (const Case& c : cases) {
    SimBody& b = Body(kRigidBodyDynamic, nullptr, c.type);
    // Each case gets the same numbers, so differences in the result come from the type and the
    // flags alone.
    Limits(b, c.flags, {-30, -5, -6, 45, 5, 6}, {-1, -2, -3, 1, 2, 3});
    const JointLimits got = JointSimulationLimits(b.element);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(got.linearLower[i], c.expected.linearLower[i]) << c.type << " axis " << i;
      EXPECT_EQ(got.linearUpper[i], c.expected.linearUpper[i]) << c.type << " axis " << i;
      EXPECT_EQ(got.angularLower[i], c.expected.angularLower[i]) << c.type << " axis " << i;
      EXPECT_EQ(got.angularUpper[i], c.expected.angularUpper[i]) << c.type << " axis " << i;
    }
    // Type 0 becomes active only through a flag; the other types are active without one.
    EXPECT_EQ(JointIsActive(b.element), c.type != 0 || c.flags != 0) << c.type;
    EXPECT_EQ(JointIsRigid(b.element), c.type == 9 || c.type == (kJointMaskBit | 0x3f)) << c.type;
  }
  EXPECT_FALSE(JointIsActive(Body(kRigidBodyDynamic).element));
}

TEST_F(SimulationJointsTest, DynamicChildrenAreJoinedAtTheParentAndOthersGetNoJoint) {
  SimBody& root = Body(kRigidBodyDynamic);
  // Five children under one root, of which only two get joints: ball through its type and hinge
  // through its rotation limits. The kinematic and static children have joint types but are not
  // dynamic, and the last is dynamic but has neither type nor limits.
  SimBody& ball = Body(kRigidBodyDynamic, root.element, 4);
  SimBody& hinge = Body(kRigidBodyDynamic, root.element, 0);
  Limits(hinge, 1u << 7, {-30, 0, 0, 45, 0, 0}, {});
  SimBody& kinematic = Body(kRigidBodyKinematic, root.element, 9);
  SimBody& fixed = Body(kRigidBodyStatic, root.element, 4);
  SimBody& unjointed = Body(kRigidBodyDynamic, root.element, 0);
  Realise(root, btVector3(1, 2, 3));
  Realise(ball, btVector3(1, 0, 3));
  Realise(hinge, btVector3(4, 2, 3));
  for (SimBody* b : {&kinematic, &fixed, &unjointed}) Realise(*b, btVector3(9, 9, 9));
  Build();
  ASSERT_EQ(joints_.constraints.size(), 2u);
  EXPECT_EQ(JointOf(kinematic), nullptr);
  EXPECT_EQ(JointOf(fixed), nullptr);
  EXPECT_EQ(JointOf(unjointed), nullptr);
  btGeneric6DofConstraint* joint = JointOf(ball);
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(&joint->getRigidBodyA(), root.body);
  // Frame origins are local to their bodies. Carried into the world, both must land on the root's
  // position (1, 2, 3) and not on the child's (1, 0, 3).
  const btVector3 pivotA = root.body->getWorldTransform() * joint->getFrameOffsetA().getOrigin();
  const btVector3 pivotB = ball.body->getWorldTransform() * joint->getFrameOffsetB().getOrigin();
  EXPECT_LT((pivotA - btVector3(1, 2, 3)).length(), 1e-5f);
  EXPECT_LT((pivotB - btVector3(1, 2, 3)).length(), 1e-5f);
  // The joint's x axis lies along the world's y.
  const btVector3 jointX = (root.body->getWorldTransform().getBasis() * joint->getFrameOffsetA().getBasis()).getColumn(0);
  EXPECT_LT((jointX - btVector3(0, 1, 0)).length(), 1e-6f);
  EXPECT_TRUE(root.jointed && ball.jointed && hinge.jointed);
  EXPECT_FALSE(unjointed.jointed);
  // Jointed bodies are kept from falling asleep, the parent as well as the child.
  EXPECT_EQ(ball.body->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_EQ(root.body->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_TRUE(ball.body->checkCollideWith(root.body));  // collisions between them stay on

  btGeneric6DofConstraint* limited = JointOf(hinge);
  ASSERT_NE(limited, nullptr);
  // Limits are given in degrees and stored in radians: -30 becomes -0.5236 and 45 becomes 0.7854.
  EXPECT_NEAR(limited->getRotationalLimitMotor(0)->m_loLimit, -0.5235988f, 1e-6f);
  EXPECT_NEAR(limited->getRotationalLimitMotor(0)->m_hiLimit, 0.7853981f, 1e-6f);
  EXPECT_TRUE(joints_.clampedY.empty());
  EXPECT_EQ(world_->getPairCache()->getOverlapFilterCallback(), &filter_);
  EXPECT_TRUE(filter_.bodiesByElement.empty());
}

TEST_F(SimulationJointsTest, ACapsuleEffectorPivotsAtItselfWithCollisionsOff) {
  SimBody& root = Body(kRigidBodyDynamic);
  SimBody& arm = BodyFor(Make<EffectorElement>(kKindEffector), kRigidBodyDynamic, root.element, 4);
  btCapsuleShape capsule(0.2f, 1.0f);
  RigidBodyShapeList parts;
  parts.parts.push_back(std::make_unique<CShapePart>());
  parts.parts[0]->shape = &capsule;
  arm.parts = &parts;
  Realise(root, btVector3(0, 0, 0));
  Realise(arm, btVector3(0, 3, 0));
  Build();
  btGeneric6DofConstraint* joint = JointOf(arm);
  ASSERT_NE(joint, nullptr);
  // The pivot is at the arm's own position, (0, 3, 0), where other children pivot at the parent's.
  const btVector3 pivot = root.body->getWorldTransform() * joint->getFrameOffsetA().getOrigin();
  EXPECT_LT((pivot - btVector3(0, 3, 0)).length(), 1e-5f);
  EXPECT_FALSE(arm.body->checkCollideWith(root.body));
  // The capsule and the part list are locals, so both pointers are cleared before these go out of
  // scope.
  parts.parts[0]->shape = nullptr;
  arm.parts = nullptr;
}

TEST_F(SimulationJointsTest, AYRotationLimitBeyondAQuarterTurnIsClampedAndReported) {
  SimBody& root = Body(kRigidBodyDynamic);
  SimBody& child = Body(kRigidBodyDynamic, root.element, 0);
  // Both y limits pass 90 degrees and are cut to plus and minus pi / 2, the range Bullet can
  // represent for this joint's middle axis. The x limits of 10 degrees stay as they are.
  Limits(child, 1u << 7, {-10, -120, -10, 10, 100, 10}, {});
  Realise(root, btVector3(0, 0, 0));
  Realise(child, btVector3(0, -2, 0));
  Build();
  btGeneric6DofConstraint* joint = JointOf(child);
  ASSERT_NE(joint, nullptr);
  EXPECT_NEAR(joint->getRotationalLimitMotor(1)->m_loLimit, -1.5707963f, 1e-6f);
  EXPECT_NEAR(joint->getRotationalLimitMotor(1)->m_hiLimit, 1.5707963f, 1e-6f);
  EXPECT_NEAR(joint->getRotationalLimitMotor(0)->m_hiLimit, 0.17453292f, 1e-6f);
  // The child is listed once, although both of its y limits were cut.
  EXPECT_EQ(joints_.clampedY, (std::vector<Element*>{child.element}));
}

// A bob under a static parent that has no rigid body hangs from the world
// at the parent's position and follows it when the parent moves.
TEST_F(SimulationJointsTest, AChildOfAParentWithoutABodyIsAnchoredAtTheParent) {
  SimBody& parent = Body(kRigidBodyStatic);
  const btVector3 start = MoveTo(parent, 0, 4, 0);
  SimBody& bob = Body(kRigidBodyDynamic, parent.element, 4);
  // The bob starts level with the anchor, 2 to the side, so it must fall along an arc that keeps
  // this distance.
  Realise(bob, start + btVector3(2, 0, 0));
  Build();
  ASSERT_EQ(joints_.anchors.size(), 1u);
  EXPECT_EQ(joints_.anchors[0].first, parent.element);
  auto distance = [&] { return (bob.body->getWorldTransform().getOrigin() - ElementToBtTransform(parent.element).getOrigin()).length(); };
  Step(30);
  EXPECT_NEAR(distance(), 2.0f, 0.05f);
  EXPECT_LT(bob.body->getWorldTransform().getOrigin().y(), start.y() - 0.5f);  // it swings down

  // Makes sure the move also took effect in simulation space; otherwise the last check could pass
  // without the anchor following.
  ASSERT_GT((MoveTo(parent, 3, 4, 0) - start).length(), 1.0f);
  // Moving the element does not move the anchor. This call has to come after the move and before
  // the next steps.
  UpdateSimulationAnchors(joints_);
  Step(30);
  EXPECT_NEAR(distance(), 2.0f, 0.05f);
}


// A unit box on a ball joint 2 below a parent without a body, let go at 5°:
// it swings with the period of the physical pendulum.
TEST_F(SimulationJointsTest, ABallJointedBobSwingsWithThePendulumsPeriod) {
  SimBody& parent = Body(kRigidBodyStatic);
  const btVector3 pivot = MoveTo(parent, 0, 4, 0);
  SimBody& bob = Body(kRigidBodyDynamic, parent.element, 4);
  const float length = 2, angle = 5 * 0.017453292f;
  // Places the bob on the circle around the pivot, 5 degrees from straight down. So small an angle
  // keeps the simple period formula valid.
  Realise(bob, pivot + length * btVector3(std::sin(angle), -std::cos(angle), 0));
  Build();
  std::vector<double> crossings;
  float previous = bob.body->getWorldTransform().getOrigin().x() - pivot.x();
  for (int f = 1; f <= 300; ++f) {
    Step(1);
    const float x = bob.body->getWorldTransform().getOrigin().x() - pivot.x();
    // Counts only crossings from negative to positive x, which lie a full period apart. The time
    // within the step is interpolated: from -0.02 to 0.06 at f = 10 gives 9 + 0.25 = 9.25 steps,
    // or 0.308 seconds.
    if (previous < 0 && x >= 0) crossings.push_back((f - 1 + previous / (previous - x)) / 30.0);
    previous = x;
  }
  // Three crossings give at least two whole periods to average over.
  ASSERT_GE(crossings.size(), 3u);
  const double period = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
  // A unit cube's own inertia about its centre adds 1/6 to L squared.
  const double expected = 2 * M_PI * std::sqrt((length * length + 1.0 / 6) / (9.81 * length));
  // With length 2 the formula gives about 2.9 seconds, so the 3 percent margin allows roughly 0.09
  // seconds.
  EXPECT_NEAR(period, expected, 0.03 * expected);
}

}  // namespace
