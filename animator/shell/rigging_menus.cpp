/*
 * Decides which Skin & IK and Constraints items are enabled and carries out their commands. The
 * update and command functions share the same tests, so a command runs only when its item would be
 * enabled. The work itself goes to services that may be absent; the helpers turn an absent service
 * or a closed project into a null pointer or a false result. The Constraints items are numbered at
 * run time by BuildConstraintMenu, and gConstraintMenu holds the numbers that KindOfItem later
 * turns back into kinds. RiggingMenus_Install clears that state, so it has to come before the
 * build.
 */
#include "animator/shell/rigging_menus.h"

#include "animator/files/project_state.h"
#include "animator/rigging/constraint_dialog_services.h"
#include "animator/rigging/constraint_kind_services.h"
#include "animator/rigging/skin_bone_command_services.h"
#include "animator/rigging/skin_command_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/shell/tool_modes.h"
#include "base/fw_string.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

// Item numbers within the menu. The gaps at 3, 6, 9 and 11 are the separators that
// SkinIKMenu_Update skips.
enum : std::int16_t {
  kItemSkinTool = 1,
  kItemBonesFromEffectors = 2,
  kItemUpdateIKHandles = 4,
  kItemApplyIKHandles = 5,
  kItemBoneTool1 = 7,
  kItemBoneTool2 = 8,
  kItemDetachSkins = 10,
  kItemSkinDialog = 12,
  kItemNewIKHandle = 14,
};

constexpr std::int32_t kSelectSkinned = -5;
constexpr std::int32_t kSelectFull = -6;
// The Constraints menu's entry of the menu bar.
constexpr std::int16_t kBarConstraints = 10;

// Where the kind items start and the dialog item's text, from the first build.
struct ConstraintMenuState {
  // 0 also means that the menu was not built yet; KindOfItem then finds no kinds.
  std::int16_t firstKind = 0;
  std::int16_t dialog = 0;
  FWDynamicString dialogText;
};
ConstraintMenuState gConstraintMenu;

bool ProjectOpen() { return Project_State().open; }

// Null for a closed project as well as for an absent service, so callers test one pointer for
// both.
SkinBoneCommandServices* BoneCommands() { return ProjectOpen() ? SkinBoneCommands::Get() : nullptr; }
SkinCommandServices* SkinCommandsOpen() { return ProjectOpen() ? SkinCommands::Get() : nullptr; }

Element* FirstSelected() {
  SelectionNode* n = Selection_Head();
  return n ? n->element : nullptr;
}

Element* FirstSkinned() {
  for (Element* e : SelectedElements())
    if (Element_GetSkin(e)) return e;
  return nullptr;
}

// The selected elements of the kind, each given the command inside one undo step.
template <class Command>
void ForEachSelectedOfKind(std::int32_t kind, Command command) {
  // The selection is copied first because a command may change it while the loop runs. The undo
  // step lives until the function returns and so spans all the commands.
  const std::vector<Element*> selected = SelectedElements();
  SceneUndoStep step;
  for (Element* e : selected)
    if (e->kind == kind) command(e);
}

bool SkinIKItemEnabled(std::int16_t item) {
  if (item == kItemSkinTool) {
    SceneCommandServices* commands = SceneCommands::Get();
    return ProjectOpen() && commands && commands->CanRun(SceneCommand::kToolSelect);
  }
  // The bone tools only switch the tool mode, so they need a project and a selected effector but
  // no bone service.
  if (item == kItemBoneTool1 || item == kItemBoneTool2) return ProjectOpen() && Selection_ContainsKind(kKindEffector);
  if (item == kItemNewIKHandle) {
    SceneCommandServices* commands = SceneCommands::Get();
    return ProjectOpen() && commands && commands->CanRun(SceneCommand::kNewIKHandle) && Selection_ContainsKind(kSelectFull);
  }
  if (item == kItemDetachSkins || item == kItemSkinDialog) return SkinCommandsOpen() && Selection_ContainsKind(kSelectSkinned);
  // The items left from here on all go to the bone service, so one test covers them.
  if (!BoneCommands()) return false;
  switch (item) {
    case kItemBonesFromEffectors: return Selection_ContainsKind(kKindEffector);
    case kItemUpdateIKHandles: return Selection_ContainsKind(kSelectFull);
    case kItemApplyIKHandles: return Selection_ContainsKind(kKindIKHandle);
    default: return false;
  }
}

ConstraintKindServices* Kinds() { return ConstraintKinds::Get(); }

// The constraint kind of a kind item, -1 for another item.
std::int32_t KindOfItem(std::int16_t item) {
  ConstraintKindServices* kinds = Kinds();
  if (!kinds || gConstraintMenu.firstKind == 0 || item < gConstraintMenu.firstKind) return -1;
  // With firstKind 4 and three kinds, items 4 to 6 give kinds 0 to 2, the separator is 7 and the
  // dialog item 8. The test against dialog keeps the dialog item from being taken for a kind if
  // the engine reports more kinds than the menu was built with.
  const std::int32_t kind = item - gConstraintMenu.firstKind;
  return kind < kinds->ConstraintKind_Count() && item < gConstraintMenu.dialog ? kind : -1;
}

bool KindItemEnabled(std::int32_t kind) {
  Element* first = FirstSelected();
  // Kinds() is used unchecked: callers pass a kind from KindOfItem, which yields one only while
  // the service is installed.
  return ProjectOpen() && first && Kinds()->ConstraintKind_CanApply(kind, first);
}

// The dialog of the first selected element's constraints.
Element* ConstraintDialogElement() {
  Element* first = FirstSelected();
  if (!ProjectOpen() || !ConstraintDialogs::Get() || !first) return nullptr;
  // Only an element of full storage class is asked for its linked object; any other gives null,
  // which disables the dialog item.
  return first->nodeClass == kStorageFull && Element_GetLinkedObject(first) ? first : nullptr;
}

FWOpMenu* ConstraintSubmenu() {
  FWOpMenu* root = FWGetMenuRoot();
  // The cast gives null when the entry found is not itself a menu, and BuildConstraintMenu then
  // leaves everything alone.
  return root ? dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(kMenuBar, kBarConstraints), nullptr))
              : nullptr;
}

FWOpItem* NewItem(const FWString& text, std::int16_t item, std::uint32_t flags = 0) {
  return new FWOpItem(text, MenuCommandNumber(kMenuConstraints, item), flags, 0, 0, App_MenuUpdate, App_MenuCommand);
}

}  // namespace

void SkinIKMenu_Update(FWUserOp* item) {
  // The low 16 bits of the command number hold the item number.
  const std::int16_t n = std::int16_t(item->command & 0xFFFF);
  // The separators keep their state.
  if (n == 3 || n == 6 || n == 9 || n == 11) return;
  App_EnableMenuItem(item, SkinIKItemEnabled(n));
}

// Asked again: a key equivalent comes without the menu's update.
void SkinIKMenu_Command(std::int16_t, std::int16_t item) {
  // This test also guarantees the service pointers that the cases below use without checking.
  if (!SkinIKItemEnabled(item)) return;
  switch (item) {
    case kItemSkinTool:
      // The skin tool serves one drag.
      SceneCommands::Get()->ToolSelectKindCommand(kToolSkin);
      // The command toggles: choosing the item while the skin tool is on turns it off, and oneShot
      // must then stay untouched.
      if (App_ToolState().current == kToolSkin) App_ToolState().oneShot = 1;
      break;
    case kItemBonesFromEffectors:
      ForEachSelectedOfKind(kKindEffector, [](Element* e) { BoneCommands()->Effector_BoneOperation(e); });
      break;
    case kItemUpdateIKHandles: BoneCommands()->IKHandles_UpdateAll(); break;
    case kItemApplyIKHandles:
      ForEachSelectedOfKind(kKindIKHandle, [](Element* e) { BoneCommands()->IKHandle_ApplyPose(e); });
      break;
    case kItemBoneTool1: App_ToggleToolMode(kToolBoneEffector1); break;
    case kItemBoneTool2: App_ToggleToolMode(kToolBoneEffector2); break;
    case kItemDetachSkins: SkinCommandsOpen()->Skin_RemoveFromSelection(); break;
    case kItemSkinDialog: SkinCommandsOpen()->SkinDialog_Open(FirstSkinned()); break;
    case kItemNewIKHandle: SceneCommands::Get()->NewIKHandleCommand(); break;
    default: break;
  }
}

void ConstraintMenu_Update(FWUserOp* item) {
  const std::int16_t n = std::int16_t(item->command & 0xFFFF);
  // The separator and the resource's leading items match neither branch and keep their state.
  if (const std::int32_t kind = KindOfItem(n); kind >= 0)
    App_EnableMenuItem(item, KindItemEnabled(kind));
  else if (n == gConstraintMenu.dialog)
    App_EnableMenuItem(item, ConstraintDialogElement() != nullptr);
}

void ConstraintMenu_Command(std::int16_t, std::int16_t item) {
  if (const std::int32_t kind = KindOfItem(item); kind >= 0) {
    if (!KindItemEnabled(kind)) return;
    // A failed add leaves the current kind and the tool as they were.
    if (!Kinds()->ConstraintKind_AddSelectedTargets(kind)) return;
    Kinds()->ConstraintKind_SetCurrent(kind);
    App_ToggleToolMode(kToolConstraintTarget);
  } else if (item == gConstraintMenu.dialog) {
    // The element is looked up again because the selection may have changed since the last update.
    if (Element* e = ConstraintDialogElement()) ConstraintDialogs::Get()->ConstraintDialogShow(e);
  }
}

void BuildConstraintMenu() {
  FWOpMenu* menu = ConstraintSubmenu();
  if (!menu) return;
  // Only the first build sees the resource's own items. Its last item gives its place to the first
  // kind, and its text is saved before the loop below deletes it. A resource of 4 items keeps 3,
  // and the kinds start at 4.
  if (gConstraintMenu.firstKind == 0) {
    const std::int32_t count = menu->CountItems();
    if (count <= 0) return;
    gConstraintMenu.firstKind = std::int16_t(count);
    gConstraintMenu.dialogText = FWDynamicString(menu->GetItem(count - 1)->Text());
  }
  // Built again, the items after the resource's go first.
  while (menu->CountItems() >= gConstraintMenu.firstKind) menu->DeleteItem(menu->CountItems() - 1);
  // An absent constraint engine counts as no kinds, which leaves the dialog item alone after the
  // resource's items.
  const std::int32_t kinds = Kinds() ? Kinds()->ConstraintKind_Count() : 0;
  std::int16_t n = gConstraintMenu.firstKind;
  for (std::int32_t kind = 0; kind < kinds; ++kind, ++n)
    menu->AppendItem(NewItem(FWDynamicString(Kinds()->ConstraintKind_Name(kind).c_str()), n));
  // No separator leads a menu without kinds.
  if (kinds > 0) menu->AppendItem(NewItem(FWDynamicString("-"), n, kOpSeparator));
  // n stands on the separator after the loop, so the dialog item is the one after it.
  gConstraintMenu.dialog = std::int16_t(n + 1);
  menu->AppendItem(NewItem(gConstraintMenu.dialogText, gConstraintMenu.dialog));
  FWGetMenuMgr()->BuildMenuBar();
}

std::int16_t ConstraintMenu_FirstKindItem() { return gConstraintMenu.firstKind; }
std::int16_t ConstraintMenu_DialogItem() { return gConstraintMenu.dialog; }

void RiggingMenus_Install() {
  // Forgets the numbers of an earlier build, so the next BuildConstraintMenu takes the menu it
  // finds for the resource's.
  gConstraintMenu = ConstraintMenuState{};
  App_SetMenuRules(kMenuSkinIK, SkinIKMenu_Update, SkinIKMenu_Command);
  App_SetMenuRules(kMenuConstraints, ConstraintMenu_Update, ConstraintMenu_Command);
}
