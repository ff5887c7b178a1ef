/*
 * One array private to this file holds the colours, and the accessors turn the 1-based entry into
 * its index. InitViewColors rewrites the whole table, so colours set before it are lost.
 */
#include "animator/views/view_colours.h"

#include <array>

#include "framework/platform_utilities.h"

namespace {

std::array<FWColor, 18> gColours{};

std::uint8_t NoZero(std::uint8_t c) { return c == 0 ? 1 : c; }

}  // namespace

FWColor ColorNoZero(const FWColor& in) { return FWColor::RGB(NoZero(in.red), NoZero(in.green), NoZero(in.blue), in.alpha); }

FWColor TowardsForeground(const FWColor& base, const FWColor& f) {
  auto towards = [](std::uint8_t c, std::uint8_t target) {
    const int from = NoZero(c);
    // The cast drops the fraction, so a channel never passes its target: 178 towards 0 gives 178 -
    // 53 = 125.
    return std::uint8_t(from + int(0.3 * (int(target) - from)));
  };
  return FWColor::RGB(towards(base.red, f.red), towards(base.green, f.green), towards(base.blue, f.blue), 255);
}

void InitViewColors() {
  using C = FWColor;
  gColours = {C::RGB(0, 0, 0, 0),       C::RGB(255, 0, 0, 0),     C::RGB(0, 0, 255, 0),     C::RGB(0, 0, 0, 255),
              C::RGB(206, 209, 216),    C::RGB(0, 0, 0),          C::RGB(181, 191, 214),    C::RGB(120, 120, 120),
              C::RGB(120, 120, 120),    C::RGB(180, 0, 0),        C::RGB(0, 0, 180),        C::RGB(0, 0, 0),
              C::RGB(0, 0, 0),          C::RGB(178, 163, 224),    C::RGB(0, 255, 255),      C::RGB(0, 165, 165),
              C::RGB(255, 128, 0),      C{}};
  // This needs entry 14 from the assignment above. It is worked out once, so a later SetViewColor
  // of entry 14 leaves entry 18 as it was.
  gColours[17] = TowardsForeground(gColours[13], FWGetWindowTextColor());
}

FWColor GetViewColor(int entry) { return entry >= 1 && entry <= 18 ? gColours[std::size_t(entry - 1)] : kFWBlack; }

void SetViewColor(int entry, const FWColor& colour) {
  if (entry >= 1 && entry <= 18) gColours[std::size_t(entry - 1)] = colour;
}
