#pragma once
// The program's menu bar read from its resources for the menu tests, with
// doubles of what the update rules ask of later subsystems.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "animator/shell/menu_state_services.h"
#include "animator/shell/view_change_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "framework/window.h"

class EditText;
class FWUserOp;

namespace shell_test {

class MenuStateDouble : public MenuStateServices {
 public:
  std::int32_t Manipulator_CurrentTool() override { return tool; }
  bool ToolMenu_OptionOn() override { return option; }
  bool CurrentCamera_HasImportRecords() override { return cameraImports; }
  bool ImageDisplay_Exists() override { return imageDisplays; }
  bool ImageDisplay_InFront() override { return imageInFront; }

  std::int32_t tool = 0;
  bool option = false;
  bool cameraImports = false;
  bool imageDisplays = false;
  bool imageInFront = false;
};

// The views with a front window of the kind set (1 to 4 a 3-D view, 101
// the layout window, 102 the path window), the windows' states as set, and
// the window commands asked for.
class FrontWindowDouble : public ViewChangeServices {
 public:
  void Views_UpdateAll() override {}
  void Views_InvalidateAllFull() override {}
  void Views_InvalidateAllOverlay() override {}
  void View_Redraw(std::int32_t, bool) override {}
  void Windows_UpdateTitles(std::int32_t) override {}
  std::int32_t Windows_FrontKind() override { return front; }
  std::int32_t Windows_State(std::int32_t kind) override { return states.count(kind) ? states[kind] : 0; }
  void Windows_RunCommand(std::int32_t kind, bool alt, bool shift) override {
    commands.push_back({kind, alt, shift});
  }
  struct Command {
    std::int32_t kind;
    bool alt, shift;
    bool operator==(const Command&) const = default;
  };
  std::int32_t front = 1;
  std::map<std::int32_t, std::int32_t> states;  // by window kind: 1 hidden, 2 shown
  std::vector<Command> commands;
};

// A shown window of the layer with an empty view tree.
class LayerWindow : public FWWindow {
 public:
  explicit LayerWindow(std::int32_t layer);
  // A focused field holding the text, all of it selected.
  EditText* FocusedField(const char* text);
};

// The program's menu bar from the resources with the File menu's rules, on
// a new application object.
void ProgramMenus_Install(MenuStateDouble* state);
void ProgramMenus_Remove();
// Runs the item when its update leaves it enabled; false when disabled.
bool RunIfEnabled(std::int16_t menu, std::int16_t item);

// The item of the command, updated; null when the bar has none.
FWUserOp* UpdatedItem(std::int16_t menu, std::int16_t item);
bool ItemEnabled(std::int16_t menu, std::int16_t item);

// A headless program with the menu bar installed and the File menu's rules.
class MenuTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The item of the command, updated; null when the bar has none.
  FWUserOp* Updated(std::int16_t menu, std::int16_t item);
  bool Enabled(std::int16_t menu, std::int16_t item);

  MenuStateDouble state;
};

}  // namespace shell_test
