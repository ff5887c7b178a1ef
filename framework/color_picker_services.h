#pragma once
// The framework's modal colour picker, as the host API and the program's
// dialogs reach it.  The framework installs its dialog when it starts; a
// program without a started framework has none, and callers count the pick
// as cancelled.
#include <cstdint>

#include "base/fw_string.h"
#include "base/service_slot.h"

// A colour in the picker's order, each component 0 to 1: the memory order of
// a 0xAARRGGBB pixel.
struct FWPickerColor {
  float blue = 0, green = 0, red = 0, alpha = 0;
  bool operator==(const FWPickerColor&) const = default;
};

// Each component times 255, truncated (clamped to 0..1 first, so that a
// colour out of range never wraps), as a 0xAARRGGBB word.
inline std::uint32_t ColorFloatToBytes(const FWPickerColor& c) {
  auto byte = [](float f) { return std::uint32_t((f < 0 ? 0 : f > 1 ? 1 : f) * 255.0f); };
  return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}
inline FWPickerColor ColorBytesToFloat(std::uint32_t argb) {
  auto f = [argb](int shift) { return float(argb >> shift & 255) / 255.0f; };
  return FWPickerColor{f(0), f(8), f(16), f(24)};
}

class ColorPickerServices {
 public:
  virtual ~ColorPickerServices() = default;
  // Runs the picker on the colour with the prompt (null: none), its alpha
  // control shown when asked; true when the user accepted, the colour then
  // written back, else left as it was.
  virtual bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool showAlpha) = 0;
};
using ColorPicker = ServiceSlot<ColorPickerServices>;
