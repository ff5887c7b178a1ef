/*
 * Checks which pairs of bodies the collision filter lets through and how sleeping bodies are
 * woken. The pair tests set up exclusion sets, parents or ghosts, call Install and then ask the
 * filter directly without stepping, so positions do not matter to them. The falling box test steps
 * the world instead, which lets a real contact do the waking, and the last test calls the wake
 * function by hand.
 */
#include "animator/dynamics/simulation/collision_filter.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <gtest/gtest.h>

#include "animator/dynamics/tests/bullet_world_fixture.h"
#include "animator/scene/selection_set.h"

namespace {

using CollisionFilterTest = dynamics_test::BulletWorldTest;

TEST_F(CollisionFilterTest, ExclusionSetsAreSharedAndExcludeWhicheverComesFirst) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  SimBody& c = Body(kRigidBodyDynamic);
  SimBody& d = Body(kRigidBodyDynamic);
  SelectionSet_AppendEntry(sets[0], a.element, kKindGroup, 1);
  SelectionSet_AppendEntry(sets[0], b.element, kKindGroup, 1);
  // The c and d pair is one-sided: c will use this set, which lists d, while d itself has no
  // exclusion. The pair must still be refused in both orders.
  SelectionSet_AppendEntry(sets[1], d.element, kKindGroup, 1);
  a.properties->exclusion = sets[0];
  b.properties->exclusion = sets[0];
  c.properties->exclusion = sets[1];
  for (SimBody* s : {&a, &b, &c, &d}) Realise(*s, btVector3(0, 0, 0));
  Install();
  EXPECT_FALSE(Collides(a, b));
  EXPECT_FALSE(Collides(c, d));  // d names nothing
  // The set of a lists only a and b, and the set of c lists only d, so neither body is named by
  // the other.
  EXPECT_TRUE(Collides(a, c));
  EXPECT_TRUE(Collides(a, d));
  // Bodies that use the same selection set end up with the same exclusion pointer, not one copy
  // each.
  EXPECT_EQ(a.exclusion, b.exclusion);
}

TEST_F(CollisionFilterTest, ASetRemovedFromTheProjectExcludesNothing) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  SelectionSet_AppendEntry(sets[2], b.element, kKindGroup, 1);
  a.properties->exclusion = sets[2];
  // The set leaves the list but is not freed, so the properties of a still point at a live object.
  // Registration has to notice that it is no longer listed and leave a.exclusion null.
  SelectionSet_RemoveFromList(sets[2]);
  SelectionSet_PushFront(SelectionSet_Create(nullptr));  // another set takes the list position
  Realise(a, btVector3(0, 0, 0));
  Realise(b, btVector3(0, 0, 0));
  Install();
  EXPECT_TRUE(Collides(a, b));
  EXPECT_EQ(a.exclusion, nullptr);
  // The extra set is still at the head of the list. It is not in the fixture's sets, so it has to
  // be removed and freed here.
  SelectionSet* added = SelectionSet_ListHead();
  SelectionSet_RemoveFromList(added);
  SelectionSet_Free(added);
  SelectionSet_AddToList(sets[1], sets[2]);  // the fixture frees it from the list
}

TEST_F(CollisionFilterTest, HierarchyRelations) {
  SimBody& root = Body(kRigidBodyDynamic);
  // Children made with joint type 9 are refused against their ancestors at any depth tested here,
  // yet still collide with each other as siblings.
  SimBody& rigid = Body(kRigidBodyDynamic, root.element, 9);
  SimBody& rigidGrandchild = Body(kRigidBodyDynamic, rigid.element, 9);
  SimBody& rigidSibling = Body(kRigidBodyDynamic, root.element, 9);
  SimBody& jointed = Body(kRigidBodyDynamic, root.element, 4);
  // The marker takes the place of a selection set and makes this type 4 child ignore its parent.
  // The loose child below has the same joint type without the marker and does collide.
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
  // A static child keeps colliding with its parent despite joint type 9, although the parent body
  // is still recorded.
  EXPECT_TRUE(Collides(staticChild, root));
  EXPECT_EQ(staticChild.parentBody, &root);
  // The walk goes from the grandchild through rigid up to root, not just one level.
  EXPECT_EQ(RigidBodyAttachedRoot(&rigidGrandchild), &root);
}

TEST_F(CollisionFilterTest, ABodyNeverCollidesWithItsOwnGhosts) {
  SimBody& a = Body(kRigidBodyDynamic);
  SimBody& b = Body(kRigidBodyDynamic);
  Realise(a, btVector3(0, 0, 0));
  Realise(b, btVector3(0, 0, 0));
  btGhostObject ghost;
  ghost.setCollisionShape(&box_);
  // Adding the ghost to the world gives it the broadphase proxy that the filter is asked about.
  world_->addCollisionObject(&ghost);
  a.ghosts.insert(&ghost);
  Install();
  // Collides takes SimBody arguments, so both orders of a ghost pair are tried by hand.
  for (bool swap : {false, true}) {
    btBroadphaseProxy* pa = a.body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b.body->getBroadphaseHandle();
    btBroadphaseProxy* pg = ghost.getBroadphaseHandle();
    EXPECT_FALSE(swap ? filter_.needBroadphaseCollision(pg, pa) : filter_.needBroadphaseCollision(pa, pg));
    EXPECT_TRUE(swap ? filter_.needBroadphaseCollision(pg, pb) : filter_.needBroadphaseCollision(pb, pg));
  }
  // The ghost is a local, destroyed before TearDown runs, so the world must drop its pointer
  // first.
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
  // Three units to the side, where the faller cannot touch it, so the rider can only wake through
  // its attachment to the sleeper.
  Realise(rider, btVector3(3, 3, 0));
  Realise(faller, btVector3(0, 6, 0));
  Install();
  SleepUntilTouched(sleeper);
  SleepUntilTouched(rider);
  // Ten frames are a third of a second: the faller drops about 0.5 from y = 6, well short of y = 4
  // where the boxes meet. That contact needs a fall of 2, about 0.64 s or 19 frames.
  Step(10);
  EXPECT_FLOAT_EQ(sleeper.body->getWorldTransform().getOrigin().y(), 3.0f);
  EXPECT_EQ(sleeper.body->getActivationState(), ISLAND_SLEEPING);
  Step(30);  // the faller reaches it
  EXPECT_TRUE(sleeper.body->hasContactResponse());
  EXPECT_TRUE(rider.body->hasContactResponse());
  EXPECT_NE(sleeper.body->getActivationState(), ISLAND_SLEEPING);
  EXPECT_NE(rider.body->getActivationState(), ISLAND_SLEEPING);
  Step(60);
  // On the floor the centre would rest near 0.5, so a height below 1 shows that it fell from 3.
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
  // Only the contact response is switched off here and the body is not put to sleep, so waking
  // starts from a different activation state than for the other jointed body.
  awake.body->setCollisionFlags(awake.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  WakeOnTouch(sleeping);
  WakeOnTouch(awake);
  EXPECT_EQ(sleeping.body->getActivationState(), ACTIVE_TAG);
  // With the timer at zero the body has to be still for Bullet's whole delay again before it can
  // go to sleep.
  EXPECT_EQ(sleeping.body->getDeactivationTime(), 0.0f);
  // Among jointed bodies, the one that was asleep ends as ACTIVE_TAG, while the one already awake
  // ends with deactivation disabled.
  EXPECT_EQ(awake.body->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_TRUE(sleeping.body->hasContactResponse());
  EXPECT_TRUE(awake.body->hasContactResponse());
}

}  // namespace
