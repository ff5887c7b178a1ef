/*
 * Supplies the force pass with body positions, element transforms and occlusion answers.
 * SetCurrentBody loads the body that the fields then act on, while SimElementTransform fills a
 * cache that ForceFieldsApply empties at the start of each frame. Both take the motion state's
 * transform over the rigid body's own when there is one.
 */
#include "animator/dynamics/forces/force_field_context.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/simulation/sim_body.h"

void ForceFieldContext::SetCurrentBody(SimBody* b) {
  simBody = b;
  body = b ? b->body : nullptr;
  // Position and velocity keep the previous body's values here, so they mean something only while
  // body is set.
  if (!body) return;
  velocityCopy = body->getLinearVelocity();
  btTransform t = body->getWorldTransform();
  if (const btMotionState* state = body->getMotionState()) state->getWorldTransform(t);
  position = t.getOrigin();
}

btTransform SimElementTransform(ForceFieldContext& context, const Element* element) {
  auto cached = context.transforms.find(element);
  if (cached != context.transforms.end()) return cached->second;
  btTransform t;
  auto body = context.bodies.find(element);
  if (body != context.bodies.end() && body->second->body) {
    const btRigidBody* rigid = body->second->body;
    t = rigid->getWorldTransform();
    if (const btMotionState* state = rigid->getMotionState()) state->getWorldTransform(t);
  } else {
    t = ElementToBtTransform(element);
  }
  context.transforms[element] = t;
  return t;
}

bool ForceOcclusionTest(const ForceFieldContext& context, const btVector3& point, const btVector3& force,
                        const btCollisionObject* body) {
  if (!context.reaches) return true;
  const float p[3] = {point.x(), point.y(), point.z()};
  const float d[3] = {force.x(), force.y(), force.z()};
  return context.reaches(p, d, body);
}
