#pragma once
// The tools palette's buttons as the shell's menus run them: the pick and
// link tools, the group and light self-source, unlinking and relinking, and the
// material and model-axis dialogs.  The palettes install it;
// while nothing is installed the menus' items that need it are disabled.
#include <cstdint>

#include "base/service_slot.h"

class PaletteActionServices {
 public:
  virtual ~PaletteActionServices() = default;
  // Runs the button's command as a click on it does.
  virtual void ToolsPaletteClick(std::int32_t button) = 0;
  // Whether the button's command is in the program.
  virtual bool ToolsPaletteCanRun(std::int32_t button) = 0;
};
using PaletteActions = ServiceSlot<PaletteActionServices>;

// Buttons of the tools palette the menus press.
constexpr std::int32_t kPaletteButtonMaterial = 8;
constexpr std::int32_t kPaletteButtonDeform = 9;
constexpr std::int32_t kPaletteButtonMorph = 10;
constexpr std::int32_t kPaletteButtonModelAxis = 12;
constexpr std::int32_t kPaletteButtonRegion = 15;
constexpr std::int32_t kPaletteButtonRelink = 16;
constexpr std::int32_t kPaletteButtonLinkTool = 19;
constexpr std::int32_t kPaletteButtonUnlink = 20;
constexpr std::int32_t kPaletteButtonGroupPick = 21;
constexpr std::int32_t kPaletteButtonGroupSelfSource = 22;
constexpr std::int32_t kPaletteButtonLightPick = 23;
constexpr std::int32_t kPaletteButtonLightSelfSource = 24;
