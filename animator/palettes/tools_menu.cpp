#include "animator/palettes/tools_menu.h"

#include "animator/files/project_state.h"
#include "animator/palettes/camera_calibrate_services.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/palettes/tw_display.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/palette_action_services.h"
#include "animator/shell/tool_modes.h"

namespace {

constexpr std::int16_t kItemCameraImport = 13;
constexpr std::int16_t kItemGridSnap = 15;

// The tools palette's mode and grid snap as the menu's check marks show them.
class ToolsMenuState : public MenuStateServices {
 public:
  std::int32_t Manipulator_CurrentTool() override { return App_ToolState().manipulatorMode; }
  bool ToolMenu_OptionOn() override { return ToolsPaletteGridSnap(); }
  bool CurrentCamera_HasImportRecords() override {
    CameraCalibrateServices* cameras = CameraCalibrate::Get();
    return cameras && cameras->ViewCameraHasTrackPoints();
  }
  bool ImageDisplay_Exists() override { return DisplayWindowsOpenCount() > 0; }
  bool ImageDisplay_InFront() override { return FrontDisplayWindow() != nullptr; }
};

class PaletteButtons : public PaletteActionServices {
 public:
  void ToolsPaletteClick(std::int32_t button) override { ::ToolsPaletteClick(button); }
  bool ToolsPaletteCanRun(std::int32_t button) override { return ::ToolsPaletteCanRun(button); }
};

}  // namespace

void ToolsPaletteMenu_Command(std::int16_t, std::int16_t item) {
  // Asked again, as the update offers them: a key equivalent comes without it.
  if (!Project_State().open) return;
  if (item == kItemCameraImport) {
    CameraCalibrateServices* cameras = CameraCalibrate::Get();
    if (cameras && cameras->ViewCameraHasTrackPoints()) cameras->CalibrateCameraCommand();
    return;
  }
  if (item != kItemGridSnap && Selection_Count() == 0) return;
  switch (item) {
    case 1: ToolsPaletteMoveWorld(); break;
    case 2: ToolsPaletteMoveX(); break;
    case 3: ToolsPaletteMoveY(); break;
    case 4: ToolsPaletteMoveZ(); break;
    case 6: ToolsPaletteRotate(); break;
    case 7: ToolsPaletteRotateX(); break;
    case 8: ToolsPaletteRotateY(); break;
    case 9: ToolsPaletteRotateZ(); break;
    case 11: ToolsPaletteScale(); break;
    case kItemGridSnap: ToolsPaletteToggleGridSnap(); return;
    default: return;
  }
  // A mode chosen from the menu stays for more than one drag.
  App_ToolState().oneShot = 0;
}

void ToolsMenu_Install() {
  static ToolsMenuState state;
  static PaletteButtons buttons;
  MenuState::Install(&state);
  PaletteActions::Install(&buttons);
  App_SetMenuRules(kMenuTools, nullptr, ToolsPaletteMenu_Command);
}
