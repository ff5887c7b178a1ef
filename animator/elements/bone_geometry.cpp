/*
 * Changes the length, direction or rest pose of an effector and adjusts its children to match. The
 * work is done on the pivot offset in a child's base frame, which ChangePivot reads, alters and
 * writes back, with Rotate moving it into and out of the effector's orientation. Direct children
 * are enough, since deeper elements hang from them. Where undo is recorded, it comes before the
 * frame is overwritten, and constraints and redraw notices follow once the new values are in
 * place.
 */
#include "animator/elements/bone_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/effector_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "base/math/matrix.h"

namespace {

constexpr std::uint32_t kBoundsMask = 0x7ffff000u;
constexpr std::uint32_t kRedrawMask = 0x7fffff00u;

// v·M (or v·Mᵀ) of the rotation part.
void Rotate(double v[3], const Atlas::Matrix4& m, bool transposed) {
  // The sum goes into a separate array because v is both input and output. For a pure rotation the
  // transpose is the inverse, so turning with true and then false restores the vector.
  double out[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) out[j] += v[i] * (transposed ? m.m[j][i] : m.m[i][j]);
  std::copy(out, out + 3, v);
}

// Returns a list of its own, so callers can give the children a new parent while looping over it.
std::vector<Element*> DirectChildren(const Element* effector) {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_GetParent(e) == effector) out.push_back(e);
  return out;
}

template <class Change>
void ChangePivot(Element* child, Change change) {
  // Nothing reaches the child until Element_SetBaseFrame at the end, so a caller that wants undo
  // must record the base frame before calling this.
  HierarchyLink link;
  Element_GetBaseFrame(child, &link);
  double u[3];
  LinkGetPivotOffset(&link, u);
  change(u);
  LinkSetPivotOffset(&link, u);
  Element_SetBaseFrame(child, link);
}

// hypot: a vector typed as large or as small as a double holds has a
// length, where the sum of its squares would overflow or vanish.
double LengthOf(const double v[3]) { return std::hypot(v[0], v[1], v[2]); }

Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// No keys, nothing selected, the value as current value and constant; no
// undo, no notice.
void MakeConstant(Element* e, std::int32_t id, std::int16_t type, const void* value) {
  Channel* c = ChannelOf(e, id);
  // An element without the channel is passed over, so callers may name channels it lacks.
  if (!c) return;
  Channel_DeleteKeys(c, KeyAll, -1.0);
  Channel_ClearSelection(c);
  Channel_StoreCurrent(c, type, value);
  Channel_StoreValue(c, KeyAll, type, value);
}

// Sets the scaling-like channels, 1230 and 1200 to 1220, to one and the others to zero.
// EffectorSubdivide needs this because the copy hangs below its original and would otherwise
// repeat any movement brought over with it.
void ResetTransform(Element* e) {
  static constexpr double kZero[3] = {0, 0, 0}, kOne[3] = {1, 1, 1};
  static constexpr double zero = 0, one = 1;
  MakeConstant(e, 1010, ValueTypeThree, kZero);
  MakeConstant(e, 1150, ValueTypeThree, kZero);
  MakeConstant(e, 1230, ValueTypeThree, kOne);
  for (std::int32_t id : {1030, 1040, 1050, 1120, 1130, 1140}) MakeConstant(e, id, ValueTypeDouble, &zero);
  for (std::int32_t id : {1200, 1210, 1220}) MakeConstant(e, id, ValueTypeDouble, &one);
  Element_Update(e);
}

// Evaluates the child at the current project time, so it takes up its new place at once.
void Follow(Element* child) {
  Element_SetChannelTiming(child, gProjectTime.timeMode);
  Constraints_EvaluateFor(child);
}

}  // namespace

bool EffectorCarryChild(Element* effector, Element* child, double distance) {
  if (!effector || !child) return false;
  effector->kindData.storedLength = EffectorLength(effector);
  Atlas::Matrix4 r;
  Element_GetOrientationMatrix(effector, &r);
  // The shift is meant for the effector's own z axis, so the offset is first turned out of the
  // orientation, moved, then turned back. Its x and y parts in that frame stay the same.
  ChangePivot(child, [&](double u[3]) {
    Rotate(u, r, true);
    u[2] += distance;
    Rotate(u, r, false);
  });
  return true;
}

// Works on the offsets alone: unlike EffectorLengthChanged it records no undo, evaluates no
// constraints and posts no notices. The result is true even without children.
bool EffectorCarryChildren(Element* effector, double distance) {
  for (Element* child : DirectChildren(effector)) EffectorCarryChild(effector, child, distance);
  return true;
}

// False means there were no children, in which case no notices have been posted either.
bool EffectorLengthChanged(Element* effector, double oldLength, double newLength) {
  const std::vector<Element*> children = DirectChildren(effector);
  for (Element* child : children) {
    Undo_RecordBaseFrame(child);
    EffectorCarryChild(effector, child, newLength - oldLength);
    Follow(child);
  }
  if (children.empty()) return false;
  Element_PostChange(kChangeSceneBounds, nullptr, kBoundsMask);
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
  return true;
}

// The orientation is sampled on both sides of the write to directionVector. Each child's offset is
// turned out of the old one and into the new, which changes its direction but not its length. No
// undo is recorded here.
bool EffectorSetBoneVector(Element* effector, const double vector[3]) {
  if (!EffectorRecord(effector)) return false;
  Atlas::Matrix4 before, after;
  Element_GetOrientationMatrix(effector, &before);
  std::copy(vector, vector + 3, effector->kindData.directionVector);
  Element_GetOrientationMatrix(effector, &after);
  for (Element* child : DirectChildren(effector)) {
    ChangePivot(child, [&](double u[3]) {
      Rotate(u, before, true);
      Rotate(u, after, false);
    });
    Follow(child);
  }
  return true;
}

// Halves the effector and inserts a second one of the same kind between it and its children. The
// new element is filled in and placed first, then the children move over to it, and last it is
// hung below the effector. Other subtypes, and a failed creation, give null.
Element* EffectorSubdivide(Element* effector) {
  const std::int16_t subtype = Element_GetSubtype(effector);
  if (!EffectorRecord(effector) || (subtype != kEffectorSubtypeJoint && subtype != kEffectorSubtypeBone))
    return nullptr;
  Element* next = Element_Create(kKindEffector);
  if (!next) return nullptr;
  Element_AddToScene(next);
  CopyEffectorElement(effector, next);
  Atlas::ColorARGB hue;  // white, then the next hue
  Element_AssignNextHue(hue);
  EffectorSetBoneColors(next, &hue, nullptr);
  ResetTransform(next);

  UndoServices* undo = Undo::Get();
  KindDisplayData& from = effector->kindData;
  KindDisplayData& to = next->kindData;
  double offset[3] = {0, 0, 0};
  if (subtype == kEffectorSubtypeJoint) {
    // A joint's length is that of its vector, so the vector itself is halved for both parts. (0,
    // 6, 8) becomes (0, 3, 4), and the new joint's offset is -5 along z.
    for (int k = 0; k < 3; ++k) from.directionVector[k] /= 2, to.directionVector[k] = from.directionVector[k];
    Channel_SetValue(ChannelOf(effector, 2070), ValueTypeThree, from.directionVector, 0);
    MakeConstant(next, 2070, ValueTypeThree, to.directionVector);
    offset[2] = -LengthOf(from.directionVector);
  } else {
    // A bone keeps its length in a channel of its own, so the length is halved and the vector
    // copied whole. At length 20 with vector (0, 3, 4), half is 10, the norm 5 and the offset (0,
    // 6, 8).
    const double half = EffectorLength(effector) / 2;
    Channel_SetValue(ChannelOf(effector, 2010), ValueTypeDouble, &half, 0);
    from.storedLength = to.storedLength = half;
    MakeConstant(next, 2010, ValueTypeDouble, &half);
    std::copy(from.directionVector, from.directionVector + 3, to.directionVector);
    MakeConstant(next, 2070, ValueTypeThree, to.directionVector);
    const double* v = from.directionVector;
    const double norm = LengthOf(v);
    // A vector with practically no length has no direction to divide out, so the offset falls back
    // to the z axis.
    if (norm > 1e-12)
      for (int k = 0; k < 3; ++k) offset[k] = half * v[k] / norm;
    else
      offset[2] = -half;
  }
  HierarchyLink link;
  Element_GetBaseFrame(next, &link);
  LinkSetPivotOffset(&link, offset);
  Atlas::MatrixSetIdentity(link.restMatrix);
  Element_SetBaseFrame(next, link);
  // Until here the new element was set up with MakeConstant, which records nothing; this one
  // record of its creation stands for it in the undo step.
  if (undo) undo->Undo_RecordCreation(next);

  for (Element* child : DirectChildren(effector)) {
    // The new element must not become its own parent, should it already be listed as a child.
    if (child == next) continue;
    if (undo) undo->Undo_RecordParentLink(child);
    Undo_RecordBaseFrame(child);
    ChangePivot(child, [&](double u[3]) {
      // The new element sits at offset from the effector, so taking that away keeps the total: a
      // child at -10 with an offset of -5 becomes -5 below an element at -5.
      for (int k = 0; k < 3; ++k) u[k] -= offset[k];
    });
    Atlas::ObjectNodeSetParent(child, next);
  }
  Atlas::ObjectNodeSetParent(next, effector);
  // Done after the last parent change, so the numbering sees the finished tree.
  Element_RenumberHierarchy();
  if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(next);
  Constraints_EvaluateFor(effector);
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffffu);
  Element_PostChange(kChangeSceneBounds, nullptr, kBoundsMask);
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
  return next;
}

// Moves the bone's present rotation out of its channels and into its rest geometry. Effectors of
// another subtype are left untouched.
void BoneFoldRotation(Element* effector) {
  if (!EffectorRecord(effector) || Element_GetSubtype(effector) != kEffectorSubtypeBone) return;
  constexpr std::int32_t kRotation[3] = {1120, 1130, 1140};
  constexpr std::int32_t kJointVectorField = 26, kOffsetAnglesField = 29;
  UndoServices* undo = Undo::Get();
  if (undo)
    for (std::int32_t id : kRotation) undo->Undo_RecordChannel(effector, id);
  double r[3] = {0, 0, 0};
  Element_GetRotation(effector, nullptr, r);
  // The whole curve is shifted, so the motion between keys survives: with 30 as the present
  // rotation, keys at 10, 30 and 50 become -20, 0 and 20.
  for (int k = 0; k < 3; ++k)
    if (CurveBlock* curve = Channel_GetMainCurve(ChannelOf(effector, kRotation[k])))
      Curve_OffsetValues(curve, -r[k], true);
  KindDisplayData& data = effector->kindData;
  if (data.optionWord & kBoneOffsetFromVector) {
    Atlas::Matrix4 before, after, inverse, delta, rotation, d;
    // The curves have changed already but the matrices have not been rebuilt, so this still gives
    // the old pose. An update placed before this line would make before and after equal and lose
    // the rotation.
    Element_GetWorldMatrix(effector, &before);
    Element_SetChannelTiming(effector, gProjectTime.timeMode);
    Element_Update(effector);
    Element_UpdateMatrices(effector);
    Element_GetWorldMatrix(effector, &after);
    Atlas::MatrixInvert(after, inverse);
    Atlas::MatrixMultiply(before, inverse, delta);
    Atlas::MatrixRotationPart(delta, rotation);
    Atlas::MatrixTranspose(rotation, d);
    if (undo) undo->Undo_RecordObjectField(effector, kJointVectorField);
    // The vector is built anew from the z axis at its old length and then turned, so folding
    // changes the bone's direction but not its size.
    double axis[3] = {0, 0, LengthOf(data.directionVector)};
    Rotate(axis, d, false);
    std::copy(axis, axis + 3, data.directionVector);
  } else {
    if (undo) undo->Undo_RecordObjectField(effector, kOffsetAnglesField);
    for (int k = 0; k < 3; ++k) data.orientationAngles[k] = -r[k];
  }
  Atlas::Matrix4 offset;
  // Read after the branch above, because the orientation follows from the fields just written
  // there.
  Element_GetOrientationMatrix(effector, &offset);
  for (Element* child : DirectChildren(effector)) {
    Undo_RecordBaseFrame(child);
    ChangePivot(child, [&](double u[3]) { Rotate(u, offset, false); });
  }
  // The effector is evaluated last, when its own data and its children's offsets agree.
  Follow(effector);
  Element_PostChange(kChangeSceneBounds, nullptr, kBoundsMask);
  Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
}
