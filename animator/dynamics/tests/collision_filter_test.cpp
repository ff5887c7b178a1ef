#include "animator/dynamics/simulation/collision_filter.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection_set.h"

namespace {

// Group elements with bodies of unit boxes in a small Bullet world with the
// filter installed.
class CollisionFilterTest : public dynamics_test::DynamicsTest {
 protected:
  void SetUp() override {
    DynamicsTest::SetUp();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), &broadphase_, &solver_, &config_);
    world_->setGravity(btVector3(0, -9.81f, 0));
  }
  void TearDown() override {
    for (auto& b : bodies_)
      if (b->body) {
        world_->removeRigidBody(b->body);
        delete b->body->getMotionState();
        delete b->body;
      }
    world_.reset();
    gContactAddedCallback = previousCallback_;
    DynamicsTest::TearDown();
  }
  SimBody& Body(std::int32_t kind, Element* parent = nullptr, std::int32_t jointType = 0) {
    auto* e = Make<GroupElement>(kKindGroup);
    if (parent) static_cast<Atlas::ObjectNodeFull*>(static_cast<Atlas::ObjectNode*>(e))->parent = parent;
    JointConstraint joint;
    joint.jointType = jointType;
    Element_SetPivotRecord(e, joint);
    bodies_.push_back(std::make_unique<SimBody>());
    SimBody& b = *bodies_.back();
    b.element = e;
    properties_.push_back(std::make_unique<RigidBodyProperties>());
    b.properties = properties_.back().get();
    b.properties->kind = kind;
    filter_.bodiesByElement[e] = &b;
    return b;
  }
  void Realise(SimBody& b, btVector3 at) {
    const float mass = b.properties->kind == kRigidBodyDynamic ? 1.0f : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) box_.calculateLocalInertia(mass, inertia);
    auto* state = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at));
    b.body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, state, &box_, inertia));
    b.body->setUserPointer(&b);
    if (mass > 0)
      b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    world_->addRigidBody(b.body);
  }
  void Install() {
    for (auto& b : bodies_) filter_.RegisterBody(*b);
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    filter_.ForgetRegistration();
    previousCallback_ = gContactAddedCallback;
    gContactAddedCallback = BulletContactAdded;
  }
  bool Collide(SimBody& a, SimBody& b) {
    return filter_.needBroadphaseCollision(a.body->getBroadphaseHandle(), b.body->getBroadphaseHandle());
  }
  // Both orders must agree: Bullet passes a pair either way round.
  bool Collides(SimBody& a, SimBody& b) {
    const bool ab = Collide(a, b);
    EXPECT_EQ(ab, Collide(b, a));
    return ab;
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->stepSimulation(1.0f / 30, 10, 1.0f / 300);
  }

  btDefaultCollisionConfiguration config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
  CCollisionFilter filter_;
  std::vector<std::unique_ptr<RigidBodyProperties>> properties_;
  std::vector<std::unique_ptr<SimBody>> bodies_;
  ContactAddedCallback previousCallback_ = nullptr;
};

TEST_F(CollisionFilterTest, ExclusionSetsAreSharedAndExcludeWhicheverComesFirst) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  SimBody& c = Body(kRigidBodyDynamic);
  SimBody& d = Body(kRigidBodyDynamic);
  SelectionSet_AppendEntry(sets[0], a.element, kKindGroup, 1);
  SelectionSet_AppendEntry(sets[0], b.element, kKindGroup, 1);
  SelectionSet_AppendEntry(sets[1], d.element, kKindGroup, 1);
  a.properties->exclusion = sets[0];
  b.properties->exclusion = sets[0];
  c.properties->exclusion = sets[1];
  for (SimBody* s : {&a, &b, &c, &d}) Realise(*s, btVector3(0, 0, 0));
  Install();
  EXPECT_FALSE(Collides(a, b));
  EXPECT_FALSE(Collides(c, d));  // d names nothing
  EXPECT_TRUE(Collides(a, c));
  EXPECT_TRUE(Collides(a, d));
  EXPECT_EQ(a.exclusion, b.exclusion);
}

TEST_F(CollisionFilterTest, ASetRemovedFromTheProjectExcludesNothing) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  SelectionSet_AppendEntry(sets[2], b.element, kKindGroup, 1);
  a.properties->exclusion = sets[2];
  SelectionSet_RemoveFromList(sets[2]);
  SelectionSet_PushFront(SelectionSet_Create(nullptr));  // another set takes the list position
  Realise(a, btVector3(0, 0, 0));
  Realise(b, btVector3(0, 0, 0));
  Install();
  EXPECT_TRUE(Collides(a, b));
  EXPECT_EQ(a.exclusion, nullptr);
  SelectionSet* added = SelectionSet_ListHead();
  SelectionSet_RemoveFromList(added);
  SelectionSet_Free(added);
  SelectionSet_AddToList(sets[1], sets[2]);  // the fixture frees it from the list
}

TEST_F(CollisionFilterTest, HierarchyRelations) {
  SimBody& root = Body(kRigidBodyDynamic);
  SimBody& rigid = Body(kRigidBodyDynamic, root.element, 9);
  SimBody& rigidGrandchild = Body(kRigidBodyDynamic, rigid.element, 9);
  SimBody& rigidSibling = Body(kRigidBodyDynamic, root.element, 9);
  SimBody& jointed = Body(kRigidBodyDynamic, root.element, 4);
  jointed.properties->exclusion = RigidBodyParentMarker();
  SimBody& loose = Body(kRigidBodyDynamic, root.element, 4);
  SimBody& staticChild = Body(kRigidBodyStatic, root.element, 9);
  for (auto& b : bodies_) Realise(*b, btVector3(0, 0, 0));
  Install();
  EXPECT_FALSE(Collides(rigid, root));
  EXPECT_FALSE(Collides(rigidGrandchild, root));
  EXPECT_FALSE(Collides(rigidGrandchild, rigid));
  EXPECT_TRUE(Collides(rigid, rigidSibling));
  EXPECT_FALSE(Collides(jointed, root));
  EXPECT_EQ(jointed.jointedParent, &root);
  EXPECT_TRUE(Collides(loose, root));
  EXPECT_TRUE(Collides(staticChild, root));
  EXPECT_EQ(staticChild.parentBody, &root);
  EXPECT_EQ(RigidBodyAttachedRoot(&rigidGrandchild), &root);
}

TEST_F(CollisionFilterTest, ABodyNeverCollidesWithItsOwnGhosts) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  Realise(a, btVector3(0, 0, 0));
  Realise(b, btVector3(0, 0, 0));
  btGhostObject ghost;
  ghost.setCollisionShape(&box_);
  world_->addCollisionObject(&ghost);
  a.ghosts.insert(&ghost);
  Install();
  for (bool swap : {false, true}) {
    btBroadphaseProxy* pa = a.body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b.body->getBroadphaseHandle();
    btBroadphaseProxy* pg = ghost.getBroadphaseHandle();
    EXPECT_FALSE(swap ? filter_.needBroadphaseCollision(pg, pa) : filter_.needBroadphaseCollision(pa, pg));
    EXPECT_TRUE(swap ? filter_.needBroadphaseCollision(pg, pb) : filter_.needBroadphaseCollision(pb, pg));
  }
  world_->removeCollisionObject(&ghost);
}

// A sleeper resting on the floor with a rigid child on top; a box falls on it.
TEST_F(CollisionFilterTest, ASleeperWakesWithItsAttachedBodiesWhenTouched) {
  SimBody& floor = Body(kRigidBodyStatic);
  SimBody& sleeper = Body(kRigidBodyDynamic);
  SimBody& rider = Body(kRigidBodyDynamic, sleeper.element, 9);
  SimBody& faller = Body(kRigidBodyDynamic);
  Realise(floor, btVector3(0, -0.5f, 0));
  Realise(sleeper, btVector3(0, 3, 0));  // in the air: asleep, it must not fall
  Realise(rider, btVector3(3, 3, 0));
  Realise(faller, btVector3(0, 6, 0));
  Install();
  SleepUntilTouched(sleeper);
  SleepUntilTouched(rider);
  Step(10);
  EXPECT_FLOAT_EQ(sleeper.body->getWorldTransform().getOrigin().y(), 3.0f);
  EXPECT_EQ(sleeper.body->getActivationState(), ISLAND_SLEEPING);
  Step(30);  // the faller reaches it
  EXPECT_TRUE(sleeper.body->hasContactResponse());
  EXPECT_TRUE(rider.body->hasContactResponse());
  EXPECT_NE(sleeper.body->getActivationState(), ISLAND_SLEEPING);
  EXPECT_NE(rider.body->getActivationState(), ISLAND_SLEEPING);
  Step(60);
  EXPECT_LT(sleeper.body->getWorldTransform().getOrigin().y(), 1.0f);  // it responds and falls
}

TEST_F(CollisionFilterTest, WakingAJointedBody) {
  SimBody& sleeping = Body(kRigidBodyDynamic);
  SimBody& awake = Body(kRigidBodyDynamic);
  SimBody& plain = Body(kRigidBodyStatic);
  Realise(sleeping, btVector3(0, 0, 0));
  Realise(awake, btVector3(5, 0, 0));
  Realise(plain, btVector3(9, 0, 0));
  sleeping.jointed = awake.jointed = true;
  SleepUntilTouched(sleeping);
  SleepUntilTouched(plain);  // only dynamic bodies sleep
  EXPECT_TRUE(plain.body->hasContactResponse());
  awake.body->setCollisionFlags(awake.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  WakeOnTouch(sleeping);
  WakeOnTouch(awake);
  EXPECT_EQ(sleeping.body->getActivationState(), ACTIVE_TAG);
  EXPECT_EQ(sleeping.body->getDeactivationTime(), 0.0f);
  EXPECT_EQ(awake.body->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_TRUE(sleeping.body->hasContactResponse());
  EXPECT_TRUE(awake.body->hasContactResponse());
}

}  // namespace
