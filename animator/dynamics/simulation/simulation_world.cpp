/*
 * Builds one Bullet world, fills it with rigid bodies, steps it and casts rays in it. The
 * constructor hands each Bullet part raw pointers to the parts made before it, so the destructor
 * takes them down in the opposite order. The world's own object array is the list of bodies to
 * delete, while shapes are deleted here only if they went through OwnShape. The contact callback
 * and the deactivation time are Bullet globals, shared by every world in the process.
 */
#include "animator/dynamics/simulation/simulation_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"

SimulationWorld::SimulationWorld(const btVector3& gravity)
    : configuration_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(configuration_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get())),
      previousCallback_(gContactAddedCallback) {
  world_->setGravity(gravity);
  gContactAddedCallback = BulletContactAdded;
}

SimulationWorld::~SimulationWorld() {
  FreeSimulationJoints(world_.get(), joints_);
  btCollisionObjectArray& objects = world_->getCollisionObjectArray();
  // Removing an object shrinks this same array, so the loop runs from the end and no index is
  // skipped.
  for (int i = objects.size() - 1; i >= 0; --i) {
    btCollisionObject* object = objects[i];
    if (btRigidBody* body = btRigidBody::upcast(object)) delete body->getMotionState();
    world_->removeCollisionObject(object);
    delete object;
  }
  for (btCollisionShape* shape : shapes_) delete shape;
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  configuration_.reset();
  // A later world in the process must not call into this finished one.
  gContactAddedCallback = previousCallback_;
}

void SimulationWorld::OwnShape(btCollisionShape* shape) {
  if (shape && std::find(shapes_.begin(), shapes_.end(), shape) == shapes_.end()) shapes_.push_back(shape);
}

void SimulationWorld::AddRigidBody(float mass, SimBody& body, const BulletSessionRecord& session, BodyLinks& links) {
  const bool kinematic = mass < 0;
  if (kinematic) mass = 0;
  const btTransform start = ElementToBtTransform(body.element);
  btVector3 inertia(0, 0, 0);
  if (mass != 0) body.shape->calculateLocalInertia(mass, inertia);
  auto* state = new btDefaultMotionState(start);
  state->m_userPointer = body.element;
  btRigidBody::btRigidBodyConstructionInfo info(mass, state, body.shape, inertia);
  if (mass != 0) info.m_linearDamping = info.m_angularDamping = btScalar(body.properties->damping);
  info.m_friction = btScalar(body.properties->friction);
  info.m_restitution = body.properties->restitution;
  info.m_linearSleepingThreshold = session.linearSleep;
  info.m_angularSleepingThreshold = session.angularSleep * 0.017453292f;
  // A global of Bullet and not a value of the body: the session of the body added last decides it
  // for all.
  gDeactivationTime = session.deactivationTime;
  body.body = new btRigidBody(info);
  body.body->setUserPointer(&body);
  if (mass != 0) {
    // An element that already has a link keeps its first body.
    links.try_emplace(body.element, body.body);
    body.body->setCollisionFlags(body.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  }
  if (kinematic) {
    // Bullet marks a massless body as static when it is made. The flags are exchanged before the
    // body is added, because addRigidBody sorts bodies by them and leaves static ones out of the
    // list whose kinematic motion it follows.
    body.body->setCollisionFlags((body.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    body.body->setActivationState(DISABLE_DEACTIVATION);
  }
  world_->addRigidBody(body.body);
}

void SimulationWorld::StepFrame(int stepsPerFrame, int subSteps, double timeStep,
                                const std::function<void()>& applyForces) {
  const float step = float(timeStep);
  // With a time step of 1/30 and 10 sub-steps each fixed step is 1/300 s.
  const float fixed = subSteps > 0 ? float(timeStep / subSteps) : step;
  for (int i = 0; i < stepsPerFrame; ++i) {
    if (applyForces) applyForces();
    world_->stepSimulation(step, subSteps, fixed);
  }
}

bool SimulationWorld::OcclusionTest(const float point[3], const float direction[3],
                                    const btCollisionObject* object) const {
  btVector3 low, high;
  broadphase_->getBroadphaseAabb(low, high);
  const float length = (high - low).length();
  btVector3 n(direction[0], direction[1], direction[2]);
  if (n.length2() == 0) return false;
  n.normalize();
  const btVector3 p(point[0], point[1], point[2]);
  // The ray starts one world diagonal before the point and ends a tenth of it beyond: with a
  // diagonal of 100, from 100 in front to 10 behind.
  const btVector3 from = p - length * n;
  const btVector3 to = p + 0.1f * length * n;
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  world_->rayTest(from, to, hit);
  return hit.hasHit() && hit.m_collisionObject == object;
}

float SimulationTimeOfFrame(int frame, double timeStep, int stepsPerFrame) {
  return float(frame * timeStep * stepsPerFrame);
}
