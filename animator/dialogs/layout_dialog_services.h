#pragma once
// The small modal dialogs of the layout window's strip: one number (or an
// expression), noise, jolt and spring settings, the grid's cell sizes and
// the label names.  Each answers false (or 0) on Cancel and then leaves its
// values as they were.  The small dialogs fill the slot.
#include <cstdint>
#include <string>

#include "animator/dialogs/value_sheet_services.h"
#include "base/service_slot.h"

enum SingleFloatAnswer : std::int32_t { kSingleFloatCancelled = 0, kSingleFloatNumber = 1, kSingleFloatText = 2 };

class LayoutDialogServices {
 public:
  virtual ~LayoutDialogServices() = default;
  // The prompt is an item of string list 25115; the value starts as given.
  // A plain number answers kSingleFloatNumber with the value, any other
  // accepted text kSingleFloatText with the text.
  virtual std::int32_t DFWModalSingleFloat(std::int16_t prompt, double minimum, double maximum, double& value,
                                           std::string& text) = 0;
  virtual bool DFWModalRandom(std::int16_t prompt, ValueSheetRandomOptions& options) = 0;
  virtual bool DFWModalJolt(std::int16_t prompt, ValueSheetJoltOptions& options) = 0;
  virtual bool DFWModalSpring(std::int16_t prompt, ValueSheetSpringOptions& options) = 0;
  virtual bool DFWModalCellSize(std::int32_t& rowHeight, std::int32_t& cellWidth) = 0;
  virtual bool AskForLabelNames() = 0;
};

using LayoutDialogs = ServiceSlot<LayoutDialogServices>;
