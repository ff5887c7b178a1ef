/*
 * Checks the passage of poses between the scene and Bullet: first the plain conversions of
 * matrices, capsule parts and wheel bases, then the write-back of simulated bodies into channel
 * keys. A scene pose is mirrored with MirrorRotationZ, turned into a btTransform and given to a
 * body, and BulletWriteBack must key the original scene values. The write-back counts frames from
 * 0 and channels from 1, so frame n is looked up at key n + 1. One test runs a whole
 * SimulationWorld, and the last two cover children keyed relative to a parent.
 */
#include "animator/dynamics/simulation/bullet_frames.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/transform_access.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"

namespace {

// Tolerance for values of about 1 that went through a float, whose own step there is near 1.2e-7.
constexpr double kSingle = 2e-6;

// Angles are in radians. The translation goes into the fourth row, as the matrices here multiply
// row vectors.
Atlas::Matrix4 Rotation(double x, double y, double z, std::int16_t order, double tx = 0, double ty = 0,
                        double tz = 0) {
  Atlas::Matrix4 m;
  Atlas::EulerAngles(x, y, z, order).ToMatrix(m);
  m.m[3][0] = tx;
  m.m[3][1] = ty;
  m.m[3][2] = tz;
  return m;
}

void ExpectNear(const Atlas::Matrix4& a, const Atlas::Matrix4& b, double tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

TEST(BulletFramesTest, ATransformCrossesToBulletAndBackToSinglePrecision) {
  // The fixed seed gives the same twenty poses on each run with the same library, so a failure can
  // be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-3.1, 3.1), place(-50, 50);
  for (int i = 0; i < 20; ++i) {
    const Atlas::Matrix4 m =
        Rotation(angle(random), angle(random), angle(random), Atlas::kRotateZXY, place(random), place(random),
                 place(random));
    const btTransform t = MatrixToBtTransform(m);
    // Bullet's column-vector basis is the transpose; Z is mirrored.
    EXPECT_NEAR(t.getBasis()[0][1], m.m[1][0], kSingle);
    // Places reach 50, where neighbouring floats lie about 4e-6 apart, so the tolerance is wider
    // than for the basis.
    EXPECT_NEAR(t.getOrigin().z(), -m.m[3][2], 1e-5);
    ExpectNear(MatrixFromBtTransform(t), m, 1e-5);
  }
}

// The mirror turns the signs of the x and y angles and leaves z, whatever the rotation order: 0.3,
// -0.7, 1.1 becomes -0.3, 0.7, 1.1. A second mirror must therefore undo the first.
TEST(BulletFramesTest, MirroringARotationTwiceGivesItBack) {
  for (std::int16_t order : {Atlas::kRotateXYZ, Atlas::kRotateZXY, Atlas::kRotateYZX}) {
    const Atlas::Matrix4 m = Rotation(0.3, -0.7, 1.1, order, 1, 2, 3);
    Atlas::Matrix4 once = m;
    MirrorRotationZ(order, once);
    Atlas::EulerAngles angles(0, 0, 0, order);
    angles.SetFromMatrix(once);
    EXPECT_NEAR(angles.x, -0.3, 1e-9) << order;
    EXPECT_NEAR(angles.y, 0.7, 1e-9) << order;
    EXPECT_NEAR(angles.z, 1.1, 1e-9) << order;
    MirrorRotationZ(order, once);
    ExpectNear(once, m, 1e-6);
  }
}

TEST(BulletFramesTest, ACapsulePartLiesFromTheOriginTowardsThePivot) {
  btCapsuleShape capsule(0.5f, 3.0f);
  // Half of the height 3 given above, so 1.5 without the round caps. The part's centre lies this
  // far from the origin although the pivots are 2, 3 and 4 away: only the pivot's direction
  // counts.
  const btScalar h = capsule.getHalfHeight();
  btTransform t;
  const double up[3] = {0, 2, 0};
  ASSERT_TRUE(CapsulePartTransform(up, &capsule, t));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(t.getBasis()[r][c], r == c ? 1 : 0, 1e-6);
  EXPECT_NEAR(t.getOrigin().y(), h, 1e-6);

  const double down[3] = {0, -3, 0};
  ASSERT_TRUE(CapsulePartTransform(down, &capsule, t));
  // The diagonal of a half turn about X, which points the capsule's Y axis down.
  const float halfTurnX[3] = {1, -1, -1};
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(t.getBasis()[r][r], halfTurnX[r], 1e-6) << r;
  EXPECT_NEAR(t.getOrigin().y(), -h, 1e-6);

  // Along +X in the scene: the part's axis is Bullet's +X too.
  const double side[3] = {4, 0, 0};
  ASSERT_TRUE(CapsulePartTransform(side, &capsule, t));
  EXPECT_NEAR(t.getOrigin().x(), h, 1e-6);

  btBoxShape box(btVector3(1, 1, 1));
  // Any shape but a capsule is refused, here a box.
  EXPECT_FALSE(CapsulePartTransform(up, &box, t));
}

// The correction is the wheel's basis times the inverse of a fixed basis chosen by the axis, so
// multiplying by that fixed basis must give the wheel's basis back. Axis 1 has the identity and
// leaves the basis unchanged.
TEST(BulletFramesTest, AWheelBasisIsCorrectedByTheInverseOfItsRightAxisBasis) {
  btMatrix3x3 a;
  a.setEulerZYX(0.2f, 0.4f, -0.3f);
  const btMatrix3x3 c0(0, 1, 0, 0, 0, 1, 1, 0, 0);
  const btMatrix3x3 c2(-1, 0, 0, 0, 0, 1, 0, 1, 0);
  struct Case {
    std::int32_t axis;
    btMatrix3x3 c;
  } cases[] = {{0, c0}, {2, c2}, {1, btMatrix3x3::getIdentity()}};
  for (const Case& k : cases) {
    const btMatrix3x3 back = WheelBasisCorrection(k.axis, a) * k.c;
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(back[r][col], a[r][col], 1e-6) << k.axis;
  }
}

// Simulated poses keyed into channels.
class BulletWriteBackTest : public dynamics_test::DynamicsTest {
 protected:
  Element* Simulated() { return TransformedEffector(); }
  // The fixture owns the body and its motion state, and the returned pointer stays good when the
  // vectors grow. The members below are destroyed in reverse order, so the bodies go before the
  // states and the shape they point to.
  btRigidBody* Body(const btTransform& pose) {
    states_.push_back(std::make_unique<btDefaultMotionState>(pose));
    bodies_.push_back(std::make_unique<btRigidBody>(1.0f, states_.back().get(), &shape_));
    return bodies_.back().get();
  }
  static Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

  btBoxShape shape_{btVector3(1, 1, 1)};
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

TEST_F(BulletWriteBackTest, AnUnparentedBodyKeysItsMirroredPoseInOneUndoStep) {
  Element* e = Simulated();
  const Atlas::Matrix4 scene = Rotation(0.25, -0.5, 0.75, Atlas::kRotateZXY, 1, 2, 3);
  Atlas::Matrix4 bullet = scene;
  MirrorRotationZ(Atlas::kRotateZXY, bullet);
  BodyLinks links;
  links.emplace(e, BodyLink(Body(MatrixToBtTransform(bullet))));
  {
    // The inner block closes the undo step before Undo_PerformStep is called below.
    SceneUndoStep step;
    BulletWriteBack(links, 4);
  }
  Channel* position = ChannelOf(e, 1010);
  ASSERT_NE(Channel_KeyOnFrame(position, 5), 0);
  EXPECT_NEAR(ValueAt(e, 1010, 5, 0), 1, 1e-5);
  EXPECT_NEAR(ValueAt(e, 1010, 5, 1), 2, 1e-5);
  EXPECT_NEAR(ValueAt(e, 1010, 5, 2), 3, 1e-5);
  // The rotation channels hold degrees: 0.25 radians must be keyed as about 14.32.
  EXPECT_NEAR(ValueAt(e, 1120, 5), 0.25 * 57.29578, 1e-3);
  EXPECT_NEAR(ValueAt(e, 1130, 5), -0.5 * 57.29578, 1e-3);
  EXPECT_NEAR(ValueAt(e, 1140, 5), 0.75 * 57.29578, 1e-3);
  // A single undo must take away both the position key and the rotation keys.
  Undo_PerformStep();
  EXPECT_EQ(Channel_KeyOnFrame(position, 5), 0);
  EXPECT_EQ(Channel_KeyOnFrame(ChannelOf(e, 1140), 5), 0);
}

// A body with simulation disabled gets no key, yet its link must still be marked done, so that
// flag alone does not mean that a key was set.
TEST_F(BulletWriteBackTest, ABodyOutOfTheSimulationIsNotKeyed) {
  Element* e = Simulated();
  btRigidBody* body = Body(btTransform::getIdentity());
  body->forceActivationState(DISABLE_SIMULATION);
  BodyLinks links;
  links.emplace(e, BodyLink(body));
  const std::int32_t before = Channel_MainKeyCount(ChannelOf(e, 1010));
  BulletWriteBack(links, 3);
  EXPECT_EQ(Channel_MainKeyCount(ChannelOf(e, 1010)), before);
  EXPECT_EQ(Channel_KeyOnFrame(ChannelOf(e, 1120), 4), 0);
  EXPECT_TRUE(links.at(e).done);
}

TEST_F(BulletWriteBackTest, AnEarlyStopHoldsTheLastPoseToTheEndOfTheRange) {
  Element* e = Simulated();
  const Atlas::Matrix4 pose = Rotation(0, 0, 0.5, Atlas::kRotateZXY, 4, 5, 6);
  Atlas::Matrix4 bullet = pose;
  MirrorRotationZ(Atlas::kRotateZXY, bullet);
  BodyLinks links;
  links.emplace(e, BodyLink(Body(MatrixToBtTransform(bullet))));
  BulletWriteBack(links, 14);  // the playback's frame 15
  // Frame 14 is already keyed, at 15. The remainder covers frames 15 to 20, which are keys 16 to
  // 21, and 22 must stay empty.
  BulletBakeRemainder(links, 14, 20);
  for (std::int32_t f = 15; f <= 21; ++f) {
    EXPECT_NE(Channel_KeyOnFrame(ChannelOf(e, 1010), f), 0) << f;
    EXPECT_NEAR(ValueAt(e, 1010, f, 2), 6, 1e-5) << f;
    EXPECT_NEAR(ValueAt(e, 1140, f), 0.5 * 57.29578, 1e-3) << f;
  }
  EXPECT_EQ(Channel_KeyOnFrame(ChannelOf(e, 1010), 22), 0);
  BulletBakeRemainder(links, 20, 20);  // stopped at the end: nothing more
  EXPECT_EQ(Channel_KeyOnFrame(ChannelOf(e, 1010), 22), 0);
}


// A unit box dropped from y = 10 onto a static plane, stepped at 30 fps with
// 10 sub-steps and keyed every frame: free fall, then rest on the plane.
TEST_F(BulletWriteBackTest, AFallingBoxIsKeyedInFreeFallAndComesToRestOnThePlane) {
  // Both shapes are locals declared before the world, so they outlive it, and they are not passed
  // to OwnShape, which would have them deleted.
  btBoxShape unit(btVector3(0.5f, 0.5f, 0.5f));
  btStaticPlaneShape plane(btVector3(0, 1, 0), 0);
  SimulationWorld sim(btVector3(0, -9.81f, 0));
  BulletSessionRecord session;
  RigidBodyProperties dynamic, fixed;
  dynamic.kind = kRigidBodyDynamic;
  SimBody box, ground;
  box.element = Simulated();
  box.properties = &dynamic;
  box.shape = &unit;
  ground.element = Make<GroupElement>(kKindGroup);
  ground.properties = &fixed;
  ground.shape = &plane;
  BodyLinks links;
  sim.AddRigidBody(1, box, session, links);
  // Mass 0 makes the ground static, so it gets no entry in the links and is never keyed.
  sim.AddRigidBody(0, ground, session, links);
  // AddRigidBody placed the box at its element's pose. The body and its motion state are both
  // moved, so that neither still holds the old place when the stepping starts.
  const btTransform start(btQuaternion::getIdentity(), btVector3(0, 10, 0));
  box.body->setWorldTransform(start);
  box.body->getMotionState()->setWorldTransform(start);
  const int frames = 150;
  for (int f = 1; f <= frames; ++f) {
    // One call of 1/30 s in ten fixed steps of 1/300 s. Gravity belongs to the world, so no force
    // callback is needed.
    sim.StepFrame(1, 10, 1.0 / 30, nullptr);
    BulletWriteBack(links, f);  // keys at playback frame f + 1
  }
  for (int f = 5; f <= 30; f += 5) {  // before contact at about 1.35 s
    const double t = f / 30.0;
    // After 30 frames, one second, the box should be at 10 - 4.905 = 5.095. The allowance of one
    // per cent, about 0.05 there, takes up the error of stepping in place of the exact formula.
    const double expected = 10 - 0.5 * 9.81 * t * t;
    EXPECT_NEAR(ValueAt(box.element, 1010, f + 1, 1), expected, 0.01 * expected) << f;
  }
  // The centre rests half an edge above the plane.
  EXPECT_NEAR(ValueAt(box.element, 1010, frames + 1, 1), 0.5, 0.05);
  // It lies flat on a face; the impact may leave it turned about the vertical.
  EXPECT_LT(std::abs(ValueAt(box.element, 1120, frames + 1)), 1.0);
  EXPECT_LT(std::abs(ValueAt(box.element, 1140, frames + 1)), 1.0);
  // The 150 frames are five seconds, enough to fall, settle and pass the session's deactivation
  // time.
  EXPECT_EQ(box.body->getActivationState(), ISLAND_SLEEPING);
}

}  // namespace

namespace {

// The child's keys are relative to its parent's new pose, whichever of the
// two the links hold first.
TEST_F(BulletWriteBackTest, AChildUnderASimulatedParentIsKeyedAgainstTheParentsNewPose) {
  Element* child = Simulated();
  Element* parent = Simulated();
  Element_SetParentAll(parent, {child});
  // Gives the Bullet pose of an unturned body at x, 1, 0 in the scene.
  auto pose = [](double x) {
    Atlas::Matrix4 m = Rotation(0, 0, 0, Atlas::kRotateZXY, x, 1, 0);
    MirrorRotationZ(Atlas::kRotateZXY, m);
    return MatrixToBtTransform(m);
  };
  BodyLinks links;
  links.emplace(parent, BodyLink(Body(pose(10))));
  links.emplace(child, BodyLink(Body(pose(12))));
  // The test is worth something only in this order: a child handled before its parent must still
  // be measured against the parent's new pose and not its old one.
  ASSERT_EQ(links.begin()->first, child) << "the child comes first in the links";
  BulletWriteBack(links, 2);
  EXPECT_NEAR(ValueAt(parent, 1010, 3, 0), 10, 1e-4);
  // The child is at 12 and its parent at 10, so the key holds 2; both are at height 1, so y is 0.
  EXPECT_NEAR(ValueAt(child, 1010, 3, 0), 2, 1e-4);
  EXPECT_NEAR(ValueAt(child, 1010, 3, 1), 0, 1e-4);
}

// A parent with no body (static) stays where its channels put it: the child
// is keyed against that pose.
TEST_F(BulletWriteBackTest, AChildUnderAStaticParentIsKeyedAgainstItsAnimatedPose) {
  Element* child = Simulated();
  Element* parent = Simulated();
  Element_SetParentAll(parent, {child});
  const double at[3] = {10, 1, 0};
  Channel* position = ChannelOf(parent, 1010);
  Channel_SetKeyAtFrame(position, 1, 9, at);
  Channel_StoreCurrent(position, 9, at);
  double p[3], r[3], scale[3], second[3];
  // The new key alone does not move the parent. Its current pose is read, applied to the element
  // and its matrices are rebuilt, so that the write-back finds it at 10, 1, 0.
  Element_GetPositionAndSecondPoint(parent, p, r, scale, second);
  Element_DragTransform(parent, p, r, scale, second);
  Element_UpdateMatrices(parent);
  Atlas::Matrix4 world = Rotation(0, 0, 0, Atlas::kRotateZXY, 13, 1, 4);
  MirrorRotationZ(Atlas::kRotateZXY, world);
  BodyLinks links;
  links.emplace(child, BodyLink(Body(MatrixToBtTransform(world))));
  BulletWriteBack(links, 2);
  // The child's world position 13, 1, 4 less the parent's 10, 1, 0.
  EXPECT_NEAR(ValueAt(child, 1010, 3, 0), 3, 1e-4);
  EXPECT_NEAR(ValueAt(child, 1010, 3, 1), 0, 1e-4);
  EXPECT_NEAR(ValueAt(child, 1010, 3, 2), 4, 1e-4);
  EXPECT_EQ(Channel_KeyOnFrame(ChannelOf(parent, 1010), 3), 0) << "the static parent is not keyed";
}

}  // namespace
