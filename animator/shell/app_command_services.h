#pragma once
// The shell's tool modes, menu commands and help as the application
// object's keys reach them; they are installed by their own modules.
#include <cstdint>

#include "base/service_slot.h"

class AppCommandServices {
 public:
  virtual ~AppCommandServices() = default;
  // Ends the current tool mode.
  virtual void App_CancelToolMode(bool restore) = 0;
  // Clears the one-shot tool flag.
  virtual void App_ClearOneShotTool() = 0;
  // Runs the menu command when it is enabled.
  virtual void App_RunEnabledCommand(std::int16_t menu, std::int16_t item) = 0;
  // Opens the program's manual.
  virtual void Help_OpenManual() = 0;
};

using AppCommands = ServiceSlot<AppCommandServices>;
