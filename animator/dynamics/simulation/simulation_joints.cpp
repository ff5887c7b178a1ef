/*
 * Links dynamic bodies to their hierarchy parents with Bullet six-degree joints, taking the limits
 * from the scene's pivot records. A parent that has a Bullet body is joined to it directly; any
 * other parent becomes an anchor, a joint to the fixed world whose frame UpdateSimulationAnchors
 * moves after the element. The joints belong to the output record until FreeSimulationJoints takes
 * them out of the world and deletes them.
 */
#include "animator/dynamics/simulation/simulation_joints.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/simulation/collision_filter.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"

namespace {

constexpr std::uint32_t kPositionLimitsBit = 1u << 1;
constexpr std::uint32_t kRotationLimitsBit = 1u << 7;
constexpr float kRadiansPerDegree = 0.017453292f;
// Bullet's generic joint holds its y angle within ±pi/2.
constexpr float kHalfPi = 1.5707963f;

JointConstraint JointOf(const Element* element) {
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  return joint;
}

// Joint x along the world's y, joint y along z, joint z along x.
btTransform JointFrame(const btVector3& pivot) {
  return btTransform(btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0), pivot);
}

}  // namespace

// A joint of type 0 still counts as active when either kind of limit is switched on.
bool JointIsActive(const Element* element) {
  const JointConstraint joint = JointOf(element);
  return joint.jointType != 0 || (joint.jointFlags & (kPositionLimitsBit | kRotationLimitsBit));
}

// Bits 0 to 2 of the mask lock the position axes and bits 3 to 5 the rotation axes; a locked axis
// keeps the default limits. A mask of 56 (binary 111000) locks rotation and leaves position open.
JointLimits JointSimulationLimits(const Element* element) {
  const JointConstraint joint = JointOf(element);
  const std::int32_t mask = JointTypeToLockMask(joint.jointType);
  JointLimits limits;
  for (int i = 0; i < 3; ++i) {
    if (!(mask & (1 << i))) {
      if (joint.jointFlags & kPositionLimitsBit) {
        limits.linearLower[i] = float(joint.pmin[i]);
        limits.linearUpper[i] = float(joint.pmax[i]);
      } else {
        // Unlocked and without limits: an upper bound below the lower one is how Bullet marks an
        // axis as free.
        limits.linearUpper[i] = -1;
      }
    }
    if (!(mask & (1 << (3 + i)))) {
      if (joint.jointFlags & kRotationLimitsBit) {
        limits.angularLower[i] = float(joint.rmin[i]);
        limits.angularUpper[i] = float(joint.rmax[i]);
      } else {
        limits.angularUpper[i] = -1;
      }
    }
  }
  return limits;
}

void BuildSimulationJoints(const std::map<int, SimBody*>& bodies, btDiscreteDynamicsWorld& world,
                           CCollisionFilter& filter, SimulationJoints& out) {
  // The map is filled completely first, because a child can come before its parent in index order.
  for (const auto& [index, body] : bodies) filter.bodiesByElement[body->element] = body;
  for (const auto& [index, body] : bodies) {
    filter.RegisterBody(*body);
    Element* element = body->element;
    Element* parent = Element_GetParent(element);
    if (!parent || !JointIsActive(element)) continue;
    auto found = filter.bodiesByElement.find(parent);
    if (found == filter.bodiesByElement.end() || !found->second) continue;
    if (!body->properties || body->properties->kind != kRigidBodyDynamic || !body->body) continue;
    SimBody& parentBody = *found->second;
    btRigidBody* d = body->body;
    btRigidBody* e = parentBody.body;
    // Neither jointed body may fall asleep, or it would stop reacting to movement at the other end
    // of the joint.
    if (e) e->setActivationState(DISABLE_DEACTIVATION);
    d->setActivationState(DISABLE_DEACTIVATION);
    body->jointed = parentBody.jointed = true;
    const bool capsule = RigidBodyIsCapsuleEffector(*body);
    btGeneric6DofConstraint* joint = nullptr;
    if (e) {
      // Both frames describe the same world frame at the start, so the joint begins without
      // offset. With unrotated bodies, parent at x = 2 and child at x = 5, the pivot is x = 2:
      // origin 0 in the parent and -3 in the child. A capsule effector pivots at its own origin
      // instead.
      const btVector3 pivot = (capsule ? d : e)->getWorldTransform().getOrigin();
      const btTransform frame = JointFrame(pivot);
      joint = new btGeneric6DofConstraint(*e, *d, e->getWorldTransform().inverse() * frame,
                                          d->getWorldTransform().inverse() * frame, true);
    } else {
      const btVector3 pivot = ElementToBtTransform(parent).getOrigin();
      btTransform inB = btTransform::getIdentity();
      // Bullet wants the frame in the body's own space, so the parent's world position is brought
      // into it.
      inB.setOrigin(d->getWorldTransform().inverse() * pivot);
      joint = new btGeneric6DofConstraint(*d, inB, false);
      out.anchors.emplace_back(parent, joint);
    }
    JointLimits limits = JointSimulationLimits(element);
    btVector3 angularLower, angularUpper;
    bool clamped = false;
    for (int i = 0; i < 3; ++i) {
      float lower = limits.angularLower[i] * kRadiansPerDegree;
      float upper = limits.angularUpper[i] * kRadiansPerDegree;
      // A free axis (lower above upper) stays free.
      if (i == 1 && lower <= upper && (lower < -kHalfPi || upper > kHalfPi)) {
        lower = std::max(lower, -kHalfPi);
        upper = std::min(upper, kHalfPi);
        clamped = true;
      }
      angularLower[i] = lower;
      angularUpper[i] = upper;
    }
    if (clamped) out.clampedY.push_back(element);
    joint->setLinearLowerLimit(btVector3(limits.linearLower[0], limits.linearLower[1], limits.linearLower[2]));
    joint->setLinearUpperLimit(btVector3(limits.linearUpper[0], limits.linearUpper[1], limits.linearUpper[2]));
    joint->setAngularLowerLimit(angularLower);
    joint->setAngularUpperLimit(angularUpper);
    // The second argument turns off collision between the two linked bodies, here for capsule
    // effectors only.
    world.addConstraint(joint, capsule);
    joint->setDbgDrawSize(10);
    out.constraints.push_back(joint);
  }
  // Bullet keeps this pointer, so the filter must outlive the world's use of it.
  world.getPairCache()->setOverlapFilterCallback(&filter);
  filter.ForgetRegistration();
}

void FreeSimulationJoints(btDiscreteDynamicsWorld* world, SimulationJoints& joints) {
  for (auto c = joints.constraints.rbegin(); c != joints.constraints.rend(); ++c) {
    // The world and the joined bodies refer to the constraint, so it is removed before it is
    // deleted, while those bodies still exist.
    if (world) world->removeConstraint(*c);
    delete *c;
  }
  joints.constraints.clear();
  joints.anchors.clear();
  joints.clampedY.clear();
}

void UpdateSimulationAnchors(SimulationJoints& joints) {
  for (auto& [element, joint] : joints.anchors) {
    // Side A is Bullet's fixed body, which sits at the world origin, so this offset is a world
    // position. Only the origin follows the element; its rotation does not turn the joint.
    btTransform& inA = joint->getFrameOffsetA();
    inA.setOrigin(ElementToBtTransform(element).getOrigin());
  }
}
