/*
 * Runs the modeless window in which selection sets are listed, edited and dragged out. Rows hold
 * numbers, not pointers: a set row carries its set's id, a member row its position in the chosen
 * set, and handlers look the object up again before use. Control actions arrive in DoControl,
 * which passes them to methods that change the scene, refill the lists and update the buttons.
 * Sets have to be filled before members, since the members shown follow the first chosen set row.
 */
#include "animator/dialogs/selection_set_dialog.h"

#include <memory>
#include <new>
#include <string>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/element_kind_icons.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/selection_set_dialog_services.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/draw/disk_image.h"
#include "framework/drag_drop.h"
#include "framework/draw_context.h"
#include "framework/icon_cache.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 1;
constexpr std::int32_t kSetList = 1007;
constexpr std::int32_t kMemberList = 1013;
constexpr std::int32_t kNewSet = 4;
constexpr std::int32_t kDeleteSets = 5;
constexpr std::int32_t kListRule = 6;
constexpr std::int32_t kDeleteEmpty = 8;
constexpr std::int32_t kAddSelection = 10;
constexpr std::int32_t kRemoveMembers = 11;
constexpr std::int32_t kSetRule = 12;
constexpr std::int32_t kTitleList = 25500;
constexpr std::int32_t kTitleItem = 13;
constexpr std::size_t kTitleCharacters = 30;
constexpr std::int32_t kNameLimit = 255;
constexpr std::int32_t kElementNames = 30009;
constexpr std::int32_t kDragIcon = 753;
constexpr std::int32_t kMaximumHeight = 32767;
// Sets are renamed through the double click's question only (its name check
// and the menus' rebuild), never in place.
constexpr std::uint32_t kSetListOn = 0x20011, kSetListOff = 0, kMemberListOn = 0x21010;
constexpr std::uint32_t kAllDialogs = 0x7fffffff, kViewsMask = 0x7fffff00;
constexpr std::uint32_t kChosenForDeletion = 1u, kMarkedMember = 2u;
constexpr Atlas::FourCC kSetsFlavour = Atlas::MakeFourCC("SETS");

ModelessDialogHolder<DFWDialogSelectionSet> theDialog;

SelectionSet* NextSet(SelectionSet* s) { return static_cast<SelectionSet*>(s->next); }

// Null is a normal answer: a row can outlive its set until the next refill, so callers test the
// result or pass it on.
SelectionSet* SetWithId(std::int32_t id) {
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = NextSet(s))
    if (s->id == id) return s;
  return nullptr;
}

// The next row is read after the callback returns, so a callback may change its row's text, icon
// or selection but must not remove the row from the list.
template <typename Rows>
void ForEachRow(ListBox* list, Rows rows) {
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows(*n->item);
}

FWDynamicString SetName(const SelectionSet* set) {
  FWDynamicString name;
  NamedEntry_GetName(set, name);
  return name;
}

FWDynamicString MemberName(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name;
}

bool AskName(std::string& name) {
  AskForNameServices* ask = AskForNameDialogs::Get();
  return ask && ask->AskForName(name, kNameLimit);
}

// The keys held as the element editors read them: F1 (or the right
// button) asks for the quick editor.
std::uint32_t HeldKeys() {
  // One bit for each key, in the order Alt, Shift, Control, F1. Shift with F1 gives 2 + 8 = 10,
  // and no key gives 0.
  std::uint32_t state = 0;
  if (FWIsKeyDown(FWKey::kAlt)) state |= 1u << 0;
  if (FWIsKeyDown(FWKey::kShift)) state |= 1u << 1;
  if (FWIsKeyDown(FWKey::kControl)) state |= 1u << 2;
  if (FWIsKeyDown(FWKey::kF1)) state |= 1u << 3;
  return state;
}

// The views and lights show set membership.
void PostMembersChanged() {
  Element_PostChange(kChangeRedrawViews, nullptr, kViewsMask);
  Element_PostChange(kChangeLights, nullptr, kViewsMask);
}

class SetsScrap final : public FWDragScrap {
 public:
  explicit SetsScrap(std::int32_t id) : id_(id) {}
  Atlas::FourCC GetType() const override { return kSetsFlavour; }
  void GetData(const void** bytes, std::uint32_t* length) const override {
    *bytes = &id_;
    *length = sizeof id_;
  }

 private:
  std::int32_t id_;
};

class DialogSlot final : public SelectionSetDialogServices {
 public:
  // The leading :: is needed: without it the name would find this method first and call itself
  // without end.
  void SelectionSetDialog_Open() override { ::SelectionSetDialog_Open(); }
};

}  // namespace

// Builds one bundle item per selected row, then runs the drag from the list's window. With three
// rows chosen the bundle holds three items of four bytes each; with none, no drag starts. The
// result is false either way.
bool SelectionSetDrop::StartDrag(FWEvent* event, ListBox* list) {
  FWDragBundle scrap;
  scrap.Init();
  bool any = false;
  ForEachRow(list, [&](ListBoxItem& row) {
    if (!row.IsSelected()) return;
    scrap.AddScrap(new SetsScrap(row.GetId()));
    any = true;
  });
  if (!any) return false;
  const FWRect bounds(0, 0, 32, 32);
  ImageBuffer image(bounds);
  image.Allocate();
  if (FWDrawContext* context = image.GetDrawContext()) {
    context->EraseRectWithColor(&bounds, FWColor::RGB(255, 255, 255));
    DrawColorIcon(kDragIcon, *context, bounds);
    scrap.SetDragImage(&image);
  }
  FWDoDragDrop(event, list->GetWindow(), &scrap);
  return false;
}

// A missing layout or list ends the construction with bad_alloc, so a finished dialog has its
// lists and its resize table, and the other methods use them untested. resize_ is made after both
// lists are found, so a missing list leaves no table behind.
DFWDialogSelectionSet::DFWDialogSelectionSet() : TWDialog(kSelectionSetDialogId, kWindowKind) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  // The height grows, the width stays.
  const FWRect client = UpdateClientRect();
  const FWRect limits(client.Width(), client.Height(), client.Width(), kMaximumHeight);
  SetBounds(&limits);
  SetGrowBoxSize(16, 12);
  const auto list = [&](std::int32_t id, std::uint32_t on, std::uint32_t off) {
    auto* found = FWFindControl<ListBox>(this, id);
    if (!found) throw std::bad_alloc();
    found->SetFlags((found->GetFlags() | on) & ~off);
    found->SetCommandTarget(this);
    return found;
  };
  sets_ = list(kSetList, kSetListOn, kSetListOff);
  sets_->SetDropHandler(&drop_);
  members_ = list(kMemberList, kMemberListOn, 0);
  resize_ = new DialogResizeTable(this);
  // The members' list takes the height the dialog grows by; its buttons
  // and sort popup stay below it.
  for (std::int32_t id : {kMemberList, 9}) resize_->AddControl(id, kResizeStretch, kResizeVertical);
  for (std::int32_t id : {kAddSelection, kRemoveMembers, kSetRule}) resize_->AddControl(id, kResizeMove, kResizeVertical);
  SaveBounds();
}

DFWDialogSelectionSet::~DFWDialogSelectionSet() {
  // drop_ is a member and is destroyed before the base class part, so the list must let go of it
  // here.
  sets_->SetDropHandler(nullptr);
  delete resize_;
}

bool DFWDialogSelectionSet::Resized() {
  Relayout();
  InvalidateRect(nullptr);
  return false;
}

void DFWDialogSelectionSet::Relayout() { resize_->Apply(GetContentRect()); }

void DFWDialogSelectionSet::Notice_Refresh() { RefillAll(); }
void DFWDialogSelectionSet::Notice_SelectionChanged() { UpdateControls(); }
void DFWDialogSelectionSet::Notice_Update() { RefreshMembers(); }

bool DFWDialogSelectionSet::DoControl(FWEventHandler* control) {
  if (TWDialog::DoControl(control)) return true;
  auto* view = dynamic_cast<FWView*>(control);
  switch (view ? view->GetItemId() : 0) {
    case kNewSet: NewSet(); break;
    case kDeleteSets: DeleteSets(); break;
    case kListRule: ListSortRuleChosen(); break;
    case kDeleteEmpty: RemoveEmptySets(); break;
    case kAddSelection: AddSelection(); break;
    case kRemoveMembers: RemoveMarkedMembers(); break;
    case kSetRule: SetSortRuleChosen(); break;
    case kSetList: SetListAction(sets_->GetNotificationKind()); break;
    case kMemberList: MemberListAction(members_->GetNotificationKind()); break;
    default: break;
  }
  return true;
}

// Moved rows are written to the scene's list before the members are refilled. A move or a new
// selection can change which row is the first chosen one, hence the fresh members and buttons. An
// activated row leads to a rename, or with F1 held to SelectionSet_Select instead.
void DFWDialogSelectionSet::SetListAction(std::int32_t kind) {
  if (kind == kOutlineRowsMoved) ApplyListOrder();
  if (kind == kOutlineSelectionChanged || kind == kOutlineRowsMoved) {
    FillMembers();
    UpdateControls();
    return;
  }
  if (kind != kOutlineActivated) return;
  SelectionSet* set = ChosenSet();
  if (!set) return;
  if (FWIsKeyDown(FWKey::kF1)) {
    SelectionSet_Select(set, 1);
    return;
  }
  FWDynamicString current = SetName(set);
  std::string name(current.CString(), current.Length());
  if (!AskName(name)) return;
  SelectionSet_SetName(set, FWDynamicString(std::uint32_t(name.size()), name.data()));
  RefreshSetNames();
  SelectionSets_Changed();
}

void DFWDialogSelectionSet::MemberListAction(std::int32_t kind) {
  if (kind == kOutlineSelectionChanged) UpdateControls();
  if (kind != kOutlineActivated) return;
  ListBoxItem* row = members_->GetSelectedItem();
  SelectionSet* set = ChosenSet();
  Element* e = row && set ? SelectionSet_At(set, row->GetId()) : nullptr;
  if (ElementEditorServices* editors = ElementEditors::Get(); e && editors) editors->Element_OpenEditor(e, HeldKeys());
}

SelectionSet* DFWDialogSelectionSet::ChosenSet() const {
  ListBoxItem* row = sets_->GetSelectedItem();
  return row ? SetWithId(row->GetId()) : nullptr;
}

// The chosen id is taken before the rows go, because ChosenSet reads it from them. If several sets
// were chosen, only the first is selected again; if that set has left the list, SetWithId finds
// nothing, keep is 0 and no row is selected.
void DFWDialogSelectionSet::FillSets() {
  const SelectionSet* chosen = ChosenSet();
  const std::int32_t keep = chosen ? chosen->id : 0;
  sets_->RemoveAllItems();
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = NextSet(s))
    if (ListBoxItem* row = sets_->AddItem(SetName(s), s->id, nullptr); row && keep && s->id == keep)
      row->SetSelected(true);
  sets_->SetFrame(sets_->GetFrame());
}

// Entries are counted from 1, and a row keeps its entry number even when an entry without an
// element is passed over. If entry 2 of 3 gives null, the rows carry ids 1 and 3, so
// SelectionSet_At still finds the right element for each.
void DFWDialogSelectionSet::FillMembers() {
  members_->RemoveAllItems();
  if (const SelectionSet* set = ChosenSet())
    for (std::int32_t n = 1; n <= SelectionSet_Count(set); ++n)
      if (const Element* e = SelectionSet_At(set, n))
        members_->AddItem(MemberName(e), n, FindCachedIcon(ElementKindIconId(e)));
  members_->SetFrame(members_->GetFrame());
}

// Renews names and icons without rebuilding the rows. It neither adds nor drops any, so after a
// change in the number of entries FillMembers is needed instead.
void DFWDialogSelectionSet::RefreshMembers() {
  const SelectionSet* set = ChosenSet();
  ForEachRow(members_, [&](ListBoxItem& row) {
    const Element* e = set ? SelectionSet_At(set, row.GetId()) : nullptr;
    if (!e) return;
    row.SetText(MemberName(e));
    row.SetIcon(FindCachedIcon(ElementKindIconId(e)));
  });
  members_->Invalidate();
}

void DFWDialogSelectionSet::RefreshSetNames() {
  ForEachRow(sets_, [&](ListBoxItem& row) {
    if (const SelectionSet* s = SetWithId(row.GetId())) row.SetText(SetName(s));
  });
  sets_->Invalidate();
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(145), kAllDialogs);
}

// Takes the sets out and puts them back one by one in row order, each after the one before; null
// stands for the front. For rows C, A, B, C goes first, A after C and B after A.
void DFWDialogSelectionSet::ApplyListOrder() {
  SelectionSet* last = nullptr;
  ForEachRow(sets_, [&](ListBoxItem& row) {
    SelectionSet* s = SetWithId(row.GetId());
    if (!s) return;
    SelectionSet_RemoveFromList(s);
    last = SelectionSet_AddToList(last, s);
  });
  SelectionSets_Changed();
}

// Has to run after the lists are filled, since it reads their selections. The search for an empty
// set stops at the first one.
void DFWDialogSelectionSet::UpdateControls() {
  bool anyEmpty = false;
  for (SelectionSet* s = SelectionSet_ListHead(); s && !anyEmpty; s = NextSet(s)) anyEmpty = SelectionSet_Count(s) == 0;
  const bool chosen = ChosenSet() != nullptr;
  Dialog_SetControlActive(this, kDeleteSets, sets_->HasSelection());
  Dialog_SetControlActive(this, kDeleteEmpty, anyEmpty);
  Dialog_SetControlActive(this, kAddSelection, chosen && Selection_Count() > 0);
  Dialog_SetControlActive(this, kRemoveMembers, members_->HasSelection());
  ShowSortRule();
}

void DFWDialogSelectionSet::ShowSortRule() {
  FWSetPopupValue(this, kListRule, SelectionSets_ListRule(), nullptr);
  const SelectionSet* set = ChosenSet();
  FWSetPopupValue(this, kSetRule, set ? SelectionSet_GetOption(set) : 0, nullptr);
  Dialog_SetControlActive(this, kSetRule, set != nullptr);
}

void DFWDialogSelectionSet::RefillAll() {
  FillSets();
  FillMembers();
  UpdateControls();
}

// Creates the set, links it at the end of the list and records it for undo, then sorts by the
// current rule, so the last place is only provisional. The set chosen before stays chosen; the new
// one is not selected.
void DFWDialogSelectionSet::NewSet() {
  FWDynamicString fallback;
  fallback.SetFromStringList(kElementNames, kDefaultSetNameItem);
  std::string name(fallback.CString(), fallback.Length());
  if (AskName(name)) {
    try {
      const FWDynamicString text(std::uint32_t(name.size()), name.data());
      SelectionSet* set = SelectionSet_Create(&text);
      SelectionSet* last = SelectionSet_ListHead();
      while (last && last->next) last = NextSet(last);
      SelectionSet_AddToList(last, set);
      if (SceneUndoStep step; step.Service()) step.Service()->Undo_RecordCreation(set);
      SelectionSet_SortList(SelectionSets_ListRule());
      FillSets();
      SelectionSets_Changed();
    } catch (const std::exception&) {
      // No set: the controls still follow.
    }
  }
  UpdateControls();
}

// Marks the chosen sets in a first pass and removes them in a second. Clearing the mark on rows
// not selected matters, because one left from earlier would delete that set too.
void DFWDialogSelectionSet::DeleteSets() {
  bool any = false;
  ForEachRow(sets_, [&](ListBoxItem& row) {
    SelectionSet* s = SetWithId(row.GetId());
    if (!s) return;
    s->flags = row.IsSelected() ? s->flags | kChosenForDeletion : s->flags & ~kChosenForDeletion;
    any = any || row.IsSelected();
  });
  if (!any) return;
  {
    // The block ends the undo step before the lists are refilled. The layer sets are recorded
    // before the first removal.
    SceneUndoStep step;
    if (UndoSerializable* layers = Undo_LayerSets(); step.Service() && layers) step.Service()->Undo_RecordLayerSets(*layers);
    for (SelectionSet *s = SelectionSet_ListHead(), *next = nullptr; s; s = next) {
      // Read before the removal, after which s may no longer lead to the rest of the list.
      next = NextSet(s);
      if (s->flags & kChosenForDeletion) Element_RemoveFromScene(s, true);
    }
  }
  RefillAll();
  SelectionSets_Changed();
}

void DFWDialogSelectionSet::RemoveEmptySets() {
  bool any = false;
  {
    SceneUndoStep step;
    for (SelectionSet *s = SelectionSet_ListHead(), *next = nullptr; s; s = next) {
      next = NextSet(s);
      if (SelectionSet_Count(s) != 0) continue;
      Element_RemoveFromScene(s, true);
      any = true;
    }
  }
  if (!any) return;
  RefillAll();
  SelectionSets_Changed();
}

void DFWDialogSelectionSet::AddSelection() {
  SelectionSet* set = ChosenSet();
  bool added = false;
  if (set) {
    if (SceneUndoStep step; step.Service()) step.Service()->Undo_RecordSubObjectData(set);
    // The call stands left of the ||, so it runs for each element; the other way round, the first
    // success would stop all further additions.
    for (Element* e : SelectedElements())
      if (e) added = SelectionSet_AddElement(set, e) || added;
    if (added) {
      SelectionSet_Sort(set);
      FillMembers();
    }
  }
  UpdateControls();
  if (added) PostMembersChanged();
}

// Copies the row selection into entry marks, then removes by mark, because each removal shifts the
// entries behind it and the row ids would no longer fit.
void DFWDialogSelectionSet::RemoveMarkedMembers() {
  SelectionSet* set = ChosenSet();
  if (!set) return;
  ForEachRow(members_, [&](ListBoxItem& row) {
    const std::int32_t n = row.GetId();
    const std::int32_t flags = SelectionSet_EntryFlagsAt(set, n);
    SelectionSet_SetEntryFlagsAt(set, n, row.IsSelected() ? flags | kMarkedMember : flags & ~kMarkedMember);
  });
  if (SceneUndoStep step; step.Service()) step.Service()->Undo_RecordSubObjectData(set);
  bool removed = false;
  // n moves on only past an entry that stays. With entries 2 and 3 of 4 marked, removing entry 2
  // brings the old 3 to place 2, where it is removed next; the old 4 then stands at 2, and the
  // loop ends at n = 3 with a count of 2.
  for (std::int32_t n = 1; n <= SelectionSet_Count(set);) {
    if (!(SelectionSet_EntryFlagsAt(set, n) & kMarkedMember)) {
      ++n;
      continue;
    }
    SelectionSet_RemoveEntryAt(set, n);
    removed = true;
  }
  SelectionSet_Sort(set);
  FillMembers();
  UpdateControls();
  if (removed) PostMembersChanged();
}

// The chosen rule is stored even if SelectionSet_SortList reports false; the refill and the menu
// rebuild are then skipped.
void DFWDialogSelectionSet::ListSortRuleChosen() {
  const std::int32_t rule = FWGetPopupValue(this, kListRule);
  if (rule == SelectionSets_ListRule()) return;
  SelectionSets_SetListRule(rule);
  if (!SelectionSet_SortList(rule)) return;
  RefillAll();
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(145), kAllDialogs);
}

void DFWDialogSelectionSet::SetSortRuleChosen() {
  SelectionSet* set = ChosenSet();
  const std::int32_t rule = FWGetPopupValue(this, kSetRule);
  if (!set || SelectionSet_GetOption(set) == rule) return;
  SelectionSet_SetOption(set, rule);
  SelectionSet_Sort(set);
  FillMembers();
}

bool SelectionSetDialog_Create() {
  return theDialog.Create();
}

DFWDialogSelectionSet* SelectionSetDialog() { return theDialog; }

// Does nothing without an instance. The last part of the project's path fills parameter 0 of the
// title, or empty text when there is no project, and the whole title is then cut to 30 characters.
void SelectionSetDialog_Open() {
  if (!theDialog) return;
  FWDynamicString title;
  title.SetFromStringList(kTitleList, kTitleItem);
  const Atlas::FS_Locator& project = Project_State().locator;
  title.SubstituteParam(project.IsEmpty() ? FWDynamicString() : project.Leaf(), 0);
  theDialog->SetTitle(FWDynamicString(FWFirstCharacters(title.CString(), kTitleCharacters).c_str()), true);
  theDialog->Notice_Refresh();
  theDialog->InvalidateRect(nullptr);
  theDialog->BringToFront();
}

void SelectionSetDialog_Hide() {
  theDialog.Hide();
}

void SelectionSetDialog_Delete() {
  SelectionSetDialog_Hide();
  theDialog.Destroy();
}

void SelectionSetDialog_RefreshOpenMembers() {
  if (theDialog) theDialog->RefreshMembers();
}

void SelectionSetDialog_Install() {
  // Static, because the installed slot is used after this function has returned.
  static DialogSlot slot;
  SelectionSetDialogs::Install(&slot);
}
