/*
 * Builds, runs and dismantles the force fields of a simulation run. Setup makes one field per
 * usable force and one record per pairing of a force with a dynamic body in its affected set; the
 * frame pass prepares the fields, then walks the bodies and hands their records to the matching
 * fields. The context inside the run is shared by all of this, so its body map has to survive
 * until teardown, which uses it to find the bodies that still point at ghosts.
 */
#include "animator/dynamics/forces/force_fields.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection_set.h"

namespace {

bool Dynamic(const SimBody& b) { return b.body && b.properties && b.properties->kind == kRigidBodyDynamic; }

// Set positions count from 1, so a result of 0 or less means the element is not a member.
bool Holds(const SelectionSet* set, const Element* e) { return set && SelectionSet_IndexOf(set, e) > 0; }

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// A field whose values are no number (a damaged file's strength, a keyed
// NaN) would hand Bullet a NaN that spreads to every body it touches: such
// a field leaves the body as it was.
void ApplyKeepingFinite(btRigidBody& body, SimForceField& field, ForceBodyRecord& record) {
  // Bullet can add to a body's force totals but not set them, so undoing a field means clearing
  // the totals and adding the saved ones back.
  const btVector3 force = body.getTotalForce(), torque = body.getTotalTorque();
  const btVector3 linear = body.getLinearVelocity(), angular = body.getAngularVelocity();
  field.ApplyToBody(record);
  if (Finite(body.getTotalForce()) && Finite(body.getTotalTorque()) && Finite(body.getLinearVelocity()) &&
      Finite(body.getAngularVelocity()))
    return;
  body.clearForces();
  body.applyCentralForce(force);
  body.applyTorque(torque);
  body.setLinearVelocity(linear);
  body.setAngularVelocity(angular);
}

void DeleteShape(btCollisionShape* shape) {
  // A Bullet compound does not own its children, so they are deleted here, before the compound
  // that lists them.
  if (auto* compound = dynamic_cast<btCompoundShape*>(shape))
    for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) delete compound->getChildShape(i);
  delete shape;
}

}  // namespace

ForceFields::ForceFields() = default;
// Defined here because the ghost callback is only forward-declared in the header, and its
// unique_ptr needs the full type to destroy it.
ForceFields::~ForceFields() { ForceFieldsTearDown(*this); }

void ForceFieldsClearCaches(ForceFields& run) {
  run.context.transforms.clear();
  run.context.masses.clear();
  run.context.bodies.clear();
}

void ForceFieldsSetUp(ForceFields& run, const std::vector<Element*>& members, const std::vector<SimBody*>& bodies) {
  ForceFieldContext& c = run.context;
  c.bodies.clear();
  c.masses.clear();
  for (Element* m : members) {
    ForceElement* f = Force_Record(m);
    // The last test drops a force listed twice, which would otherwise act twice on its bodies.
    if (!f || !c.Eligible(f) || !ForceCanAct(f) || run.fields.count(f)) continue;
    run.forces.push_back(f);
    run.fields[f] = std::make_unique<SimForceField>(f, c);
  }
  if (run.forces.empty()) return;
  for (SimBody* b : bodies) {
    c.bodies[b->element] = b;
    if (!Dynamic(*b)) continue;
    // Bullet stores the inverse: 0.25 there becomes a mass of 4 here. Only dynamic bodies get an
    // entry, and AttractToSet leaves members without one unweighted.
    c.masses[b->element] = 1.0f / b->body->getInvMass();
    // Going through the forces vector keeps the records in list order; the fields map is sorted by
    // address. Adding a record can move the earlier ones, so no pointer to them is taken in this
    // loop.
    for (ForceElement* f : run.forces)
      if (Holds(f->affectedSet, b->element)) ForceBodyRecordInit(run.records[b].emplace_back(), f);
  }
  // The records are in place: their addresses hold from here on.
  for (SimBody* b : bodies) {
    auto found = run.records.find(b);
    if (found == run.records.end()) continue;
    for (ForceBodyRecord& r : found->second) run.bodiesOfForce[r.force].push_back({b, &r});
  }
  for (ForceElement* f : run.forces) {
    const auto& list = run.bodiesOfForce[f];
    if (f->forceType != kForceAttractor || list.empty()) continue;
    switch (f->attractTarget) {
      case 1:
        if (f->contactMode) ForceBuildContactGhosts(run, f);
        else if (f->targetSet == f->affectedSet) ForceTargetsFromStart(list);
        break;
      case 2: ForceAssignTargetPoints(*f, list, true, c.eligible); break;
      case 3: ForceAssignTargetPoints(*f, list, false, c.eligible); break;
      default: break;
    }
  }
}

void ForceFieldsApply(ForceFields& run, std::int32_t frame, const std::vector<SimBody*>& bodies) {
  ForceFieldContext& c = run.context;
  // Transforms cached in the last frame are stale once the bodies have moved.
  c.transforms.clear();
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
  for (auto& [force, field] : run.fields) field->PrepareFrame(&timing);
  for (SimBody* b : bodies) {
    if (RigidBodyIsPlainEffector(*b)) continue;
    // Comes before the dynamic test so that ghosts on bodies that take no force still follow them.
    RigidBodyUpdateGhosts(*b);
    auto found = run.records.find(b);
    if (!Dynamic(*b) || found == run.records.end() || found->second.empty()) continue;
    c.SetCurrentBody(b);
    for (ForceBodyRecord& r : found->second) {
      auto field = run.fields.find(r.force);
      // Velocity changes made by one record are already visible to the next, while the context's
      // position and velocity copy stay as they were before the first.
      if (field != run.fields.end()) ApplyKeepingFinite(*b->body, *field->second, r);
    }
  }
  c.SetCurrentBody(nullptr);
}

void ForceFieldsTearDown(ForceFields& run) {
  // Order matters from here on: the bodies drop their pointers, the world lets go of the ghosts,
  // and only then are the ghosts freed. The bodies must still be alive at this point.
  for (auto& [element, body] : run.context.bodies) {
    for (auto& ghost : run.ghosts) body->ghosts.erase(ghost.get());
    for (auto it = body->ghostsByForce.begin(); it != body->ghostsByForce.end();) {
      // Entries are matched by ghost address, so ghosts that this run did not make keep their
      // place.
      bool ours = false;
      for (auto& ghost : run.ghosts) ours = ours || ghost.get() == it->second;
      it = ours ? body->ghostsByForce.erase(it) : std::next(it);
    }
  }
  if (btDiscreteDynamicsWorld* world = run.context.world) {
    for (auto& ghost : run.ghosts) world->removeCollisionObject(ghost.get());
    // Unset after the ghosts have left, because the pair cache calls it while their pairs are
    // being removed.
    if (run.ghostCallback) world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  }
  run.ghosts.clear();
  // The ghosts point at these shapes without owning them, so the shapes go second.
  for (btCollisionShape* shape : run.ghostShapes) DeleteShape(shape);
  run.ghostShapes.clear();
  run.ghostCallback.reset();
  run.records.clear();
  run.bodiesOfForce.clear();
  run.fields.clear();
  run.forces.clear();
  ForceFieldsClearCaches(run);
}

void ForceCollectContactElements(const std::vector<Element*>& members, const ForceFieldContext& context,
                                 std::set<Element*>& out) {
  for (Element* m : members) {
    const ForceElement* f = Force_Record(m);
    if (!f || !context.Eligible(f) || !ForceCanAct(f)) continue;
    // Has to agree with the case in ForceFieldsSetUp that builds contact ghosts. It gathers the
    // affected set, whereas the ghosts go around the target set.
    if (f->forceType != kForceAttractor || f->attractTarget != 1 || !f->contactMode) continue;
    for (std::int32_t n = 1; n <= SelectionSet_Count(f->affectedSet); ++n) out.insert(SelectionSet_At(f->affectedSet, n));
  }
}

void ForceBuildContactGhosts(ForceFields& run, ForceElement* force) {
  btDiscreteDynamicsWorld* world = run.context.world;
  if (!world || !force->targetSet) return;
  // One callback serves every ghost of the run.
  if (!run.ghostCallback) {
    run.ghostCallback = std::make_unique<btGhostPairCallback>();
    // Without this callback Bullet does not fill the ghosts' lists of overlapping objects.
    world->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(run.ghostCallback.get());
  }
  for (std::int32_t n = 1; n <= SelectionSet_Count(force->targetSet); ++n) {
    auto found = run.context.bodies.find(SelectionSet_At(force->targetSet, n));
    if (found == run.context.bodies.end()) continue;
    SimBody& body = *found->second;
    btCollisionShape* shape = RigidBodyGhostShape(body);
    if (!shape) continue;
    run.ghostShapes.push_back(shape);
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    // Overlaps are still detected, but the ghost pushes nothing away.
    ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost->setCollisionShape(shape);
    if (body.body) ghost->setWorldTransform(body.body->getWorldTransform());
    RigidBodyAddGhost(body, force, ghost.get());
    // The mask of -1 has all bits set, so the ghost accepts any group; the other object's own mask
    // must still include group 1.
    world->addCollisionObject(ghost.get(), 1, -1);
    run.ghosts.push_back(std::move(ghost));
  }
}
