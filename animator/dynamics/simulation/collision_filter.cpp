/*
 * Decides which pairs of bodies Bullet may test against each other, and puts bodies to sleep until
 * a touch wakes them. RegisterBody turns an element's exclusion set and its place under a parent
 * into pointers stored in the SimBody, and needBroadphaseCollision later consults the bodies at
 * both ends of a pair. The sets behind those pointers belong to the filter, so it has to outlive
 * their use. The sleeping half works through a collision flag: SleepUntilTouched sets it,
 * BulletContactAdded looks for it and WakeOnTouch clears it.
 */
#include "animator/dynamics/simulation/collision_filter.h"

#include <btBulletDynamicsCommon.h>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/selection_set.h"

namespace {

bool IsDynamic(const SimBody& body) { return body.properties && body.properties->kind == kRigidBodyDynamic; }

SimBody* BodyOf(const btCollisionObject* object) {
  return object ? static_cast<SimBody*>(object->getUserPointer()) : nullptr;
}

// The reference is kept by address; the set counts only while the project
// still lists it.
bool SetIsListed(const SelectionSet* set) {
  for (auto* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(s->next))
    if (s == set) return true;
  return false;
}

}  // namespace

bool JointIsRigid(const Element* element) {
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  // The low six bits must all be set: a mask of 0x1f leaves one axis free and gives false.
  return (JointTypeToLockMask(joint.jointType) & 0x3f) == 0x3f;
}

void CCollisionFilter::RegisterBody(SimBody& body) {
  Atlas::ObjectNode* exclusion = body.properties ? body.properties->exclusion : nullptr;
  // The marker shares this field with real selection sets and is told apart by address, so it must
  // be ruled out before the cast.
  const bool setExclusion = exclusion && exclusion != RigidBodyParentMarker();
  if (setExclusion && IsDynamic(body)) ExclusionSet(body, static_cast<SelectionSet*>(exclusion));
  Element* parent = body.element ? Element_GetParent(body.element) : nullptr;
  auto found = parent ? bodiesByElement.find(parent) : bodiesByElement.end();
  if (found == bodiesByElement.end() || !found->second) return;
  SimBody& p = *found->second;
  body.parentBody = &p;
  // A non-dynamic child of a dynamic parent keeps parentBody but joins neither of the parent's
  // sets.
  if (!IsDynamic(body) && IsDynamic(p)) return;
  if (IsDynamic(body) && RigidBodyIsCapsuleEffector(body)) return;
  // The rigid joint is tested first, so a body that also names the marker becomes attached, not
  // jointed.
  if (JointIsRigid(body.element))
    AttachChild(p, body);
  else if (exclusion == RigidBodyParentMarker())
    JointChild(p, body);
}

void CCollisionFilter::ExclusionSet(SimBody& body, SelectionSet* set) {
  // A cached null counts as a hit too: a set without members in this run is walked once.
  if (auto cached = exclusionCache_.find(set); cached != exclusionCache_.end()) {
    body.exclusion = cached->second;
    return;
  }
  std::set<SimBody*>* made = nullptr;
  const int32_t count = SetIsListed(set) ? SelectionSet_Count(set) : 0;
  for (int32_t i = 1; i <= count; ++i) {
    auto member = bodiesByElement.find(SelectionSet_At(set, i));
    if (member == bodiesByElement.end() || !member->second) continue;
    if (!made) made = owned_.emplace_back(std::make_unique<std::set<SimBody*>>()).get();
    made->insert(member->second);
  }
  exclusionCache_[set] = made;
  body.exclusion = made;
}

void CCollisionFilter::AttachChild(SimBody& parent, SimBody& child) {
  if (!parent.attachedChildren) parent.attachedChildren = owned_.emplace_back(std::make_unique<std::set<SimBody*>>()).get();
  parent.attachedChildren->insert(&child);
}

void CCollisionFilter::JointChild(SimBody& parent, SimBody& child) {
  child.jointedParent = &parent;
  if (!parent.jointedChildren) parent.jointedChildren = owned_.emplace_back(std::make_unique<std::set<SimBody*>>()).get();
  parent.jointedChildren->insert(&child);
}

// The sets in owned_ stay, because the bodies still point at them.
void CCollisionFilter::ForgetRegistration() {
  exclusionCache_.clear();
  bodiesByElement.clear();
}

bool CCollisionFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  auto* o0 = static_cast<btCollisionObject*>(proxy0 ? proxy0->m_clientObject : nullptr);
  auto* o1 = static_cast<btCollisionObject*>(proxy1 ? proxy1->m_clientObject : nullptr);
  if (!o0 || !o1) return true;
  SimBody* b0 = BodyOf(o0);
  SimBody* b1 = BodyOf(o1);
  if ((b0 && RigidBodyOwnsGhost(*b0, o1)) || (b1 && RigidBodyOwnsGhost(*b1, o0))) return false;
  // Asked in both directions, so one body's refusal is enough to drop the pair.
  if (b0 && b1) return !RigidBodyIgnoresCollision(*b0, b1) && !RigidBodyIgnoresCollision(*b1, b0);
  return true;
}

bool BulletContactAdded(btManifoldPoint&, const btCollisionObjectWrapper* wrapper0, int, int,
                        const btCollisionObjectWrapper* wrapper1, int, int) {
  const btCollisionObject* o0 = wrapper0->getCollisionObject();
  const btCollisionObject* o1 = wrapper1->getCollisionObject();
  if (o0->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
      o1->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
    return true;
  const bool quiet0 = o0->hasContactResponse() == false;
  const bool quiet1 = o1->hasContactResponse() == false;
  // Exactly one side must be without contact response: two waiting bodies that touch leave each
  // other asleep.
  if (quiet0 != quiet1) {
    if (SimBody* b = BodyOf(quiet0 ? o0 : o1))
      RigidBodyForEachAttached(RigidBodyAttachedRoot(b), [](SimBody* each) { WakeOnTouch(*each); });
  }
  return true;
}

void SleepUntilTouched(SimBody& body) {
  if (!IsDynamic(body) || !body.body) return;
  // Forced, because setActivationState leaves a body in DISABLE_DEACTIVATION as it is. The flag
  // keeps contacts reported but unresolved.
  body.body->forceActivationState(ISLAND_SLEEPING);
  body.body->setCollisionFlags(body.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void WakeOnTouch(SimBody& body) {
  if (!IsDynamic(body) || !body.body) return;
  const int state = body.body->getActivationState();
  // A sleeping body is simply activated; a jointed one found already awake is kept from falling
  // asleep again.
  if (state == ISLAND_SLEEPING)
    body.body->activate(false);
  else if (state != DISABLE_DEACTIVATION && body.jointed)
    body.body->forceActivationState(DISABLE_DEACTIVATION);
  body.body->setCollisionFlags(body.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
