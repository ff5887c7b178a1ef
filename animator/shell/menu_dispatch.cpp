#include "animator/shell/menu_dispatch.h"

#include <map>

#include "animator/files/project_state.h"
#include "animator/scene/rigid_body_sessions.h"
#include "animator/scene/selection.h"
#include "animator/shell/gallery_menu.h"
#include "animator/shell/help_menu.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/model_menu.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/view_playback_services.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "framework/menu_manager.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"

namespace {

struct MenuRules {
  MenuRule update = nullptr;
  MenuCommandHandler command = nullptr;
};

std::map<std::int16_t, MenuRules>& Rules() {
  static std::map<std::int16_t, MenuRules> rules;
  return rules;
}

std::map<std::int32_t, DynamicMenuBuilder>& Builders() {
  static std::map<std::int32_t, DynamicMenuBuilder> builders;
  return builders;
}

std::int16_t MenuOf(const FWUserOp* item) { return std::int16_t(std::uint32_t(item->command) >> 16); }
std::int16_t ItemOf(const FWUserOp* item) { return std::int16_t(item->command & 0xFFFF); }

void SetFlag(FWUserOp* item, std::uint32_t flag, bool on) {
  if (on)
    item->flags |= flag;
  else
    item->flags &= ~flag;
}

void Enable(FWUserOp* item, bool enabled) { SetFlag(item, kOpDisabled, !enabled); }

bool ProjectOpen() { return Project_State().open; }

bool AltDown() { return FWIsKeyDown(FWKey::kAlt) != 0; }

// Entries 3 to 12 of the bar need a project; 13 a project or an image
// display window; 1 and 2 are left alone.
void MenuBar_Update(FWUserOp* item) {
  const std::int16_t entry = ItemOf(item);
  if (entry >= 3 && entry <= 12) {
    Enable(item, ProjectOpen());
  } else if (entry == 13) {
    MenuStateServices* state = MenuState::Get();
    Enable(item, ProjectOpen() || (state && state->ImageDisplay_Exists()));
  }
}

FWUserOp* BarEntry(std::int16_t entry) {
  FWOpMenu* root = FWGetMenuRoot();
  return root ? root->FindByCommand(MenuCommandNumber(kMenuBar, entry), nullptr) : nullptr;
}

struct ToolItem {
  std::int16_t item;
  std::int32_t tool;
};
constexpr ToolItem kToolItems[] = {{1, 0}, {2, 10}, {3, 11}, {4, 12}, {6, 1}, {7, 13}, {8, 14}, {9, 15}, {11, 2}};

void ToolMenu_Update(FWUserOp* item) {
  const std::int16_t n = ItemOf(item);
  MenuStateServices* state = MenuState::Get();
  for (const ToolItem& t : kToolItems) {
    if (t.item != n) continue;
    item->flags |= kOpToggle;
    const bool any = ProjectOpen() && Selection_Count() > 0;
    Enable(item, any);
    SetFlag(item, kOpChecked, any && state && state->Manipulator_CurrentTool() == t.tool);
    return;
  }
  if (n == 13) {
    Enable(item, ProjectOpen() && state && state->CurrentCamera_HasImportRecords());
  } else if (n == 15) {
    item->flags |= kOpToggle;
    Enable(item, ProjectOpen());
    SetFlag(item, kOpChecked, ProjectOpen() && state && state->ToolMenu_OptionOn());
  }
}

// The session commands come with the dynamics.
void Menu262_Update(FWUserOp* item) {
  Enable(item, ItemOf(item) <= 3 && ProjectOpen() && RigidBodySessionCommands::Get());
}

void HideSplashAndStopPlayback() {
  if (SplashServices* splash = Splash::Get()) splash->App_HideSplash();
  if (ViewPlaybackServices* playback = ViewPlayback::Get()) playback->Views_StopPlayback();
}

}  // namespace

std::int32_t App_MenuUpdate(FWUserOp* item) {
  if (!item) return 0;
  const std::int16_t menu = MenuOf(item);
  switch (menu) {
    case kMenuBar: MenuBar_Update(item); return 0;
    case kMenuTools: ToolMenu_Update(item); return 0;
    case kMenu262: Menu262_Update(item); return 0;
    default: break;
  }
  auto found = Rules().find(menu);
  if (found != Rules().end() && found->second.update) {
    found->second.update(item);
  } else if (menu == kMenuWindow && ItemOf(item) == 13) {
    Enable(item, ProjectOpen());
  }
  return 0;
}

std::int32_t App_MenuCommand(FWUserOp* item) {
  if (!item) return 0;
  HideSplashAndStopPlayback();
  const std::int16_t menu = MenuOf(item);
  auto found = Rules().find(menu);
  if (found != Rules().end() && found->second.command) found->second.command(menu, ItemOf(item));
  FWDelayTicks(kCommandSettleTicks);
  return 0;
}

FWUserOp* App_FindEnabledCommand(std::int16_t menu, std::int16_t item) {
  FWOpMenu* root = FWGetMenuRoot();
  if (!root) return nullptr;
  FWUserOp* op = root->FindByCommand(MenuCommandNumber(menu, item), nullptr);
  if (!op) return nullptr;
  App_MenuUpdate(op);
  return (op->flags & kOpDisabled) ? nullptr : op;
}

void App_RunMenuCommand(FWUserOp* item) {
  if (item) App_MenuCommand(item);
}

void App_RebuildDynamicMenu(std::int32_t menuId) {
  auto build = [](std::int32_t id) {
    auto found = Builders().find(id);
    if (found != Builders().end() && found->second) found->second();
  };
  switch (menuId) {
    case 0:
      for (std::int32_t id : {301, 131, 145, 140, 155}) build(id);
      break;
    case 131: case 140: case 145: case 155: case 301: build(menuId); break;
    default: break;
  }
}

void App_EnableMenuItem(FWUserOp* item, bool enabled) { Enable(item, enabled); }

void App_UpdateAllMenuItems() {
  if (FWGetMenuRoot()) FWGetMenuMgr()->UpdateAll(0);
}

void App_AddHelpItem(const FWString& text, std::int32_t (*command)(FWUserOp*)) {
  if (!FWGetMenuRoot()) return;
  FWOpItem item(text, 0, 0, 0, 0, nullptr, command);
  FWGetMenuMgr()->AddHelpItem(item);
}

bool App_InstallMenus() {
  if (!FWLoadMenuBar(0, App_MenuUpdate, App_MenuCommand)) return false;
  FWOpMenu* root = FWGetMenuRoot();
  for (std::int16_t n : {3, 4, 5, 6})
    if (FWUserOp* item = root->FindByCommand(MenuCommandNumber(kMenuEdit, n), nullptr)) item->flags |= kOpUnderModal;
  App_RebuildDynamicMenu(kMenuRecent);
  GalleryMenu_Build();
  // The translators registered their exporters before the menus came.
  App_RebuildDynamicMenu(kMenuExport);
  HelpMenu_Install();
  FWGetMenuMgr()->BuildMenuBar();
  return true;
}

void App_SetMenuRules(std::int16_t menu, MenuRule update, MenuCommandHandler command) {
  Rules()[menu] = {update, command};
}

void App_SetDynamicMenuBuilder(std::int32_t menuId, DynamicMenuBuilder builder) { Builders()[menuId] = builder; }

void App_ResetMenuDispatch() {
  Rules().clear();
  Builders().clear();
}
