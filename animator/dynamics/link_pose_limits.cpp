#include "animator/dynamics/link_pose_limits.h"

#include <algorithm>
#include <utility>

#include "animator/display/drawing/region.h"
#include "animator/dynamics/link_apply.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/region_box.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/drag_routines.h"

namespace {

constexpr std::int32_t kLinkField = 6;
constexpr std::int32_t kJointField = 7;
constexpr int kOffsetFamily = 1, kRotationFamily = 2;

struct ButtonRow {
  int firstItem;
  int firstCode;
};
// Three buttons (x, y, z) per row, codes in the same order.
constexpr ButtonRow kLimitButtons[] = {{44, 2}, {52, 6}, {77, 10}, {84, 14}};
constexpr int kCentreButton = 59;

// Which limit a code group sets.
enum Group { kRotationMin, kRotationMax, kPositionMin, kPositionMax, kCentreFromPose, kCentreBetween };

void OrderPair(double& lo, double& hi) {
  if (lo > hi) std::swap(lo, hi);
}

bool HasRotation(const Element* e) {
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight: return false;
    default: return true;
  }
}

}  // namespace

bool LinkRegionOf(Element* e, RegionBox* box) {
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight:
    case kKindIKHandle:
    case kKindLightingStage: RegionSetUnitBox(box, 1); return true;
    case kKindGroup: Group_GetBoundsRecord(e, box); return true;
    case kKindEffector: EffectorGetRegion(e, box); return true;
    case kKindSmoke: Group_GetReferenceBox(e, box); return true;
    default: return false;  // forces: their region box is the force kind's own
  }
}

int LinkLimitActionCode(int item, int entry) {
  for (const ButtonRow& row : kLimitButtons)
    if (item >= row.firstItem && item < row.firstItem + 3) return entry >= 1 ? row.firstCode + item - row.firstItem : 0;
  if (item >= kCentreButton && item < kCentreButton + 3) {
    if (entry == 1) return 18 + item - kCentreButton;
    if (entry == 2) return 22 + item - kCentreButton;
  }
  return 0;
}

bool LinkApplyPoseCode(JointConstraint& j, int code, const double rotation[3], const double position[3]) {
  if (code < 1 || code > 24) return false;
  const Group group = Group((code - 1) / 4);
  const int which = (code - 1) % 4;  // 0 all axes, else x, y, z
  const int first = which == 0 ? 0 : which - 1;
  const int last = which == 0 ? 2 : which - 1;
  for (int a = first; a <= last; ++a) {
    switch (group) {
      case kRotationMin: j.rmin[a] = rotation[a]; break;
      case kRotationMax: j.rmax[a] = rotation[a]; break;
      case kPositionMin: j.pmin[a] = position[a]; break;
      case kPositionMax: j.pmax[a] = position[a]; break;
      case kCentreFromPose: j.rcnt[a] = rotation[a]; break;
      case kCentreBetween: j.rcnt[a] = (j.rmin[a] + j.rmax[a]) / 2; break;
    }
    LinkOrderLimits(j, group != kPositionMin && group != kPositionMax, a);
  }
  return true;
}

void LinkOrderLimits(JointConstraint& j, bool rotation, int axis) {
  if (!rotation) {
    OrderPair(j.pmin[axis], j.pmax[axis]);
    return;
  }
  OrderPair(j.rmin[axis], j.rmax[axis]);
  j.rcnt[axis] = std::clamp(j.rcnt[axis], j.rmin[axis], j.rmax[axis]);
}

bool LinkSetFromCurrentPose(Element* element, int code) {
  if (!element || code < 1 || code > 24) return false;
  double rotation[3] = {}, position[3] = {};
  if (HasRotation(element)) Element_GetRotation(element, nullptr, rotation);
  Element_GetPosition(element, nullptr, position);
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  const JointConstraint old = joint;
  LinkApplyPoseCode(joint, code, rotation, position);
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(element, kJointField, sizeof old, &old);
  Element_SetPivotRecord(element, joint);
  return true;
}

bool LinkPresetOffset(int n, const double o[3], const double c[3], double out[3]) {
  if (n < 1 || n > 7) return false;
  for (int a = 0; a < 3; ++a) out[a] = (o[a] + c[a]) / 2;
  switch (n) {
    case 2: out[2] = o[2]; break;
    case 3: out[2] = c[2]; break;
    case 4: out[1] = c[1]; break;
    case 5: out[1] = o[1]; break;
    case 6: out[0] = o[0]; break;
    case 7: out[0] = c[0]; break;
    default: break;
  }
  return true;
}

bool LinkPresetRotation(int n, double out[3]) {
  static constexpr double kPresets[3][3] = {{0, 0, 0}, {0, 90, 0}, {90, 0, 0}};
  if (n < 1 || n > 3) return false;
  for (int a = 0; a < 3; ++a) out[a] = kPresets[n - 1][a];
  return true;
}

bool LinkApplyPreset(Element* element, int n, int family) {
  if (!element || (family != kOffsetFamily && family != kRotationFamily)) return false;
  RegionBox box;
  if (!LinkRegionOf(element, &box)) return false;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  const HierarchyLink old = link;
  if (family == kOffsetFamily) {
    double o[3], m[3], c[3];
    for (int a = 0; a < 3; ++a) o[a] = box.corners[0][a];
    RegionGetCenter(box, m);
    for (int a = 0; a < 3; ++a) c[a] = 2 * m[a] - o[a];
    if (!LinkPresetOffset(n, o, c, link.loff)) return false;
  } else if (!LinkPresetRotation(n, link.lrot)) {
    return false;
  }
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(element, kLinkField, sizeof old, &old);
  Element_SetBaseFrame(element, link);
  LinkApplyDialog(element);
  LinkQueuePositionChannels(element);
  Element_PostChange(1, element, 0x7fffff00);
  return true;
}
