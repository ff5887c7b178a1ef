/*
 * Shows and edits the skin of one group, held with the dialog itself in two statics that the
 * window, the scene viewer and the free functions share. Opening binds the group, then sets the
 * title and fills the controls from its skin. A changed setting is compared with the stored one or
 * range-checked, changed inside an undo step, and followed by new weights and a redraw. Binding
 * and removing bones go through the rigging functions and then refill the dialog. Start-up has to
 * run before the rest has any effect, and closing forgets the group but keeps the window.
 */
#include "animator/deformers/skin_dialog/skin_dialog.h"

#include <algorithm>
#include <new>
#include <vector>

#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_part_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_show.h"
#include "animator/shell/element_editor_services.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/outline_view.h"
#include "framework/controls/popup.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"

namespace {

constexpr std::int32_t kTitleList = 25500, kTitleItem = 2;
constexpr std::int32_t kRangeList = 25105, kRangeMostBones = 57;
constexpr std::uint32_t kListStyle = 0x21031;
constexpr std::int32_t kChangeRedraw = 1, kChangeDeformation = 9;
constexpr std::uint32_t kRedrawMask = 0x7FFFFF00, kDeformationMask = 0x7FFFF000;
// Sign rules of the number fields: negatives become 0; an integer.
constexpr std::int32_t kRuleNotNegative = 3, kRuleInteger = 1;

enum : std::int32_t {
  kThreshold = 4, kFalloff = 5, kThresholdOn = 6, kMostBones = 8, kRemove = 12, kBind = 13, kUpdate = 15,
  kBoundList = 1011, kDeformingList = 1014,
};

DFWDialogSkin*& TheDialog() {
  static DFWDialogSkin* dialog = nullptr;
  return dialog;
}

// The group is not owned. Closing and shutdown clear the pointer, and the viewer below offers
// Close so that it can be dropped from outside.
Element*& TheGroup() {
  static Element* group = nullptr;
  return group;
}

// Null stands for no group as well as for a group without a skin, so callers need one test for
// both.
SkinData* ShownSkin() { return TheGroup() ? Element_GetSkin(TheGroup()) : nullptr; }

void PostDeformationAndRedraw() {
  Element_PostChange(kChangeDeformation, nullptr, kDeformationMask);
  Element_PostChange(kChangeRedraw, nullptr, kRedrawMask);
}

// The weights follow a settings or bones change at once.
void Reweigh(Element* group) {
  // The weights are marked stale before the geometry is rebuilt, so that the rebuild does not
  // start from weights made for the old settings.
  if (SkinData* skin = Element_GetSkin(group)) SkinData_Invalidate(skin);
  Group_RebuildDerivedGeometry(group);
  PostDeformationAndRedraw();
}

std::vector<Element*> BoundBones(const Element* group) {
  std::vector<Element*> out;
  CollectBonesOfElement(group, out);
  return out;
}

// The bones of the active influences, each once.
std::vector<Element*> DeformingBones(const Element* group) {
  std::vector<SkinInfluence> influences;
  CollectActiveInfluences(group, influences);
  std::vector<Element*> out;
  // A bone can stand in several influences. The first one sets its place in the list: influences
  // of A, B, A give the rows A, B.
  for (const SkinInfluence& in : influences)
    if (std::find(out.begin(), out.end(), in.bone) == out.end()) out.push_back(in.bone);
  return out;
}

void FillList(ListBox* list, const std::vector<Element*>& bones) {
  if (!list) return;
  list->RemoveAllItems();
  // Rows carry the element's id instead of its pointer. Users of a row look the id up again and
  // skip it when nothing is found.
  for (Element* bone : bones) list->AddItem(Element_NameString(bone), Atlas::ObjectNodeID(bone), nullptr);
  list->Relayout();
  list->Invalidate();
}

bool AnySelected(ListBox* list) {
  if (list)
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
      if (n->item->IsSelected()) return true;
  return false;
}

// A double click opens the clicked bone's own dialog.
void OpenClickedBone(ListBox* list) {
  // Plain selection changes arrive by the same route and stop here; only an activated row goes on.
  if (!list || list->GetNotificationKind() != kOutlineActivated) return;
  ListBoxItem* item = list->GetSelectedItem();
  Element* bone = item ? Element_FindById(item->GetId()) : nullptr;
  if (!bone) return;
  if (ElementEditorServices* editors = ElementEditors::Get()) editors->Element_OpenEditor(bone, 0);
}

class SkinDialogViewer final : public SceneViewer {
 public:
  bool Shows(const Atlas::ObjectNode* object) override {
    return TheDialog() && TheDialog()->IsVisible() && object == TheGroup();
  }
  void Close() override { CloseSkinDialog(); }
  void Refresh() override { SkinDialogRebuild(); }
};

class SkinDialogCommands final : public SkinCommandServices {
 public:
  void Skin_RemoveFromSelection() override { SkinRemoveFromSelection(); }
  void SkinDialog_Open(Element* element) override { OpenSkinDialogFor(element); }
};

}  // namespace

DFWDialogSkin::DFWDialogSkin() : TWDialog(kSkinDialogId, 0) {
  // A missing layout or list ends construction with an exception, which SkinDialogStartup turns
  // into having no dialog. Later code can therefore use both list pointers without a test.
  if (!CreateFromLayout()) throw std::bad_alloc();
  bound_ = FWFindControl<ListBox>(this, kBoundList);
  deforming_ = FWFindControl<ListBox>(this, kDeformingList);
  if (!bound_ || !deforming_) throw std::bad_alloc();
  for (ListBox* list : {bound_, deforming_}) {
    list->SetFlags(kListStyle);
    list->CreateScroller();
    list->SetCommandTarget(this);
  }
  SaveBounds();
}

DFWDialogSkin::~DFWDialogSkin() = default;

// The close box only hides the dialog.
bool DFWDialogSkin::CanClose() {
  CloseSkinDialog();
  // False keeps the window from being destroyed: the one made at start-up serves every later
  // opening until shutdown.
  return false;
}

void DFWDialogSkin::DimRemove() { Dialog_SetControlActive(this, kRemove, AnySelected(bound_)); }

void DFWDialogSkin::RefreshLists() {
  Element* group = TheGroup();
  // A group without a skin gets two empty lists, which also clears the rows of the group shown
  // before.
  const bool skinned = group && Element_GetSkin(group);
  FillList(bound_, skinned ? BoundBones(group) : std::vector<Element*>{});
  FillList(deforming_, skinned ? DeformingBones(group) : std::vector<Element*>{});
  DimRemove();
}

void DFWDialogSkin::Rebuild() {
  Element* group = TheGroup();
  if (!group || group->kind != kKindGroup) return;
  SkinData* skin = Element_GetSkin(group);
  // The skin is brought up to date before the lists are filled, as the list of deforming bones is
  // taken from the active influences.
  if (skin) SkinUpdate(skin);
  FWSetEditTextFloat(this, kThreshold, skin ? skin->threshold : 0.0f, nullptr);
  // The skin keeps falloff as 1 to 6 and the popup counts from 0, so falloff 3 shows as row 2. A
  // stored 9 would show as row 5, the last.
  FWSetPopupValue(this, kFalloff, skin ? std::clamp(skin->falloff - 1, 0, 5) : 0, nullptr);
  FWSetEditTextLong(this, kMostBones, skin ? skin->maxInfluences : 0, nullptr);
  // The switch is shown as kept, so that a skin saved with it off opens off.
  FWSetCheckBoxValue(this, kThresholdOn, skin && skin->thresholdOn, nullptr);
  // Bind is left out because it is how a group without a skin gets one; Remove follows the list
  // selection in DimRemove.
  for (std::int32_t id : {kThreshold, kFalloff, kThresholdOn, kMostBones, kUpdate})
    Dialog_SetControlActive(this, id, skin != nullptr);
  RefreshLists();
  InvalidateRect(nullptr);
}

template <class Change>
void DFWDialogSkin::ChangeSetting(Change change) {
  Element* group = TheGroup();
  SkinData* skin = ShownSkin();
  if (!skin) return;
  {
    // The skin is recorded before the change, or undo would bring back the new value. The step
    // closes with this block, before the weights are made again.
    SceneUndoStep step;
    Undo_RecordSkin(group);
    change(*skin);
  }
  Reweigh(group);
}

void DFWDialogSkin::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  SkinData* skin = ShownSkin();
  if (!skin || !view) return;
  switch (view->GetItemId()) {
    case kThreshold: {
      // Starts from the stored value. A field left at the same threshold makes no undo step and no
      // new weights.
      double threshold = skin->threshold;
      if (Dialog_GetFloatField(this, kThreshold, kRuleNotNegative, threshold, nullptr) && threshold != skin->threshold)
        ChangeSetting([threshold](SkinData& s) { s.threshold = threshold; });
      break;
    }
    case kMostBones: {
      std::int32_t most = skin->maxInfluences;
      FWDynamicString name;
      GetIndStringToFWString(name, kRangeList, kRangeMostBones);
      // Accepts 2 and up; the name is for the range message. With 5 stored, typing 1 is refused
      // and both the skin and the field stay at 5.
      if (Dialog_GetRangedIntField(this, kMostBones, kRuleInteger, most, 2, 2147483647, skin->maxInfluences, name,
                                   nullptr))
        ChangeSetting([most](SkinData& s) { s.maxInfluences = most; });
      break;
    }
    default: break;
  }
}

void DFWDialogSkin::RemoveChosenBones() {
  Element* group = TheGroup();
  std::vector<Element*> chosen;
  // The chosen bones are gathered before anything is unbound, since refilling the list replaces
  // the rows that hold the selection.
  for (ListNode<ListBoxItem>* n = bound_->Items().Head(); n; n = n->next)
    if (n->item->IsSelected())
      if (Element* bone = Element_FindById(n->item->GetId())) chosen.push_back(bone);
  bool removed = false;
  bool left = false;
  {
    SceneUndoStep step;
    // The call comes before `|| removed` so that it runs for every bone; the other order would
    // stop unbinding after the first success.
    for (Element* bone : chosen) removed = SkinUnbindBone(bone, group) || removed;
    if (!removed) return;
    // Checked inside the step, so that dropping the skin with its last bone is undone together
    // with the unbinding.
    left = ElementHasBoneInfluence(group);
    // Without bones the group keeps no skin.
    if (!left) SkinRemoveSkinData(group);
  }
  // While bones are left the settings stand, and only the lists need refilling, after the skin is
  // updated for them. Without a skin the whole dialog is rebuilt to show zeros and inactive
  // controls.
  if (left) {
    if (SkinData* skin = ShownSkin()) {
      SkinData_Invalidate(skin);
      SkinUpdate(skin);
    }
    RefreshLists();
  } else {
    Rebuild();
  }
  Group_RebuildDerivedGeometry(group);
  PostDeformationAndRedraw();
}

bool DFWDialogSkin::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  Element* group = TheGroup();
  if (!view || !group) return false;
  const std::int32_t item = view->GetItemId();
  // Binding makes the skin of a group that has none.
  if (item == kBind) {
    const int mode = FWGetModifiers() & kAltModifier ? 2 : 1;
    if (SkinBindBones(group, mode)) Rebuild();
    return true;
  }
  SkinData* skin = ShownSkin();
  if (!skin) return false;
  switch (item) {
    case kFalloff: {
      // Turns the popup row back into the stored code, row 0 into 1. Choosing the row already in
      // force changes nothing and records no undo.
      const std::int32_t code = FWGetPopupValue(this, kFalloff) + 1;
      if (code != skin->falloff) ChangeSetting([code](SkinData& s) { s.falloff = code; });
      break;
    }
    case kThresholdOn: {
      const std::uint8_t on = FWGetCheckBoxValue(this, kThresholdOn) ? 1 : 0;
      if (on != skin->thresholdOn) ChangeSetting([on](SkinData& s) { s.thresholdOn = on; });
      break;
    }
    // No undo step here: the settings and bindings stay the same and only what follows from them
    // is made again.
    case kUpdate: Reweigh(group); break;
    case kRemove: RemoveChosenBones(); break;
    case kBoundList:
      OpenClickedBone(bound_);
      DimRemove();
      break;
    case kDeformingList: OpenClickedBone(deforming_); break;
    default: return false;
  }
  return true;
}

bool DFWDialogSkin::Notice_IsCurrent(const Element* element) { return IsSkinDialogElement(element); }
void DFWDialogSkin::Notice_MakeCurrent(Element* element) { SkinDialogBind(element); }
void DFWDialogSkin::Notice_UpdateTitle() { CreateSkinDialog(); }
void DFWDialogSkin::Notice_Refresh() { Rebuild(); }
void DFWDialogSkin::Notice_Update() { Rebuild(); }
// Binds, removals and their undo ask the dialog to redraw: its lists and
// fields show the skin as it is now.
void DFWDialogSkin::Notice_Redraw() {
  if (IsVisible()) Rebuild();
}

// ---------------------------------------------------------------------------
// Module operations

bool SkinDialogStartup() {
  // Static because the registration keeps its address after this function returns.
  static SkinDialogViewer viewer;
  TheGroup() = nullptr;
  try {
    TheDialog() = new DFWDialogSkin;
    SceneViewer_Register(kViewerSkinDialog, &viewer);
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void SkinDialogShutdown() {
  // The viewer is unregistered before the dialog is deleted, so the scene has no way left to reach
  // the dialog through it.
  SceneViewer_Register(kViewerSkinDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheGroup() = nullptr;
}

DFWDialogSkin* SkinDialog() { return TheDialog(); }

void SkinDialogBind(Element* element) {
  // Done before the group changes: HandleControl finds its skin through TheGroup, so a pending
  // entry must be handled while the former group is still set.
  if (DFWDialogSkin* d = TheDialog()) d->FlushPendingControl();
  if (!element || element->kind == kKindGroup) TheGroup() = element;
}

void OpenSkinDialogFor(Element* element) {
  DFWDialogSkin* d = TheDialog();
  if (!d) return;
  // The second function reads the group that the first one sets, so binding has to come before it.
  // An element that is no group leaves the former group to be shown.
  ElementDialog_ShowFor(
      d, element, [&] { SkinDialogBind(element); },
      [] {
        CreateSkinDialog();
        SkinDialogRebuild();
      });
}

void CreateSkinDialog() {
  DFWDialogSkin* d = TheDialog();
  if (!d) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, kTitleItem);
  title.SubstituteParam(TheGroup() ? Element_NameString(TheGroup()) : FWDynamicString(""), 0);
  d->SetTitle(title, true);
}

void SkinDialogRebuild() {
  if (DFWDialogSkin* d = TheDialog()) d->Rebuild();
}

void SkinDialogRefreshLists() {
  DFWDialogSkin* d = TheDialog();
  // Does nothing once the skin is gone, so the old rows stay until a Rebuild empties them.
  if (d && d->IsVisible() && ShownSkin()) d->RefreshLists();
}

void CloseSkinDialog() {
  DFWDialogSkin* d = TheDialog();
  if (!d) return;
  d->Hide();
  // The flush must come before the group is cleared; afterwards HandleControl would find no skin
  // and drop the pending entry.
  d->FlushPendingControl();
  TheGroup() = nullptr;
}

// The first test matters while no group is set: a null element would otherwise match the null
// group.
bool IsSkinDialogElement(const Element* element) { return element && element == TheGroup(); }

Element* SkinDialogElement() { return TheGroup(); }

void SkinDialog_Install() {
  static SkinDialogCommands commands;
  SkinCommands::Install(&commands);
}
