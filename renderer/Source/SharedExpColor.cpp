#include "renderer/Source/SharedExpColor.h"

#include <cmath>

void UnpackSharedExpColor(std::uint32_t word, float colour[3]) {
  const int exponent = static_cast<int>(word >> 27) - 15 - 9;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = (word >> (9 * k)) & 0x1FF;
    colour[k] = std::ldexp(static_cast<float>(m) + 0.5f, exponent);
  }
}
