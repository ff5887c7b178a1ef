#pragma once
// What the menu bar's update rules ask of subsystems built later: the
// manipulation tool and option of menu 137, the camera import records, and
// whether an image display window exists or is in front.
#include <cstdint>

#include "base/fw_string.h"
#include "base/service_slot.h"

class MenuStateServices {
 public:
  virtual ~MenuStateServices() = default;
  // The current manipulation tool number and the option of item 137/15.
  virtual std::int32_t Manipulator_CurrentTool() = 0;
  virtual bool ToolMenu_OptionOn() = 0;
  // The current element is a camera holding at least one import record.
  virtual bool CurrentCamera_HasImportRecords() = 0;
  // Image display windows: one exists, one is the front window.
  virtual bool ImageDisplay_Exists() = 0;
  virtual bool ImageDisplay_InFront() = 0;
};

using MenuState = ServiceSlot<MenuStateServices>;
