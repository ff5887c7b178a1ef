/*
 * Brings a constraint kind from the menu to the selected elements in two stages. Preparing checks
 * each selected element, reports the refused ones and keeps the accepted ones in a static list,
 * with their ids in a second list beside it. Picking a target drops the elements that have left
 * the scene and gives the target to the rest in one undo step. The drop uses the current kind, not
 * the kind the check ran with, so the menu has to set the same kind for both.
 */
#include "animator/rigging/commands/constraint_commands.h"

#include "animator/rigging/constraint_engine.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/constraint_list_services.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_services.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/dialogs.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kLockQuestion = 45;
constexpr std::int16_t kRowTexts = 26001;
constexpr std::int32_t kErrorDialogId = 337;
constexpr std::int32_t kErrorList = 4;
constexpr std::int16_t kAlertNote = 1;
// The alert of each code, 1 to 8.
constexpr std::int16_t kCodeAlert[] = {0, 153, 152, 150, 151, 154, 156, 157, 155};

// A registry index that ConstraintDropTargets reads. The reset value 0 is also an index KindOf can
// return, so it does not mark "no kind"; an empty pending list is what makes a pick do nothing.
std::int32_t gCurrentKind = 0;

// The element's linked object is taken as the head of its constraint list; the cast is not
// checked.
ConstraintNode* Constraints(const Element* element) {
  return static_cast<ConstraintNode*>(Element_GetLinkedObject(element));
}

ConstraintNode* Next(const ConstraintNode* node) {
  return static_cast<ConstraintNode*>(Atlas::ObjectNodeNext(node));
}

ConstraintNode* NodeOfKind(const Element* element, std::int32_t kindIndex) {
  return ConstraintListFindKind(Constraints(element), ConstraintKindTypeCode(kindIndex),
                                ConstraintKindSubCode(kindIndex));
}

// The registry index of a node's kind, -1 when no kind has its codes.
std::int32_t KindOf(const ConstraintNode* node) {
  // Both codes have to match, so kinds that share a type code are still told apart by the second
  // one.
  for (std::int32_t i = 0; i < ConstraintKindCount(); ++i)
    if (ConstraintKindTypeCode(i) == node->typeCode && ConstraintKindSubCode(i) == node->secondCode) return i;
  return -1;
}

std::vector<Element*> SelectedElements() {
  std::vector<Element*> out;
  // Selection nodes without an element are left out, so callers can follow each pointer they get.
  for (auto* n = Selection_Head(); n; n = static_cast<SelectionNode*>(Atlas::ObjectNodeNext(n)))
    if (n->element) out.push_back(n->element);
  return out;
}

// Sent by ConstraintAttachTarget for each accepted entry, so a target given to five elements posts
// the set five times. 416 is also the window kind of the constraint dialog.
void PostAttachNotices() {
  Element_PostChange36(nullptr);
  Element_PostChange(7, ChangeNumber(4), 0x7ffff000);
  Element_PostChange(1, nullptr, 0x7fffff00);
  Element_PostChange(13, ChangeNumber(416), 0x7ffff0ff);
}

// The default takes in any code not listed, kTargetAccepted too, so the caller has to sort out
// acceptance first.
std::int32_t CommandCode(std::int32_t targetCode) {
  switch (targetCode) {
    case kTargetIsElement: return kConstraintTargetIsElement;
    case kTargetDuplicate: return kConstraintTargetDuplicate;
    case kTargetCycle: return kConstraintTargetCycle;
    default: return kConstraintTargetRefused;
  }
}

// The list of refused elements (layout 337, item 4 its list box).
class DFWModalConstraintError : public FWModalDialog {
 public:
  // False when the layout cannot be made or has no list box; ConstraintReportErrors then does not
  // run the dialog.
  bool Build(const std::vector<std::string>& rows) {
    if (!Create(nullptr, kErrorDialogId)) return false;
    auto* list = FWFindControl<ListBox>(this, kErrorList);
    if (!list) return false;
    std::int32_t id = 0;
    for (const std::string& row : rows) list->AddItem(FWDynamicString(row.c_str()), ++id, nullptr);
    return true;
  }
};

}  // namespace

void ConstraintSetCurrentKind(std::int32_t kindIndex) { gCurrentKind = kindIndex; }
std::int32_t ConstraintCurrentKind() { return gCurrentKind; }

std::vector<Element*>& ConstraintPendingElements() {
  static std::vector<Element*> pending;
  return pending;
}

namespace {

// The ids of the pending elements when they were prepared: an element
// deleted while the pick goes on is no longer found by its id, and its
// pointer is never followed.
std::vector<std::int32_t>& PendingIds() {
  static std::vector<std::int32_t> ids;
  return ids;
}

bool PreparePendingOfMenu(std::int32_t kindIndex) {
  std::vector<Element*>& pending = ConstraintPendingElements();
  const bool any = ConstraintPreparePending(kindIndex, pending);
  PendingIds().clear();
  // The ids are taken again whatever the answer, because entry i of one list must belong to entry
  // i of the other. A declined question leaves both empty.
  for (Element* e : pending) PendingIds().push_back(e->id);
  return any;
}

// The pending elements still in the scene.
std::vector<Element*> LivePending() {
  std::vector<Element*>& pending = ConstraintPendingElements();
  const std::vector<std::int32_t>& ids = PendingIds();
  std::vector<Element*> live;
  // An entry stays when its id still finds the same pointer. With ids 7, 9 and 12 and element 9
  // deleted, 7 and 12 remain. The loop stops at the shorter list, since callers can change the
  // pending one through its reference.
  for (std::size_t i = 0; i < pending.size() && i < ids.size(); ++i)
    if (Element_FindById(ids[i]) == pending[i]) live.push_back(pending[i]);
  pending = live;
  PendingIds().clear();
  for (Element* e : live) PendingIds().push_back(e->id);
  return live;
}

}  // namespace

bool ConstraintCheckElement(std::int32_t kindIndex, ConstraintCommandEntry& entry, bool& ask) {
  const ConstraintChannel* channels = ConstraintKindChannels(kindIndex);
  Element* e = entry.element;
  auto has = [&](std::int32_t id) { return ConstraintChannelListHas(channels, id); };
  // A skin alone does not refuse the element: the kind must also hold at least one of these four
  // channels.
  if (Element_GetSkin(e) && (has(1010) || has(1150) || has(1230) || has(1020))) {
    entry.code = kConstraintHasSkin;
    return true;
  }
  if (!ConstraintKindIsApplicable(kindIndex, e)) {
    entry.code = kConstraintNotApplicable;
    return true;
  }
  if (has(1150) && IKHandleFindForElement(e)) {
    entry.code = kConstraintMovedByIK;
    return true;
  }
  for (ConstraintNode* n = Constraints(e); n; n = Next(n)) {
    // A node of the same kind does not count as an overlap, because the target would be added to
    // that very constraint.
    if (n->typeCode == ConstraintKindTypeCode(kindIndex) && n->secondCode == ConstraintKindSubCode(kindIndex)) continue;
    const std::int32_t other = KindOf(n);
    // A node whose codes match no registered kind gives -1 and is passed over, as it has no
    // channel list to compare.
    if (other >= 0 && ConstraintChannelListsOverlap(ConstraintKindChannels(other), channels)) {
      entry.code = kConstraintOverlaps;
      return true;
    }
  }
  // Comes after the refusals, so a refused element does not raise the question. `ask` is cleared
  // before the user answers: of three new elements the first asks and the other two pass. An
  // element that already has the kind leaves `ask` as it was.
  if (ask && !ConstraintKindIsAttached(kindIndex, e)) {
    ask = false;
    FWDynamicString question;
    GetIndStringToFWString(question, kQuestions, kLockQuestion);
    if (!FWAskDecision(question)) return false;
  }
  return true;
}

bool ConstraintPreparePending(std::int32_t kindIndex, std::vector<Element*>& pending) {
  pending.clear();
  std::vector<ConstraintCommandEntry> entries;
  for (Element* e : SelectedElements()) entries.push_back({e, kConstraintOk});
  if (entries.empty()) return false;
  bool ask = true;
  // A declined question ends the command before the report, so refusals found earlier in the loop
  // are not shown either, and `pending` stays empty.
  for (ConstraintCommandEntry& entry : entries)
    if (!ConstraintCheckElement(kindIndex, entry, ask)) return false;
  ConstraintReportErrors(entries);
  for (const ConstraintCommandEntry& entry : entries)
    if (entry.code == kConstraintOk) pending.push_back(entry.element);
  return !pending.empty();
}

void ConstraintAttachTarget(std::int32_t kindIndex, ConstraintCommandEntry& entry, Element* target) {
  if (!ConstraintKindAt(kindIndex)) return;
  const std::int32_t code = ConstraintAddTargetOfKind(entry.element, kindIndex, target);
  // An accepted target leaves the entry's code alone; a refusal returns before the notices, since
  // nothing in the scene changed.
  if (code != kTargetAccepted) {
    entry.code = CommandCode(code);
    return;
  }
  PostAttachNotices();
}

bool ConstraintDropTargets(Element* target, const std::vector<Element*>& pending) {
  std::vector<ConstraintCommandEntry> entries;
  for (Element* e : pending) entries.push_back({e, kConstraintOk});
  Undo_BeginStep();
  for (ConstraintCommandEntry& entry : entries) ConstraintAttachTarget(gCurrentKind, entry, target);
  Undo_EndStep();
  // The report can open an alert or a modal list, so it waits until the undo step is closed.
  ConstraintReportErrors(entries);
  return false;
}

void ConstraintListReset() {
  gCurrentKind = 0;
  ConstraintPendingElements().clear();
  // Cleared together with the pending elements, because LivePending pairs the two lists by
  // position.
  PendingIds().clear();
}

std::vector<std::string> ConstraintErrorRows(const std::vector<ConstraintCommandEntry>& entries) {
  std::vector<std::string> rows;
  for (const ConstraintCommandEntry& entry : entries) {
    // Accepted entries give no row, so a row's number is not the index of its entry.
    if (entry.code == kConstraintOk) continue;
    FWDynamicString text, name;
    GetIndStringToFWString(text, kRowTexts, std::int16_t(entry.code));
    Element_GetName(entry.element, name);
    text.SubstituteParam(name, 0);
    rows.emplace_back(text.CString());
  }
  return rows;
}

void ConstraintReportErrors(const std::vector<ConstraintCommandEntry>& entries) {
  std::int32_t refused = 0;
  for (const ConstraintCommandEntry& entry : entries)
    if (entry.code != kConstraintOk) ++refused;
  if (refused == 0) return;
  // The choice goes by the number of entries, not of refusals: one refusal among three entries
  // still opens the list.
  if (entries.size() == 1) {
    const std::int32_t code = entries[0].code;
    // The range test keeps the code inside the nine places of kCodeAlert; code 2, for example,
    // shows text 152.
    if (code >= 1 && code <= 8) ShowAlertFromList(kAlertNote, kAlerts, kCodeAlert[code]);
    return;
  }
  DFWModalConstraintError dialog;
  if (dialog.Build(ConstraintErrorRows(entries))) dialog.RunModal();
}

namespace {

// What the shell's Constraints and Select menus ask of the kinds.
class CommandKinds : public ConstraintKindServices {
 public:
  std::int32_t ConstraintKind_Count() override { return ConstraintKindCount(); }
  std::string ConstraintKind_Name(std::int32_t kind) override { return ConstraintKindName(kind); }
  bool ConstraintKind_CanApply(std::int32_t kind, Element* element) override {
    return element && ConstraintKindIsApplicable(kind, element);
  }
  bool ConstraintKind_AddSelectedTargets(std::int32_t kind) override {
    // Goes through the wrapper and not straight to ConstraintPreparePending, because LivePending
    // drops elements whose ids were not recorded.
    return PreparePendingOfMenu(kind);
  }
  void ConstraintKind_SetCurrent(std::int32_t kind) override { ConstraintSetCurrentKind(kind); }
  void ConstraintKind_Describe(std::int32_t kind, std::int32_t* typeCode, std::int32_t* secondCode) override {
    *typeCode = ConstraintKindTypeCode(kind);
    *secondCode = ConstraintKindSubCode(kind);
  }
};

}  // namespace

void ConstraintTargetPicked(Element* target) {
  // A null target changes nothing. The pending list outlives the drop, so the next pick gives the
  // same elements another target until ConstraintListReset empties it.
  if (target) ConstraintDropTargets(target, LivePending());
}

void ConstraintCommands_Install() {
  // Static, because Install is handed the object's address and the services are called after this
  // function has returned.
  static CommandKinds kinds;
  ConstraintKinds::Install(&kinds);
  static struct : ConstraintListServices {
    // Without the leading :: the method would call itself without end.
    void ConstraintListReset() override { ::ConstraintListReset(); }
  } lists;
  ConstraintLists::Install(&lists);
}
