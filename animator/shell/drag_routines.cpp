/*
 * Works out the values of a drag, stores them in the element's channels and shows them in dialogs.
 * Drag_ComputeMovePosition and Link_ApplyRotationStep turn a wanted move or turn into values that
 * obey the joint's locks and limits. Element_StoreCurrentTransform and Element_RotateApply hand a
 * transform to the element and write its channels, chosen by the mode of the part. The Drag_Apply
 * functions only report values to the live-value service and do nothing without it. Nothing is
 * kept here between steps; the overshoot of a rotation belongs to the caller.
 */
#include "animator/shell/drag_routines.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/region_box.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"

namespace {

std::uint32_t ModeOf(const Element* e, int part) { return TransformPart_Mode(Element_GetOptionBits(e), part); }

// An element without the channel is skipped silently, so callers need not know which channels
// exist.
void Store(Element* e, std::int32_t id, std::int16_t type, const void* value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreCurrent(c, type, value);
}

// A part's values as current values, by the part's mode (or a mode given).
void StorePart(Element* e, int part, std::uint32_t mode, const double value[3]) {
  // Mode 1 writes the three numbers as one value into a single channel; other modes write one
  // double to each axis channel. When the mode has no axis ids, nothing is stored.
  const TransformPartChannels ids = TransformPart_Channels(part);
  if (mode == 1) {
    Store(e, ids.vector, ValueTypeThree, value);
    return;
  }
  if (const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode))
    for (int i = 0; i < 3; ++i) Store(e, axes[i], ValueTypeDouble, &value[i]);
}

// Bit 7 of the joint's flag word turns its rotation limits on, bit 1 its
// position limits.
bool RotationLimitsOn(const JointConstraint* joint) { return (RecordGetSecondWord(joint) >> 7) & 1; }
bool PositionLimitsOn(const JointConstraint* joint) { return (RecordGetSecondWord(joint) >> 1) & 1; }

bool IsCameraOrLight(const Element* e) {
  const int kind = Atlas::ObjectNodeKind(e);
  return kind == kKindCamera || kind == kKindLight;
}

// The kinds whose dialogs take live values, and those among them that show
// a scale.
bool HasLiveDialog(int kind) {
  switch (kind) {
    case kKindCamera: case kKindLight: case kKindGroup: case kKindEffector: case kKindSmoke:
    case kKindIKHandle: case kKindLightingStage: case kKindForce:
      return true;
    default:
      return false;
  }
}

// Only records of the element classes are elements; a dependency list
// also holds constraint nodes.
Element* ElementOf(Atlas::ObjectNode* node) {
  // The downcast is valid only after this range test, which relies on the element classes being
  // numbered without a stranger between kStorageMinimal and kStorageFull.
  const auto storage = Atlas::ObjectNodeClass(node);
  return storage >= kStorageMinimal && storage <= kStorageFull ? static_cast<Element*>(node) : nullptr;
}

}  // namespace

// As Drag_ApplyToList uses it, valueKind is 1 for position, 2 for the rotation of a camera or
// light, 3 for the rotation of other kinds and 4 for scale.
void Drag_ApplyElementStep(Element* element, std::int32_t valueKind, const double value[3]) {
  if (!element || !value || !HasLiveDialog(Atlas::ObjectNodeKind(element))) return;
  if (DragLiveValueServices* dialogs = DragLiveValues::Get()) dialogs->Dialog_ShowLiveValue(element, valueKind, value);
}

void Drag_ApplyToList(const DependencyList& list) {
  if (!DragLiveValues::Get()) return;
  for (const DependencyRecord& entry : list) {
    Element* e = ElementOf(entry.node);
    if (!e || !HasLiveDialog(Atlas::ObjectNodeKind(e))) continue;
    double position[3] = {0, 0, 0}, rotation[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    Element_GetPosition(e, nullptr, position);
    Element_GetRotation(e, nullptr, rotation);
    Drag_ApplyElementStep(e, 1, position);
    if (IsCameraOrLight(e)) {
      Drag_ApplyElementStep(e, 2, rotation);
      continue;
    }
    Element_GetScale(e, nullptr, scale);
    Drag_ApplyElementStep(e, 3, rotation);
    Drag_ApplyElementStep(e, 4, scale);
  }
}

void Group_GetReferenceBox(const Element* element, RegionBox* out) {
  if (!out) return;
  // kindData is read only from a full element; a null or lesser one gets a default box with value
  // 1.
  if (!element || !Element_IsFull(element)) {
    *out = RegionBox();
    out->value = 1;
    return;
  }
  *out = element->kindData.boxRegion;
}

void Element_StoreCurrentTransform(Element* element, const double position[3], const double rotation[3],
                                   const double scale[3]) {
  if (!element) return;
  double second[3] = {0, 0, 0};
  // The second point is not a parameter, so the present one is read first and handed back to
  // Element_DragTransform below.
  Element_GetPositionAndSecondPoint(element, nullptr, nullptr, nullptr, second);
  Element_DragTransform(element, position, rotation, scale, second);
  StorePart(element, TransformPosition, ModeOf(element, TransformPosition), position);
  // Stored as mode 3 whatever the element's own rotation mode, unlike position and scale.
  StorePart(element, TransformRotation, 3, rotation);
  // The scale follows its mode: an element in mode 1 keeps it in 1230.
  StorePart(element, TransformScale, ModeOf(element, TransformScale), scale);
}

// In rotation modes 1 and 2 the rotation triple is a point to aim at and roll has its own channel;
// in mode 3 the triple holds angles.
void Element_RotateApply(Element* element, const double position[3], const double rotation[3], double roll) {
  if (!element || !IsCameraOrLight(element)) return;
  const std::uint32_t rotationMode = ModeOf(element, TransformRotation);
  double aim[3] = {rotation[0], rotation[1], rotation[2]};
  if (rotationMode == 1 || rotationMode == 2) {
    // No direction from a point to itself: keep the aim and roll it had.
    if (aim[0] == position[0] && aim[1] == position[1] && aim[2] == position[2]) {
      Element_GetRotationRoll(element, nullptr, aim, &roll);
      // If the stored aim coincides with the new position too, there is still no direction, and
      // the element is left wholly unchanged.
      if (aim[0] == position[0] && aim[1] == position[1] && aim[2] == position[2]) return;
    }
  }
  Element_CameraLightTransform(element, position, aim, roll);
  StorePart(element, TransformPosition, ModeOf(element, TransformPosition), position);
  if (rotationMode == 1 || rotationMode == 2) {
    StorePart(element, TransformRotation, rotationMode, aim);
    Store(element, kRollChannel, ValueTypeDouble, &roll);
  } else if (rotationMode == 3 && Atlas::ObjectNodeKind(element) == kKindCamera) {
    StorePart(element, TransformRotation, 3, aim);
  }
  Element_UpdateMatrices(element);
}

// Gives the signed distance outside the limits, 0 within them. With limits -30 and 45, a value of
// 50 gives 5, -40 gives -10 and 20 gives 0. A null joint or limits turned off give zeros.
void Link_LimitOvershoot(const JointConstraint* joint, const double value[3], double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!joint || !RotationLimitsOn(joint)) return;
  double lo[3], hi[3];
  LinkGetRotationLimits(joint, lo, hi);
  for (int i = 0; i < 3; ++i) {
    if (value[i] < lo[i])
      out[i] = value[i] - lo[i];
    else if (value[i] > hi[i])
      out[i] = value[i] - hi[i];
  }
}

// Codes 24 to 26 select axes 0 to 2. The sign of overshoot tells on which side of the limits the
// value already lies; such a value is not pulled to the limit at once, but may only move back
// towards it.
void Link_ApplyRotationStep(Element* element, std::int32_t code, const JointConstraint* joint, double delta,
                            double overshoot[3], double value[3]) {
  if (!joint || code < 24 || code > 26) return;
  const int i = code - 24;
  const std::uint32_t linkFlags = element ? Element_GetHierarchyFlags(element) : 0;
  if (!JointAllowsChannel(joint, linkFlags, code)) return;
  const bool axisFree[3] = {JointAxisTest4(joint), JointAxisTest5(joint), JointAxisTest6(joint)};
  // Bit 1 of the link flags lifts the lock of single axes.
  if (!((linkFlags >> 1) & 1) && !axisFree[i]) return;
  if (delta == 0) return;
  const double n = value[i] + delta;
  if (!RotationLimitsOn(joint)) {
    value[i] = n;
    return;
  }
  double lo[3], hi[3];
  LinkGetRotationLimits(joint, lo, hi);
  const double mn = lo[i], mx = hi[i];
  double& h = overshoot[i];
  if (h < 0) {
    if (delta < 0) return;  // further below: the value stays at the limit
    // With a lower limit of -30, a value of -40 and overshoot -10, a step of 4 gives -36 and
    // overshoot -6; a step of 15 gives -25 and overshoot 0.
    if (n < mn) {
      h = n - mn;
      value[i] = n;
    } else {
      h = 0;
      // One large step may cross the whole range, so the far limit applies too. The max keeps the
      // bounds in order, as std::clamp requires.
      value[i] = std::clamp(n, mn, std::max(mn, mx));
    }
  } else if (h > 0) {
    if (delta > 0) return;
    if (n > mx) {
      h = n - mx;
      value[i] = n;
    } else {
      h = 0;
      value[i] = std::clamp(n, std::min(mn, mx), mx);
    }
  } else {
    // Excess is dropped, not remembered: with an upper limit of 45, 40 plus 10 gives 45, and a
    // following step of -3 gives 42.
    value[i] = std::clamp(n, std::min(mn, mx), std::max(mn, mx));
  }
}

// The order matters: the world offset is turned into the frame, locked axes are cleared, the sum
// is snapped, and limits come last, so a snapped point cannot end outside them.
void Drag_ComputeMovePosition(Element* element, const Atlas::Matrix4& frame, const double offset[3],
                              const double worldOffset[3], void (*snap)(double point[3], void* context),
                              void* snapContext, double out[3]) {
  double w[3] = {worldOffset[0], worldOffset[1], worldOffset[2]};
  // A direction: the frame's linear part only.
  Atlas::Matrix4 linear;
  Atlas::MatrixRotationPart(frame, linear);
  Atlas::TransformPointInPlace(w[0], w[1], w[2], linear);
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  const std::uint32_t linkFlags = Element_GetHierarchyFlags(element);
  // Bit 2 of the link flags switches the clearing of locked axes off.
  if (JointAllowsChannel(&joint, linkFlags, 1) && !((linkFlags >> 2) & 1)) {
    const bool free[3] = {JointAxisTest1(&joint), JointAxisTest2(&joint), JointAxisTest3(&joint)};
    for (int i = 0; i < 3; ++i)
      if (!free[i]) w[i] = 0;
  }
  double q[3] = {offset[0] + w[0], offset[1] + w[1], offset[2] + w[2]};
  if (snap) {
    Atlas::Matrix4 inverse;
    // Snapping happens on the other side of the frame, so it needs the inverse; without one the
    // point stays unsnapped.
    if (Atlas::MatrixInvert(frame, inverse)) {
      Atlas::TransformPointInPlace(q[0], q[1], q[2], inverse);
      snap(q, snapContext);
      Atlas::TransformPointInPlace(q[0], q[1], q[2], frame);
    }
  }
  if (PositionLimitsOn(&joint)) {
    double lo[3], hi[3];
    LinkGetPositionLimits(&joint, lo, hi);
    // Limits given in reverse are accepted: 10 and -10 clamp to the range -10 to 10.
    for (int i = 0; i < 3; ++i) q[i] = std::clamp(q[i], std::min(lo[i], hi[i]), std::max(lo[i], hi[i]));
  }
  // Written after all inputs are read, so out may be the same array as offset.
  std::copy(q, q + 3, out);
}

void DragFrame_InitFromElement(Element* element, const double position[3], const double rotation[3], double roll,
                               DragFrame& frame) {
  Atlas::Matrix4 second, rotationPart, transposed;
  Element_GetCachedMatrix1(element, &second);
  Atlas::MatrixRotationPart(second, rotationPart);
  // The transpose of a pure rotation is its inverse, which spares a matrix inversion.
  Atlas::MatrixTranspose(rotationPart, transposed);
  frame.SetMatrix(transposed);
  const std::uint32_t mode = ModeOf(element, TransformRotation);
  if (mode == 1 || mode == 2) {
    // A light takes its roll with the opposite sign. The target is passed as a direction: position
    // 1 and aim 4 on an axis give 3.
    const double sign = Atlas::ObjectNodeKind(element) == kKindLight ? -1 : 1;
    frame.SetTarget(rotation[0] - position[0], rotation[1] - position[1], rotation[2] - position[2], sign * roll, 5);
  } else if (mode == 3) {
    frame.SetAngles(rotation[0], rotation[1], rotation[2], Element_GetEulerOrder(element));
  }
}
