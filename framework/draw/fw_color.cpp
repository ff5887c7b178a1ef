/*
 * One function-local table backs both functions here: FWInitStandardColors fills it and
 * FWGetStandardColor returns copies from it.
 */
#include "framework/draw/fw_color.h"

#include <array>
#include <cstdlib>

namespace {
std::array<FWColor, 28>& Table() {
  static std::array<FWColor, 28> table{};
  return table;
}
}  // namespace

bool FWColor::IsNear(const FWColor& o, int tolerance) const {
  // The bytes promote to int before subtracting, so a negative difference survives for abs.
  return std::abs(red - o.red) <= tolerance && std::abs(green - o.green) <= tolerance &&
         std::abs(blue - o.blue) <= tolerance;
}

FWColor FWGetStandardColor(int index) {
  // An index outside 0 to 27 gives the all-zero colour, alpha included.
  if (index < 0 || index >= int(Table().size())) return {};
  return Table()[std::size_t(index)];
}

void FWInitStandardColors() {
  constexpr std::uint8_t greys[14] = {204, 255, 119, 134, 165, 173, 188, 219, 223, 154, 144, 0, 0, 0};
  auto& t = Table();
  for (int i = 0; i <= 10; ++i) t[std::size_t(i)] = FWColor::RGB(greys[i], greys[i], greys[i]);
  t[11] = FWColor::RGB(255, 255, 102);
  t[12] = FWColor::RGB(0, 0, 0);
  t[13] = FWColor::RGB(255, 255, 255);
  for (int k = 0; k < 14; ++k) {
    // Steps from 238 at entry 14 down to 17 at entry 27.
    const std::uint8_t g = std::uint8_t(238 - 17 * k);
    t[std::size_t(14 + k)] = FWColor::RGB(g, g, g);
  }
}
