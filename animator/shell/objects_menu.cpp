#include "animator/shell/objects_menu.h"

#include "animator/files/group_revert.h"
#include "animator/files/project_state.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/scene_command_services.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int16_t kItemNewMaterial = 1;
constexpr std::int16_t kItemNewLight = 2;
constexpr std::int16_t kItemRevertGroups = 10;

bool RevertAvailable() { return Project_State().open && RevertGroups_Available(); }

// The creation commands while a project is open and the command's element
// kind is registered; null otherwise.
SceneCommandServices* Creation(SceneCommand command) {
  if (!Project_State().open) return nullptr;
  SceneCommandServices* commands = SceneCommands::Get();
  return commands && commands->CanRun(command) ? commands : nullptr;
}

}  // namespace

void ObjectsMenu_Update(FWUserOp* item) {
  if (!item) return;
  switch (std::int16_t(item->command & 0xFFFF)) {
    case kItemNewMaterial: App_EnableMenuItem(item, Creation(SceneCommand::kNewMaterial) != nullptr); break;
    case kItemNewLight: App_EnableMenuItem(item, Creation(SceneCommand::kNewLight) != nullptr); break;
    case kItemRevertGroups: App_EnableMenuItem(item, RevertAvailable()); break;
    default: break;
  }
}

// Asked again: a key equivalent comes without the menu's update.
void ObjectsMenu_Command(std::int16_t, std::int16_t item) {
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
    default: break;
  }
}

void ObjectsMenu_Install() { App_SetMenuRules(kMenuObjects, ObjectsMenu_Update, ObjectsMenu_Command); }
