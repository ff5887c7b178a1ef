/*
 * Runs the constraint window for one element: a popup of its constraint nodes, an option panel
 * that the chosen node's engine builds, a list of that node's targets and a weight field for a
 * single selected target. List rows stand for targets by position, so clicks in the list, Remove
 * and weight edits first compare the rows with the node and refresh the window when they differ.
 * The node and engine shown last decide whether the panel is rebuilt or just updated, and whether
 * an option edit is taken. Edits are recorded for undo before they are stored, and change notices
 * follow once the step is closed.
 */
#include "animator/rigging/commands/constraint_dialog.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/dialogs/dialog_control_builder.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/constraint_option_panel.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/element_editor_services.h"
#include "base/number_text.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/tab_control.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kWindowKind = 416;
constexpr std::int16_t kTitle = 7;  // of 'STR#' 25500
constexpr std::int16_t kPopupTexts = 25206;
constexpr std::int16_t kNoConstraints = 5;
constexpr std::int32_t kWeightRule = 3;  // a negative weight becomes 0

// Any element may carry constraints; the dialog has no editor slot.
bool AnyElement(Element* e) { return e != nullptr; }
using Instance = ElementDialogInstance<DFWDialogConstraint, struct ConstraintDialogTag, kViewerConstraintDialog, AnyElement>;

ConstraintNode* FirstNode(const Element* e) {
  return e ? static_cast<ConstraintNode*>(Element_GetLinkedObject(e)) : nullptr;
}

ConstraintNode* Next(const ConstraintNode* n) { return static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(n)); }

std::vector<std::string> NodeNames(const Element* e) {
  std::vector<std::string> names;
  // A node without an engine adds an empty name instead of being skipped, so popup entry i stays
  // node i, as ChosenNode expects.
  for (ConstraintNode* n = FirstNode(e); n; n = Next(n)) names.emplace_back(n->engine ? n->engine->GetName() : "");
  return names;
}

// Sent after an edit's undo step has been closed, by the option, weight and remove paths alike.
void PostOptionNotices() {
  Element_PostChange36(nullptr);
  Element_PostChange(7, ChangeNumber(4), 0x7ffff000);
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(16, nullptr, 0x7ffff0ff);
}

// `i` is the target's place in the node, counted from 0 like the list rows. The channel is looked
// up among the element's own channels and may not be found, so callers test for null.
Channel* WeightChannel(Element* e, const ConstraintNode* node, std::int32_t i) {
  return Channel_FindById(Element_GetChannels(e), ConstraintTargetWeightChannel(node, i));
}

// A field reads an empty text or a lone sign as 0: only a number or an
// expression changes a setting.
bool FieldHoldsNumber(FWWindow* dialog, std::int32_t id) {
  FWDynamicString text;
  if (auto* field = FWFindControl<EditText>(dialog, id)) field->GetText(text);
  const auto* chars = reinterpret_cast<const unsigned char*>(text.CString());
  // At most 255 characters are looked at. A lone "-" has no digit and fails the first test
  // whatever TextIsNumber makes of it, while "-5" goes on to TextIsNumber.
  const int length = int(std::min<std::uint32_t>(text.Length(), 255));
  const bool digit = std::any_of(chars, chars + length, [](unsigned char ch) { return ch >= '0' && ch <= '9'; });
  return (digit && TextIsNumber(length, chars)) || IsExpressionText(length, chars);
}

// The kinds' panels as the dialog's control builder makes them.
class BuiltOptionPanel final : public ConstraintOptionPanel {
  static std::vector<FWStr<31>> Labels(std::span<const char* const> texts) {
    std::vector<FWStr<31>> out;
    for (const char* t : texts) out.emplace_back(t);
    return out;
  }

 public:
  BuiltOptionPanel(FWWindow* dialog, FWPoint origin) : dialog_(dialog) {
    // Numbering starts at kFirstOption for each panel object, so the old panel's views have to be
    // gone before a new one is built, or two controls would share an id.
    builder_.Init(dialog, DFWDialogConstraint::kFirstOption, origin);
  }
  std::int32_t AddGroup(const FWRect& rect, const char* title) override {
    const FWDynamicString text(title ? title : "");
    builder_.AddGroupBox(rect, &text);
    // The id is worked out from the builder's counter: a box that took id 12 leaves nextId at 13.
    return builder_.nextId - 1;
  }
  std::int32_t AddCheckBox(const FWRect& rect, const char* title, bool checked) override {
    const FWDynamicString text(title);
    return builder_.AddCheckBox(rect, &text, checked);
  }
  std::int32_t AddNumber(const FWRect& rect, const char* title, double value, bool negative) override {
    const FWDynamicString text(title);
    return builder_.AddEditText(rect, &text, negative, value);
  }
  std::int32_t AddPopup(const FWRect& rect, const char* title, std::span<const char* const> entries,
                        std::int32_t selected) override {
    const FWDynamicString text(title);
    const std::vector<FWStr<31>> names = Labels(entries);
    return builder_.AddPopup(rect, &text, std::int32_t(names.size()), names.data(), selected);
  }
  std::int32_t AddTabs(const FWRect& rect, std::span<const char* const> labels) override {
    const std::vector<FWStr<31>> names = Labels(labels);
    builder_.AddTabControl(rect, std::int32_t(names.size()), names.data());
    return builder_.nextId - 1;
  }
  void SetPage(std::int32_t tabs, std::int32_t page) override {
    builder_.SetContainerPage(FWFindControl<TabControl>(dialog_, tabs), page);
  }
  void ResetPage() override { builder_.UseRootContainer(); }
  void ContinueBelow(std::int32_t gap) override { builder_.MoveOriginBelow(gap); }
  void End() override { builder_.FitWindow(); }
  bool Checked(std::int32_t id) override { return FWGetCheckBoxValue(dialog_, id); }
  void SetChecked(std::int32_t id, bool on) override { SetCheckBoxValue(dialog_, id, on); }
  bool TakeNumber(std::int32_t id, double& value, bool notNegative) override {
    FWView* field = dialog_->ViewMngr().FindViewById(id);
    // The tests run from left to right, so an empty field never reaches ReadFloatField and the
    // option keeps its value. The last argument is the reverse of notNegative: it says whether a
    // minus is allowed.
    return field && FieldHoldsNumber(dialog_, id) && ReadFloatField(field, value, !notNegative);
  }
  void SetNumber(std::int32_t id, double value) override { SetEditTextValue(dialog_, id, value); }
  std::int32_t PopupValue(std::int32_t id) override { return FWGetPopupValue(dialog_, id); }
  void SetPopup(std::int32_t id, std::int32_t entry) override { SetPopupValue(dialog_, id, entry); }

 private:
  FWWindow* dialog_;
  DialogControlBuilder builder_;
};

class DialogSlot : public ConstraintDialogServices {
 public:
  // The leading :: picks the free function; without it the method would call itself without end.
  void ConstraintDialogShow(Element* element) override { ::ConstraintDialogShow(element); }
};

}  // namespace

DFWDialogConstraint::DFWDialogConstraint() : RiggingElementDialog(kDialogConstraint, kWindowKind, kTitle) {
  // Taken before any option panel enlarges the window. RemoveOptionPanel goes back to this size,
  // and SelectNode places a new panel below this height.
  laidOutWidth_ = GetClientRect().Width();
  laidOutHeight_ = GetClientRect().Height();
}

ListBox* DFWDialogConstraint::Targets() const {
  // The lookup wants a non-const window, so const is cast away to let the const methods read the
  // list.
  return FWFindControl<ListBox>(const_cast<DFWDialogConstraint*>(this), kTargets);
}

// Walks from the head of the list by the popup's value, counted from 0: value 2 gives the third
// node. The result is null without an element, without constraints, or when the value lies past
// the end, so callers have to test it.
ConstraintNode* DFWDialogConstraint::ChosenNode() const {
  const std::int32_t at = FWGetPopupValue(const_cast<DFWDialogConstraint*>(this), kConstraints);
  ConstraintNode* n = FirstNode(element_);
  for (std::int32_t i = 0; n && i < at; ++i) n = Next(n);
  return n;
}

void DFWDialogConstraint::BuildMenu() {
  std::vector<std::string> names = NodeNames(element_);
  if (names.empty()) {
    FWDynamicString none;
    GetIndStringToFWString(none, kPopupTexts, kNoConstraints);
    // The popup then holds one entry that stands for no node; ChosenNode still answers null,
    // because it walks the element's list and not the menu.
    names.emplace_back(none.CString());
  }
  auto* popup = FWFindControl<Popup>(this, kConstraints);
  if (!popup) return;
  std::vector<std::string> shown;
  if (FWOpMenu* menu = popup->GetMenu())
    for (std::int32_t i = 0; i < menu->CountItems(); ++i) shown.emplace_back(menu->GetItem(i)->text.CString());
  // An unchanged menu is left alone, which keeps the user's choice; a rebuilt one goes back to
  // entry 0.
  if (shown == names) return;
  auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
  std::int32_t command = 0;
  // Commands count from 1, while the popup's value counts from 0.
  for (const std::string& name : names) menu->AppendItem(new FWOpItem(FWDynamicString(name.c_str()), ++command, 0));
  popup->SetMenu(menu.release(), true);
  FWSetPopupValue(this, kConstraints, 0, nullptr);
}

void DFWDialogConstraint::RemoveOptionPanel() {
  std::vector<FWView*> panel;
  if (FWView* root = ViewMngr().GetViewTree())
    for (FWView* v = root->FirstChild(); v; v = v->NextPeer())
      if (v->GetItemId() >= kFirstOption && v->GetItemId() < kTargets) panel.push_back(v);
  for (FWView* v : panel) {
    delete v;
  }
  SetSize(laidOutWidth_, laidOutHeight_);
}

void DFWDialogConstraint::SelectNode() {
  ConstraintNode* node = ChosenNode();
  // The vertical part comes first: with a laid-out height of 300 the panel starts at 305, 5 from
  // the left edge.
  BuiltOptionPanel panel(this, FWPoint(std::int16_t(laidOutHeight_ + 5), 5));
  const void* engine = node ? node->engine : nullptr;
  // Both pointers are compared, so a node that was given another engine gets a new panel too. With
  // no node the old panel goes and nothing takes its place.
  if (node != shownNode_ || engine != shownEngine_) {
    RemoveOptionPanel();
    if (node && node->engine) node->engine->SetupOptions(panel);
    InvalidateRect(nullptr);
    shownNode_ = node;
    shownEngine_ = engine;
  } else if (node && node->engine) {
    // The same node and engine keep their controls, and the engine just brings them up to date.
    node->engine->DrawOptions(panel);
  }
}

bool DFWDialogConstraint::OptionChanged(std::int32_t item, bool numberField) {
  ConstraintNode* node = ChosenNode();
  // Item ids mean something only to the engine that built the panel. When the popup or the engine
  // has moved on since, the id could name a different option, so the edit is turned down.
  if (!node || !node->engine || node != shownNode_ || node->engine != shownEngine_) return false;
  BuiltOptionPanel panel(this, FWPoint());
  bool stepOpen = false;
  // The node as it was, in a step of its own, just before the kind stores.
  auto recordUndo = [&] {
    // The engine may call this more than once for one edit; the first call opens the step and
    // records the node, later ones do nothing. An engine that stores nothing need not call it, and
    // then no empty step is left behind.
    if (stepOpen) return;
    stepOpen = true;
    Undo_BeginStep();
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObject(node, 20, 0, nullptr);
  };
  const bool hit = numberField ? node->engine->HitOption(panel, item, recordUndo)
                               : node->engine->ToggleOption(panel, item, recordUndo);
  if (stepOpen) Undo_EndStep();
  if (hit) PostOptionNotices();
  return hit;
}

bool DFWDialogConstraint::RowsMatchNode() const {
  // Without a list the answer is false, which sends the event handlers to a refresh instead of an
  // edit.
  ListBox* list = Targets();
  if (!list) return false;
  const ConstraintNode* node = ChosenNode();
  std::vector<std::int32_t> wanted;
  if (node)
    for (const ConstraintTarget& t : node->targets) wanted.push_back(t.element ? t.element->id : 0);
  std::vector<std::int32_t> rows;
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item->GetId());
  return rows == wanted;
}

void DFWDialogConstraint::FillTargets() {
  ListBox* list = Targets();
  // Rows that still match are kept, and the user's selection with them.
  if (!list || RowsMatchNode()) return;
  const ConstraintNode* node = ChosenNode();
  list->RemoveAllItems();
  if (node)
    for (const ConstraintTarget& t : node->targets) {
      FWDynamicString name;
      Element_GetName(t.element, name);
      list->AddItem(name, t.element ? t.element->id : 0, nullptr);
    }
  // The new rows start unselected, so Remove and the weight field are switched off until
  // ListChanged sees a selection.
  Dialog_SetControlActive(this, kRemove, false);
  Dialog_SetControlVisible(this, kWeight, false);
}

// Answers how many rows are selected and puts the first one's index, counted from 0, into `first`,
// or -1 when there is none. With rows 1 and 3 selected it answers 2 and sets `first` to 1.
std::int32_t DFWDialogConstraint::SelectedRows(std::int32_t* first) const {
  std::int32_t count = 0, row = 0;
  if (first) *first = -1;
  if (ListBox* list = Targets())
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next, ++row)
      if (n->item->IsSelected()) {
        if (first && *first < 0) *first = row;
        ++count;
      }
  return count;
}

void DFWDialogConstraint::ShowWeight() {
  std::int32_t row = -1;
  const ConstraintNode* node = ChosenNode();
  // The field shows one target's weight, so with none or several selected it is left as it is.
  if (SelectedRows(&row) != 1 || !node) return;
  double weight = 0;
  if (Channel* c = WeightChannel(element_, node, row)) Channel_GetScalar(c, &weight);
  Dialog_SetFloatText(this, kWeight, float(weight), 3, nullptr);
}

void DFWDialogConstraint::RefreshAll() {
  if (!element_) return;
  // The order matters: SelectNode and FillTargets find their node through the popup, and
  // ShowWeight needs the rows to be in place.
  BuildMenu();
  SelectNode();
  FillTargets();
  ShowWeight();
  InvalidateRect(nullptr);
}

void DFWDialogConstraint::RemoveTargets() {
  ConstraintNode* node = ChosenNode();
  ListBox* list = Targets();
  if (!node || !list) return;
  std::vector<Element*> targets;
  std::int32_t row = 0;
  for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next, ++row)
    if (n->item->IsSelected()) targets.push_back(ConstraintTargetAt(node, row));
  if (targets.empty()) return;
  Undo_BeginStep();
  try {
    // The node and its channels go with its last target (and its undo records).
    for (Element* t : targets)
      if (t) ConstraintRemoveTarget(element_, node, t);
  } catch (...) {
    // The step is closed before the exception goes on, so later edits do not end up inside it.
    Undo_EndStep();
    throw;
  }
  Undo_EndStep();
  PostOptionNotices();
  // The node may have gone with its last target, so its pointer is not used again: the menu is
  // rebuilt first and the calls after it look the node up afresh.
  BuildMenu();
  SelectNode();
  FillTargets();
}

void DFWDialogConstraint::ListChanged() {
  std::int32_t first = -1;
  const std::int32_t selected = SelectedRows(&first);
  // Remove takes any number of rows, the weight field exactly one.
  Dialog_SetControlActive(this, kRemove, selected > 0);
  Dialog_SetControlVisible(this, kWeight, selected == 1);
  ShowWeight();
}

bool DFWDialogConstraint::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (!view || !element_) return TWDialog::DoControl(control);
  const std::int32_t id = view->GetItemId();
  // A target deleted since the rows were made (the scene's removal sends the
  // dialog no notice) would shift every row after it onto another target:
  // the rows are made again and the click does nothing.
  if ((id == kRemove || id == kTargets) && !RowsMatchNode()) {
    RefreshAll();
    return true;
  }
  switch (id) {
    case kConstraints:
      FillTargets();
      SelectNode();
      FillTargets();
      return true;
    case kRemove:
      if (SelectedRows(nullptr) > 0) RemoveTargets();
      return true;
    case kTargets: {
      std::int32_t row = -1;
      if (IsDoubleClick() && SelectedRows(&row) == 1) {
        // The target's own editor; this dialog stays on its element.
        Element* target = ConstraintTargetAt(ChosenNode(), row);
        // The element is noted before the editor opens and put back afterwards, whatever happened
        // to element_ in between. Change 16, which PostOptionNotices also posts, is suppressed for
        // that time.
        Element* shown = element_;
        if (ElementEditorServices* editors = ElementEditors::Get(); editors && target) {
          ChangeSuppress_Add(16);
          editors->Element_OpenEditor(target, 0);
          ChangeSuppress_Remove(16);
        }
        element_ = shown;
      }
      ListChanged();
      return true;
    }
    default:
      // An id in the option range that the engine does not take falls through to the base class
      // like any other control.
      if (id >= kFirstOption && id < kTargets && OptionChanged(id, false)) return true;
      return TWDialog::DoControl(control);
  }
}

void DFWDialogConstraint::HandleControl(FWView* view) {
  if (view && element_ && view->GetItemId() >= kFirstOption && view->GetItemId() < kTargets) {
    TWDialog::HandleControl(view);
    // Number fields of the option panel come this way, and `true` sends them to the engine's
    // HitOption; clicks from DoControl go to ToggleOption.
    OptionChanged(view->GetItemId(), true);
    return;
  }
  if (!view || !element_ || view->GetItemId() != kWeight) {
    TWDialog::HandleControl(view);
    return;
  }
  // The selected row picks the weight channel, so with outdated rows the typed number would land
  // on another target.
  if (!RowsMatchNode()) {
    RefreshAll();
    return;
  }
  std::int32_t row = -1;
  const ConstraintNode* node = ChosenNode();
  if (SelectedRows(&row) != 1 || !node) return;
  Channel* c = WeightChannel(element_, node, row);
  if (!c) return;
  if (!FieldHoldsNumber(this, kWeight)) {
    // Text that is no number is replaced by the stored weight, and no undo step is opened.
    ShowWeight();
    return;
  }
  double weight = 0;
  Channel_GetScalar(c, &weight);
  // `weight` starts as the channel's value and is replaced from the field, where -2 becomes 0 by
  // the rule. A false answer leaves before the undo step is opened.
  if (!Dialog_GetFloatField(this, kWeight, kWeightRule, weight, nullptr)) return;
  Undo_BeginStep();
  // Recorded before Channel_SetValue, because the undo record has to hold the old weight.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannel(element_, c->id);
  Channel_SetValue(c, ValueTypeDouble, &weight, 4);
  Undo_EndStep();
  PostOptionNotices();
}

// This and the functions below pass straight to the Instance template, so callers need not know
// how the dialog object is kept.
bool ConstraintDialogCreate() { return Instance::Create(); }
void ConstraintDialogDestroy() { Instance::Destroy(); }
DFWDialogConstraint* ConstraintDialog() { return Instance::Get(); }
void ConstraintDialogShow(Element* element) { Instance::Show(element); }
bool ConstraintDialogHasElement(const Element* element) { return Instance::Has(element); }
void ConstraintDialogClose() { Instance::Close(); }

void ConstraintDialog_Install() {
  // Static, because Install is handed the slot's address and the slot is called after this
  // function has returned.
  static DialogSlot slot;
  ConstraintDialogs::Install(&slot);
}
