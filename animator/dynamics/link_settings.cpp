#include "animator/dynamics/link_settings.h"

#include "animator/dynamics/link_apply.h"
#include "animator/dynamics/link_pose_limits.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"

namespace {

constexpr std::int32_t kJointField = 7;

// A flag box: the option bit it edits, the bit that locks it (-1 none),
// and whether the box shows the bit itself or its opposite.
struct FlagBox {
  int bit;
  int lock;
  bool direct;
};

bool BoxOf(int item, FlagBox* out) {
  switch (item) {
    case 27:
    case 33: *out = {2, 5, false}; return true;
    case 28:
    case 34: *out = {1, 4, false}; return true;
    case 29: *out = {0, 3, false}; return true;
    case 30:
    case 35: *out = {6, -1, true}; return true;
    case 31:
    case 36: *out = {7, 8, true}; return true;
    default: return false;
  }
}

bool Bit(std::uint32_t word, int bit) { return bit >= 0 && (word >> bit & 1u) != 0; }

std::uint32_t WithBit(std::uint32_t word, int bit, bool on) {
  return on ? word | 1u << bit : word & ~(1u << bit);
}

bool StoreFlags(Element* element, std::uint32_t flags) {
  if (flags == Element_GetHierarchyFlags(element)) return false;
  Undo_RecordLinkFlags(element);
  Element_SetHierarchyFlags(element, flags);
  LinkQueuePositionChannels(element);
  return true;
}

bool StoreJoint(Element* element, const JointConstraint& before, const JointConstraint& after) {
  if (after.jointType == before.jointType && after.jointFlags == before.jointFlags) return false;
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(element, kJointField, sizeof before, &before);
  Element_SetPivotRecord(element, after);
  LinkQueuePositionChannels(element);
  return true;
}

template <typename T>
bool CopyValue(T& target, const T& source) {
  if (target == source) return false;
  target = source;
  return true;
}

}  // namespace

int LinkModePage(std::int32_t mode) { return mode == 2 ? 1 : 0; }

bool LinkSetMode(Element* element, std::int32_t mode) {
  if (!element || !Element_IsFull(element) || mode < 1 || mode > 3) return false;
  if (Atlas::ObjectNodeLinkMode(element) == mode) return false;
  Undo_RecordLinkFlags(element);
  Atlas::ObjectNodeSetLinkMode(element, mode);
  LinkQueuePositionChannels(element);
  return true;
}

bool LinkFlagBoxOn(std::uint32_t flags, int item) {
  FlagBox box;
  if (!BoxOf(item, &box)) return false;
  if (box.direct) return Bit(flags, box.bit) && !Bit(flags, box.lock);
  return !Bit(flags, box.bit) && !Bit(flags, box.lock);
}

bool LinkFlagBoxLocked(std::uint32_t flags, int item) {
  FlagBox box;
  return BoxOf(item, &box) && Bit(flags, box.lock);
}

std::uint32_t LinkFlagsWithBox(std::uint32_t flags, int item, bool on) {
  FlagBox box;
  if (!BoxOf(item, &box) || Bit(flags, box.lock)) return flags;
  return WithBit(flags, box.bit, box.direct ? on : !on);
}

bool LinkSetFlagBox(Element* element, int item, bool on) {
  if (!element || !Element_IsFull(element)) return false;
  return StoreFlags(element, LinkFlagsWithBox(Element_GetHierarchyFlags(element), item, on));
}

bool LinkKindHasJoint(const Element* element) {
  if (!element) return false;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindForce: return true;
    default: return false;
  }
}

bool LinkSetRotationOrder(Element* element, std::int32_t order) {
  if (!LinkKindHasJoint(element) || order < 1 || order > 6) return false;
  if (Element_GetRotationMode(element) == order) return false;
  // Under the kind's own rotation-order field, which the replay restores.
  Undo_RecordRotationOrder(element);
  Element_SetRotationMode(element, order);
  LinkQueuePositionChannels(element);
  return true;
}

bool LinkSetJointType(Element* element, std::int32_t jointType) {
  if (!element || !Element_IsFull(element)) return false;
  JointConstraint before, after;
  Element_GetPivotRecord(element, &before);
  after = before;
  after.jointType = jointType;
  return StoreJoint(element, before, after);
}

int LinkJointTypeEntry(const Element* element) {
  if (!LinkKindHasJoint(element)) return 0;
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  return joint.jointType & kJointMaskBit ? 0 : joint.jointType + 1;
}

int LinkJointTypeIcon(const Element* element) {
  if (!LinkKindHasJoint(element)) return 0;
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  return joint.jointType & kJointMaskBit ? 400 : 401 + joint.jointType;
}

int LinkJointFlagBit(int item) {
  switch (item) {
    case 47: return 7;
    case 66: return 15;
    case 71: return 16;
    case 87: return 1;
    default: return -1;
  }
}

bool LinkSetJointFlagBox(Element* element, int item, bool on) {
  const int bit = LinkJointFlagBit(item);
  if (bit < 0 || !element || !Element_IsFull(element)) return false;
  JointConstraint before, after;
  Element_GetPivotRecord(element, &before);
  after = before;
  after.jointFlags = WithBit(after.jointFlags, bit, on);
  return StoreJoint(element, before, after);
}

bool RigidBodyCopyField(RigidBodyProperties* t, const RigidBodyProperties* s, int item) {
  if (!t || !s) return false;
  switch (item) {
    case 90: return CopyValue(t->kind, s->kind);
    case 91: return CopyValue(t->friction, s->friction);
    case 92: return CopyValue(t->density, s->density);
    case 93: return CopyValue(t->exclusion, s->exclusion);
    case 94: return CopyValue(t->margin, s->margin);
    case 95: return CopyValue(t->rebuildShape, s->rebuildShape);
    case 96: return CopyValue(t->startAsleep, s->startAsleep);
    case 97: return CopyValue(t->restitution, s->restitution);
    case 98: return CopyValue(t->damping, s->damping);
    default: return false;
  }
}

bool LinkCopySetting(Element* target, Element* source, int item, int entry) {
  if (!target || !source || target == source || !Element_IsFull(target) || !Element_IsFull(source)) return false;
  switch (item) {
    case 3:
      return LinkKindHasJoint(source) && LinkSetRotationOrder(target, Element_GetRotationMode(source));
    case 4: return LinkSetMode(target, Atlas::ObjectNodeLinkMode(source));
    case 5: {
      JointConstraint joint;
      Element_GetPivotRecord(source, &joint);
      return LinkSetJointType(target, joint.jointType);
    }
    case 10: return LinkApplyPreset(target, entry + 1, 1);
    case 11: return LinkApplyPreset(target, entry + 1, 2);
    case 47:
    case 66:
    case 71:
    case 87: {
      JointConstraint joint;
      Element_GetPivotRecord(source, &joint);
      return LinkSetJointFlagBox(target, item, Bit(joint.jointFlags, LinkJointFlagBit(item)));
    }
    default: break;
  }
  FlagBox box;
  if (BoxOf(item, &box)) {
    const std::int32_t mode = Atlas::ObjectNodeLinkMode(target);
    if (item == 29 && mode != 1 && mode != 3) return false;
    const std::uint32_t flags = Element_GetHierarchyFlags(target);
    if (Bit(flags, box.lock)) return false;
    return StoreFlags(target, WithBit(flags, box.bit, Bit(Element_GetHierarchyFlags(source), box.bit)));
  }
  if (item < 90 || item > 98) return false;
  RigidBodyProperties* to = RigidBodyPropertiesOf(target);
  const RigidBodyProperties* from = RigidBodyPropertiesOf(source);
  if (!to || !from) return false;
  RigidBodyProperties copy = *to;
  if (!RigidBodyCopyField(&copy, from, item)) return false;
  RigidBodyPropertiesRecordUndo(to, target);
  *to = copy;
  return true;
}
