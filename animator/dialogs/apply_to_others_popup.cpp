/*
 * Works out which elements a dialog's setting should be carried to and runs the dialog's callback
 * on each. The scope code comes first, from the modifier keys or the popup menu, and packs a scope
 * in its low half and a label or set number in its high half. ForScope then turns the code into
 * targets, with the calling operation deciding whether elements of other kinds count. Most scopes
 * collect their targets before the first callback; a selection set is read as it goes. Dialogs
 * reach all this through the installed service, which forwards to the free functions.
 */
#include "animator/dialogs/apply_to_others_popup.h"

#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/labels.h"
#include "animator/scene/selection_set.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

constexpr std::uint32_t kAlt = 1, kShift = 2, kControl = 4;
// Counted from 1 as the menu shows them; the menu's own item calls count from 0, hence the minus
// one in Prepare.
constexpr std::int32_t kLabelEntry = 6, kSetEntry = 7;

std::int32_t KindOf(const Element* e) { return Atlas::ObjectNodeKind(e); }

// Targets of the list scopes, gathered before the first call so that a
// callback that touches the lists cannot skip or repeat one.
using Targets = std::vector<Element*>;

// Keeps the order of the kind's list, which the scope of the elements after the source depends on.
Targets KindList(std::int32_t kind) {
  Targets out;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) out.push_back(e);
  return out;
}

Targets GlobalList() {
  Targets out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
  return out;
}

// The flag is tested before it is set, so the source itself stays out: A, B, C with source B gives
// only C. A source that is not in the list gives no targets.
Targets After(const Targets& list, const Element* source) {
  Targets out;
  bool past = false;
  for (Element* e : list) {
    if (past) out.push_back(e);
    if (e == source) past = true;
  }
  return out;
}

// The two walks differ only in the begin and next calls they use, and the pair must not be mixed
// on one stack. The stack is released once the walk has run to its end.
Targets Walk(Element* source, bool all) {
  Targets out;
  ElementStack stack;
  if (all) {
    for (Element* e = HierarchyWalkAll_Begin(source, stack); e; e = HierarchyWalkAll_Next(stack)) out.push_back(e);
  } else {
    for (Element* e = HierarchyWalk_Begin(source, stack); e; e = HierarchyWalk_Next(stack)) out.push_back(e);
  }
  stack.ClearAndRelease();
  return out;
}

template <class Keep>
Targets Filtered(const Targets& list, Keep keep) {
  Targets out;
  for (Element* e : list)
    if (keep(e)) out.push_back(e);
  return out;
}

// The members of selection set n, read one at a time: the count is read
// again after each call, as a callback may change the set.
template <class Call>
void EachSetMember(std::int32_t n, const Element* source, std::int32_t kind, Call call) {
  // Set numbers start at 1, so the 0 of a code without an argument finds no set and nothing is
  // called.
  SelectionSet* set = n >= 1 ? SelectionSet_AtIndex(n) : nullptr;
  if (!set) return;
  for (std::int32_t i = 1; i <= SelectionSet_Count(set); ++i) {
    Element* e = SelectionSet_At(set, i);
    // A negative kind turns the kind test off; the source is skipped in either case, so it is
    // never copied onto itself.
    if (e && e != source && (kind < 0 || KindOf(e) == kind)) call(e);
  }
}

enum class Over { kSameKind, kAnyKind, kWithData };

template <class Call>
void ForScope(std::int32_t code, Over over, Element* source, Call call) {
  if (!source) return;
  // Code 131079 is 2 * 65536 + 7, which splits into scope 7, a label, with argument 2.
  const std::int32_t scope = ScopeOf(code);
  const std::int32_t arg = ScopeArgument(code);
  const std::int32_t kind = KindOf(source);
  const bool sameKind = over == Over::kSameKind;
  // The source is left out, and its kind matters only when the operation is limited to the same
  // kind.
  auto others = [&](const Element* e) { return e != source && (!sameKind || KindOf(e) == kind); };
  // The pool scopes 1 and 5 to 7 filter: the kind list or the global list.
  auto pool = [&] { return sameKind ? KindList(kind) : GlobalList(); };
  Targets targets;
  switch (scope) {
    case kScopeAllOfKind: targets = Filtered(pool(), others); break;
    case kScopeAfterInList:
      // Only the any-kind operation follows the global list here; the one with data stays within
      // the source's own kind.
      targets = After(over == Over::kAnyKind ? GlobalList() : KindList(kind), source);
      break;
    case kScopeChildren:
      // With data, the hierarchy walk's result is used as it is; otherwise the pool is searched
      // for elements whose parent is the source.
      if (over == Over::kWithData) targets = Walk(source, false);
      else
        targets = Filtered(pool(), [&](const Element* e) { return others(e) && Element_GetParent(e) == source; });
      break;
    case kScopeDescendants:
      targets = Walk(source, true);
      if (over != Over::kWithData) targets = Filtered(targets, others);
      break;
    case kScopeSelected:
      targets = Filtered(pool(), [&](const Element* e) { return others(e) && Element_IsSelected(e); });
      break;
    case kScopeShown:
      targets = Filtered(pool(), [&](const Element* e) { return others(e) && Element_IsVisible(e); });
      break;
    case kScopeLabel:
      targets = Filtered(pool(), [&](const Element* e) { return others(e) && Element_GetLabel(e) == arg; });
      break;
    // Returns at once, because the calls are made while the set is read and targets is still
    // empty.
    case kScopeSelectionSet: EachSetMember(arg, source, sameKind ? kind : -1, call); return;
    default: return;
  }
  for (Element* e : targets) call(e);
}

class PopupApplyToOthers final : public ApplyToOthersServices {
 public:
  // The leading :: is needed in these three methods: without it the name would find the method
  // itself, which would call itself without end.
  void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                             std::int32_t item) override {
    ::ApplyToOthersSameKind(copy, modifiers, shown, item);
  }
  void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t modifiers, Element* shown,
                            std::int32_t item) override {
    ::ApplyToOthersAnyKind(copy, modifiers, shown, item);
  }
  void ApplyToOthersWithData(CopyDataFunction copy, std::uint32_t modifiers, Element* shown, void* data) override {
    ::ApplyToOthersWithData(copy, modifiers, shown, data);
  }
};

// Always the same object, so its address can serve to recognise whether the slot still holds it.
PopupApplyToOthers& Service() {
  static PopupApplyToOthers service;
  return service;
}

}  // namespace

std::int32_t ScopeOfMenuCommand(std::int32_t command) {
  if (command <= 0) return kScopeNone;
  // A label command carries the submenu's number in its high half and the entry in its low half.
  // Entry 3 is 46006275 and becomes 131079, label 2 with scope 7, as entry 1 stands for label 0.
  if (ScopeArgument(command) == kLabelSubmenu) {
    const std::int32_t entry = command & 0xffff;
    return entry >= 1 ? ((entry - 1) << 16) + kScopeLabel : kScopeNone;
  }
  return command;
}

std::int32_t ContextualPopupChooseScope(std::uint32_t modifiers) {
  if (modifiers & kAlt) {
    // With Alt held no menu is shown: Alt alone takes all of the kind, with Control those after
    // the source, with Shift the descendants, with both the children.
    const bool shift = modifiers & kShift, control = modifiers & kControl;
    if (control) return shift ? kScopeChildren : kScopeAfterInList;
    return shift ? kScopeDescendants : kScopeAllOfKind;
  }
  ContextualPopupModify prep;
  return ScopeOfMenuCommand(FWPopUpMenuResource(kApplyToOthersMenu, 0, 0, nullptr, &prep));
}

void ContextualPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu) return;
  if (auto* sets = dynamic_cast<FWOpMenu*>(menu->GetItem(kSetEntry - 1))) {
    const std::int32_t count = SelectionSet_ListCount();
    if (count > 0) {
      // The submenu's first item makes way for the sets; this is done only when there is at least
      // one set to list.
      sets->DeleteItem(0);
      for (std::int32_t n = 1; n <= count; ++n) {
        FWDynamicString name;
        NamedEntry_GetName(SelectionSet_AtIndex(n), name);
        // The command is already a finished scope code, so ScopeOfMenuCommand can hand it on
        // unchanged: set 2 is 131080.
        sets->AppendItem(new FWOpItem(name, (n << 16) + kScopeSelectionSet, 0));
      }
    } else {
      menu->SetItemEnabled(kSetEntry - 1, false);
    }
  }
  if (auto* labels = dynamic_cast<FWOpMenu*>(menu->GetItem(kLabelEntry - 1))) {
    // Starts at 1, so the item of label 0 keeps the text it has. Label and item index are the same
    // number.
    for (std::int32_t label = 1; label < kLabelCount; ++label) {
      FWUserOp* item = labels->GetItem(label);
      if (!item) continue;
      FWDynamicString name;
      Label_GetName(label, name);
      item->SetText(name);
    }
  }
}

void ApplyToScopeSameKind(std::int32_t scope, CopySettingFunction copy, Element* source, std::int32_t item) {
  // A null callback does nothing; the source is the first argument and the receiving element the
  // second.
  if (copy) ForScope(scope, Over::kSameKind, source, [&](Element* e) { copy(source, e, item); });
}

void ApplyToScopeAnyKind(std::int32_t scope, CopySettingFunction copy, Element* source, std::int32_t item) {
  if (copy) ForScope(scope, Over::kAnyKind, source, [&](Element* e) { copy(source, e, item); });
}

void ApplyToScopeWithData(std::int32_t scope, CopyDataFunction copy, Element* source, void* data) {
  if (copy) ForScope(scope, Over::kWithData, source, [&](Element* e) { copy(source, e, data, nullptr); });
}

void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t modifiers, Element* source, std::int32_t item) {
  // The scope is chosen before the callback is looked at, so without Alt the menu appears in any
  // case.
  ApplyToScopeSameKind(ContextualPopupChooseScope(modifiers), copy, source, item);
}

void ApplyToOthersAnyKind(CopySettingFunction copy, std::uint32_t modifiers, Element* source, std::int32_t item) {
  ApplyToScopeAnyKind(ContextualPopupChooseScope(modifiers), copy, source, item);
}

void ApplyToOthersWithData(CopyDataFunction copy, std::uint32_t modifiers, Element* source, void* data) {
  ApplyToScopeWithData(ContextualPopupChooseScope(modifiers), copy, source, data);
}

void ApplyToOthersPopup_Install() { ApplyToOthers::Install(&Service()); }
void ApplyToOthersPopup_Remove() {
  // Clears the slot only while it still holds this service, so one installed later by other code
  // is left in place.
  if (ApplyToOthers::Get() == &Service()) ApplyToOthers::Install(nullptr);
}
