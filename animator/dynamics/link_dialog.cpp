/*
 * Runs the dialog that edits one element's hierarchy link, joint and rigid body settings, with a
 * preview in which the link can be dragged. Bind sets element_, and the Fill methods copy the
 * element's records into the controls. Edits go the other way: typed numbers arrive through
 * HandleControl, other controls through DoControl and drags through PreviewClick. Each edit of the
 * element is wrapped in an undo step, and the fields it may have altered indirectly are filled
 * again afterwards. The free functions at the end forward to the single dialog instance.
 */
#include "animator/dynamics/link_dialog.h"

#include <new>
#include <memory>

#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/element_option_dialogs.h"
#include "animator/display/drawing/region.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/dialog_preview_navigation.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/dynamics/link_apply.h"
#include "animator/dynamics/link_gizmo.h"
#include "animator/dynamics/link_pose_limits.h"
#include "animator/dynamics/link_settings.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/palettes/gnome.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/selection_set_popup.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tw_dialog.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogLink;

constexpr std::int32_t kLayout = 403;
constexpr std::int16_t kTitleEntry = 3;
constexpr std::int32_t kLinkField = 6, kJointField = 7;
constexpr std::int32_t kNotNegative = 3, kAnyValue = 4;
constexpr std::int32_t kLimitMenu = 260, kCentreMenu = 261;
constexpr std::int16_t kNoneTexts = 25206, kNoneEntry = 3, kToolTips = 25602;
constexpr std::uint32_t kPreviewMask = kPreviewModelMask;

// Number fields of the hierarchy link and of the joint, by their first item.
constexpr std::int32_t kLinkFieldRows[] = {D::kLinkOffsetX, D::kLinkRotationX, D::kPivotOffsetX};
// Each entry is the first of three consecutive items, one per axis. A row added here also needs a
// case in JointRow, whose null result for an unknown row is not tested by the callers.
constexpr std::int32_t kJointRows[] = {D::kRotationMinX, D::kRotationMaxX, D::kCentreX,     D::kStiffnessX,
                                       D::kViscosityX,   D::kPositionMinX, D::kPositionMaxX};
// DoControl repeats these numbers as case labels, so a box added here has to be added there too;
// otherwise it would be shown but its clicks would not be stored.
constexpr std::int32_t kPageBoxes[] = {27, 28, 29, 30, 31, 33, 34, 35, 36};
constexpr std::int32_t kJointBoxes[] = {D::kPositionLimitsOn, D::kRotationLimitsOn, D::kStiffnessOn, D::kViscosityOn};

// Every full element hangs on the hierarchy and has a link to edit.
bool IsFull(Element* e) { return e && Element_IsFull(e); }
using Instance = ElementDialogInstance<DFWDialogLink, LinkEditorTag, kViewerLinkDialog, IsFull>;

// The joint row's three doubles.
double* JointRow(JointConstraint& j, std::int32_t first) {
  // The pointer leads into the caller's own record, so writing through it changes that copy; the
  // element sees the change only once the record is set back.
  switch (first) {
    case D::kRotationMinX: return j.rmin;
    case D::kRotationMaxX: return j.rmax;
    case D::kCentreX: return j.rcnt;
    case D::kStiffnessX: return j.stif;
    case D::kViscosityX: return j.vscs;
    case D::kPositionMinX: return j.pmin;
    case D::kPositionMaxX: return j.pmax;
    default: return nullptr;
  }
}

double* LinkRow(HierarchyLink& l, std::int32_t first) {
  switch (first) {
    case D::kLinkOffsetX: return l.loff;
    case D::kLinkRotationX: return l.lrot;
    case D::kPivotOffsetX: return l.poff;
    default: return nullptr;
  }
}

// The first item of the row the field belongs to, 0 for none.
template <std::size_t N>
std::int32_t RowOf(const std::int32_t (&rows)[N], std::int32_t item) {
  // The item less the returned first item is the axis: kLinkOffsetX + 2 returns kLinkOffsetX, and
  // the difference 2 selects the third number.
  for (std::int32_t first : rows)
    if (item >= first && item < first + 3) return first;
  return 0;
}

void RecordObject(Element* e, std::int32_t field, std::int32_t size, const void* data) {
  // Without an undo service nothing is recorded, and the edit that follows still goes ahead.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, size, data);
}

// The physics fields read with a range: the alert's name, range and the
// value it suggests.
struct RangedField {
  std::int32_t item;
  const char* name;
  double maximum, suggested;
};
// The minimum is 0 for each of these. EditPhysicsField picks the member by item and treats
// whatever is not friction, margin or restitution as damping, so a new entry also needs a branch
// in both of its selections.
constexpr RangedField kRangedFields[] = {
    {D::kFriction, "Friction", 10, 0.5},
    {D::kMargin, "Margin", 0.1, 0.04},
    {D::kRestitution, "Restitution", 10, 0},
    {D::kDamping, "Damping", 1, 0},
};

// What the context click copies: the items of the settings.
bool CopiesSetting(std::int32_t item) {
  switch (item) {
    case 3: case 4: case 5: case 10: case 11: case 47: case 66: case 71: case 87: return true;
    default: return (item >= 27 && item <= 31) || (item >= 33 && item <= 36) || (item >= 90 && item <= 98);
  }
}

// The preset popup's entry the copy applies, read while the copy runs.
std::int32_t& CopyEntry() {
  // One shared value is enough because the callback passes on only the two elements and the item.
  // DoControlContextClick sets it before every run, to 0 for items that are not presets.
  static std::int32_t entry = 0;
  return entry;
}

void CopyToOther(Element* shown, Element* other, std::int32_t item) {
  // The order of the elements turns round here: the callback gets the shown element first, while
  // LinkCopySetting takes the receiving one first.
  LinkCopySetting(other, shown, item, CopyEntry());
}

}  // namespace

DFWDialogLink::DFWDialogLink() : RiggingElementDialog(kDialogLink, kLayout, kTitleEntry) {
  resize_ = std::make_unique<DialogResizeTable>(this);
  resize_->AddControl(kPreviewArea, kResizeStretch, kResizeHorizontal | kResizeVertical);
  for (std::int32_t button : {kProjectionButton, kFilterButton, kViewDragButton})
    resize_->AddControl(button, kResizeMove, kResizeVertical);
  preview_ = std::make_unique<DialogDrawEngine3D>(this, FWItemFrame(this, kPreviewArea));
  SetGrowBoxSize(12, 12);
}

// Defined here, where the types held by the unique_ptr members are complete, as their deletion
// requires.
DFWDialogLink::~DFWDialogLink() = default;

void DFWDialogLink::Bind(Element* element) {
  // The flush comes before element_ changes, so that a number still being typed is handled while
  // the old element is bound. After it the order matters again: ReframePreview uses the gizmo that
  // MakeGizmo has just made for the new element. A null element is allowed and leaves no gizmo.
  FlushPendingControl();
  if (element != element_ && preview_) preview_->SetSubject(element, kPreviewMask);
  element_ = element;
  MakeGizmo();
  ReframePreview();
}

void DFWDialogLink::MakeGizmo() {
  // The old gizmo goes first, so an element without a region ends up with none instead of keeping
  // one sized for the previous element. ReframePreview then falls back to the plain reset view,
  // and DrawUserView draws no gizmo.
  gizmo_.reset();
  RegionBox box;
  if (!element_ || !LinkRegionOf(element_, &box)) return;
  gizmo_ = std::make_unique<Gnome>(RegionGetRadius(box));
}

void DFWDialogLink::ReframePreview() {
  if (!preview_) return;
  if (gizmo_ && element_) LinkGizmoFrameView(preview_.get(), gizmo_.get(), element_);
  else DialogPreview_ResetView(preview_.get());
  Dialog_InvalidateControl(this, kPreviewArea);
}

void DFWDialogLink::ShowFlagBoxes() {
  // Both the tick and the lock of a box come from the whole flag word, so one changed flag can
  // affect several boxes. That is why DoControl calls this again after a box or the link mode
  // changes.
  const std::uint32_t flags = Element_GetHierarchyFlags(element_);
  for (std::int32_t item : kPageBoxes) {
    FWSetCheckBoxValue(this, item, LinkFlagBoxOn(flags, item), nullptr);
    // Items 30 and 35 get their tick here, but their active state is left as it is.
    if (item != 30 && item != 35) Dialog_SetControlActive(this, item, !LinkFlagBoxLocked(flags, item));
  }
}

void DFWDialogLink::FillLinkFields() {
  HierarchyLink link;
  Element_GetBaseFrame(element_, &link);
  for (std::int32_t first : kLinkFieldRows) {
    const double* v = LinkRow(link, first);
    for (int a = 0; a < 3; ++a) ShowNumber(first + a, v[a]);
  }
}

void DFWDialogLink::FillJointFields() {
  JointConstraint joint;
  Element_GetPivotRecord(element_, &joint);
  for (std::int32_t first : kJointRows) {
    const double* v = JointRow(joint, first);
    for (int a = 0; a < 3; ++a) ShowNumber(first + a, v[a]);
  }
  // LinkJointFlagBit gives a bit number, not a mask, and the shift binds before the &. With flags
  // 5, bit 2 gives 5 >> 2 & 1 = 1, ticked, and bit 1 gives 2 & 1 = 0, clear.
  for (std::int32_t item : kJointBoxes)
    FWSetCheckBoxValue(this, item, (joint.jointFlags >> LinkJointFlagBit(item) & 1u) != 0, nullptr);
}

void DFWDialogLink::Fill() {
  if (!element_) return;
  const std::int32_t mode = Atlas::ObjectNodeLinkMode(element_);
  // Link modes count from 1 and the popup from 0, so mode 1 shows as entry 0; DoControl adds the 1
  // back. The rotation order below is shifted in the same way.
  FWSetPopupValue(this, kLinkMode, mode - 1, nullptr);
  if (auto* pages = FWFindControl<Group>(this, kModePages)) pages->SelectBranch(LinkModePage(mode));
  ShowFlagBoxes();
  const bool joint = LinkKindHasJoint(element_);
  // A kind without a joint has no rotation order to show, so the popup rests on entry 0 and is
  // made inactive.
  FWSetPopupValue(this, kRotationOrder, joint ? Element_GetRotationMode(element_) - 1 : 0, nullptr);
  Dialog_SetControlActive(this, kRotationOrder, joint);
  FillLinkFields();
  FillJointFields();
  // The entry is remembered so that ChooseJointType can tell a new choice from the same one and
  // can put the popup back when its question is cancelled.
  jointEntry_ = LinkJointTypeEntry(element_);
  FWSetPopupValue(this, kJointType, jointEntry_, nullptr);
  Dialog_SetControlActive(this, kJointType, joint);
  if (auto* picture = FWFindControl<PictureBox>(this, kJointPicture)) picture->SetPicture(LinkJointTypeIcon(element_));
  FillPhysics();
  DialogPreview_SyncProjectionButton(preview_.get(), kProjectionButton);
  if (preview_) preview_->RestartDrawing();
  InvalidateRect(nullptr);
}

void DFWDialogLink::FillPhysics() {
  const RigidBodyProperties* p = RigidBodyPropertiesOf(element_);
  Dialog_SetControlVisible(this, kPhysicsGroup, p != nullptr);
  // With no properties the group is hidden, but the states are still updated, which leaves the
  // controls that depend on the body kind inactive.
  if (!p) {
    UpdatePhysicsState();
    return;
  }
  FWSetPopupValue(this, kBodyKind, p->kind, nullptr);
  ShowNumber(kDensity, p->density);
  ShowNumber(kFriction, p->friction);
  ShowNumber(kMargin, p->margin);
  ShowNumber(kRestitution, p->restitution);
  ShowNumber(kDamping, p->damping);
  FWSetCheckBoxValue(this, kRebuildShape, p->rebuildShape, nullptr);
  FWSetCheckBoxValue(this, kStartAsleep, p->startAsleep, nullptr);
  UpdatePhysicsState();
  FillExclusionPopup();
}

void DFWDialogLink::UpdatePhysicsState() {
  // Density, start asleep and damping apply to dynamic bodies only, and rebuilding the shape to
  // kinematic ones. Without properties both tests are false. Friction, margin and restitution are
  // not touched, as they do not depend on the kind.
  const RigidBodyProperties* p = RigidBodyPropertiesOf(element_);
  const bool dynamic = p && p->kind == kRigidBodyDynamic, kinematic = p && p->kind == kRigidBodyKinematic;
  for (std::int32_t item : {kDensity, kStartAsleep, kDamping}) Dialog_SetControlActive(this, item, dynamic);
  Dialog_SetControlActive(this, kRebuildShape, kinematic);
}

void DFWDialogLink::FillExclusionPopup() {
  auto* popup = FWFindControl<Popup>(this, kExclusion);
  const RigidBodyProperties* p = RigidBodyPropertiesOf(element_);
  if (!popup || !p) return;
  // The menu stays in the unique_ptr until it is complete, so if memory runs out while it is
  // built, the part already made is freed and the popup keeps the menu it had. The selection below
  // is made in either case.
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    FWDynamicString none;
    GetIndStringToFWString(none, kNoneTexts, kNoneEntry);
    // The item numbers have to match the exclusion codes, because the code itself is used to
    // select the entry and DoControl decodes the chosen number. None is 1, the parent 2, and the
    // selection sets start at 4, after the separator.
    menu->AppendItem(new FWOpItem(none, 1, 0));
    menu->AppendItem(new FWOpItem("Parent", 2, 0));
    if (SelectionSet_ListHead()) {
      menu->AppendItem(new FWOpItem("", 3, kOpSeparator));
      SelectionSetPopup_AppendSets(menu.get(), 4);
    }
    popup->SetMenu(menu.release(), true);
  } catch (const std::bad_alloc&) {
  }
  popup->SelectItem(RigidBodyPropertiesExclusionCode(p));
}

void DFWDialogLink::DragUpdate(std::int32_t what, const double* values) {
  // Only the shown numbers change here, not the element. Codes 1 and 3 bring three values for a
  // whole row, while 20 to 22 bring one value for a single rotation axis: 21 puts values[0] into
  // the second rotation field. Other codes are ignored.
  if (!values) return;
  if (what == 1) {
    for (int a = 0; a < 3; ++a) ShowNumber(kLinkOffsetX + a, values[a]);
  } else if (what == 3) {
    for (int a = 0; a < 3; ++a) ShowNumber(kLinkRotationX + a, values[a]);
  } else if (what >= 20 && what <= 22) {
    ShowNumber(kLinkRotationX + what - 20, values[0]);
  }
}

// --- Number fields.

bool DFWDialogLink::EditLinkField(std::int32_t item) {
  const std::int32_t first = RowOf(kLinkFieldRows, item);
  // False means that the item is not one of these fields, so HandleControl tries the next group.
  // True means that it was dealt with, even if no new value was taken.
  if (!first) return false;
  HierarchyLink link;
  Element_GetBaseFrame(element_, &link);
  double value = LinkRow(link, first)[item - first];
  if (!Dialog_GetFloatField(this, item, kAnyValue, value, nullptr)) return true;
  const HierarchyLink old = link;
  LinkRow(link, first)[item - first] = value;
  Undo_BeginStep();
  RecordObject(element_, kLinkField, sizeof old, &old);
  // The link has to be stored before LinkApplyDialog, which reads it back from the element. Only a
  // changed link offset goes that way; a rotation or pivot offset is stored as typed. Both calls
  // lie inside the step, so one undo takes back the number together with the shifted position
  // keys.
  Element_SetBaseFrame(element_, link);
  LinkQueuePositionChannels(element_);
  if (first == kLinkOffsetX) LinkApplyDialog(element_);
  Undo_EndStep();
  // LinkApplyDialog may have replaced the pivot offset, so its fields are filled again along with
  // the others.
  if (first == kLinkOffsetX) FillLinkFields();
  ReframePreview();
  return true;
}

bool DFWDialogLink::EditJointField(std::int32_t item) {
  const std::int32_t first = RowOf(kJointRows, item);
  if (!first) return false;
  JointConstraint joint;
  Element_GetPivotRecord(element_, &joint);
  double value = JointRow(joint, first)[item - first];
  // Stiffness and viscosity may not be negative. Limits and centres may, since they can lie on
  // either side of zero.
  const std::int32_t rule = first == kStiffnessX || first == kViscosityX ? kNotNegative : kAnyValue;
  if (!Dialog_GetFloatField(this, item, rule, value, nullptr)) return true;
  const JointConstraint old = joint;
  JointRow(joint, first)[item - first] = value;
  const bool limit = first == kRotationMinX || first == kRotationMaxX || first == kPositionMinX ||
                     first == kPositionMaxX;
  // The limits are put in order after the new number is in the record and before the record is
  // stored, so the element gets the ordered pair. The last argument is the axis, 0 to 2. The
  // fields are filled again below because ordering can alter more than the edited number.
  if (limit) LinkOrderLimits(joint, first == kRotationMinX || first == kRotationMaxX, item - first);
  Undo_BeginStep();
  RecordObject(element_, kJointField, sizeof old, &old);
  Element_SetPivotRecord(element_, joint);
  LinkQueuePositionChannels(element_);
  Undo_EndStep();
  if (limit) FillJointFields();
  return true;
}

bool DFWDialogLink::EditPhysicsField(std::int32_t item) {
  RigidBodyProperties* p = RigidBodyPropertiesOf(element_);
  if (!p) return false;
  if (item == kDensity) {
    double v = p->density;
    if (!Dialog_GetFloatField(this, item, kNotNegative, v, nullptr)) return true;
    Undo_BeginStep();
    // Here p points at the element's live properties, not at a copy, so undo has to be recorded
    // before the assignment; afterwards the old value would be gone.
    RigidBodyPropertiesRecordUndo(p, element_);
    p->density = v;
    Undo_EndStep();
    return true;
  }
  for (const RangedField& f : kRangedFields) {
    if (f.item != item) continue;
    double v = item == kFriction ? p->friction : item == kMargin ? p->margin : item == kRestitution ? p->restitution
                                                                                                    : p->damping;
    if (!Dialog_GetRangedFloatField(this, item, kNotNegative, v, 0, f.maximum, f.suggested, FWDynamicString(f.name),
                                    nullptr))
      return true;
    Undo_BeginStep();
    RigidBodyPropertiesRecordUndo(p, element_);
    if (item == kFriction) p->friction = v;
    else if (item == kMargin) p->margin = v;
    else if (item == kRestitution) p->restitution = float(v);
    else p->damping = v;
    Undo_EndStep();
    return true;
  }
  return false;
}

void DFWDialogLink::HandleControl(FWView* view) {
  // The base class goes first, even when no element is bound. The three edit methods are then
  // tried in turn, and the first that knows the item ends the search.
  TWDialog::HandleControl(view);
  if (!view || !element_) return;
  const std::int32_t item = view->GetItemId();
  if (!EditLinkField(item) && !EditJointField(item)) EditPhysicsField(item);
}

// --- Other controls.

void DFWDialogLink::ChooseJointType() {
  const std::int32_t entry = FWGetPopupValue(this, kJointType);
  JointConstraint joint;
  Element_GetPivotRecord(element_, &joint);
  std::int32_t type = joint.jointType;
  // Entries from 1 up stand for the fixed types, one higher than the type itself: entry 3 gives
  // type 2. Choosing the entry already shown does nothing.
  if (entry >= 1) {
    if (entry == jointEntry_) return;
    type = entry - 1;
  } else {
    // Any lower entry asks for a custom set of locks, starting from those of the present type. It
    // is not compared with jointEntry_, so an element that already has a custom set can be asked
    // about again. Cancelling puts the popup back and records no step.
    std::uint32_t mask = std::uint32_t(JointTypeToLockMask(joint.jointType));
    if (!AskForMovement(mask)) {
      FWSetPopupValue(this, kJointType, jointEntry_, nullptr);
      return;
    }
    // The added bit marks the number as a set of locks, which keeps it apart from the small
    // numbers of the fixed types.
    type = std::int32_t(mask) | kJointMaskBit;
  }
  Undo_BeginStep();
  LinkSetJointType(element_, type);
  Undo_EndStep();
  // The entry is read back from the element, so the popup and the picture show the type as it was
  // stored.
  jointEntry_ = LinkJointTypeEntry(element_);
  FWSetPopupValue(this, kJointType, jointEntry_, nullptr);
  if (auto* picture = FWFindControl<PictureBox>(this, kJointPicture)) picture->SetPicture(LinkJointTypeIcon(element_));
  Dialog_InvalidateControl(this, kJointPicture);
}

void DFWDialogLink::LimitButton(std::int32_t item) {
  if (!LinkKindHasJoint(element_)) return;
  const bool centre = item >= 59 && item <= 61;
  FWView* button = ViewMngr().FindViewById(item);
  // The point stays at the origin if the button is not found. FWPoint takes the vertical
  // coordinate first, so bottom and then left places the menu under the button's left edge.
  FWPoint below(0, 0);
  if (button) {
    const FWRect r = button->GetFrame();
    below = FWPoint(std::int16_t(r.bottom), std::int16_t(r.left));
    LocalToGlobal(below);
  }
  // The low 16 bits hold the chosen item: 0x01050002 gives 2. LinkLimitActionCode combines it with
  // the button, and a code of 0 ends the method before an undo step is opened.
  const std::int32_t chosen = ShowPreviewMenuResource(centre ? kCentreMenu : kLimitMenu, below, nullptr) & 0xffff;
  const int code = LinkLimitActionCode(item, chosen);
  if (!code) return;
  Undo_BeginStep();
  LinkSetFromCurrentPose(element_, code);
  Undo_EndStep();
  FillJointFields();
}

void DFWDialogLink::ProjectionButton(FWView* button) {
  const FWRect r = button->GetFrame();
  FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
  LocalToGlobal(below);
  const std::int32_t kind = ShowPreviewMenuResource(kPreviewProjectionMenu, below, nullptr) & 0xffff;
  // Zero means that nothing was chosen. The new kind has to be set before ViewKindChanged is
  // called, and the button is matched to it afterwards.
  if (kind && kind != preview_->viewKind) {
    preview_->viewKind = kind;
    preview_->ViewKindChanged();
    DialogPreview_SyncProjectionButton(preview_.get(), kProjectionButton);
    Dialog_InvalidateControl(this, kPreviewArea);
  }
}

bool DFWDialogLink::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !element_) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  RigidBodyProperties* p = RigidBodyPropertiesOf(element_);
  // This uses p without a test, so it may be called only where p is known not to be null, as in
  // the cases below. It must also run before the property is written.
  const auto record = [&] { RigidBodyPropertiesRecordUndo(p, element_); };
  switch (item) {
    case kRotationOrder:
      Undo_BeginStep();
      LinkSetRotationOrder(element_, FWGetPopupValue(this, item) + 1);
      Undo_EndStep();
      return true;
    case kLinkMode: {
      const std::int32_t mode = FWGetPopupValue(this, item) + 1;
      Undo_BeginStep();
      const bool changed = LinkSetMode(element_, mode);
      Undo_EndStep();
      // The page and the boxes are brought up to date only if the mode was really changed;
      // otherwise the page shown stays.
      if (changed) {
        if (auto* pages = FWFindControl<Group>(this, kModePages)) pages->SelectBranch(LinkModePage(mode));
        ShowFlagBoxes();
      }
      return true;
    }
    case 27: case 28: case 29: case 30: case 31: case 33: case 34: case 35: case 36:
      Undo_BeginStep();
      LinkSetFlagBox(element_, item, FWGetCheckBoxValue(this, item));
      Undo_EndStep();
      ShowFlagBoxes();
      return true;
    case kJointType: ChooseJointType(); return true;
    case kOffsetPreset:
    case kRotationPreset:
      Undo_BeginStep();
      LinkApplyPreset(element_, FWGetPopupValue(this, item) + 1, item == kOffsetPreset ? 1 : 2);
      Undo_EndStep();
      // A preset writes several numbers at once, so the link fields and the view are taken afresh
      // from the element.
      FillLinkFields();
      ReframePreview();
      return true;
    case kPositionLimitsOn: case kRotationLimitsOn: case kStiffnessOn: case kViscosityOn:
      Undo_BeginStep();
      LinkSetJointFlagBox(element_, item, FWGetCheckBoxValue(this, item));
      Undo_EndStep();
      return true;
    case kBodyKind:
      if (p && FWGetPopupValue(this, item) != p->kind) {
        Undo_BeginStep();
        record();
        p->kind = FWGetPopupValue(this, item);
        Undo_EndStep();
      }
      UpdatePhysicsState();
      return true;
    case kExclusion:
      if (p && FWGetPopupValue(this, item) != RigidBodyPropertiesExclusionCode(p)) {
        Undo_BeginStep();
        record();
        RigidBodyPropertiesDecodeExclusion(p, FWGetPopupValue(this, item));
        Undo_EndStep();
      }
      return true;
    case kRebuildShape:
    case kStartAsleep: {
      const bool on = FWGetCheckBoxValue(this, item);
      // With no properties the pointer is null and the click is swallowed. An unchanged value
      // opens no undo step.
      bool* field = !p ? nullptr : item == kRebuildShape ? &p->rebuildShape : &p->startAsleep;
      if (field && *field != on) {
        Undo_BeginStep();
        record();
        *field = on;
        Undo_EndStep();
      }
      return true;
    }
    case kPreviewArea: {
      FWPoint at;
      FWGetGlobalMouse(at);
      GlobalToLocal(at);
      PreviewClick(at);
      return true;
    }
    case kProjectionButton: ProjectionButton(view); return true;
    case kFilterButton: {
      const FWRect r = view->GetFrame();
      FWPoint below(std::int16_t(r.bottom), std::int16_t(r.left));
      LocalToGlobal(below);
      if (ShowPreviewMenu(preview_.get(), below)) Dialog_InvalidateControl(this, kPreviewArea);
      return true;
    }
    case kViewDragButton: {
      FWPoint at;
      FWGetGlobalMouse(at);
      GnomeAction action(gizmo_.get(), element_);
      ZoomButtonClick(preview_.get(), at, ModifierKeysHeld(), &action, kPreviewMask);
      Dialog_InvalidateControl(this, kPreviewArea);
      return true;
    }
    default:
      // Five groups of three buttons, one button per axis, set a limit or a centre from the pose.
      // Items 59 to 61 are the centres and get their own menu in LimitButton.
      if ((item >= 44 && item <= 46) || (item >= 52 && item <= 54) || (item >= 59 && item <= 61) ||
          (item >= 77 && item <= 79) || (item >= 84 && item <= 86)) {
        LimitButton(item);
        return true;
      }
      return TWDialog::DoControl(control);
  }
}

bool DFWDialogLink::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !element_) return TWDialog::DoControlContextClick(control);
  const std::int32_t item = view->GetItemId();
  if (item == kPreviewArea) {
    FWPoint at;
    FWGetGlobalMouse(at);
    GlobalToLocal(at);
    PreviewClick(at);
    return true;
  }
  if (!CopiesSetting(item)) return TWDialog::DoControlContextClick(control);
  ApplyToOthersServices* others = ApplyToOthers::Get();
  if (!others) return true;
  // The popup value has to be in place before the run starts, because CopyToOther reads it for
  // every element it is called on. The single step around the run makes one undo take back the
  // copies on all of them.
  CopyEntry() = item == kOffsetPreset || item == kRotationPreset ? FWGetPopupValue(this, item) : 0;
  Undo_BeginStep();
  others->ApplyToOthersAnyKind(CopyToOther, ModifierKeysHeld(), element_, item);
  Undo_EndStep();
  return true;
}

// --- The preview.

void DFWDialogLink::PreviewClick(FWPoint at) {
  if (!preview_ || !element_) return;
  // The double click is read before any menu or drag can run, and is used further down by the
  // navigation.
  const bool twice = IsDoubleClick();
  DialogDrawEngine3D* view = preview_.get();
  if (view->viewKind < 1 || view->viewKind > 7) {
    FillLinkFields();
    return;
  }
  const std::uint32_t keys = ModifierKeysHeld();
  // The view gets the first claim on the click: the tool, the modifier keys and the kind of view
  // may turn it into a reset or a navigation, and then the element is not changed. Only a click
  // that neither takes reaches the gizmo.
  const PreviewNavigation choice = DialogPreview_ChooseNavigation(view->viewKind, App_ToolState().current, keys);
  GnomeAction action(gizmo_.get(), element_);
  if (choice == PreviewNavigation::kResetView) {
    DialogPreview_ResetView(view);
    Dialog_InvalidateControl(this, kPreviewArea);
    return;
  }
  if (DialogPreview_Navigate(choice, view, at, &action, kPreviewMask, twice)) {
    Dialog_InvalidateControl(this, kPreviewArea);
    return;
  }
  bool changed = false;
  // The step is open before the drag starts, so that whatever the drag records and the later shift
  // by LinkApplyDialog are undone together.
  Undo_BeginStep();
  changed = LinkGizmoClick(view, gizmo_.get(), element_, at, keys,
                           [this](std::int32_t what, const double* values) { DragUpdate(what, values); });
  if (changed) {
    LinkApplyDialog(element_);
    Element_PostChange(12, reinterpret_cast<ChangeObject>(std::intptr_t(kDialogLink)), 0x7ffff0ff);
    Element_PostChange(1, element_, 0x7fffff00);
  }
  Undo_EndStep();
  // Filled even when nothing changed, since the drag may have put passing values into the fields
  // through DragUpdate.
  FillLinkFields();
  preview_->RestartDrawing();
  Dialog_InvalidateControl(this, kPreviewArea);
}

void DFWDialogLink::DrawUserView(FWDrawContext*, FWView* view) {
  // Kinds outside 1 to 7 are not drawn here, the same range in which PreviewClick accepts a click.
  if (!view || view->GetItemId() != kPreviewArea || !preview_) return;
  if (preview_->viewKind < 1 || preview_->viewKind > 7) return;
  // A finished picture stays; a new or resumed one gets the gizmo on top.
  if (!preview_->Draw(kPreviewMask)) return;
  // The gizmo has to be drawn between Draw and EndScene, while the scene is still open.
  if (gizmo_) LinkGizmoDraw(preview_.get(), gizmo_.get(), element_, nullptr);
  preview_->EndScene();
}

void DFWDialogLink::Notice_RedrawPreview() {
  if (preview_) preview_->RestartDrawing();
  Dialog_InvalidateControl(this, kPreviewArea);
}

bool DFWDialogLink::DoWindowKey(FWEvent* event) {
  if (!event || event->IsControlDown() || !preview_) return false;
  // The low byte of the message is the character, so 0x0F72 gives 0x72, an 'r'. Returning false
  // leaves the key to others; keys with Control held are left that way too.
  const int c = event->message & 0xff;
  if (c == 1 || c == '=' || c == '[' || c == ']') {
    DialogPreview_ResetView(preview_.get());
    Dialog_InvalidateControl(this, kPreviewArea);
    return true;
  }
  if (c == 'r' || c == 'R') {
    App_CancelToolMode(true);
    return true;
  }
  if (c == 't' || c == 'T') {
    App_CancelToolMode(false);
    return true;
  }
  return false;
}

bool DFWDialogLink::Resized() {
  // The controls are moved first, because the preview's new frame is read from its item, which
  // would otherwise still give the old size.
  resize_->Apply(GetContentRect());
  if (preview_) preview_->SetFrame(FWItemFrame(this, kPreviewArea), false, kPreviewMask);
  SaveBounds();
  InvalidateRect(nullptr);
  return true;
}

bool DFWDialogLink::GetToolTip(FWPoint point, FWString& tip) {
  static constexpr struct {
    std::int32_t item;
    std::int16_t text;
  } kTips[] = {{kProjectionButton, 1}, {kFilterButton, 3}, {kViewDragButton, 2}};
  for (const auto& t : kTips) {
    // The first button whose frame holds the point gives the text. A button that is not found is
    // skipped, and tip is left alone when none matches.
    FWView* v = ViewMngr().FindViewById(t.item);
    if (v && v->GetFrame().Contains(point)) {
      GetIndStringToFWString(tip, kToolTips, t.text);
      return true;
    }
  }
  return false;
}

// --- The process-wide dialog.

bool LinkDialogCreate() { return Instance::Create(); }
void LinkDialogDestroy() { Instance::Destroy(); }
DFWDialogLink* LinkDialog() { return Instance::Get(); }
void LinkDialogShow(Element* element) { Instance::Show(element); }
void LinkDialogSetElement(Element* element) { Instance::SetElement(element); }
void LinkDialogClose() { Instance::Close(); }

void LinkDialogForgetElement() {
  // The dialog itself stays; it only lets go of its element, so it does not keep a pointer to one
  // that is going away.
  if (D* d = Instance::Get()) d->SetElement(nullptr);
}

bool LinkDialogHasElement(const Element* element) { return Instance::Has(element); }
Element* LinkDialogElement() { return Instance::Shown(); }
void LinkDialogRefresh() { Instance::Refresh(); }

void LinkDialogReframePreview() {
  if (D* d = Instance::Get()) d->ReframePreview();
}

void LinkDialogUpdateTitle() {
  if (D* d = Instance::Get()) d->UpdateTitle();
}

void LinkDialogDragUpdate(std::int32_t what, const double* values) {
  D* d = Instance::Get();
  // DragUpdate does not ask whether the dialog is visible or has an element, so that is tested
  // here; a drag elsewhere can report its values without knowing about the dialog.
  if (d && d->IsVisible() && d->ShownElement()) d->DragUpdate(what, values);
}

void LinkDialog_Install() { Instance::InstallEditor(); }
