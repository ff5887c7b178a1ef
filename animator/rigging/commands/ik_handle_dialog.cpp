/*
 * Shows one IK handle in a dialog and writes each edit back to it. Fill evaluates the handle and
 * copies its state into the controls; number fields come back through HandleControl, while boxes,
 * popups and the chain list come back through DoControl. Most setting changes follow one order:
 * leave if nothing changes, open an undo step, record the old value, store the new one, close the
 * step, evaluate the constraints and post notices. A context click sends the same settings through
 * IKHandleCopySettingTo to other handles, inside a single step. The free functions at the end
 * forward to the one dialog held by Instance.
 */
#include "animator/rigging/commands/ik_handle_dialog.h"


#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/element_kind_icons.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_editor_services.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"

namespace {

constexpr std::int32_t kWindowKind = 415;
constexpr std::int32_t kAnyValue = 4;  // number fields take any sign
constexpr std::int32_t kSetWithUndo = 4;
constexpr std::int32_t kPositionPart = 0;
// Undo fields of the handle's settings (the replay restores them).
constexpr std::int32_t kFieldSolver = 21;
constexpr std::int32_t kFieldOptionWord = 23;
constexpr std::int32_t kFieldPositionGoal = 24;
constexpr std::int32_t kFieldOrientationGoal = 25;
constexpr std::int32_t kTwistChannel = 2000;
// In X, Y, Z order: index i pairs with the field kPoleX + i.
constexpr std::int32_t kPoleChannels[3] = {2010, 2020, 2030};

// An element counts as an IK handle when it has a handle record; Instance takes this test as a
// template argument.
bool IsIKHandle(Element* e) { return IKHandle_Record(e) != nullptr; }
using Instance = ElementDialogInstance<DFWDialogIKHandle, IKHandleEditorTag, kViewerIKHandleDialog, IsIKHandle>;

// A channel the element lacks reads as 0, so the field shows 0.
double ChannelValue(Element* e, std::int32_t id) {
  double v = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_GetScalar(c, &v);
  return v;
}

// Does nothing when the element lacks the channel. It opens no undo step itself; the callers put
// one around it.
void SetChannel(Element* e, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, ValueTypeDouble, &value, kSetWithUndo);
}

// Call this inside an open undo step and before the field changes, since it has to catch the old
// value. Without undo services the edit still goes through, unrecorded.
void RecordField(Element* e, std::int32_t field) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(e, field, 4, nullptr);
}

void PostMoved() {
  Element_PostChange(9, nullptr, 0x7ffff000);
  Element_PostChange(1, nullptr, 0x7fffff00);
}

// Evaluates before posting, so whoever acts on the notices finds the solved pose.
void EvaluateAndPost(Element* e) {
  Constraints_EvaluateFor(e);
  PostMoved();
}

// The row keeps the element's id rather than its pointer; a double click looks the element up
// again by that id.
void AddRow(ListBox* list, Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  list->AddItem(name, e->id, FindCachedIcon(ElementKindIconId(e)));
}

}  // namespace

DFWDialogIKHandle::DFWDialogIKHandle() : RiggingElementDialog(kDialogIKHandle, kWindowKind) {}

// FWFindControl wants a dialog that is not const, hence the cast. The result can be null, and the
// callers test for it.
ListBox* DFWDialogIKHandle::Chain() const { return FWFindControl<ListBox>(const_cast<DFWDialogIKHandle*>(this), kChain); }

// An active handle shows its place in the world, taken from row 3 of its matrix; any other shows
// its own position channels. EditTransform reads the position the same way, so a typed X is
// combined with the Y and Z the user sees.
void DFWDialogIKHandle::ShownPosition(double out[3]) {
  if (IKHandleIsActive(element_)) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(element_, &m);
    for (int i = 0; i < 3; ++i) out[i] = m.m[3][i];
  } else {
    Element_GetPosition(element_, nullptr, out);
  }
}

void DFWDialogIKHandle::Fill() {
  IKHandleElement* h = IKHandle_Record(element_);
  if (!h) return;
  // Comes before the controls are read from the element, so the fields show the values of the
  // current frame.
  EvaluateElementsAtCurrentFrame(element_);
  FWSetCheckBoxValue(this, kSolveEnabled, IKHandleFollowOption(element_) != 0, nullptr);
  FWSetCheckBoxValue(this, kShowTwist, (h->optionWord & 1u) != 0, nullptr);
  FWSetCheckBoxValue(this, kShowPole, (h->optionWord & 2u) != 0, nullptr);
  const bool attached = IKHandleIsActive(element_);
  // The mode counts from 1 and the popup from 0: mode 2 shows entry 1, and DoControl adds the 1
  // back when it stores. An active handle has the popup hidden and its value left alone.
  if (!attached)
    FWSetPopupValue(this, kPositionMode, std::int32_t(TransformPart_Mode(Element_GetOptionBits(element_), TransformPosition)) - 1, nullptr);
  Dialog_SetControlVisible(this, kPositionMode, !attached);
  double v[3];
  ShownPosition(v);
  for (int i = 0; i < 3; ++i) ShowNumber(kPositionX + i, v[i]);
  Element_GetRotation(element_, nullptr, v);
  for (int i = 0; i < 3; ++i) ShowNumber(kRotationX + i, v[i]);
  Element_GetScale(element_, nullptr, v);
  for (int i = 0; i < 3; ++i) ShowNumber(kScaleX + i, v[i]);
  FWSetCheckBoxValue(this, kUniformScale, h->scaleOption != 0, nullptr);
  UpdateEditable();
  FWSetPopupValue(this, kSolver, IKHandleGetSolverKind(element_), nullptr);
  FWSetCheckBoxValue(this, kPositionGoal, IKHandleGetOptionA(element_), nullptr);
  FWSetCheckBoxValue(this, kOrientationGoal, IKHandleGetOptionB(element_), nullptr);
  ShowNumber(kTwist, ChannelValue(element_, kTwistChannel));
  for (int i = 0; i < 3; ++i) v[i] = ChannelValue(element_, kPoleChannels[i]);
  // The channels hold the pole vector in the chain's space while the fields show it in the
  // world's; EditPole converts back before storing.
  IKHandlePoleToWorld(element_, v);
  for (int i = 0; i < 3; ++i) ShowNumber(kPoleX + i, v[i]);
  FillChainList();
  InvalidateRect(nullptr);
}

// The pole fields accept input only while Element_TestIKGoalChannels finds nothing for this
// handle.
void DFWDialogIKHandle::UpdateEditable() {
  UpdateTransformFields();
  const bool poleFree = !Element_TestIKGoalChannels(element_);
  for (int i = 0; i < 3; ++i) Dialog_SetControlActive(this, kPoleX + i, poleFree);
}

void DFWDialogIKHandle::FillChainList() {
  ListBox* list = Chain();
  if (!list) return;
  list->RemoveAllItems();
  Element* root = IKHandleGetChainRoot(element_);
  const std::int32_t limit = Element_CountAll() + 1;
  Element* e = IKHandleGetEndEffector(element_);
  for (std::int32_t steps = 0; e && steps < limit; ++steps, e = Element_GetParent(e)) {
    AddRow(list, e);
    // Leaves after adding the row, so the root is listed too, unlike in IKHandleResetPose. A root
    // that is null or no ancestor lets the list run up to the topmost parent.
    if (e == root) break;
  }
}

// Only the fields change here; nothing is stored. The base class gets the code first, and what it
// does not take is twist (60, one value) or pole (61, three values).
void DFWDialogIKHandle::ShowDragValues(std::int32_t code, const double* values) {
  if (ShowTransformDrag(code, values)) return;
  if (code == 60) ShowNumber(kTwist, values[0]);
  else if (code == 61)
    for (int i = 0; i < 3; ++i) ShowNumber(kPoleX + i, values[i]);
}

// Reads the handle record without a test; HandleControl has made sure there is one.
void DFWDialogIKHandle::EditTransform(std::int32_t item, double value) {
  double shown[3];
  ShownPosition(shown);
  EditTransformField(item, value, shown, IKHandle_Record(element_)->scaleOption != 0);
}

// Changes one component in world space and converts the whole vector back. Item 26 replaces v[1],
// for example, but the conversion can alter all three stored numbers, so all three channels are
// written, in one undo step.
void DFWDialogIKHandle::EditPole(std::int32_t item, double value) {
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = ChannelValue(element_, kPoleChannels[i]);
  IKHandlePoleToWorld(element_, v);
  v[item - kPoleX] = value;
  IKHandlePoleToChain(element_, v);
  Undo_BeginStep();
  SetChannel(element_, kPoleChannels[1], v[1]);
  SetChannel(element_, kPoleChannels[2], v[2]);
  SetChannel(element_, kPoleChannels[0], v[0]);
  Undo_EndStep();
}

void DFWDialogIKHandle::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  // Checked after the base class has had its turn, because the dialog may show no handle.
  if (!view || !IKHandle_Record(element_)) return;
  const std::int32_t item = view->GetItemId();
  const bool transform = IsTransformField(item);
  const bool pole = item >= kPoleX && item < kPoleX + 3;
  if (!transform && !pole && item != kTwist) return;
  double value = 0;
  // Text that gives no number leaves the handle as it was.
  if (!Dialog_GetFloatField(this, item, kAnyValue, value, nullptr)) return;
  // Transform fields leave here: EditTransform does all their work, and the evaluation at the end
  // serves only pole and twist.
  if (transform) {
    EditTransform(item, value);
    return;
  }
  if (pole) {
    EditPole(item, value);
  } else {
    Undo_BeginStep();
    SetChannel(element_, kTwistChannel, value);
    Undo_EndStep();
  }
  EvaluateAndPost(element_);
}

// Clearing bit 2 in the word 3 gives 3 & ~2 = 1. An unchanged word returns before the undo step
// opens, so no empty step is made. The bits only steer what the views draw, so notices are enough
// and nothing is evaluated.
void DFWDialogIKHandle::SetOptionBit(std::uint32_t bit, bool on) {
  IKHandleElement* h = IKHandle_Record(element_);
  const std::uint32_t word = on ? h->optionWord | bit : h->optionWord & ~bit;
  if (word == h->optionWord) return;
  Undo_BeginStep();
  RecordField(element_, kFieldOptionWord);
  h->optionWord = word;
  Undo_EndStep();
  PostMoved();
}

bool DFWDialogIKHandle::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  IKHandleElement* h = IKHandle_Record(element_);
  if (!view || !h) return TWDialog::DoControl(control);
  const std::int32_t item = view->GetItemId();
  switch (item) {
    case kPositionMode:
      if (!IKHandleIsActive(element_))
        Element_SetTransformMode(element_, kPositionPart, std::uint32_t(FWGetPopupValue(this, item) + 1));
      return true;
    case kUniformScale: {
      // A view option of the dialog's own: kept without an undo entry.
      h->scaleOption = FWGetCheckBoxValue(this, item) ? 1 : 0;
      return true;
    }
    case kSolver: {
      const std::int32_t kind = FWGetPopupValue(this, item);
      // Choosing the entry already in force must not cost an undo step.
      if (kind == IKHandleGetSolverKind(element_)) return true;
      Undo_BeginStep();
      RecordField(element_, kFieldSolver);
      IKHandleSetSolver(element_, kind);
      Undo_EndStep();
      EvaluateAndPost(element_);
      return true;
    }
    case kPositionGoal:
    case kOrientationGoal: {
      const bool on = FWGetCheckBoxValue(this, item);
      // Both goals share this path; a picks option A with its undo field, otherwise option B with
      // its own.
      const bool a = item == kPositionGoal;
      if (on == (a ? IKHandleGetOptionA(element_) : IKHandleGetOptionB(element_))) return true;
      Undo_BeginStep();
      RecordField(element_, a ? kFieldPositionGoal : kFieldOrientationGoal);
      a ? IKHandleSetOptionA(element_, on) : IKHandleSetOptionB(element_, on);
      Undo_EndStep();
      EvaluateAndPost(element_);
      return true;
    }
    case kCapturePose: IKHandleCapturePose(element_); return true;
    case kSolveEnabled: {
      const std::uint8_t on = FWGetCheckBoxValue(this, item) ? 1 : 0;
      if (on == IKHandleFollowOption(element_)) return true;
      IKHandleSetFollowOption(element_, on);
      EvaluateAndPost(element_);
      Element_PostChange(16, nullptr, 0x7ffff0ff);
      return true;
    }
    case kShowTwist:
    case kShowPole: SetOptionBit(item == kShowTwist ? 1u : 2u, FWGetCheckBoxValue(this, item)); return true;
    case kChain:
      // A single click only selects. A double click opens the editor of the first selected row and
      // stops there.
      if (IsDoubleClick()) {
        ListBox* list = Chain();
        for (ListNode<ListBoxItem>* n = list ? list->Items().Head() : nullptr; n; n = n->next) {
          if (!n->item->IsSelected()) continue;
          // Null when no element has the row's id any more; then nothing opens.
          Element* e = Element_FindById(n->item->GetId());
          if (ElementEditorServices* editors = ElementEditors::Get(); editors && e) editors->Element_OpenEditor(e, 0);
          break;
        }
      }
      return true;
    default: return TWDialog::DoControl(control);
  }
}

// Opens no undo step of its own, so the caller has to: DoControlContextClick puts one around the
// calls for all handles. Elements without a handle record, and the source itself, are passed over.
void IKHandleCopySettingTo(Element* source, Element* destination, std::int32_t item) {
  IKHandleElement* s = IKHandle_Record(source);
  IKHandleElement* d = IKHandle_Record(destination);
  if (!s || !d || s == d) return;
  switch (item) {
    case DFWDialogIKHandle::kSolver:
      if (IKHandleGetSolverKind(destination) == IKHandleGetSolverKind(source)) return;
      RecordField(destination, kFieldSolver);
      IKHandleSetSolver(destination, IKHandleGetSolverKind(source));
      EvaluateAndPost(destination);
      return;
    case DFWDialogIKHandle::kPositionGoal:
    case DFWDialogIKHandle::kOrientationGoal: {
      const bool a = item == DFWDialogIKHandle::kPositionGoal;
      const bool on = a ? IKHandleGetOptionA(source) : IKHandleGetOptionB(source);
      if (on == (a ? IKHandleGetOptionA(destination) : IKHandleGetOptionB(destination))) return;
      RecordField(destination, a ? kFieldPositionGoal : kFieldOrientationGoal);
      a ? IKHandleSetOptionA(destination, on) : IKHandleSetOptionB(destination, on);
      EvaluateAndPost(destination);
      return;
    }
    // Takes nothing from the source: the destination captures its own pose.
    case DFWDialogIKHandle::kCapturePose: IKHandleCapturePose(destination); return;
    case DFWDialogIKHandle::kSolveEnabled:
      if (IKHandleFollowOption(destination) == IKHandleFollowOption(source)) return;
      IKHandleSetFollowOption(destination, IKHandleFollowOption(source));
      EvaluateAndPost(destination);
      Element_PostChange(16, nullptr, 0x7ffff0ff);
      return;
    case DFWDialogIKHandle::kShowTwist:
    case DFWDialogIKHandle::kShowPole: {
      const std::uint32_t bit = item == DFWDialogIKHandle::kShowTwist ? 1u : 2u;
      // Replaces one bit and keeps the rest: a destination word of 1 and a source word of 2 with
      // bit 2 give (1 & ~2) | (2 & 2) = 3.
      const std::uint32_t word = (d->optionWord & ~bit) | (s->optionWord & bit);
      if (word == d->optionWord) return;
      RecordField(destination, kFieldOptionWord);
      d->optionWord = word;
      PostMoved();
      return;
    }
    default: return;
  }
}

bool DFWDialogIKHandle::DoControlContextClick(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !IKHandle_Record(element_)) return TWDialog::DoControlContextClick(control);
  const std::int32_t item = view->GetItemId();
  switch (item) {
    case kSolver: case kPositionGoal: case kOrientationGoal: case kCapturePose:
    case kSolveEnabled: case kShowTwist: case kShowPole: {
      ApplyToOthersServices* others = ApplyToOthers::Get();
      // Without the service the click is still used up, so it does not fall through to the base
      // class.
      if (!others) return true;
      ModifierKeyServices* keys = ModifierKeys::Get();
      // One step around every destination, so a single undo puts all the handles back.
      Undo_BeginStep();
      others->ApplyToOthersSameKind(IKHandleCopySettingTo, keys ? keys->GetModifierKeyState() : 0, element_, item);
      Undo_EndStep();
      return true;
    }
    default: return TWDialog::DoControlContextClick(control);
  }
}

bool IKHandleDialogCreate() { return Instance::Create(); }
void IKHandleDialogDestroy() { Instance::Destroy(); }
DFWDialogIKHandle* IKHandleDialog() { return Instance::Get(); }
void IKHandleDialogShow(Element* element) { Instance::Show(element); }
void IKHandleDialogClose() { Instance::Close(); }
bool IKHandleDialogHasElement(const Element* element) { return Instance::Has(element); }
Element* IKHandleDialogElement() { return Instance::Shown(); }

// Refreshes the chain rows alone, not the other fields, and does nothing while the dialog is
// hidden or shows no element.
void IKHandleDialogRefreshIfOpen() {
  DFWDialogIKHandle* d = Instance::Get();
  if (d && d->IsVisible() && d->ShownElement()) d->FillChainList();
}

void IKHandleDialogDragPoint(Element* element, std::int32_t code, const double* values) {
  Instance::DragPoint(element, code, values);
}

void IKHandleDialog_Install() { Instance::InstallEditor(); }
