/*
 * Builds a small Bullet world that a test fills with bodies and then queries or steps. Body or
 * BodyFor makes the SimBody and its properties, Realise gives it a btRigidBody in the world, and
 * Install registers the bodies with the filter and hooks the filter and contact callback into
 * Bullet. Realise has to precede Collide, which reads the broadphase handles that exist once a
 * body is in the world. Install covers the bodies made up to that point, so it comes last before
 * Collides or Step.
 */
#pragma once
// A small Bullet world of unit boxes made for group elements, with the
// simulation's collision filter and contact callback installed.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/collision_filter.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_access.h"

namespace dynamics_test {

// Group elements with bodies of unit boxes in a small Bullet world with the
// filter installed.
class BulletWorldTest : public DynamicsTest {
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
        // The world holds raw pointers, so a body leaves it before being deleted. The shared box_
        // is a member and is not deleted here.
        world_->removeRigidBody(b->body);
        delete b->body->getMotionState();
        delete b->body;
      }
    world_.reset();
    // This callback is a Bullet global that outlives the fixture, so the saved value goes back for
    // later tests.
    gContactAddedCallback = previousCallback_;
    DynamicsTest::TearDown();
  }
  SimBody& Body(std::int32_t kind, Element* parent = nullptr, std::int32_t jointType = 0) {
    return BodyFor(Make<GroupElement>(kKindGroup), kind, parent, jointType);
  }
  SimBody& BodyFor(Element* e, std::int32_t kind, Element* parent = nullptr, std::int32_t jointType = 0) {
    if (parent) static_cast<Atlas::ObjectNodeFull*>(static_cast<Atlas::ObjectNode*>(e))->parent = parent;
    JointConstraint joint;
    joint.jointType = jointType;
    Element_SetPivotRecord(e, joint);
    // Held by unique_ptr so that a SimBody keeps its address while the vector grows: the returned
    // reference, the filter's map and the Bullet user pointer all rely on it.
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
    // Bullet treats zero mass as immovable, so a kind other than dynamic gets mass 0 and keeps the
    // zero inertia.
    const float mass = b.properties->kind == kRigidBodyDynamic ? 1.0f : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) box_.calculateLocalInertia(mass, inertia);
    auto* state = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at));
    b.body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, state, &box_, inertia));
    b.body->setUserPointer(&b);
    // Bullet calls gContactAddedCallback only for contacts where at least one object carries this
    // flag.
    if (mass > 0)
      b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    world_->addRigidBody(b.body);
  }
  void Install() {
    for (auto& b : bodies_) filter_.RegisterBody(*b);
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    filter_.ForgetRegistration();
    InstallContactCallback();
  }
  void InstallContactCallback() {
    // Call this once per test: a second call would save BulletContactAdded itself as the callback
    // to restore.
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
    // One frame is 1/30 s in substeps of 1/300 s, so the limit of 10 just covers it and Step(30)
    // simulates about a second.
    for (int i = 0; i < frames; ++i) world_->stepSimulation(1.0f / 30, 10, 1.0f / 300);
  }

  // Declared before the dispatcher, which keeps a pointer to it, so that it is destroyed after it.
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

}  // namespace dynamics_test
