/*
 * Connects the Select menu and its submenus to the scene's selection: one update function and one
 * command function are registered for eight menus and choose their work by menu and item number.
 * The update sets texts, check marks and enabling; the command tests the project again before it
 * touches the selection. Select all and the select-by commands hand a predicate to one shared loop
 * over the element list. The list builders number their items so that update and command can turn
 * an item back into a model file, set or constraint kind, so both sides must keep the same order
 * and offset.
 */
#include "animator/shell/select_menu.h"

#include <algorithm>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/files/project_state.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/constraint_node.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy_selection.h"
#include "animator/scene/labels.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/select_dialog_services.h"
#include "animator/shell/selection_set_dialog_services.h"
#include "animator/shell/select_find.h"
#include "animator/shell/tool_modes.h"
#include "base/fw_string.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/text_dialogs.h"
#include "framework/window_system.h"

namespace {

constexpr std::int16_t kItemSelectAll = 6;
constexpr std::int16_t kItemFind = 10;
constexpr std::int16_t kItemFindNext = 11;
constexpr std::int16_t kItemFindAll = 12;
constexpr std::int16_t kItemModelsMenu = 16;
constexpr std::int16_t kItemLabelNames = 1;
constexpr std::int16_t kItemSelectNone = 7;
constexpr std::int16_t kItemSelectInvert = 8;
constexpr std::int16_t kItemHierarchy = 17;
constexpr std::int16_t kSelectAllTexts = 25204;
constexpr std::int16_t kItemSetsMenu = 18;
constexpr std::int16_t kItemSetsDialog = 1;
constexpr std::int16_t kItemConstraintsMenu = 19;
constexpr std::int16_t kItemNewSet = 2;
constexpr std::int16_t kFirstSetItem = 4;
constexpr std::int16_t kElementNames = 30009;
constexpr std::int16_t kSetNameItem = 9;
constexpr std::uint32_t kSetNameMax = 255;
// Submenu 144: items 4 to 22 select labels 1 to 19.
constexpr std::int16_t kFirstLabelItem = 4;
// Label 0 has no item, hence the 2: with 20 labels counted the last item is 4 + 20 - 2 = 22, which
// selects label 22 - 4 + 1 = 19.
constexpr std::int16_t kLastLabelItem = kFirstLabelItem + kLabelCount - 2;

// Submenu 143's items in order.
constexpr std::int32_t kKindOfItem[] = {kKindCamera,    kKindLight,    kKindGroup,         kKindEffector,
                                        kKindSound,     kKindWorld,    kKindMaterial,      kKindModelFile,
                                        kKindIKHandle,  kKindLightingStage, kKindSmoke,    kKindForce};

// Items 1 to 4 switch the pick filter's kinds.
constexpr std::int32_t kPickKindOfItem[] = {kKindGroup, kKindCamera, kKindLight, kKindIKHandle};

// 0 means that the item is no pick filter item, and both callers use the result as a condition.
// Item 2 gives kKindCamera, items 0 and 5 give 0; a kind numbered 0 could not go in the table.
std::int32_t PickKindOf(std::int16_t item) {
  return item >= 1 && item <= std::int16_t(std::size(kPickKindOfItem)) ? kPickKindOfItem[item - 1] : 0;
}

bool Held(std::uint16_t key) { return FWIsKeyDown(key) != 0; }

bool AnySelected() { return Selection_Count() > 0; }

// Some element has a constraint (with `selectedOnly` a selected one).
bool AnyConstrained(bool selectedOnly) {
  if (selectedOnly) {
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
      if (n->element && Element_HasConstraints(n->element)) return true;
    return false;
  }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_HasConstraints(e)) return true;
  return false;
}

// The constraint nodes of the element that name the engine of kind `kind`
// (counted from 0); none while the kinds are not installed.
std::vector<ConstraintNode*> ConstraintsOfKind(Element* e, std::int32_t kind) {
  std::vector<ConstraintNode*> found;
  ConstraintKindServices* kinds = ConstraintKinds::Get();
  if (!kinds || kind < 0 || kind >= kinds->ConstraintKind_Count()) return found;
  std::int32_t type = 0, second = 0;
  kinds->ConstraintKind_Describe(kind, &type, &second);
  // One code alone does not decide the kind, both must agree. The cast holds only while an
  // element's linked list carries nothing but constraint nodes.
  for (Atlas::ObjectNode* n = Element_GetLinkedObject(e); n; n = n->next) {
    auto* node = static_cast<ConstraintNode*>(n);
    if (node->typeCode == type && node->secondCode == second) found.push_back(node);
  }
  return found;
}

// Some element (with `selectedOnly` a selected one) carries a constraint
// of the kind: submenu 146's item for it is enabled.
bool AnyConstrainedBy(std::int32_t kind, bool selectedOnly) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if ((!selectedOnly || Element_IsSelected(e)) && !ConstraintsOfKind(e, kind).empty()) return true;
  return false;
}

// The frame of the select-by commands: unless adding, the selection is
// cleared; every element not selected yet that matches is added.
template <class Match>
void SelectMatching(bool add, Match match) {
  BusyCursorScope cursor(60);
  // The clearing comes before the first call of `match`, so a predicate must not read the
  // selection; whoever needs the old one gathers from it beforehand, as SelectByConstraint does.
  // The notice goes out once after the loop, also when nothing matched.
  if (!add) Selection_Clear();
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    cursor.Animate();
    if (!Element_IsSelected(e) && match(e)) Selection_Add(e);
  }
  Selection_PostCommandChanges();
}

bool IsSceneObject(const Element* e) {
  const std::uint16_t kind = e->kind;
  return kind != kKindModelFile && kind != kKindSound && kind != kKindWorld && kind != kKindMaterial;
}

// The n-th model file (counted from 1) in list order, or null.
Element* ModelFileAt(std::int32_t n) {
  // Counts n down: for n = 2 the first model file brings it to 1, the second to 0 and is returned.
  // An n of 0 never gets there and ends in null, like an n past the end.
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e))
    if (--n == 0) return e;
  return nullptr;
}

FWOpMenu* SubmenuOf(std::int16_t item) {
  // The cast gives null for an item that is no submenu, so the builders need one test for a
  // missing root, a missing item and a plain item.
  FWOpMenu* root = FWGetMenuRoot();
  return root ? dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(kMenuSelect, item), nullptr))
              : nullptr;
}

// A set's name: not empty, and what its length byte can count.
class SetNameRule : public FWTextValidator {
 public:
  bool IsValid(const FWString& text) override { return text.Length() > 0 && text.Length() <= kSetNameMax; }
};

}  // namespace

// One item per model file in list order; none gives one disabled "None".
void SelectMenu_BuildModelList() {
  FWOpMenu* menu = SubmenuOf(kItemModelsMenu);
  if (!menu) return;
  while (menu->CountItems() > 0) menu->DeleteItem(0);
  // Numbered from 1 along the same walk ModelFileAt makes, so item n stands for the n-th model
  // file as long as the menu is built again when that list changes.
  std::int16_t n = 0;
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e))
    menu->AppendItem(new FWOpItem(Element_NameString(e), MenuCommandNumber(kMenuSelectByModel, ++n), 0, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
  if (n == 0)
    menu->AppendItem(new FWOpItem("None", MenuCommandNumber(kMenuSelectByModel, 1), kOpDisabled, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
  FWGetMenuMgr()->BuildMenuBar();
}

// Items 1 and 2 stay; a separator and one item per set follow while sets
// exist.
void SelectMenu_BuildSetList() {
  FWOpMenu* menu = SubmenuOf(kItemSetsMenu);
  if (!menu) return;
  while (menu->CountItems() > 2) menu->DeleteItem(2);
  if (SelectionSet_ListCount() > 0) {
    // The separator is item 3 and set n is item n + 3, so set 1 is item 4 and set 2 is item 5;
    // SelectMenu_Update takes the offset off again to look up the set.
    menu->AppendItem(new FWOpItem("-", MenuCommandNumber(kMenuSelectionSets, kFirstSetItem - 1), kOpSeparator, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
    for (std::int32_t n = 1; n <= SelectionSet_ListCount(); ++n) {
      FWDynamicString name;
      NamedEntry_GetName(SelectionSet_AtIndex(n), name);
      menu->AppendItem(new FWOpItem(name, MenuCommandNumber(kMenuSelectionSets, n + kFirstSetItem - 1), 0, 0, 0,
                                    App_MenuUpdate, App_MenuCommand));
    }
  }
  FWGetMenuMgr()->BuildMenuBar();
}

void NewSetFromSelection() {
  FWDynamicString name;
  name.SetFromStringList(kElementNames, kSetNameItem);
  SetNameRule rule;
  FWGetTextDlog ask("Name of the new selection set:", name, &rule);
  if (ask.RunModal() == 0) return;
  SelectionSets_NewFromSelection(name);
}

// Passes false for adding, so the old selection goes, even those of its elements that the lock or
// the pick filter now keeps out.
void SelectAllElements(bool lockedToo) {
  SelectMatching(false, [&](Element* e) { return (lockedToo || !Element_IsLocked(e)) && PickKinds_Allows(e->kind); });
}

void SelectNone() { Selection_DeselectAll(); }

void SelectInvert() {
  BusyCursorScope cursor(60);
  // The unselected elements are marked before the selection is cleared, since afterwards nothing
  // would tell them apart. The mark is wiped first because an earlier walk may have left it set,
  // and again at the end for the next user. With A selected out of A, B and C, B and C get the
  // mark and become the selection. Neither locks nor the pick filter are asked.
  Element_SetFlagBitAll(kFlagScratchMark, false);
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (!Element_IsSelected(e)) Element_SetFlagBit16(e, true);
  Selection_Clear();
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    cursor.Animate();
    if (Element_FlagBit16(e)) Selection_Add(e);
  }
  Element_SetFlagBitAll(kFlagScratchMark, false);
  Selection_PostCommandChanges();
}

void SelectKind(std::int32_t kind, bool add) {
  SelectMatching(add, [&](Element* e) { return e->kind == kind; });
}

void SelectVisible(bool add) {
  SelectMatching(add, [](Element* e) { return IsSceneObject(e) && Element_IsVisible(e); });
}

void SelectLocked(bool add) {
  SelectMatching(add, [](Element* e) { return Element_IsLocked(e); });
}

void SelectByLabel(std::int32_t label, bool add) {
  SelectMatching(add, [&](Element* e) { return Element_GetLabel(e) == label; });
}

void SelectByModel(std::int32_t n, bool add) {
  // Both tests come before SelectMatching, so a missing model file or an active tool leaves the
  // present selection as it was instead of clearing it.
  Element* model = ModelFileAt(n);
  if (!model || App_ToolState().current != kToolNone) return;
  SelectMatching(add, [&](Element* e) {
    // Starts at null for each element, so one without a followed model cannot match by a value
    // left from the element before.
    Element* followed = nullptr;
    Element_GetDeformLinks(e, &followed, nullptr, nullptr, nullptr);
    return Element_IsFull(e) && followed == model;
  });
}

void SelectMenu_Update(FWUserOp* item) {
  if (!item) return;
  // The menu number sits in the upper 16 bits and the item in the lower: command 138 * 65536 + 7 =
  // 9043975 is item 7 of menu 138.
  const std::int16_t menu = std::int16_t(item->command >> 16);
  const std::int16_t n = std::int16_t(item->command & 0xFFFF);
  const bool open = Project_State().open;
  if (menu == kMenuSelectByLabel) {
    if (n == kItemLabelNames) App_EnableMenuItem(item, open && SelectDialogs::Get());
    // Other items have no label to read. Item 4 asks for label 4 - 4 + 1 = 1; an empty name keeps
    // the text the item already has.
    if (n < kFirstLabelItem || n > kLastLabelItem) return;
    FWDynamicString name;
    Label_GetName(n - kFirstLabelItem + 1, name);
    if (name.Length()) {
      item->SetText(name);
      item->flags |= kOpTextChanged;
    }
    App_EnableMenuItem(item, open);
  } else if (menu == kMenuSelectionSets) {
    if (n == kItemSetsDialog) App_EnableMenuItem(item, open && SelectionSetDialogs::Get());
    if (n == kItemNewSet) App_EnableMenuItem(item, open && AnySelected());
    // Item 5 asks for set 5 - 4 + 1 = 2 and is disabled when there is none, which covers a menu
    // still listing sets that are gone.
    if (n >= kFirstSetItem) App_EnableMenuItem(item, open && SelectionSet_AtIndex(n - kFirstSetItem + 1));
  } else if (menu == kMenuSelectByModel) {
    App_EnableMenuItem(item, open && ModelFileAt(n));
  } else if (menu == kMenuSelectByKind) {
    App_EnableMenuItem(item, open && n >= 1 && n <= std::int16_t(std::size(kKindOfItem)));
  } else if (menu == kMenuSelectByState) {
    // 3 (flagged elements) waits for the elements' flag option.
    App_EnableMenuItem(item, open && (n == 1 || n == 2));
  } else if (menu == kMenuSelectHierarchy) {
    App_EnableMenuItem(item, open && n >= 1 && n <= 6 && AnySelected());
  } else if (menu == kMenuSelectByConstraint) {
    // Alt narrows the test to selected elements because with Alt the command reads the constraints
    // of the selection to find their targets. Items count from 1, kinds from 0.
    App_EnableMenuItem(item, open && AnyConstrainedBy(n - 1, Held(FWKey::kAlt)));
  } else if (menu == kMenuSelect) {
    // Left before the switch and without asking `open`, so the filter can be changed with no
    // project. The check bit is set or cleared at each update and so follows the filter however it
    // was changed.
    if (const std::int32_t kind = PickKindOf(n)) {
      item->flags |= kOpToggle;
      item->flags = PickKinds_Test(kind) ? item->flags | kOpChecked : item->flags & ~kOpChecked;
      App_EnableMenuItem(item, true);
      return;
    }
    switch (n) {
      case kItemFind:
      case kItemFindAll: App_EnableMenuItem(item, open && SelectDialogs::Get()); break;
      case kItemFindNext: App_EnableMenuItem(item, SelectFindNext_Enabled()); break;
      case kItemSelectAll: {
        FWDynamicString text;
        // The text follows the Alt key at each update, because Alt makes the command take locked
        // elements too.
        text.SetFromStringList(kSelectAllTexts, Held(FWKey::kAlt) ? 2 : 1);
        if (text.Length()) {
          item->SetText(text);
          item->flags |= kOpTextChanged;
        }
        App_EnableMenuItem(item, open);
        break;
      }
      case kItemSelectNone:
      case kItemSelectInvert:
      case kItemHierarchy: App_EnableMenuItem(item, open && AnySelected()); break;
      case kItemConstraintsMenu: App_EnableMenuItem(item, open && AnyConstrained(Held(FWKey::kAlt))); break;
      default: break;
    }
  }
}

void SelectByConstraint(std::int32_t kind, bool add, bool targets) {
  if (!targets) {
    SelectMatching(add, [&](Element* e) { return !ConstraintsOfKind(e, kind).empty(); });
    return;
  }
  // Gathered before SelectMatching runs, which may clear the very selection the targets are read
  // from. A target shared by two constraints goes in once.
  std::vector<Element*> wanted;
  bool constrained = false;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    for (ConstraintNode* node : ConstraintsOfKind(n->element, kind)) {
      constrained = true;
      for (const ConstraintTarget& t : node->targets)
        if (t.element && std::find(wanted.begin(), wanted.end(), t.element) == wanted.end()) wanted.push_back(t.element);
    }
  // Tells two empty results apart: with no constraint of the kind the selection stays, while
  // constraints whose targets name no element go on and, unless adding, leave nothing selected.
  if (!constrained) return;
  SelectMatching(add, [&](Element* e) { return std::find(wanted.begin(), wanted.end(), e) != wanted.end(); });
}

void SelectMenu_BuildConstraintList() {
  FWOpMenu* menu = SubmenuOf(kItemConstraintsMenu);
  if (!menu) return;
  while (menu->CountItems() > 0) menu->DeleteItem(0);
  ConstraintKindServices* kinds = ConstraintKinds::Get();
  // A count of 0 while the kinds are not installed also keeps the loop from using the null
  // pointer. Kind 0 becomes item 1, and the command takes the 1 off again.
  const std::int32_t count = kinds ? kinds->ConstraintKind_Count() : 0;
  for (std::int32_t kind = 0; kind < count; ++kind)
    menu->AppendItem(new FWOpItem(FWDynamicString(kinds->ConstraintKind_Name(kind).c_str()),
                                  MenuCommandNumber(kMenuSelectByConstraint, std::int16_t(kind + 1)), 0, 0, 0,
                                  App_MenuUpdate, App_MenuCommand));
  // Without kinds the resource's disabled item says so.
  if (count == 0)
    menu->AppendItem(new FWOpItem("No Constraints", MenuCommandNumber(kMenuSelectByConstraint, 1), kOpDisabled, 0,
                                  0, App_MenuUpdate, App_MenuCommand));
  FWGetMenuMgr()->BuildMenuBar();
}

void SelectMenu_Command(std::int16_t menu, std::int16_t item) {
  // The pick filter is the program's, not the project's.
  if (menu == kMenuSelect)
    if (const std::int32_t kind = PickKindOf(item)) {
      PickKinds_Set(kind, !PickKinds_Test(kind));
      return;
    }
  // Asked again: a key equivalent comes without the menu's update.
  if (!Project_State().open) return;
  const bool shift = Held(FWKey::kShift);
  if (menu == kMenuSelectByLabel) {
    if (item == kItemLabelNames)
      if (SelectDialogServices* dialogs = SelectDialogs::Get()) dialogs->AskForLabelNames();
    if (item >= kFirstLabelItem && item <= kLastLabelItem) SelectByLabel(item - kFirstLabelItem + 1, shift);
  } else if (menu == kMenuSelectionSets) {
    // Alt deselects the set's members, Shift inverts theirs.
    if (item >= kFirstSetItem) SelectionSets_MenuApply(item, Held(FWKey::kAlt), shift);
    if (item == kItemNewSet && AnySelected()) NewSetFromSelection();
    if (item == kItemSetsDialog)
      if (SelectionSetDialogServices* dialog = SelectionSetDialogs::Get()) dialog->SelectionSetDialog_Open();
  } else if (menu == kMenuSelectByModel) {
    SelectByModel(item, shift);
  } else if (menu == kMenuSelectByConstraint) {
    // Without this test a kind that no element carries would clear the selection when Shift is up.
    // It asks all elements even with Alt; SelectByConstraint itself then checks the selected ones.
    if (AnyConstrainedBy(item - 1, false)) SelectByConstraint(item - 1, shift, Held(FWKey::kAlt));
  } else if (menu == kMenuSelectByKind) {
    if (item >= 1 && item <= std::int16_t(std::size(kKindOfItem))) SelectKind(kKindOfItem[item - 1], shift);
  } else if (menu == kMenuSelectByState) {
    if (item == 1) SelectVisible(shift);
    if (item == 2) SelectLocked(shift);
  } else if (menu == kMenuSelectHierarchy) {
    if (item >= 1 && item <= 6 && AnySelected()) HierarchySelection_Menu(item);
  } else if (menu == kMenuSelect) {
    switch (item) {
      case kItemSelectAll: SelectAllElements(Held(FWKey::kAlt)); break;
      case kItemFind: SelectFind(); break;
      case kItemFindNext: SelectFindNext(); break;
      case kItemFindAll: SelectFindAll(); break;
      case kItemSelectNone:
        if (AnySelected()) SelectNone();
        break;
      case kItemSelectInvert:
        // With nothing selected an inversion would select every element, so the command refuses it
        // just as the update disables the item.
        if (AnySelected()) SelectInvert();
        break;
      default: break;
    }
  }
}

void SelectMenu_Install() {
  // A menu left out of this list would not reach its branch in either function.
  for (std::int16_t menu :
       {kMenuSelect, kMenuSelectByModel, kMenuSelectByState, kMenuSelectHierarchy, kMenuSelectByKind,
        kMenuSelectByLabel, kMenuSelectionSets, kMenuSelectByConstraint})
    App_SetMenuRules(menu, SelectMenu_Update, SelectMenu_Command);
  // Both builders empty their part of the menu before filling it, so they can run any number of
  // times.
  App_SetDynamicMenuBuilder(kMenuSelectionSets, SelectMenu_BuildSetList);
  App_SetDynamicMenuBuilder(kMenuSelectByModel, SelectMenu_BuildModelList);
}
