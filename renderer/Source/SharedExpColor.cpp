#include "renderer/Source/SharedExpColor.h"

#include <algorithm>
#include <cmath>

void UnpackSharedExpColor(std::uint32_t word, float colour[3]) {
  const int exponent = static_cast<int>(word >> 27) - 15 - 9;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = (word >> (9 * k)) & 0x1FF;
    colour[k] = std::ldexp(static_cast<float>(m) + 0.5f, exponent);
  }
}

std::uint32_t PackSharedExpColor(const float colour[3]) {
  float c[3];
  for (int k = 0; k < 3; ++k) c[k] = std::isfinite(colour[k]) && colour[k] > 0 ? colour[k] : 0.0f;
  const float largest = std::max({c[0], c[1], c[2]});
  int exponent = 0;
  if (largest > 0) {
    int e = 0;
    std::frexp(largest, &e);  // largest < 2^e
    exponent = std::clamp(e + 15, 0, 31);
  }
  std::uint32_t word = std::uint32_t(exponent) << 27;
  for (int k = 0; k < 3; ++k) {
    const float m = std::floor(std::ldexp(c[k], 9 + 15 - exponent));
    word |= std::uint32_t(std::clamp(m, 0.0f, 511.0f)) << (9 * k);
  }
  return word;
}
