/*
 * Runs the single window in which the regions of one element, and the deformers inside the
 * selected region, are listed and edited. The window and the shown element sit in two function
 * statics, and the element's context is looked up again for each operation. List, button and box
 * events enter through DoControl, number fields through HandleControl; both drop a stale selection
 * first, then change records through the deformer calls and refresh the controls. The free
 * functions at the end serve the rest of the program: DeformDialogInit makes the window,
 * DeformDialogSetElement chooses the element, and Rebuild brings the controls up to date.
 */
#include "animator/deformers/dialog/deform_dialog.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "animator/deformers/deform_dialog_services.h"
#include "animator/deformers/dialog/deform_clipboard.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/deformer_view_handles.h"
#include "animator/deformers/region_editing.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/elements/records/effector_region.h"
#include "animator/display/drawing/region.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_dialog_edit.h"
#include "animator/shell/element_dialog_show.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/op_menu.h"
#include "framework/program_clipboard.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kTitleList = 25500, kTitleItem = 8;
constexpr std::int32_t kRegionStrings = 8100, kNoDeformer = 4;
constexpr std::int32_t kRangeList = 25105, kRangeMessage = 38;
// Counted in bytes of the finished title, after the element's name has been put in.
constexpr std::size_t kTitleLength = 30;
constexpr std::int32_t kKindCount = 14;
constexpr std::int32_t kNewInstanceKind = 5;
// Changes the views follow: redraw, and the deformation shown.
constexpr std::int32_t kChangeRedraw = 1, kChangeDeformation = 9;
constexpr std::uint32_t kRedrawMask = 0x7FFFFF00, kDeformationMask = 0x7FFFF000;

// Control ids in the dialog's layout. The three axis boxes must stay consecutive, because
// DoControl takes the axis as item - kAxisX: id 19 gives 1, the Y axis.
enum : std::int32_t {
  kDeleteRegions = 4, kRegionList = 5, kNewRegion = 6, kAddInstance = 8, kDeleteInstances = 9,
  kInstanceList = 10, kKind = 12, kOptions = 13, kAmount = 14, kAxis = 16, kAxisX = 18, kAxisY = 19, kAxisZ = 20,
  kCaption = 21, kShowAll = 45, kDeformInViews = 46, kDragSetting = 47,
};
// Instance flag-word bits 0 to 5 in order.
constexpr std::int32_t kFlagBoxes[6] = {35, 42, 36, 43, 37, 44};
// Each triple is in x, y, z order, so the place of an id in its array is the axis index:
// NumberField turns id 29 into rotation axis 1.
constexpr std::int32_t kPosition[3] = {24, 25, 26}, kRotation[3] = {28, 29, 30};
constexpr std::int32_t kMinimum[3] = {32, 33, 34}, kMaximum[3] = {39, 40, 41};

// Returned by reference so that DeformDialogInit and DeformDialogShutdown can set it. Null before
// the first, after the second, and when the window could not be built, so callers test it.
DFWDialogDeform*& TheDialog() {
  static DFWDialogDeform* dialog = nullptr;
  return dialog;
}

// Stays set while the window is hidden by its close box; DeformDialogForgetElement and
// DeformDialogShutdown clear it.
Element*& TheShown() {
  static Element* shown = nullptr;
  return shown;
}

// Looked up on each call instead of being kept, since the element's context can be replaced
// between two events. Null when no element is shown or the element has no context.
DeformerContext* ShownContext() { return TheShown() ? Element_GetDeformerData(TheShown()) : nullptr; }

void PostRedraw() { Element_PostChange(kChangeRedraw, nullptr, kRedrawMask); }
void PostDeformationAndRedraw() {
  Element_PostChange(kChangeDeformation, nullptr, kDeformationMask);
  PostRedraw();
}

void SetNumber(FWWindow* w, std::int32_t id, double v) { FWSetEditTextFloat(w, id, v, nullptr); }
void Active(FWWindow* w, std::int32_t id, bool on) { Dialog_SetControlActive(w, id, on); }

// The rows of a list in their order, each row's id the index of its item in
// `items` as filled.
template <class Item>
std::vector<Item*> RowsInOrder(ListBox* list, const std::vector<Item*>& items, bool selectedOnly) {
  // Ids tie rows to items, so rows the user has dragged come out in their new order: with items A,
  // B, C and ids 2, 0, 1 from the top, the result is C, A, B. An id outside `items` is skipped, so
  // `items` must have the order the list was last filled from.
  std::vector<Item*> out;
  if (!list) return out;
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) {
    const std::int32_t id = n->item->GetId();
    if (id < 0 || id >= std::int32_t(items.size())) continue;
    if (!selectedOnly || n->item->IsSelected()) out.push_back(items[std::size_t(id)]);
  }
  return out;
}

std::vector<bool> Checks(ListBox* list) {
  std::vector<bool> out;
  if (list)
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) out.push_back(n->item->IsChecked());
  return out;
}

// The index of a region here equals its row id in the list as long as the chain has not changed
// since FillRegionList. A null context gives an empty vector.
std::vector<DeformRegion*> RegionsOf(const DeformerContext* c) {
  std::vector<DeformRegion*> out;
  for (DeformRegion* r = c ? c->firstRegion : nullptr; r; r = r->next) out.push_back(r);
  return out;
}

// Index and row id agree as for regions, here until the next change of the region's deformers; no
// region gives no instances.
std::vector<DeformerNode*> InstancesOf(const DeformRegion* region) {
  std::vector<DeformerNode*> out;
  for (DeformerNode* n = region ? region->firstDeformer : nullptr; n; n = n->next) out.push_back(n);
  return out;
}

// Whether the selection lies in the context: an Undo gives the element a
// new context, freeing the regions and deformers the dialog had selected.
bool SelectionIn(const DeformerContext* c, const DeformDialogSelection& s) {
  // The selected pointers are only compared, never followed, because what they point to may
  // already be freed. An empty selection counts as valid, an instance without a region does not,
  // and an instance must be found in the chain of its own region.
  if (!s.region) return !s.instance;
  for (const DeformRegion* r = c ? c->firstRegion : nullptr; r; r = r->next) {
    if (r != s.region) continue;
    for (const DeformerNode* n = r->firstDeformer; n && s.instance; n = n->next)
      if (n == s.instance) return true;
    return !s.instance;
  }
  return false;
}

FWDynamicString KindName(std::int32_t kind) {
  FWDynamicString name;
  DeformerKindName(kind, name);
  return name;
}

// Menu ids run from 1 to 14 for kinds 0 to 13. The unique_ptr frees a half-filled menu when memory
// runs out; the null returned then leaves the popup without this menu.
FWOpMenu* BuildKindMenu() {
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    for (std::int32_t kind = 0; kind < kKindCount; ++kind) menu->AppendItem(new FWOpItem(KindName(kind), kind + 1, 0));
    return menu.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The element's box as six doubles; false for a kind that has none.
bool ElementBoxOf(Element* element, double box[6]) {
  // The first three doubles become the minimum corner and the last three the maximum. The corners
  // may arrive in either order, so each axis is swapped when needed: 5 and -3 on x become -3 and
  // 5. For other kinds `box` is left as the caller set it.
  RegionBox region;
  if (element->kind == kKindGroup) Group_GetBoundsRecord(element, &region);
  else if (element->kind == kKindEffector) EffectorGetRegion(element, &region);
  else return false;
  RegionGetOrigin(region, box);
  RegionGetFarCorner(region, box + 3);
  for (int i = 0; i < 3; ++i)
    if (box[i] > box[i + 3]) std::swap(box[i], box[i + 3]);
  return true;
}

class DeformDialogViews final : public DeformDialogServices {
 public:
  // Needs a valid selected region as well as a visible window, whereas DeformDialog_ShownElement
  // is content with the window and a context.
  Element* DeformDialog_CurrentElement() override {
    return DeformDialogIsActive() && DeformDialogGetRegion() ? TheShown() : nullptr;
  }
  Element* DeformDialog_ShownElement() override { return DeformDialogIsActive() ? TheShown() : nullptr; }
  void DeformDialog_CurrentPosition(double out[3]) override {
    // The translation row of the selected region's world matrix; without a valid region that
    // matrix is the element's own, so the element's position comes out.
    Atlas::Matrix4 world;
    DeformDialogRegionWorldMatrix(&world);
    for (int i = 0; i < 3; ++i) out[i] = world.m[3][i];
  }
  bool DeformDialog_DrawGizmo(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& world) override {
    return DrawDeformers(DeformDialogGetContext(), DeformDialogGetRegion(), DeformDialogGetInstance(), view, drawer,
                         &world);
  }
};

// The scene closes the dialog when the element shown goes; hidden, it still
// holds the element for the next opening, and must forget it too.
class DeformDialogViewer final : public SceneViewer {
 public:
  bool Shows(const Atlas::ObjectNode* object) override { return TheDialog() && object && object == TheShown(); }
  void Close() override { DeformDialogClose(); }
  void Refresh() override { DeformDialogElementChanged(); }
};

// The Edit menu's Copy and Paste while the dialog is in front.
class DeformDialogEdit final : public ElementDialogEdit {
 public:
  FWWindow* DialogEdit_Window() override { return TheDialog(); }
  std::int32_t DialogEdit_Kind() override { return kDialogEditDeformation; }
  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override {
    Atlas::FourCC type = 0;
    return DeformDialogCanCopy(&type, &label) ? CopyChoice::kCopies : CopyChoice::kNoChoice;
  }
  void DialogEdit_Copy() override {
    Atlas::FourCC type = 0;
    // The clip type is asked for again at the moment of copying, since it depends on which list
    // has the focus. No label is wanted here, hence the null.
    if (DeformDialogCanCopy(&type, nullptr)) DeformDialogCopy(type);
  }
  bool DialogEdit_PasteLabel(Atlas::FourCC type, FWDynamicString& label) override {
    return DeformDialogCanPaste(type, &label);
  }
  void DialogEdit_Paste(const ClipboardSnapshot& data) override {
    if (DFWDialogDeform* d = TheDialog()) d->Paste(data.type, data.bytes.get(), data.length);
  }
};

// One object for the whole run, so that DeformDialogShutdown removes the same pointer that
// DeformDialogInit installed.
DeformDialogEdit& Edit() {
  static DeformDialogEdit edit;
  return edit;
}

constexpr std::int32_t kEditLabels = 25202, kCopyRegionsLabel = 34, kCopyDeformersLabel = 35,
                       kPasteRegionsLabel = 36, kPasteDeformersLabel = 37;
// Pasted regions and deformers are told to the windows as a new structure.
constexpr std::int32_t kChangeStructure = 36;
constexpr std::uint32_t kStructureMask = 0xFFFFF;

// Accepts groups and effectors only, the two kinds for which ElementBoxOf can find a box. False
// tells the caller that no editor was opened.
class DeformationDialogEditor final : public ElementEditor<DeformationEditorTag> {
 public:
  bool OpenEditorFor(Element* element) override {
    if (!TheDialog() || !element || (element->kind != kKindGroup && element->kind != kKindEffector)) return false;
    OpenDeformDialogFor(element);
    return true;
  }
};

}  // namespace

// Throws when the layout cannot be created or either list is missing, so every method may use
// regions_ and instances_ without a null test. DeformDialogInit catches the exception and the
// program goes on without this window.
DFWDialogDeform::DFWDialogDeform() : TWDialog(kDeformDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  regions_ = FWFindControl<ListBox>(this, kRegionList);
  instances_ = FWFindControl<ListBox>(this, kInstanceList);
  if (!regions_ || !instances_) throw std::bad_alloc();
  for (ListBox* list : {regions_, instances_}) {
    list->SetFlags(0x2006F);
    list->CreateScroller();
    list->CreateHorizontalScroller();
    list->SetCommandTarget(this);
  }
  if (FWOpMenu* kinds = BuildKindMenu())
    if (auto* popup = FWFindControl<Popup>(this, kKind)) popup->SetMenu(kinds, true);
  SaveBounds();
  fullSize_ = GetClientRect();
  collapsedSize_ = fullSize_;
  // Collapsing takes away the content height and two more units: a client area 400 high with
  // content of 300 shrinks to 98.
  collapsedSize_.bottom -= GetContentRect().Height() + 2;
}

DFWDialogDeform::~DFWDialogDeform() = default;

// Each call switches between the two sizes measured in the constructor. collapsed_ also stops
// keys, copying and pasting until the window is opened out again.
bool DFWDialogDeform::PlacementChanged() {
  collapsed_ = !collapsed_;
  const FWRect& size = collapsed_ ? collapsedSize_ : fullSize_;
  SetSize(size.Width(), size.Height());
  if (!collapsed_) InvalidateRect(nullptr);  // the focused list's frame too
  return true;
}

// While collapsed, true is returned without the base class seeing the key, so it cannot reach
// controls that are out of view.
bool DFWDialogDeform::DoWindowKey(FWEvent* event) { return collapsed_ || TWDialog::DoWindowKey(event); }

// The close box only hides the dialog.
bool DFWDialogDeform::CanClose() {
  // Once hidden, DeformDialogIsActive is false and the views no longer get a current element, so
  // they are asked to redraw. Returning false refuses the close itself; the window, the shown
  // element and the selection remain.
  PostRedraw();
  Hide();
  return false;
}

// Each condition includes the one before it: an instance needs a region, and a region needs a
// context. The options button asks DeformerHasDialog only after all three hold, so that call gets
// neither a null context nor a null instance.
void DFWDialogDeform::UpdateControls(DeformerContext* c) {
  const bool region = c && selection_.region;
  const bool instance = region && selection_.instance;
  Active(this, kNewRegion, c != nullptr);
  for (std::int32_t id : {std::int32_t(kDeleteRegions), 7, 22, std::int32_t(kAddInstance)}) Active(this, id, region);
  Active(this, 11, instance);
  Active(this, kDeleteInstances, instance);
  Active(this, kOptions, instance && DeformerHasDialog(c, selection_.instance));
}

// The row id is the region's place in the chain, and it advances even when a row cannot be added,
// so later ids still match RegionsOf. A check means the off flag is clear. Only the row of
// selection_.region is selected, so a selection of several rows shrinks to one here.
void DFWDialogDeform::FillRegionList(DeformerContext* c) {
  regions_->RemoveAllItems();
  std::int32_t index = 0;
  for (DeformRegion* r = c ? c->firstRegion : nullptr; r; r = r->next, ++index) {
    ListBoxItem* item = regions_->AddItem(FWDynamicString(r->record.name.c_str()), index, nullptr);
    if (!item) continue;
    item->SetChecked(!(r->record.settings.flags & kRegionOff));
    item->SetSelected(r == selection_.region);
  }
  regions_->Relayout();
  regions_->Invalidate();
}

// The index advances inside the call, so a row that fails does not shift the others: if the second
// of three is missing, the remaining ids are 0 and 2.
void DFWDialogDeform::FillInstanceList() {
  instances_->RemoveAllItems();
  std::int32_t index = 0;
  for (DeformerNode* n : InstancesOf(selection_.region)) {
    ListBoxItem* item = instances_->AddItem(KindName(n->record.settings.kind), index++, nullptr);
    if (!item) continue;
    item->SetChecked(!(n->record.settings.flags & kDeformerOff));
    item->SetSelected(n == selection_.instance);
  }
  instances_->Relayout();
  instances_->Invalidate();
}

// Changes the texts in place after a change of kind. A refill would select only the current
// instance and lose a selection of several rows.
void DFWDialogDeform::RefreshInstanceNames() {
  const std::vector<DeformerNode*> nodes = InstancesOf(selection_.region);
  for (ListNode<ListBoxItem>* n = instances_->Items().Head(); n; n = n->next) {
    const std::int32_t id = n->item->GetId();
    if (id >= 0 && id < std::int32_t(nodes.size())) n->item->SetText(KindName(nodes[std::size_t(id)]->record.settings.kind));
  }
  instances_->Invalidate();
}

// Without a region the position and rotation read 0, while the bounds show box_, the box NewRegion
// hands to the next region.
void DFWDialogDeform::ShowRegionFields() {
  const DeformRegion* r = selection_.region;
  for (int i = 0; i < 3; ++i) {
    SetNumber(this, kPosition[i], r ? r->record.settings.position[i] : 0);
    SetNumber(this, kRotation[i], r ? r->record.settings.rotation[i] : 0);
    SetNumber(this, kMinimum[i], r ? r->record.settings.box.minimum[i] : box_.minimum[i]);
    SetNumber(this, kMaximum[i], r ? r->record.settings.box.maximum[i] : box_.maximum[i]);
  }
}

// `none` only gives the reference something to bind to when no instance is selected; the controls
// then show zeros and cleared boxes.
void DFWDialogDeform::ShowInstanceFields() {
  const DeformerNode* n = selection_.instance;
  const DeformerSettings none;
  const DeformerSettings& s = n ? n->record.settings : none;
  FWSetPopupValue(this, kKind, n ? s.kind : 0, nullptr);
  SetNumber(this, kAmount, n ? s.amount : 0);
  // A stored axis below zero has no button and is shown as the first one; the record itself is not
  // changed.
  FWSetRadioButtonSetValue(this, kAxis, n ? std::max<std::int32_t>(s.axis, 0) : 0, nullptr);
  const std::int32_t axisBoxes[3] = {kAxisX, kAxisY, kAxisZ};
  for (int i = 0; i < 3; ++i) FWSetCheckBoxValue(this, axisBoxes[i], n && s.deformed[i], nullptr);
  // Bit n of the flag word belongs to entry n of kFlagBoxes: flags of 5 have bits 0 and 2 set, so
  // boxes 35 and 36 are checked.
  for (int bit = 0; bit < 6; ++bit) FWSetCheckBoxValue(this, kFlagBoxes[bit], n && (s.flags >> bit & 1u), nullptr);
  FWDynamicString caption;
  if (n) DeformerKindDisplayName(ShownContext(), s.kind, caption);
  else GetIndStringToFWString(caption, kRegionStrings, kNoDeformer);
  Dialog_SetControlText(this, kCaption, caption, nullptr);
}

// Leaves the lists and region fields alone; callers that changed those refresh them beforehand.
void DFWDialogDeform::ShowSelection(DeformerContext* c) {
  ShowInstanceFields();
  UpdateControls(c);
}

// The zeros stand when the element has no box, so box_ is then centred from an empty box at the
// origin instead of from unset memory.
void DFWDialogDeform::TakeElementBox(Element* element) {
  double box[6] = {0, 0, 0, 0, 0, 0};
  ElementBoxOf(element, box);
  box_ = DeformDialogCentredBox(box);
}

// Comes before any use of the selection in DoControl, HandleControl, CopySelection and Paste. A
// visible window is rebuilt at once, which may select another region; a hidden one keeps rebuild_
// set, and the work waits for the next Rebuild. Pointers taken from selection_ before this call
// must not be used after it.
void DFWDialogDeform::DropStaleSelection() {
  if (SelectionIn(ShownContext(), selection_)) return;
  selection_ = {};
  rebuild_ = true;
  if (IsVisible()) Rebuild();
}

// Does nothing without a shown element. With rebuild_ set, the box, channels, selection and lists
// are renewed; otherwise only the fields and the setting boxes are brought up to date.
void DFWDialogDeform::Rebuild() {
  Element* element = TheShown();
  if (!element) return;
  DeformerContext* c = ShownContext();
  if (!SelectionIn(c, selection_)) selection_ = {}, rebuild_ = true;
  if (!c) {
    selection_ = {};
    UpdateControls(nullptr);
  } else {
    if (rebuild_) {
      // The order matters: box_ must be current before its centre is given as the origin, and the
      // selection must be chosen before the lists are filled, because filling marks the selected
      // rows from it.
      TakeElementBox(element);
      DeformersLoadChannels(c);
      DeformerContextSetOrigin(c, box_.centre, c->regionCount == 0);
      selection_ = DeformDialogFirstSelection(c);
      FillRegionList(c);
      FillInstanceList();
      UpdateControls(c);
      if (selection_.region) DeformRegionsRefresh(c, selection_.region);
      rebuild_ = false;
      PostRedraw();
    }
    ShowRegionFields();
    ShowInstanceFields();
  }
  const DeformDialogSettings& s = DeformDialog_Settings();
  FWSetCheckBoxValue(this, kShowAll, s.showAllRegions, nullptr);
  FWSetCheckBoxValue(this, kDeformInViews, s.deformInViews, nullptr);
  FWSetCheckBoxValue(this, kDragSetting, s.deformWhileDragging, nullptr);
  InvalidateRect(nullptr);
}

// Both pointers should belong to the shown context; otherwise the next DropStaleSelection discards
// them. An unchanged selection returns early and posts nothing. Within the same region only the
// instance list needs refilling, since the region's row and fields are already right.
void DFWDialogDeform::Select(DeformRegion* region, DeformerNode* instance) {
  DeformerContext* c = ShownContext();
  if (!c || (region == selection_.region && instance == selection_.instance)) return;
  if (region == selection_.region) {
    selection_.instance = instance;
    FillInstanceList();
  } else {
    selection_ = {region, instance};
    FillRegionList(c);
    FillInstanceList();
    ShowRegionFields();
  }
  ShowSelection(c);
  PostDeformationAndRedraw();
}

// Writes the edit fields and not the records, for values reported from outside the dialog.
// `values` must hold as many doubles as DeformDialogValueFields gives ids for the code, at most
// three.
void DFWDialogDeform::ShowValue(Element* element, std::int32_t code, const double* values) {
  if (!IsVisible() || element != TheShown() || !ShownContext() || !values) return;
  std::int32_t fields[3];
  const std::int32_t count = DeformDialogValueFields(code, fields);
  for (std::int32_t i = 0; i < count; ++i) SetNumber(this, fields[i], values[i]);
}

void DFWDialogDeform::RegionListChanged(DeformerContext* c) {
  // Taken before any reorder, while the indices still agree with the row ids.
  const std::vector<DeformRegion*> regions = RegionsOf(c);
  switch (regions_->GetNotificationKind()) {
    case kOutlineChecksChanged:
      // Marks are placed by row id, not by row position, so they follow the chain even if the rows
      // stand in another order. A region without a row counts as checked.
      DeformDialogSyncRegionChecks(c, [&] {
        // The marks in the order of the context's regions.
        std::vector<bool> marks(regions.size(), true);
        for (ListNode<ListBoxItem>* n = regions_->Items().Head(); n; n = n->next)
          if (n->item->GetId() >= 0 && n->item->GetId() < std::int32_t(marks.size()))
            marks[std::size_t(n->item->GetId())] = n->item->IsChecked();
        return marks;
      }());
      UpdateControls(c);
      return;
    case kOutlineActivated: RenameRegion(c); return;
    case kOutlineRowsMoved:
      // The dragged order becomes the chain order, and the refill then numbers the rows afresh.
      // That is why the selection below is resolved through a new RegionsOf and not through
      // `regions`, whose order is now out of date.
      DeformDialogReorderRegions(c, RowsInOrder(regions_, regions, false));
      FillRegionList(c);
      [[fallthrough]];
    case kOutlineSelectionChanged: {
      const std::vector<DeformRegion*> chosen = RowsInOrder(regions_, RegionsOf(c), true);
      // Several rows may be selected, but the fields show one region: the topmost selected one, or
      // none.
      DeformDialogSelectRegion(&selection_, chosen.empty() ? nullptr : chosen.front());
      FillInstanceList();
      ShowRegionFields();
      ShowSelection(c);
      PostDeformationAndRedraw();
      return;
    }
    default: UpdateControls(c); return;
  }
}

void DFWDialogDeform::InstanceListChanged(DeformerContext* c) {
  const std::vector<DeformerNode*> nodes = InstancesOf(selection_.region);
  switch (instances_->GetNotificationKind()) {
    case kOutlineChecksChanged: {
      std::vector<bool> marks(nodes.size(), true);
      for (ListNode<ListBoxItem>* n = instances_->Items().Head(); n; n = n->next)
        if (n->item->GetId() >= 0 && n->item->GetId() < std::int32_t(marks.size()))
          marks[std::size_t(n->item->GetId())] = n->item->IsChecked();
      DeformDialogSyncInstanceChecks(c, selection_.region, marks);
      UpdateControls(c);
      return;
    }
    case kOutlineActivated:
      if (selection_.instance && DeformerRunOptionsDialog(c, selection_.region, selection_.instance)) ShowSelection(c);
      return;
    case kOutlineRowsMoved: {
      DeformDialogReorderInstances(c, selection_.region, RowsInOrder(instances_, nodes, false));
      // The list has not been refilled yet, so its row ids still refer to `nodes` as taken before
      // the reorder. The refill must come after this line; done earlier, the ids would pick the
      // wrong deformers.
      const std::vector<DeformerNode*> chosen = RowsInOrder(instances_, nodes, true);
      selection_.instance = chosen.empty() ? nullptr : chosen.front();
      FillInstanceList();
      ShowSelection(c);
      PostDeformationAndRedraw();
      return;
    }
    case kOutlineSelectionChanged: {
      const std::vector<DeformerNode*> chosen = RowsInOrder(instances_, nodes, true);
      // The controls are refreshed in either case, but the views are told only when the call
      // reports that they need to be.
      const bool tell = DeformDialogSelectInstance(&selection_, chosen.empty() ? nullptr : chosen.front());
      ShowSelection(c);
      if (tell) PostDeformationAndRedraw();
      return;
    }
    default: UpdateControls(c); return;
  }
}

// `name` goes in as the proposal and comes back as the user's text. A missing name service or a
// cancelled question leaves the context and the selection as they were.
void DFWDialogDeform::NewRegion(DeformerContext* c) {
  std::string name = DeformDialogProposedRegionName(c->regionCount);
  AskForNameServices* ask = AskForNameDialogs::Get();
  if (!ask || !ask->AskForName(name, std::int32_t(kRegionNameMax))) return;
  if (!DeformDialogNewRegion(c, &selection_, name, box_)) return;
  FillRegionList(c);
  FillInstanceList();
  ShowRegionFields();
  ShowSelection(c);
}

void DFWDialogDeform::RenameRegion(DeformerContext* c) {
  DeformRegion* r = selection_.region;
  AskForNameServices* ask = AskForNameDialogs::Get();
  if (!r || !ask) return;
  std::string name = r->record.name;
  if (!ask->AskForName(name, std::int32_t(kRegionNameMax))) return;
  // The name is cut to the limit here as well, so the record never depends on the name dialog
  // having kept to it.
  DeformRegionRename(c, r, name.substr(0, kRegionNameMax), true);
  FillRegionList(c);
  UpdateControls(c);
}

void DFWDialogDeform::InstanceFlag(DeformerContext* c, std::int32_t item) {
  DeformerNode* n = selection_.instance;
  if (!n) return;
  // The place of the box in kFlagBoxes is the bit number: box 43 is entry 3, so the mask is 8. The
  // item must be one of the six, which DoControl checks before calling; bits above 5 pass through
  // unchanged.
  const std::int32_t bit = std::int32_t(std::find(std::begin(kFlagBoxes), std::end(kFlagBoxes), item) - kFlagBoxes);
  std::uint32_t flags = n->record.settings.flags;
  if (FWGetCheckBoxValue(this, item)) flags |= 1u << bit;
  else flags &= ~(1u << bit);
  if (flags != n->record.settings.flags) DeformerNodeSetFlags(c, selection_.region, n, flags);
}

// These settings belong to the dialog as a whole, not to an element. The dragging choice is stored
// without telling the views; the other two post a change, but only when the value differs.
void DFWDialogDeform::Setting(std::int32_t item) {
  DeformDialogSettings& s = DeformDialog_Settings();
  const bool on = FWGetCheckBoxValue(this, item);
  if (item == kDragSetting) {
    s.deformWhileDragging = on;
    return;
  }
  bool& setting = item == kShowAll ? s.showAllRegions : s.deformInViews;
  if (setting == on) return;
  setting = on;
  PostDeformationAndRedraw();
}

bool DFWDialogDeform::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  // The context and the instance are read after this call, because it may replace the selection.
  DropStaleSelection();
  auto* view = dynamic_cast<FWView*>(control);
  // A control that is not a view gives item 0, which matches no case or flag box and ends in
  // false.
  const std::int32_t item = view ? view->GetItemId() : 0;
  DeformerContext* c = ShownContext();
  if (!c) return false;
  DeformerNode* n = selection_.instance;
  switch (item) {
    case kDeleteRegions:
      // The selected rows are turned into regions before anything is deleted. Afterwards the row
      // ids no longer match the chain, so both lists are filled again.
      DeformDialogDeleteRegions(c, &selection_, RowsInOrder(regions_, RegionsOf(c), true));
      FillRegionList(c);
      FillInstanceList();
      ShowRegionFields();
      ShowSelection(c);
      break;
    case kRegionList: RegionListChanged(c); break;
    case kNewRegion: NewRegion(c); break;
    case kAddInstance:
      if (!selection_.region) break;
      if (DeformerNode* made = DeformerNodeAdd(c, selection_.region, nullptr, kNewInstanceKind, true)) {
        // Selected before the refill, so that the new row is the one highlighted.
        selection_.instance = made;
        FillInstanceList();
        ShowSelection(c);
      }
      break;
    case kDeleteInstances:
      DeformDialogDeleteInstances(c, &selection_, RowsInOrder(instances_, InstancesOf(selection_.region), true));
      FillInstanceList();
      ShowSelection(c);
      break;
    case kInstanceList: InstanceListChanged(c); break;
    case kKind:
      // Zero from DeformerNodeSetKind is taken as success and renews the row names. ShowSelection
      // runs in either case, so after a refusal the popup returns to the kind in the record.
      if (n && FWGetPopupValue(this, kKind) != n->record.settings.kind &&
          DeformerNodeSetKind(c, selection_.region, n, FWGetPopupValue(this, kKind)) == 0)
        RefreshInstanceNames();
      ShowSelection(c);
      break;
    case kOptions:
      if (n && DeformerRunOptionsDialog(c, selection_.region, n)) ShowInstanceFields();
      break;
    case kAxis:
      if (n && FWGetRadioButtonSetValue(this, kAxis) != n->record.settings.axis)
        DeformerNodeSetAxis(c, selection_.region, n, FWGetRadioButtonSetValue(this, kAxis));
      break;
    case kAxisX:
    case kAxisY:
    case kAxisZ: {
      if (!n) break;
      const int axis = item - kAxisX;
      const bool on = FWGetCheckBoxValue(this, item);
      // A box that already agrees with the record sends no change. The three axes have separate
      // setters, hence the branches below.
      if (on == bool(n->record.settings.deformed[axis])) break;
      if (axis == 0) DeformerNodeSetAxisFlagX(c, selection_.region, n, on);
      else if (axis == 1) DeformerNodeSetAxisFlagY(c, selection_.region, n, on);
      else DeformerNodeSetAxisFlagZ(c, selection_.region, n, on);
      break;
    }
    case kShowAll:
    case kDeformInViews:
    case kDragSetting: Setting(item); break;
    default:
      if (std::find(std::begin(kFlagBoxes), std::end(kFlagBoxes), item) != std::end(kFlagBoxes)) InstanceFlag(c, item);
      else return false;
  }
  return true;
}

// The focused list decides whether regions or deformers are offered. It needs at least one row,
// selected or not. Either output pointer may be null.
bool DFWDialogDeform::CanCopySelection(Atlas::FourCC* type, FWDynamicString* text) {
  if (collapsed_) return false;
  const FWView* focus = ViewMngr().GetFocusView();
  ListBox* list = focus == regions_ ? regions_ : focus == instances_ ? instances_ : nullptr;
  if (!list || !list->Items().Head() || !ShownContext()) return false;
  if (type) *type = list == regions_ ? kDeformRegionsClipType : kDeformersClipType;
  if (text) GetIndStringToFWString(*text, kEditLabels, list == regions_ ? kCopyRegionsLabel : kCopyDeformersLabel);
  return true;
}

// Goes by the type alone and does not ask about the focus. The selected rows are copied in the
// order shown.
bool DFWDialogDeform::CopySelection(Atlas::FourCC type) {
  DropStaleSelection();
  DeformerContext* c = ShownContext();
  if (!c) return false;
  if (type == kDeformRegionsClipType)
    return DeformClipboardCopyRegions(TheShown(), RowsInOrder(regions_, RegionsOf(c), true));
  if (type == kDeformersClipType)
    return DeformClipboardCopyInstances(TheShown(), RowsInOrder(instances_, InstancesOf(selection_.region), true));
  return false;
}

// Deformers need a valid selected region to go into, while regions need only a context. The focus
// must be in the matching list, and `text` may be null.
bool DFWDialogDeform::CanPasteType(Atlas::FourCC type, FWDynamicString* text) {
  const FWView* focus = ViewMngr().GetFocusView();
  if (collapsed_ || !ShownContext()) return false;
  std::int32_t label = 0;
  if (type == kDeformersClipType && focus == instances_ && DeformDialogGetRegion()) label = kPasteDeformersLabel;
  else if (type == kDeformRegionsClipType && focus == regions_) label = kPasteRegionsLabel;
  if (!label) return false;
  if (text) GetIndStringToFWString(*text, kEditLabels, label);
  return true;
}

// Items go in after the last row of their list. If the paste fails, the function returns before
// the selection, the lists or the views are touched.
bool DFWDialogDeform::Paste(Atlas::FourCC type, const std::uint8_t* bytes, std::uint32_t length) {
  DropStaleSelection();
  DeformerContext* c = ShownContext();
  if (!c) return false;
  bool ok = false;
  if (type == kDeformRegionsClipType) {
    std::vector<std::string> listed;
    // The names come from the rows as displayed, for the paste to choose new names against.
    for (ListNode<ListBoxItem>* n = regions_->Items().Head(); n; n = n->next) listed.push_back(n->item->GetText().CString());
    const std::vector<DeformRegion*> rows = RowsInOrder(regions_, RegionsOf(c), false);
    ok = DeformClipboardPasteRegions(c, bytes, length, rows.empty() ? nullptr : rows.back(), listed);
    if (ok) {
      if (!SelectionIn(c, selection_)) selection_ = DeformDialogFirstSelection(c);
      FillRegionList(c);
    }
  } else if (type == kDeformersClipType && selection_.region) {
    const std::vector<DeformerNode*> rows = RowsInOrder(instances_, InstancesOf(selection_.region), false);
    ok = DeformClipboardPasteInstances(c, selection_.region, rows.empty() ? nullptr : rows.back(), bytes, length);
    if (ok) {
      // An instance that was already selected stays current; otherwise the first deformer of the
      // region is taken, which after a paste into an empty region is the first one pasted.
      if (!selection_.instance) selection_.instance = selection_.region->firstDeformer;
      FillInstanceList();
    }
  }
  if (!ok) return false;
  ShowSelection(c);
  Element_PostChange(kChangeStructure, nullptr, kStructureMask);
  DeformerNotifyChannelUpdate(c, DeformRequest::kStructure);
  return true;
}

// The base class handles the view first; the stale check follows before NumberField reads the
// selection.
void DFWDialogDeform::HandleControl(FWView* view) {
  TWDialog::HandleControl(view);
  DropStaleSelection();
  if (DeformerContext* c = ShownContext(); c && view) NumberField(c, view->GetItemId());
}

void DFWDialogDeform::NumberField(DeformerContext* c, std::int32_t item) {
  DeformRegion* r = selection_.region;
  if (!r) return;
  // Gives 3 when the id is not in the array, which the tests below use to move on: id 29 gives 3
  // for the positions, then 1 for the rotations.
  const auto axisOf = [item](const std::int32_t (&ids)[3]) {
    return std::int32_t(std::find(std::begin(ids), std::end(ids), item) - ids);
  };
  if (item == kAmount) {
    DeformerNode* n = selection_.instance;
    if (!n) return;
    double amount = n->record.settings.amount, minimum = 0, maximum = 0;
    bool read;
    // The kind may limit the amount; then the ranged reader gets the limits and a message. In both
    // branches the record changes only if a number was read.
    if (DeformerAmountRange(c, n, &minimum, &maximum)) {
      FWDynamicString message;
      GetIndStringToFWString(message, kRangeList, kRangeMessage);
      read = Dialog_GetRangedFloatField(this, kAmount, 0, amount, minimum, maximum, amount, message, nullptr);
    } else {
      read = Dialog_GetFloatField(this, kAmount, 0, amount, nullptr);
    }
    if (read) DeformerNodeSetAmount(c, n, amount);
    return;
  }
  DeformRegionSettings& s = r->record.settings;
  if (const std::int32_t i = axisOf(kPosition); i < 3) {
    // A copy of the point is edited and handed to the setter whole, so the other two coordinates
    // keep their values and the record is not written here directly.
    DeformPoint p = s.position;
    if (Dialog_GetFloatField(this, item, 0, p[std::size_t(i)], nullptr)) DeformRegionSetPosition(c, r, p);
  } else if (const std::int32_t j = axisOf(kRotation); j < 3) {
    double angle = s.rotation[std::size_t(j)];
    if (!Dialog_GetFloatField(this, item, 0, angle, nullptr)) return;
    if (j == 0) DeformRegionSetRotationX(c, r, angle);
    else if (j == 1) DeformRegionSetRotationY(c, r, angle);
    else DeformRegionSetRotationZ(c, r, angle);
  } else if (const std::int32_t k = axisOf(kMinimum); k < 3) {
    // The bounds setters also take the selected instance, which may be null when the region has
    // none selected.
    DeformPoint p = s.box.minimum;
    if (Dialog_GetFloatField(this, item, 0, p[std::size_t(k)], nullptr))
      DeformRegionSetMinimum(c, r, selection_.instance, p);
  } else if (const std::int32_t m = axisOf(kMaximum); m < 3) {
    DeformPoint p = s.box.maximum;
    if (Dialog_GetFloatField(this, item, 0, p[std::size_t(m)], nullptr))
      DeformRegionSetMaximum(c, r, selection_.instance, p);
  }
}

// ---------------------------------------------------------------------------
// Module operations

bool DeformDialogInit() {
  // Returns true even if the window could not be built; TheDialog is then null and the entry
  // points below do nothing or report false. The viewer is static because its pointer stays
  // registered until DeformDialogShutdown.
  TheShown() = nullptr;
  static DeformDialogViewer viewer;
  try {
    TheDialog() = new DFWDialogDeform;
    SceneViewer_Register(kViewerDeformationDialog, &viewer);
    ElementDialogEdit_Install(&Edit());
  } catch (...) {
    TheDialog() = nullptr;
  }
  return true;
}

void DeformDialogShutdown() {
  // Both registrations end before the window is deleted, so neither the Edit menu nor the scene
  // can reach it through them afterwards.
  ElementDialogEdit_Remove(&Edit());
  SceneViewer_Register(kViewerDeformationDialog, nullptr);
  delete TheDialog();
  TheDialog() = nullptr;
  TheShown() = nullptr;
}

DFWDialogDeform* DeformDialogWindow() { return TheDialog(); }

// The element is set in the first callback and the title and controls follow in the second, since
// both of those read TheShown.
void OpenDeformDialogFor(Element* element) {
  DFWDialogDeform* d = TheDialog();
  if (!d || !element) return;
  ElementDialog_ShowFor(
      d, element, [&] { DeformDialogSetElement(element); },
      [] {
        CreateDeformDialog();
        DeformDialogRebuild();
      });
}

// Makes no window, since DeformDialogInit has done that; it only sets the title from the shown
// element's name. A text of 41 bytes loses its last 11.
void CreateDeformDialog() {
  DFWDialogDeform* d = TheDialog();
  if (!d || !TheShown()) return;
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, kTitleItem);
  title.SubstituteParam(Element_NameString(TheShown()), 0);
  std::string text = title.CString();
  if (text.size() > kTitleLength) text.resize(kTitleLength);
  d->SetTitle(FWDynamicString(text.c_str()), true);
}

// Only marks the window for a full rebuild; the controls change when Rebuild runs. Setting the
// element already shown costs nothing.
void DeformDialogSetElement(Element* element) {
  if (element == TheShown()) return;
  if (DFWDialogDeform* d = TheDialog()) d->ForceRebuild();
  TheShown() = element;
}

// With no element there is no context, so SelectionIn rejects any region still selected and the
// accessors below return null.
void DeformDialogForgetElement() {
  TheShown() = nullptr;
  if (DFWDialogDeform* d = TheDialog()) d->ForceRebuild();
}

void DeformDialogClose() {
  if (DFWDialogDeform* d = TheDialog()) d->Hide();
  if (TheShown()) DeformDialogForgetElement();
}

void DeformDialogReset() {
  DeformDialogClose();
  // Only this setting goes back to its default here; the other two keep what the user chose.
  DeformDialog_Settings().showAllRegions = true;
}

void DeformDialogRebuild() {
  if (DFWDialogDeform* d = TheDialog()) d->Rebuild();
}

// A hidden window is not rebuilt, but the two channel notices go out whether or not it is visible,
// as long as the shown element has a context.
void DeformDialogElementChanged() {
  DFWDialogDeform* d = TheDialog();
  if (d && d->IsVisible()) {
    d->ForceRebuild();
    d->Rebuild();
  }
  if (DeformerContext* c = ShownContext()) {
    DeformerNotifyChannelUpdate(c, DeformRequest::kReorder);
    DeformerNotifyChannelUpdate(c, DeformRequest::kStructure);
  }
}

bool IsDeformDialogElement(const Element* element) { return element && element == TheShown(); }

// Visibility alone is not enough: the shown element must also have a deformer context.
bool DeformDialogIsActive() { return TheDialog() && TheDialog()->IsVisible() && ShownContext(); }

DeformerContext* DeformDialogGetContext() { return ShownContext(); }

// The views ask while they draw: a stale selection is no current one.
DeformRegion* DeformDialogGetRegion() {
  // The selection is only tested, not cleared, so a request made during drawing never rebuilds
  // controls; the next dialog event drops a stale one.
  DFWDialogDeform* d = TheDialog();
  return d && SelectionIn(ShownContext(), d->Selection()) ? d->Selection().region : nullptr;
}

DeformerNode* DeformDialogGetInstance() {
  DFWDialogDeform* d = TheDialog();
  return d && SelectionIn(ShownContext(), d->Selection()) ? d->Selection().instance : nullptr;
}

Element* DeformDialogGetOwner() {
  DeformerContext* c = ShownContext();
  return c ? c->owner : nullptr;
}

void DeformDialogSelect(DeformRegion* region, DeformerNode* instance) {
  if (DFWDialogDeform* d = TheDialog()) d->Select(region, instance);
}

void DeformDialogShowValue(std::int32_t code, const double* values) {
  if (DFWDialogDeform* d = TheDialog()) d->ShowValue(TheShown(), code, values);
}

bool DeformDialogCanCopy(Atlas::FourCC* type, FWDynamicString* text) {
  return TheDialog() && TheDialog()->CanCopySelection(type, text);
}

bool DeformDialogCopy(Atlas::FourCC type) { return TheDialog() && TheDialog()->CopySelection(type); }

bool DeformDialogCanPaste(Atlas::FourCC type, FWDynamicString* text) {
  return TheDialog() && TheDialog()->CanPasteType(type, text);
}

bool DeformDialogPaste(Atlas::FourCC type) {
  DFWDialogDeform* d = TheDialog();
  if (!d || !ClipboardHasType(type)) return false;
  // The snapshot is held in a local so that its bytes last until Paste returns.
  const ClipboardSnapshot data = ClipboardData(type);
  return d->Paste(type, data.bytes.get(), data.length);
}

// An element must be shown. The region's box-to-object matrix goes in front of the element's world
// matrix, so box coordinates pass through object space to the world; without a valid region the
// element's matrix is returned alone.
void DeformDialogRegionWorldMatrix(Atlas::Matrix4* out) {
  Element_GetWorldMatrix(TheShown(), out);
  if (DeformRegion* r = DeformDialogGetRegion()) Atlas::MatrixPreMultiply(*out, r->record.settings.box.toObject);
}

// The two objects are static because the services keep using them after this returns. It may run
// before DeformDialogInit, as OpenEditorFor and DeformDialogIsActive look for the window when they
// are called.
void DeformDialog_Install() {
  static DeformationDialogEditor editor;
  static DeformDialogViews views;
  DeformationEditor::Install(&editor);
  DeformDialog::Install(&views);
  DeformGizmos_Install();
}
