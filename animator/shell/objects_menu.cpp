/*
 * Ties the items of the Objects menu to commands of the scene, the palettes and the group revert.
 * Update and Command go through the same private helpers, which test the open project, the
 * selection and the installed service, so what is enabled and what runs follow one rule. The
 * palette items are sorted out first, because the palettes decide about those themselves.
 * ObjectsMenu_Install hands both functions to the menu dispatch; nothing is stored here between
 * calls.
 */
#include "animator/shell/objects_menu.h"

#include "animator/files/group_revert.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_action_services.h"
#include "animator/shell/palette_menu_services.h"
#include "animator/shell/scene_command_services.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

// Item numbers as the low 16 bits of a menu command carry them. A number without a constant here,
// such as 3 or 6, falls to the defaults: its enabled state is left alone and choosing it does
// nothing.
constexpr std::int16_t kItemNewMaterial = 1;
constexpr std::int16_t kItemNewLight = 2;
constexpr std::int16_t kItemAssignGroups = 4;
constexpr std::int16_t kItemGroupSelfSource = 5;
constexpr std::int16_t kItemAimLights = 7;
constexpr std::int16_t kItemLightSelfSource = 8;
constexpr std::int16_t kItemRevertGroups = 10;
constexpr std::int16_t kItemEditMaterial = 12;
constexpr std::int16_t kItemMaterialsPalette = 14;
constexpr std::int16_t kItemShadersPalette = 15;
constexpr std::int16_t kItemVariantsPalette = 16;

// The palette kind of items 14-16, 0 for another.
std::int32_t PaletteKindOf(std::int16_t item) {
  switch (item) {
    case kItemMaterialsPalette: return 1008;
    case kItemShadersPalette: return 1006;
    case kItemVariantsPalette: return 1007;
    default: return 0;
  }
}

// A lighting stage counts as a light, so a selection holding just a stage is enough for both light
// items.
bool AnyLight() { return Selection_ContainsKind(kKindLight) || Selection_ContainsKind(kKindLightingStage); }

// The palette button of a group or light item while a project is open and
// the selection holds what the button acts on; 0 otherwise.
std::int32_t PaletteButtonOf(std::int16_t item) {
  PaletteActionServices* palette = PaletteActions::Get();
  if (!palette || !Project_State().open) return 0;
  switch (item) {
    case kItemAssignGroups: return Selection_ContainsKind(kKindGroup) ? kPaletteButtonGroupPick : 0;
    case kItemEditMaterial: return Selection_ContainsKind(kKindGroup) ? kPaletteButtonMaterial : 0;
    // This case also asks whether the button's command exists; the others need just the installed
    // service, an open project and a fitting selection.
    case kItemGroupSelfSource:
      return Selection_ContainsKind(kKindGroup) && palette->ToolsPaletteCanRun(kPaletteButtonGroupSelfSource)
                 ? kPaletteButtonGroupSelfSource
                 : 0;
    case kItemAimLights:
      return AnyLight() ? kPaletteButtonLightPick : 0;
    case kItemLightSelfSource:
      return AnyLight() ? kPaletteButtonLightSelfSource : 0;
    default: return 0;
  }
}

bool RevertAvailable() { return Project_State().open && RevertGroups_Available(); }

// The creation commands while a project is open and the command's element
// kind is registered; null otherwise.
SceneCommandServices* Creation(SceneCommand command) {
  // The returned pointer serves two uses: Update compares it with null, Command calls through it.
  if (!Project_State().open) return nullptr;
  SceneCommandServices* commands = SceneCommands::Get();
  return commands && commands->CanRun(command) ? commands : nullptr;
}

}  // namespace

void ObjectsMenu_Update(FWUserOp* item) {
  if (!item) return;
  // A nonzero kind ends the function here, so the project and selection tests below do not apply
  // to the palette items.
  if (const std::int32_t kind = PaletteKindOf(std::int16_t(item->command & 0xFFFF))) {
    if (PaletteMenuServices* palettes = PaletteMenus::Get())
      palettes->PaletteMenu_UpdateFolderItem(item, kind);
    else
      App_EnableMenuItem(item, false);
    return;
  }
  switch (std::int16_t(item->command & 0xFFFF)) {
    case kItemNewMaterial: App_EnableMenuItem(item, Creation(SceneCommand::kNewMaterial) != nullptr); break;
    case kItemNewLight: App_EnableMenuItem(item, Creation(SceneCommand::kNewLight) != nullptr); break;
    case kItemRevertGroups: App_EnableMenuItem(item, RevertAvailable()); break;
    case kItemAssignGroups:
    case kItemGroupSelfSource:
    case kItemAimLights:
    case kItemLightSelfSource:
    case kItemEditMaterial: App_EnableMenuItem(item, PaletteButtonOf(std::int16_t(item->command & 0xFFFF)) != 0); break;
    default: break;
  }
}

// Asked again: a key equivalent comes without the menu's update.
void ObjectsMenu_Command(std::int16_t, std::int16_t item) {
  if (const std::int32_t kind = PaletteKindOf(item)) {
    if (PaletteMenuServices* palettes = PaletteMenus::Get())
      palettes->PaletteMenu_Toggle(kind, FWIsKeyDown(FWKey::kAlt) != 0);
    return;
  }
  switch (item) {
    case kItemNewMaterial:
      if (SceneCommandServices* commands = Creation(SceneCommand::kNewMaterial)) commands->NewElementKind16Command();
      break;
    case kItemNewLight:
      if (SceneCommandServices* commands = Creation(SceneCommand::kNewLight)) commands->NewElementKind4Command();
      break;
    case kItemRevertGroups:
      if (RevertAvailable()) RevertGroupsFromFile(kRevertMaps | kRevertAnimation);
      break;
    case kItemAssignGroups:
    case kItemGroupSelfSource:
    case kItemAimLights:
    case kItemLightSelfSource:
    case kItemEditMaterial:
      // PaletteButtonOf gives a nonzero button only after it has found the service, so Get() needs
      // no second null test here.
      if (const std::int32_t button = PaletteButtonOf(item)) PaletteActions::Get()->ToolsPaletteClick(button);
      break;
    default: break;
  }
}

void ObjectsMenu_Install() { App_SetMenuRules(kMenuObjects, ObjectsMenu_Update, ObjectsMenu_Command); }
