// Reading the session's members into bodies and building the world around
// them.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/dynamics/link_apply.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_alerts.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/dynamics/simulation/collision_filter.h"
#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/simulation/simulation_extras.h"
#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "base/env_exception.h"

namespace {

constexpr std::int32_t kKindForceElement = 30;

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// A body placed, sized or weighed by no number (a damaged file, a keyed
// NaN) would spread NaN to every body it touches in Bullet.
bool StartsFinite(const SimBody& body) {
  if (!std::isfinite(body.mass)) return false;
  // Bullet takes these in single precision: a huge value is an infinity there.
  if (const RigidBodyProperties* p = body.properties)
    for (float v : {float(p->friction), float(p->damping), p->restitution})
      if (!std::isfinite(v)) return false;
  const btTransform t = ElementToBtTransform(body.element);
  for (int r = 0; r < 3; ++r)
    if (!Finite(t.getBasis()[r])) return false;
  if (!Finite(t.getOrigin())) return false;
  // A plain effector has no shape, so its numbers and pose are all there is to test.
  if (!body.shape) return true;
  // The bounds stand in for the whole shape: a non-finite scale, margin or extent shows up in the
  // box without walking the vertices.
  btVector3 low, high;
  body.shape->getAabb(btTransform::getIdentity(), low, high);
  return Finite(low) && Finite(high);
}
// Margin of a part that goes into a compound. It is built at unit scale too, while a part used
// alone takes its body's own scale and margin.
constexpr float kPartMarginForCompound = 0.01f;

// "Bullet" on the status stack with one progress phase, for a scope.
class StatusPhase {
 public:
  // The services pointer is fetched once and kept, so the destructor pops from the same object the
  // constructor pushed to, or does nothing if there was none.
  StatusPhase(const char* text, std::int32_t count) : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    feedback_->StatusStackPush(FWDynamicString("Bullet"));
    feedback_->User_PushProgressPhase(FWDynamicString(text), FWDynamicString("Object"), 0, count, 60);
  }
  // Pops in the reverse order of the pushes. Being a destructor, it also runs when an exception,
  // such as a cancel, leaves the scope.
  ~StatusPhase() {
    if (!feedback_) return;
    feedback_->User_PopProgressPhase();
    feedback_->User_PopStatus();
  }
  StatusPhase(const StatusPhase&) = delete;
  StatusPhase& operator=(const StatusPhase&) = delete;
  void Set(std::int32_t value) {
    if (feedback_) feedback_->User_SetProgress(value);
  }

 private:
  UserFeedbackServices* feedback_;
};

void CheckCancel() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->User_CheckCancel();
}

// A body without properties counts as static, so a static result does not prove that properties
// can be dereferenced.
std::int32_t KindOf(const SimBody& body) { return body.properties ? body.properties->kind : kRigidBodyStatic; }

// An instance shows another group's geometry: it is no body of its own.
bool IsGroupReference(const Element* element) {
  const GroupElement* g = Atlas::ObjectNodeKind(element) == kKindGroup ? Group_Record(element) : nullptr;
  return g && g->instanceSource != nullptr;
}

// The axis code of the channel for the transform tests.
bool ChannelControlled(Element* element, std::int32_t id) {
  // The axis codes are bits: 1, 2 and 4 for the single axes. Channel 1010 holds the whole
  // position, so it is tested with 7 = 1 | 2 | 4.
  switch (id) {
    case 1010: return Element_TestPositionChannel(element, 7);
    case 1030: return Element_TestPositionChannel(element, 1);
    case 1040: return Element_TestPositionChannel(element, 2);
    case 1050: return Element_TestPositionChannel(element, 4);
    case 1120: return Element_TestRotationChannel(element, 1);
    case 1130: return Element_TestRotationChannel(element, 2);
    case 1140: return Element_TestRotationChannel(element, 4);
    default: return false;
  }
}

}  // namespace

bool ElementIsEffector(const Element* element) { return element && Atlas::ObjectNodeKind(element) == kKindEffector; }

// An effector passes even when it is hidden. Any other element must be visible and must not be a
// group that shows another group's geometry.
bool BulletElementEligible(const Element* element) {
  if (!element) return false;
  if (ElementIsEffector(element)) return true;
  return Element_IsVisible(element) && !IsGroupReference(element);
}

// An element counts as being under itself. A null element or a null ancestor gives false, as the
// walk ends before it could compare a null.
bool ElementIsUnder(const Element* element, const Element* ancestor) {
  for (const Element* e = element; e; e = Element_GetParent(e))
    if (e == ancestor) return true;
  return false;
}

// Appends without clearing, so the caller passes an empty list. Mode 1 yields four ids, mode 2
// six, and any other mode just the three rotations. SaveUndoSteps and Finish use the same list,
// which keeps undo and refresh in step with each other.
void BulletTransformChannelIds(const Element* element, std::vector<std::int32_t>& out) {
  switch (ElementPositionMode(element)) {
    case 1: out.push_back(1010); break;
    case 2: out.insert(out.end(), {1030, 1040, 1050}); break;
    default: break;
  }
  out.insert(out.end(), {1120, 1130, 1140});
}

// Stops at the first channel that cannot be edited, and controlled then tells whether that very
// channel is driven by something else. When all channels are free, controlled holds the result for
// the last one tested, so it has meaning only with a false return.
bool BulletTransformChannelsFree(Element* element, bool& controlled) {
  std::vector<std::int32_t> ids;
  BulletTransformChannelIds(element, ids);
  controlled = false;
  for (std::int32_t id : ids) {
    const Channel* channel = Channel_FindById(Element_GetChannels(element), id);
    controlled = ChannelControlled(element, id);
    if (!Channel_IsEditable(channel)) return false;
  }
  return true;
}

namespace {

// The mask is 6. Flags of 7 become 1 when BulletClearLinkFlags removes it.
constexpr std::uint32_t kNoParentRotationOrPosition = 1u << 1 | 1u << 2;

}  // namespace

bool ElementLinkFlagsClear(const Element* element) {
  return (Element_GetHierarchyFlags(element) & kNoParentRotationOrPosition) == 0;
}

void BulletClearLinkFlags(Element* element) {
  const std::uint32_t flags = Element_GetHierarchyFlags(element);
  // The undo record is taken before the change and only when a bit is really set, so an element
  // that is already clear adds nothing to the undo step.
  if (flags & kNoParentRotationOrPosition) {
    Undo_RecordLinkFlags(element);
    Element_SetHierarchyFlags(element, flags & ~kNoParentRotationOrPosition);
  }
  // Done even if no flag changed. The flush repeats until the count is zero, so the channels are
  // up to date when the function returns.
  LinkQueuePositionChannels(element);
  while (DirtyChannels_Count() > 0) DirtyChannels_Flush();
}

// Each element is changed inside its own pose-keeping call. The last argument is true for the
// final element alone: three elements pass false, false, true.
void BulletClearLinkFlagsAll(const std::vector<Element*>& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i)
    Element_ModifyKeepingPose(
        elements[i], [](Element* e, void*) { BulletClearLinkFlags(e); }, nullptr, i + 1 == elements.size());
}

void BulletFreeTransformChannels(Element* element, bool makeDynamic) {
  RigidBodyProperties* p = RigidBodyPropertiesOf(element);
  // The kind changes only on request and only if it differs. ReadObjects passes false, since its
  // elements are dynamic already and need just their channels freed.
  if (makeDynamic && p && p->kind != kRigidBodyDynamic) {
    RigidBodyPropertiesRecordUndo(p, element);
    p->kind = kRigidBodyDynamic;
    Element_PostChange(12, nullptr, 0x7ffff0ffu);
  }
  if (Element_FlagBit2(element)) Element_SetFlagBit2WithUndo(element, true);
  std::vector<std::int32_t> ids;
  BulletTransformChannelIds(element, ids);
  UndoServices* undo = Undo::Get();
  for (std::int32_t id : ids) {
    Channel* channel = Channel_FindById(Element_GetChannels(element), id);
    // A missing channel or one that is not locked is skipped, so undo holds only channels whose
    // flags change, recorded while the lock bit is still set.
    if (!channel || !(channel->flags & ChannelLockedBit)) continue;
    if (undo) undo->Undo_RecordChannelFlags(element, id);
    channel->flags &= ~ChannelLockedBit;
  }
  Element_PostChange(28, nullptr, 0x7ffff000u);
}

// Either output may be null, and AddObject passes null for both to use this purely as a test for a
// capsule effector. On a false return the outputs are left untouched.
bool EffectorCapsuleSize(const Element* element, double* height, double* radius) {
  if (!ElementIsEffector(element)) return false;
  if (Element_GetSubtype(element) != 4) return false;
  Channel* channels = Element_GetChannels(element);
  if (height) Channel_EvaluateAtZero(Channel_FindById(channels, 2010), ValueTypeDouble, height);
  if (radius) Channel_EvaluateAtZero(Channel_FindById(channels, 2050), ValueTypeDouble, radius);
  return true;
}

// True means that the element is an effector, not that a part was made: an effector without a
// capsule size returns true and adds nothing. The body needs its parts list before the call when
// there is a capsule.
bool BulletCapsuleFromEffector(SimBody& body) {
  if (!ElementIsEffector(body.element)) return false;
  double height = 0, radius = 0;
  if (!EffectorCapsuleSize(body.element, &height, &radius)) return true;
  auto part = std::make_unique<CShapePartGeom>();
  part->shape = new btCapsuleShape(btScalar(radius), btScalar(height));
  const double r = radius, h = height;
  // Two half-sphere caps and a cylinder: 4/3 πr³ + πr²h, with πr² taken out. Bullet's capsule
  // height excludes the caps, so h is the cylinder alone. Radius 1 and height 3 give (1.333 + 3) x
  // π, about 13.6.
  part->volume = float((1.3333334f * r + h) * M_PI * r * r);
  body.parts->parts.push_back(std::move(part));
  return true;
}

void BulletAddMeshPart(RigidBodyMesh& record, SimBody& body) {
  const double pivot[3] = {body.pivot[0], body.pivot[1], body.pivot[2]};
  RigidBodyBuildParts(record, KindOf(body) == kRigidBodyDynamic, pivot, *body.parts);
}

// The decomposition makes hulls of every loose piece of the mesh itself.
void RigidBodyMeshSplitPieces(RigidBodyMesh& record, SimBody& body) { BulletAddMeshPart(record, body); }

// Sorts the members, lets the user settle the unusable ones, then makes bodies, shapes and masses.
// Vehicles are read first because their parts must not become bodies of their own. A position in
// objects is also the key in bodies, so entries are later set to null and never erased.
bool BulletSimulation::ReadObjects(SelectionSet* set) {
  BulletSessionElementsClear();
  selectionSet = set;
  if (!set) return BulletAlert(kBulletNoSetMessage, nullptr);
  std::set<Element*> vehicleParts;
  if (!BulletReadVehicles(*this, vehicleParts)) return false;
  for (Element* part : vehicleParts) BulletSessionElementsAdd(part);

  std::vector<Element*> lists[4];
  std::vector<Element*> unusable;
  const std::int32_t count = SelectionSet_Count(set);
  for (std::int32_t n = 1; n <= count; ++n) {
    Element* member = SelectionSet_At(set, n);
    // Vehicle parts were added to the session's elements above and are passed over here, otherwise
    // one element would be simulated twice.
    if (!member || !BulletElementEligible(member) || vehicleParts.count(member)) continue;
    BulletSessionElementsAdd(member);
    RigidBodyProperties* p = RigidBodyPropertiesOf(member);
    // A member without properties stays in the session's elements, and so in its drawing, but
    // takes no part in the simulation.
    if (!p) continue;
    if (!ElementIsEffector(member) && !RigidBodyHasGeometry(member)) {
      // A group without a model makes no body: the user hears of it.
      unusable.push_back(member);
      continue;
    }
    objects.push_back(member);
    if (p->kind == kRigidBodyDynamic) {
      bool controlled = false;
      if (!BulletTransformChannelsFree(member, controlled)) {
        lists[kBadLockedDynamic].push_back(member);
        // A controlled channel puts the element in both lists. The controlled list is examined
        // first and ends the run, so unlocking is offered only when no dynamic element is
        // controlled.
        if (controlled) lists[kBadControlledDynamic].push_back(member);
      }
      if (Element_HasSkin(member)) lists[kBadMember].push_back(member);
    } else if (p->kind == kRigidBodyStatic && !Element_FlagBit2(member)) {
      lists[kBadUnlockedStatic].push_back(member);
    }
  }
  // Just the first list with entries is shown, in this order, and the run ends whatever the dialog
  // returns.
  for (std::int32_t kind : {kBadMember, kBadUnlockedStatic, kBadControlledDynamic})
    if (!lists[kind].empty()) {
      BulletBadElementsDialog(lists[kind], kind);
      return false;
    }
  if (!lists[kBadLockedDynamic].empty()) {
    // Here the dialog's answer counts: false ends the run, true frees the locked channels and goes
    // on.
    if (!BulletBadElementsDialog(lists[kBadLockedDynamic], kBadLockedDynamic)) return false;
    // The fix is an edit of its own, kept when the run fails later.
    SceneUndoStep step;
    for (Element* e : lists[kBadLockedDynamic]) BulletFreeTransformChannels(e, false);
  }
  {
    StatusPhase phase("Reading Objects", std::int32_t(objects.size()));
    // Bodies are made in list order, and this matters: a later body with the same geometry reuses
    // the parts of an earlier one.
    for (std::size_t i = 0; i < objects.size(); ++i) {
      phase.Set(std::int32_t(i + 1));
      CheckCancel();
      AddObject(std::int32_t(i));
    }
  }
  BuildShapes();
  // Bodies of which no shape could be made (no hull of their mesh) are left
  // out, named, and the others simulated.  So are dynamic bodies that the
  // session's mass factor (a stored 0 or less) leaves without a mass: Bullet
  // would take them for static or kinematic bodies.
  std::vector<SimBody*> shapeless;
  // Collected first and removed afterwards, because RemoveBody erases from the map this loop
  // walks.
  for (const auto& [index, body] : bodies)
    if ((!body->shape && !RigidBodyIsPlainEffector(*body)) || !StartsFinite(*body) || !MassUsable(*body))
      shapeless.push_back(body.get());
  for (SimBody* body : shapeless) {
    unusable.push_back(body->element);
    RemoveBody(body);
  }
  if (!unusable.empty()) BulletBadElementsDialog(unusable, kBadMember);
  // Prepared before they enter the world (BuildWorld): the ray-cast vehicle
  // is made with the tuning and axes the preparation sets.
  return BulletPrepareVehicles(*this);
}

// Makes the body for one object and gives it collision parts: those of an earlier body with the
// same geometry, or a new list. Bodies that share a list form a group, which BuildShapes handles
// together.
void BulletSimulation::AddObject(std::int32_t index) {
  Element* e = objects[std::size_t(index)];
  auto owned = std::make_unique<SimBody>();
  SimBody& body = SimBodyInit(*owned, e);
  // The new body is not in the map yet, so it cannot match itself. Bodies without parts have
  // nothing to share.
  for (const auto& [other, existing] : bodies) {
    if (!existing->parts || !RigidBodySameGeometry(body, *existing)) continue;
    body.parts = existing->parts;
    ++body.parts->users;
    groups[body.parts->group].push_back(&body);
    bodies.emplace(index, std::move(owned));
    return;
  }
  // Moving the unique_ptr leaves the SimBody where it is on the heap, so the reference body and
  // the raw pointers in groups stay valid.
  bodies.emplace(index, std::move(owned));
  // An effector that is no capsule ends here with neither parts nor group. Later steps let it
  // through by testing for a plain effector.
  if (RigidBodyIsPlainEffector(body) && !EffectorCapsuleSize(e, nullptr, nullptr)) return;
  // The group number is the index in shapeLists. Entries are never erased from that vector, only
  // emptied, so the numbers stay right after a removal.
  const auto group = std::int32_t(shapeLists.size());
  shapeLists.push_back(std::make_unique<RigidBodyShapeList>());
  RigidBodyShapeListInit(*shapeLists.back(), group);
  body.parts = shapeLists.back().get();
  groups[group].push_back(&body);
  if (ElementIsEffector(e)) {
    BulletCapsuleFromEffector(body);
    return;
  }
  RigidBodyMesh record;
  RigidBodyMeshRecordInit(record, e);
  RigidBodyMeshPrepare(record);
  if (KindOf(body) == kRigidBodyDynamic)
    RigidBodyMeshSplitPieces(record, body);
  else
    BulletAddMeshPart(record, body);
}

// Folds static bodies with equivalent properties into one, so that Bullet has fewer objects. With
// A, B and C alike, A is kept, takes in the geometry of B and C, and those two are removed. It
// must run before any shape is built, as it changes the geometry the shapes are made from.
void BulletSimulation::MergeStaticBodies() {
  std::set<Element*> attracted;
  BulletCollectContactForceElements(*this, attracted);
  auto less = [](const SimBody* a, const SimBody* b) { return RigidBodyPropertiesLess(*a->properties, *b->properties); };
  std::set<SimBody*, decltype(less)> keepers(less);
  std::vector<SimBody*> merged;
  for (auto& [group, list] : groups) {
    RigidBodyShapeList* shapes = shapeLists[std::size_t(group)].get();
    // Only a body that is alone in its group and has at most one part qualifies. Parts shared with
    // another body must not take in foreign geometry.
    if (!shapes || shapes->parts.size() > 1 || list.size() != 1) continue;
    SimBody* b = list.front();
    // Targets of contact forces stay separate so they can still be told apart. The properties test
    // is needed although the kind is static: KindOf says static for null too, and the set's
    // comparison dereferences them.
    if (KindOf(*b) != kRigidBodyStatic || RigidBodyIsCapsuleEffector(*b) || RigidBodyIsPlainEffector(*b) ||
        attracted.count(b->element) || !b->properties)
      continue;
    auto found = keepers.find(b);
    if (found == keepers.end()) {
      keepers.insert(b);
      continue;
    }
    RigidBodyMergeGeometry(**found, *b);
    merged.push_back(b);
  }
  // Removal waits until the loop is over, because RemoveBody erases entries of groups.
  for (SimBody* b : merged) RemoveBody(b);
}

// Takes the body out of its group and then destroys it, so the pointer is dead on return. The
// group's parts are freed only when the last body using them goes.
void BulletSimulation::RemoveBody(SimBody* body) {
  if (RigidBodyShapeList* shapes = body->parts) {
    const std::int32_t group = shapes->group;
    std::vector<SimBody*>& list = groups[group];
    list.erase(std::remove(list.begin(), list.end(), body), list.end());
    if (list.empty()) {
      groups.erase(group);
      RigidBodyShapeListFree(*shapes);
      // The slot is emptied and not erased, as the other groups' numbers are indices into this
      // vector. Code that walks shapeLists must therefore expect null.
      shapeLists[std::size_t(group)].reset();
    }
  }
  for (auto it = bodies.begin(); it != bodies.end(); ++it)
    if (it->second.get() == body) {
      // The slot stays as null, so the remaining keys of bodies still match their positions in
      // objects.
      objects[std::size_t(it->first)] = nullptr;
      bodies.erase(it);
      break;
    }
}

// Gives each body its Bullet shape, sharing wherever possible. Within a group, bodies that compare
// as equivalent use one shape, a later mesh body that is not dynamic gets a scaled wrapper around
// the first triangle tree, and the rest get a compound, a hull copy or the part itself.
void BulletSimulation::BuildShapes() {
  MergeStaticBodies();
  for (auto& [group, list] : groups) {
    RigidBodyShapeList* shapes = shapeLists[std::size_t(group)].get();
    if (!shapes || shapes->parts.empty()) continue;
    auto less = [](const SimBody* a, const SimBody* b) { return RigidBodyShapeLess(*a, *b); };
    std::set<SimBody*, decltype(less)> done(less);
    for (std::size_t i = 0; i < list.size(); ++i) {
      SimBody* b = list[i];
      // Equivalent under RigidBodyShapeLess means the shape can be used as it is, so several
      // bodies may point to one shape. Hence the duplicate check in OwnShape.
      if (auto same = done.find(b); same != done.end()) {
        b->shape = (*same)->shape;
        continue;
      }
      CShapePart& first = *shapes->parts.front();
      if (i > 0 && KindOf(*b) != kRigidBodyDynamic) {
        // The cast gives null if the part has no shape yet or is no triangle tree, and the body
        // then takes the general path below. The wrapper refers to the tree and does not copy it,
        // so the tree must outlive it.
        if (auto* tree = dynamic_cast<btBvhTriangleMeshShape*>(first.shape)) {
          auto* scaled = new btScaledBvhTriangleMeshShape(tree, btVector3(b->scale[0], b->scale[1], b->scale[2]));
          scaled->setMargin(b->properties ? float(b->properties->margin) : 0.02f);
          b->shape = scaled;
          done.insert(b);
          continue;
        }
      }
      const bool compound = RigidBodyNeedsCompound(*b);
      // Built once for the group, by the first body that gets here. Later bodies find the shape in
      // place, with the scale and margin it was given then.
      if (!first.shape) {
        const float unit[3] = {1, 1, 1};
        const float margin = b->properties ? float(b->properties->margin) : 0.02f;
        if (compound)
          first.BuildShape(unit, kPartMarginForCompound);
        else
          first.BuildShape(b->scale, margin);
      }
      auto* hull = dynamic_cast<btConvexHullShape*>(first.shape);
      if (compound) {
        RigidBodyBuildCompound(*b);
      } else if (hull && !done.empty()) {
        // The part's own shape holds an earlier body's scale and margin.
        b->shape = RigidBodyCopyHull(hull);
        b->shape->setLocalScaling(btVector3(b->scale[0], b->scale[1], b->scale[2]));
        b->shape->setMargin(b->properties ? float(b->properties->margin) : 0.02f);
      } else {
        RigidBodyUseSinglePart(*b);
      }
      done.insert(b);
    }
  }
  // Masses are set here because ReadObjects tests them with StartsFinite and MassUsable right
  // afterwards.
  for (auto& [index, body] : bodies) SimBodyComputeMass(*body, false);
  std::set<btCollisionShape*> seen;
  for (auto& shapes : shapeLists)
    if (shapes)
      for (auto& part : shapes->parts) OwnShape(part->shape, seen);
  for (auto& [index, body] : bodies) OwnShape(body->shape, seen);
}

// Records each distinct shape once for the destructor. Without the set, a shape used both as a
// part and by several bodies would be deleted more than once.
void BulletSimulation::OwnShape(btCollisionShape* shape, std::set<btCollisionShape*>& seen) {
  if (shape && seen.insert(shape).second) ownedShapes.push_back(shape);
}

// The order counts: bodies enter the world before the joints that connect them, and undo is saved
// last, when links is filled but no key has been written yet. The result is that of saving undo,
// so a cancel there stops the run.
bool BulletSimulation::BuildWorld() {
  // Gravity acts along Y and grows with the world scale: -9.8 at a scale of 10 becomes -98.
  world = std::make_unique<SimulationWorld>(btVector3(0, float(session->gravity * session->worldScale), 0));
  AddBodies();
  BuildSimulationJoints(BodyTable(), world->World(), world->Filter(), world->Joints());
  if (!world->Joints().clampedY.empty())
    BulletBadElementsDialog(world->Joints().clampedY, kBadClampedJoint);
  ApplySleepUntilTouched();
  BulletSetUpForces(*this);
  // Prepared while the objects were read: their tuning and axes are set.
  // A vehicle that cannot be added stays out; the run goes on.
  BulletAddVehicles(*this);
  return SaveUndo();
}

void BulletSimulation::AddBodies() {
  for (auto& [index, body] : bodies) {
    if (RigidBodyIsPlainEffector(*body) || !body->shape) continue;
    world->AddRigidBody(WorldMass(*body), *body, *session, links);
  }
}

// The session's factor applies to masses of 0 and more: 2 with a factor of 0.5 gives 1. A negative
// mass passes through unscaled, so its sign survives a negative factor.
float BulletSimulation::WorldMass(const SimBody& body) const {
  return body.mass < 0 ? body.mass : float(body.mass * (session ? session->massScale : 1.0));
}

// Judges the mass as the world will get it, after scaling and conversion to float. A dynamic body
// of mass 5 under a factor of 0 fails; static and kinematic bodies and plain effectors pass
// regardless.
bool BulletSimulation::MassUsable(const SimBody& body) const {
  if (KindOf(body) != kRigidBodyDynamic || RigidBodyIsPlainEffector(body)) return true;
  const float mass = WorldMass(body);
  return std::isfinite(mass) && mass > 0;
}

// One body marked to start asleep puts the bodies attached to it to sleep as well, whatever their
// own setting says.
void BulletSimulation::ApplySleepUntilTouched() {
  for (auto& [index, body] : bodies)
    if (body->properties && body->properties->startAsleep)
      RigidBodyForEachAttached(body.get(), [](SimBody* b) { SleepUntilTouched(*b); });
}

void BulletSimulation::ApplyForces(std::int32_t frame) { BulletApplyForces(*this, frame); }

// Records the channels the run will overwrite as one undo step. Without undo services there is
// nothing to save and the run may go on.
bool BulletSimulation::SaveUndo() {
  UndoServices* undo = Undo::Get();
  if (!undo) return true;
  StatusPhase phase("Saving Undo data", std::int32_t(links.size()));
  undo->Undo_BeginStep();
  Undo_SavePosition();
  bool saved = true;
  try {
    saved = SaveUndoSteps();
  } catch (const User_KeyCancelX&) {
    saved = false;
  }
  // A cancel halfway leaves a partial record, so undo goes back to the position saved above. The
  // step is closed in either case to match the begin.
  if (!saved) Undo_RestorePosition();
  undo->Undo_EndStep();
  return saved;
}

bool BulletSimulation::SaveUndoSteps() {
  UndoServices& undo = *Undo::Get();
  std::int32_t done = 0;
  for (const auto& [element, link] : links) {
    std::vector<std::int32_t> ids;
    BulletTransformChannelIds(element, ids);
    // The keys are the channel's curves with their frame table, every
    // component of a vector channel.
    for (std::int32_t id : ids) {
      undo.Undo_RecordChannel(element, -id);
      undo.Undo_RecordChannelKeys(element, -id);
    }
    ++done;
    // Checked after each element. The cancel exception ends up in SaveUndo, which turns it into a
    // false result.
    CheckCancel();
  }
  BulletRecordVehicleUndo(*this);
  return done == std::int32_t(links.size());
}

// Frees the parts through the lists that are left, skipping slots emptied by RemoveBody. Groups
// hold plain pointers to bodies, so both are cleared together and neither may be used in between.
void BulletSimulation::FreeTables() {
  for (auto& shapes : shapeLists)
    if (shapes) RigidBodyShapeListFree(*shapes);
  BulletFreeExtras(*this);
  bodies.clear();
  groups.clear();
  shapeLists.clear();
  objects.clear();
}
