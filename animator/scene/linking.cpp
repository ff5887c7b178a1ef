/*
 * Moves an element in or out of a parent's space by reading its matrices and channels first,
 * changing the parent and link record next, and then shifting the transform channels to match. The
 * attach and detach primitives compute the link record from cached matrices, so those must still
 * describe the old pose when they run. Element_LinkTo and Element_Unlink wrap them with channel
 * changes and finish by rebuilding the local matrix. The commands add a cycle test, an undo step,
 * renumbering, constraint evaluation or notifications as each needs. Relinking and modifying in
 * place are an unlink followed by a link to the same parent.
 */
#include "animator/scene/linking.h"

#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/groups/groups_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/busy_cursor_services.h"
#include "animator/shell/user_feedback_services.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using namespace Atlas;

namespace {

constexpr int32_t kFieldLinkRecord = 6;
constexpr uint32_t kBit31 = 1u << kLinkAnimatedFirst;

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
  Matrix4 out;
  MatrixMultiply(a, b, out);
  return out;
}

Matrix4 Inverse(const Matrix4& m) {
  Matrix4 out;
  // A matrix that cannot be inverted gives a default-constructed Matrix4, so callers get a defined
  // value but no sign of the failure.
  if (!MatrixInvert(m, out)) out = Matrix4();
  return out;
}

Matrix4 Rotation(const Matrix4& m) {
  Matrix4 out;
  MatrixRotationPart(m, out);
  return out;
}

Matrix4 Transposed(const Matrix4& m) {
  Matrix4 out;
  MatrixTranspose(m, out);
  return out;
}

void ScaleOf(const Matrix4& m, double out[3]) { MatrixGetScale(m, out[0], out[1], out[2]); }

// Angles in degrees as the local matrix reads them back (it turns degrees
// into radians with 0.017453292), so that a pose keyed from a matrix
// rebuilds that matrix.
void AnglesInDegrees(const Matrix4& m, int order, double out[3]) {
  // An unknown order leaves out untouched, so the caller must fill it beforehand; Element_Unlink
  // starts its angles at zero for this reason.
  if (!IsRotationOrder(order)) return;
  EulerAngles angles(0, 0, 0, static_cast<int16_t>(order));
  angles.SetFromMatrix(m);
  out[0] = angles.x / 0.017453292;
  out[1] = angles.y / 0.017453292;
  out[2] = angles.z / 0.017453292;
}

bool IsCameraOrLight(const Element* e) { return e->kind == kKindCamera || e->kind == kKindLight; }

// Kinds that carry kBit31 in their hierarchy flags. Element_DetachFromParent also uses the list to
// choose which kinds get a new pivot offset.
bool TakesBit31(int kind) {
  return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle ||
         kind == kKindForce;
}

// Sets or clears the bit by kind alone and keeps the other flags. Attach and detach both end with
// it, so a stale bit is corrected on either path.
void SetBit31(Element* element) {
  uint32_t flags = Element_GetHierarchyFlags(element);
  flags = TakesBit31(element->kind) ? flags | kBit31 : flags & ~kBit31;
  Element_SetHierarchyFlags(element, flags);
}

// The local matrix rebuilt from the channels' current values, then the
// transform record.
void RefreshPose(Element* element) {
  double position[3], rotation[3], scale[3], second[3];
  Element_GetPositionAndSecondPoint(element, position, rotation, scale, second);
  if (IsCameraOrLight(element)) {
    double roll = 0, aim[3];
    Element_GetRotationRoll(element, nullptr, aim, &roll);
    Element_CameraLightTransform(element, position, rotation, roll);
  } else {
    Element_DragTransform(element, position, rotation, scale, second);
  }
  Element_UpdateMatrices(element);
}

// Must run before anything is changed, since it copies the link record, parent link and channels
// as they stand. It opens no undo step itself, and without an undo service it does nothing.
void RecordLinkUndo(Element* element) {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  undo->Undo_RecordObject(element, kFieldLinkRecord, static_cast<int32_t>(sizeof link), &link);
  undo->Undo_RecordParentLink(element);
  undo->Undo_RecordChannelsByType(element, 0, 0, 1, 4);
  undo->Undo_RecordChannelsByType(element, 0, 0, 1, 6);
}

void Negate(const double in[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = -in[i];
}

// The mode sits in bits 4 to 7 of the option bits: 0x35 shifted by 4 and masked gives 3. Mode 3 is
// the one Element_Unlink treats as keyed by angles instead of by a target.
int32_t RotationMode(const Element* e) { return (Element_GetOptionBits(e) >> 4) & 0xF; }

// Keys the roll of rotation modes 1 and 2 at the current time.
void Element_SetRotationRoll(Element* element, double roll) {
  if (Channel* c = Channel_FindById(Element_GetChannels(element), kRollChannel))
    Channel_SetValue(c, ValueTypeDouble, &roll, 1);
}

// True only when this call began the step. If recording is already under way the work joins the
// outer step, and the false result keeps Close from ending a step that belongs to the caller.
bool Opened(UndoServices* undo) {
  if (!undo || undo->Undo_IsRecording()) return false;
  undo->Undo_BeginStep();
  return true;
}

void Close(UndoServices* undo, bool opened) {
  if (opened) undo->Undo_EndStep();
}

void MarkGroupPlugIn(Element* e) {
  if (e && e->kind == kKindGroup)
    if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(e, 2);
}

}  // namespace

// Rewrites the link record's pivot offset, and its rest matrix if keepRotation is set, from where
// the element stands relative to the new parent. Channels and cached matrices are not touched, so
// the caller has to shift the channels and refresh the pose afterwards.
void Element_AttachToParent(Element* element, Element* parent, bool keepRotation) {
  if (!Element_IsFull(element)) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  Matrix4 m6, p6, m2, p2;
  Element_GetWorldMatrix(element, &m6);
  Element_GetWorldMatrix(parent, &p6);
  Element_GetCachedMatrix1(element, &m2);
  Element_GetCachedMatrix1(parent, &p2);
  // The element's world matrix times the inverse of the parent's gives its placement relative to
  // the parent. The translation by minus loff goes in before loff is carried through: with element
  // and parent matrices equal and loff (2, 0, 0), the resulting offset is (0, 0, 0).
  Matrix4 x = Product(m6, Inverse(p6));
  MatrixTranslate(x, -link.loff[0], -link.loff[1], -link.loff[2]);
  double poff[3] = {link.loff[0], link.loff[1], link.loff[2]};
  TransformPointInPlace(poff[0], poff[1], poff[2], x);
  LinkSetPivotOffset(&link, poff);
  if (keepRotation) {
    Matrix4 l;
    HierarchyLinkMatrix(&link, &l);
    const Matrix4 rl = Rotation(l);
    // Transposes serve as inverses here, which holds only for pure rotations, hence the Rotation
    // calls on each input. If element and parent are turned alike, the two middle factors cancel,
    // the link rotations cancel in turn, and the rest matrix is the identity.
    Matrix4 rest = Product(Product(Product(Transposed(rl), Rotation(m2)), Transposed(Rotation(p2))), rl);
    link.restMatrix = Rotation(rest);
  }
  Element_SetBaseFrame(element, link);
  ObjectNodeSetParent(element, parent);
  SetBit31(element);
}

// Does nothing for an element without a parent. Otherwise it rewrites the link and pivot records,
// clears the parent and, unlike attaching, updates the matrices itself, so Element_Unlink can read
// the unparented matrices straight afterwards.
void Element_DetachFromParent(Element* element, bool keepRotation) {
  if (!Element_IsFull(element) || !Element_GetParent(element)) return;
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  if (ReadFirstWord(&joint) == 9) WriteFirstWord(&joint, 0);
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  // Cameras and lights get a zero pivot offset, other listed kinds get minus loff, so loff (2, 0,
  // 0) gives (-2, 0, 0). Kinds outside the test below keep the offset they had.
  double poff[3] = {0, 0, 0};
  if (!IsCameraOrLight(element)) Negate(link.loff, poff);
  if (IsCameraOrLight(element) || TakesBit31(element->kind) || element->kind == kKindLightingStage)
    LinkSetPivotOffset(&link, poff);
  if (keepRotation) {
    Matrix4 m2, l;
    Element_GetCachedMatrix1(element, &m2);
    HierarchyLinkMatrix(&link, &l);
    const Matrix4 rl = Rotation(l);
    // The same product as in Element_AttachToParent with the parent's rotation left out, as there
    // is no parent any more.
    link.restMatrix = Rotation(Product(Product(Transposed(rl), Rotation(m2)), rl));
  }
  Element_SetBaseFrame(element, link);
  Element_SetPivotRecord(element, joint);
  ObjectNodeSetParent(element, nullptr);
  SetBit31(element);
  Element_UpdateMatrices(element);
}

// Changes parent pointers only, with no compensation for the pose. Element_LinkElementsTo uses it
// to try a hierarchy out before committing to it.
void Element_SetParentAll(Element* parent, const std::vector<Element*>& elements) {
  for (Element* e : elements)
    if (Element_IsFull(e)) ObjectNodeSetParent(e, parent);
  Element_RenumberHierarchy();
}

// Stores one entry per element, null parents included, so that positions in the two lists
// correspond.
void SaveParents(std::vector<Element*>& savedOut, const std::vector<Element*>& elements) {
  savedOut.clear();
  for (Element* e : elements) savedOut.push_back(Element_GetParent(e));
}

// Pairs the lists by index, so elements must be in the same order as when the parents were saved.
// Entries beyond the shorter list are ignored.
void Element_RestoreParents(const std::vector<Element*>& savedParents, const std::vector<Element*>& elements) {
  for (size_t i = 0; i < elements.size() && i < savedParents.size(); ++i)
    if (Element_IsFull(elements[i])) ObjectNodeSetParent(elements[i], savedParents[i]);
  Element_RenumberHierarchy();
}

// Puts the current pose into the link record and shifts the channels so that the inherited
// components read zero at the current time, or one for scale. Each hierarchy flag that bars a
// parent component leaves the matching position, rotation or scale channels out of the shift.
void Element_LinkTo(Element* element, Element* parent, bool recordUndo) {
  if (!Element_IsFull(element)) return;
  if (recordUndo) RecordLinkUndo(element);
  const uint32_t flags = Element_GetHierarchyFlags(element);
  const bool noScale = Bit(flags, kLinkNoParentScale);
  const bool noRotation = Bit(flags, kLinkNoParentRotation);
  const bool noPosition = Bit(flags, kLinkNoParentPosition);
  double p[3] = {0, 0, 0};
  Element_GetPosition(element, nullptr, p);

  if (IsCameraOrLight(element)) {
    double target[3], roll = 0;
    Element_GetRotationRoll(element, nullptr, target, &roll);
    // The distance from position to target has to survive the shift. With position (0, 0, 10) and
    // target (0, 0, 4), d is 6; the position moves by -10 to the origin and the target by 6 - 4 =
    // 2 to (0, 0, 6), still 6 away.
    const double d = std::sqrt((p[0] - target[0]) * (p[0] - target[0]) + (p[1] - target[1]) * (p[1] - target[1]) +
                               (p[2] - target[2]) * (p[2] - target[2]));
    double dp[3], dt[3] = {-target[0], -target[1], d - target[2]};
    Negate(p, dp);
    const double dr[3] = {0, 0, -roll};
    Element_AttachToParent(element, parent, !noRotation);
    Element_ApplyScaleFactors(element, noPosition ? nullptr : dp, noRotation ? nullptr : dt,
                              noRotation ? nullptr : dr, nullptr, nullptr, true);
    Channel_RebuildAllCurves(element);
  } else {
    double rotation[3] = {0, 0, 0}, s[3] = {1, 1, 1};
    Element_GetRotation(element, nullptr, rotation);
    if (parent && !noScale) {
      Matrix4 m6, m2;
      Element_GetWorldMatrix(element, &m6);
      Element_GetCachedMatrix1(element, &m2);
      // Multiplying by the inverse of the second matrix takes out what the two have in common, and
      // the scale is measured on the remainder. This must happen before attaching, while the
      // matrices show the old pose.
      ScaleOf(Product(m6, Inverse(m2)), s);
    } else {
      Element_GetScale(element, nullptr, s);
    }
    // With parent scale barred, the link record's scale becomes one and the element's own scale
    // channels stay as they are.
    if (noScale) s[0] = s[1] = s[2] = 1;
    Element_AttachToParent(element, parent, !noRotation);
    double factors[3] = {1, 1, 1};
    if (!noScale) {
      HierarchyLink link;
      Element_GetBaseFrame(element, &link);
      Matrix4 p6, p2;
      Element_GetWorldMatrix(parent, &p6);
      Element_GetCachedMatrix1(parent, &p2);
      double k[3];
      ScaleOf(Product(Rotation(p6), Inverse(Rotation(p2))), k);
      for (int i = 0; i < 3; ++i) {
        // The channel factor must be taken before s is overwritten on the next line. For s = 2,
        // pres = 1 and k = 4, the channels are multiplied by 0.5 to reach 1 and the link record
        // gets 2 * 1 / 4 = 0.5. Zero in s or k skips that division.
        factors[i] = s[i] != 0 ? 1 / s[i] : 1;
        s[i] = k[i] != 0 ? s[i] * link.pres[i] / k[i] : s[i];
      }
    }
    double dp[3], dr[3];
    Negate(p, dp);
    Negate(rotation, dr);
    Element_ApplyScaleFactors(element, noPosition ? nullptr : dp, nullptr, noRotation ? nullptr : dr, factors,
                              nullptr, true);
    Channel_RebuildAllCurves(element);
    // The record is fetched afresh because attaching has already stored a new pivot offset and
    // rest matrix, which an older copy would wipe out.
    HierarchyLink link;
    Element_GetBaseFrame(element, &link);
    LinkSetPresVector(&link, s);
    Element_SetBaseFrame(element, link);
    if (!noScale) {
      const double one[3] = {1, 1, 1};
      Element_SetScale(element, one, 7, 1);
    }
    Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
  }
  Element_SetChannelTiming(element, gProjectTime.timeMode);
  RefreshPose(element);
}

// Measures the world pose first, detaches, then shifts the curves and keys the measured pose at
// the current time. Everything taken from the old matrices has to be read before the detach, which
// updates them.
void Element_Unlink(Element* element, int32_t pivotMode, bool recordUndo) {
  if (!Element_IsFull(element)) return;
  if (recordUndo) RecordLinkUndo(element);
  const uint32_t flags = Element_GetHierarchyFlags(element);
  const bool noScale = Bit(flags, kLinkNoParentScale);
  const bool keepRotation = !Bit(flags, kLinkNoParentRotation);
  Matrix4 m6, m2, m5;
  Element_GetWorldMatrix(element, &m6);
  Element_GetCachedMatrix1(element, &m2);
  Element_GetCachedMatrix4(element, &m5);
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  const bool aimed = IsCameraOrLight(element);

  double worldPoint[3] = {0, 0, 0}, angles[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  double worldTarget[3] = {0, 0, 0}, roll = 0;
  if (aimed) {
    Element_GetPosition(element, nullptr, worldPoint);
    Element_GetRotationRoll(element, nullptr, worldTarget, &roll);
    TransformPointInPlace(worldPoint[0], worldPoint[1], worldPoint[2], m5);
    // In mode 3 the rotation values are angles, not a point, so they must not be carried through a
    // matrix as a target is.
    if (RotationMode(element) != 3) TransformPointInPlace(worldTarget[0], worldTarget[1], worldTarget[2], m5);
    double z = 0, x = 0, y = 0;
    MatrixDecompose(m2, kRotateZXY, x, y, z);
    roll = z;
    // Angle-keyed cameras and lights key the angles of M2 as the other kinds.
    AnglesInDegrees(m2, Element_GetRotationMode(element), angles);
  } else {
    // For other kinds the point held in place is the link record's loff carried into the world,
    // not the position channel's value.
    for (int i = 0; i < 3; ++i) worldPoint[i] = link.loff[i];
    TransformPointInPlace(worldPoint[0], worldPoint[1], worldPoint[2], m6);
    AnglesInDegrees(m2, Element_GetRotationMode(element), angles);
    // With parent scale barred, the world scale is the channel scale times the link's own: a
    // channel value of 2 and a pres of 3 give 6.
    if (noScale) {
      Element_GetScale(element, nullptr, scale);
      for (int i = 0; i < 3; ++i) scale[i] *= link.pres[i];
    } else {
      ScaleOf(Product(m6, Inverse(m2)), scale);
    }
  }

  Element_DetachFromParent(element, keepRotation);
  // Detaching may have rewritten the record, so the earlier copy is stale from here on.
  Element_GetBaseFrame(element, &link);
  if (pivotMode == 1) {
    HierarchyLinkResetPivot(&link);
    Element_SetBaseFrame(element, link);
    // The matrices must reflect the reset pivot before the new world point is measured below, or
    // the shift would be computed for the old one.
    Element_UpdateMatrices(element);
  }
  Matrix4 linkRotation;
  HierarchyLinkRotationMatrix(&link, &linkRotation);

  if (aimed) {
    double seen[3], seenTarget[3], current[3];
    Element_GetPosition(element, nullptr, current);
    Element_GetRotationRoll(element, nullptr, seenTarget, &roll);
    Element_GetCachedMatrix4(element, &m5);
    const Matrix4 inverse = Inverse(m5);
    for (int i = 0; i < 3; ++i) seen[i] = worldPoint[i];
    TransformPointInPlace(seen[0], seen[1], seen[2], inverse);
    double dp[3], dt[3];
    // The shift is the difference between where the world point lies in the new space and what the
    // channel reads now. Applying it to the whole curve keeps the animation's shape while its
    // value at the current time lands on the point.
    for (int i = 0; i < 3; ++i) dp[i] = seen[i] - current[i];
    double wt[3] = {worldTarget[0], worldTarget[1], worldTarget[2]};
    TransformPointInPlace(wt[0], wt[1], wt[2], inverse);
    for (int i = 0; i < 3; ++i) dt[i] = wt[i] - seenTarget[i];
    Element_ApplyScaleFactors(element, dp, RotationMode(element) == 3 ? nullptr : dt, nullptr, nullptr, nullptr,
                              true);
    Channel_RebuildAllCurves(element);
    Element_SetPosition(element, worldPoint, 7, 1);
    if (RotationMode(element) == 3) {
      Element_SetRotation(element, angles, 7, 1);
    } else {
      Element_SetRotation(element, worldTarget, 7, 1);
      Element_SetRotationRoll(element, roll);
    }
  } else {
    Matrix4 m6New;
    Element_GetWorldMatrix(element, &m6New);
    double now[3] = {link.loff[0], link.loff[1], link.loff[2]};
    TransformPointInPlace(now[0], now[1], now[2], m6New);
    double delta[3];
    // How far the detach moved the pivot point in the world; turning it by the link rotation puts
    // it into the axes the position channels use.
    for (int i = 0; i < 3; ++i) delta[i] = worldPoint[i] - now[i];
    TransformPointInPlace(delta[0], delta[1], delta[2], linkRotation);
    double animated[3] = {1, 1, 1}, factors[3] = {1, 1, 1};
    Element_GetScale(element, nullptr, animated);
    // A measured scale of zero leaves the factor at 1 rather than dividing by it.
    if (!noScale)
      for (int i = 0; i < 3; ++i) factors[i] = scale[i] != 0 ? animated[i] / scale[i] : 1;
    Element_ApplyScaleFactors(element, delta, nullptr, nullptr, factors, nullptr, true);
    Channel_RebuildAllCurves(element);
    double position[3] = {worldPoint[0], worldPoint[1], worldPoint[2]};
    TransformPointInPlace(position[0], position[1], position[2], linkRotation);
    double turned[3] = {scale[0], scale[1], scale[2]};
    const double zero[3] = {0, 0, 0};
    Element_SetPosition(element, position, 7, 1);
    // The pivot channel is keyed to zero whatever pivotMode is, because the position just keyed
    // already stands for the pivot point. The mode governs only the pivot in the link record.
    Element_SetPivot(element, zero, 7, 1);
    Element_SetRotation(element, angles, 7, 1);
    Element_SetScale(element, turned, 7, 1);
    Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
  }
  // Mode 0 waits until here so that the channel shift is worked out with the old pivot. The
  // relinking callers pass -1, which keeps the pivot for the link that follows.
  if (pivotMode == 0 || pivotMode == 1) {
    Element_GetBaseFrame(element, &link);
    HierarchyLinkResetPivot(&link);
    Element_SetBaseFrame(element, link);
  }
  Element_SetChannelTiming(element, gProjectTime.timeMode);
  RefreshPose(element);
}

// Records undo for each element but renumbers once, after the last link. The caller opens the undo
// step and should already have ruled out cycles.
void Element_LinkAllTo(Element* parent, const std::vector<Element*>& elements) {
  for (Element* e : elements) Element_LinkTo(e, parent, true);
  Element_RenumberHierarchy();
  if (SceneOwnerServices* owners = SceneOwners::Get())
    for (Element* e : elements)
      if (e && e->kind == kKindGroup) owners->Group_MarkPlugInChange(e);
}

// The hierarchy change is posted once, either ahead of the layout changes or behind them; the
// argument decides only which.
void Link_PostNotifications(bool hierarchyLast) {
  if (!hierarchyLast) Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeLayoutRebuild, nullptr, 0x4fffff0);
  for (intptr_t pane : {1, 2, 3}) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4fffff0);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  if (hierarchyLast) Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
}

// Tries the new parents on the bare hierarchy first. A cycle is reported before any undo step is
// opened or any channel changed.
bool Element_LinkElementsTo(Element* target, const std::vector<Element*>& elements) {
  if (!Element_IsFull(target) || elements.empty()) return false;
  BusyCursorScope cursor;
  std::vector<Element*> saved;
  SaveParents(saved, elements);
  Element_SetParentAll(target, elements);
  DependencyList list;
  // A nonzero result from renumbering counts as failure, and constraints are collected only if
  // numbering succeeded.
  const bool collected = !Element_RenumberHierarchy() && Constraints_Collect(nullptr, &list);
  // The old parents come back on success too, because Element_LinkTo must record the previous
  // parent for undo and measure the pose as it was.
  Element_RestoreParents(saved, elements);
  if (!collected) {
    FWStr<255> text;
    text.SetFromStringList(kHierarchyAlertList, kAlertLinkCycle);
    text.SubstituteParam(FWStr<15>("0"), 0);
    if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
    return false;
  }
  MarkGroupPlugIn(target);
  UndoServices* undo = Undo::Get();
  const bool opened = Opened(undo);
  Element_LinkAllTo(target, elements);
  Close(undo, opened);
  Link_PostNotifications(true);
  return true;
}

std::vector<Element*> Selection_CollectFullElements() {
  std::vector<Element*> out;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (Element_IsFull(n->element)) out.push_back(n->element);
  return out;
}

void Selection_UnlinkCommand(bool resetPivot) {
  if (!Selection_Head()) return;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) MarkGroupPlugIn(n->element);
  UndoServices* undo = Undo::Get();
  const bool opened = Opened(undo);
  // The elements are copied out of the selection first, so the unlinking loop does not depend on
  // the selection list staying unchanged.
  const std::vector<Element*> elements = Selection_CollectFullElements();
  for (Element* e : elements) Element_Unlink(e, resetPivot ? 1 : 0, true);
  Element_RenumberHierarchy();
  // Constraints are evaluated in a second pass, once every element is unlinked and the hierarchy
  // renumbered, so none is worked out against a half-changed hierarchy.
  for (Element* e : elements) Constraints_EvaluateFor(e);
  Close(undo, opened);
  Link_PostNotifications(false);
}

// Opens no undo step, so a caller that wants the change undone as one action must have a step open
// already.
void Element_UnlinkOne(Element* element, bool recordUndo) {
  if (!Element_IsFull(element)) return;
  Element_Unlink(element, 0, recordUndo);
  Element_RenumberHierarchy();
  Constraints_EvaluateFor(element);
}

// A null element means the full elements of the selection. Those without a parent are skipped, and
// if none had one, nothing is posted.
void Element_RelinkKeepingPose(Element* element, bool recordUndo) {
  std::vector<Element*> elements;
  if (element)
    elements.push_back(element);
  else
    elements = Selection_CollectFullElements();
  BusyCursorScope cursor;
  bool done = false;
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  const bool opened = Opened(undo);
  for (Element* e : elements) {
    Element* parent = Element_GetParent(e);
    if (!parent) continue;
    // The parent was fetched above because unlinking clears it. Undo is recorded here only;
    // recording again at the link below would capture the temporary unparented state.
    Element_Unlink(e, -1, recordUndo);
    Element_RenumberHierarchy();
    Constraints_EvaluateFor(e);
    Element_LinkTo(e, parent, false);
    Element_RenumberHierarchy();
    Constraints_EvaluateFor(e);
    done = true;
  }
  Close(undo, opened);
  if (done) Link_PostNotifications(false);
}

// Runs function while the element is unparented with its world pose in its channels, then links it
// back to the same parent. The parent pointer is held across the call, so function must not free
// the parent or the element. Without a parent, function is not called at all. Undo is left to the
// caller.
void Element_ModifyKeepingPose(Element* element, void (*function)(Element*, void*), void* userData, bool notify) {
  Element* parent = Element_GetParent(element);
  if (!parent) return;
  Element_Unlink(element, -1, false);
  Element_RenumberHierarchy();
  Constraints_EvaluateFor(element);
  if (function) function(element, userData);
  Element_LinkTo(element, parent, false);
  Element_RenumberHierarchy();
  Constraints_EvaluateFor(element);
  if (notify) Link_PostNotifications(false);
}
