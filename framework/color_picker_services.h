#pragma once
// The framework's modal colour picker, as the host API and the program's
// dialogs reach it.  The colour dialogs install it at start-up; until then
// there is none, and callers count the pick as cancelled.
#include "base/fw_string.h"
#include "base/service_slot.h"

// A colour in the picker's order, each component 0 to 1.
struct FWPickerColor {
  float blue = 0, green = 0, red = 0, alpha = 0;
};

class ColorPickerServices {
 public:
  virtual ~ColorPickerServices() = default;
  // Runs the picker on the colour with the prompt (null: none), its alpha
  // control shown when asked; true when the user accepted, the colour then
  // written back, else left as it was.
  virtual bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha) = 0;
};
using ColorPicker = ServiceSlot<ColorPickerServices>;
