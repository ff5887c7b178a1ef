#pragma once
// Animation > Export Motion (menu 181): the motion of the chosen elements
// written as BVA, BVH or TWA (items 1 to 3), or a camera's as a Maya ASCII
// scene (item 4).  The format's options, then the file, then the writer;
// offered while a project is open with a selection.
#include <cstdint>

#include "base/service_slot.h"

class FWUserOp;
struct MotionExportSettings;

constexpr std::int16_t kMenuMotionExport = 181;

// The options dialog of the settings' format, from the dialogs above the
// shell; true on OK with the settings updated.
class MotionExportDialogServices {
 public:
  virtual ~MotionExportDialogServices() = default;
  virtual bool AskForMotionExportOptions(MotionExportSettings& settings) = 0;
};
using MotionExportDialogs = ServiceSlot<MotionExportDialogServices>;

// True when the file was written.
bool MotionExportCommand(std::int16_t format);

void MotionExportMenu_Update(FWUserOp* item);
void MotionExportMenu_Command(std::int16_t menu, std::int16_t item);
void MotionExportMenu_Install();
