#include "renderer/Source/SharedExpColor.h"

#include <algorithm>
#include <cmath>

void UnpackSharedExpColor(std::uint32_t word, float colour[3]) {
  const std::uint32_t head = word >> 24;
  if (head == 0) {
    colour[0] = colour[1] = colour[2] = 0;
    return;
  }
  const int exponent = static_cast<int>(head & 0x1F) - 25;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = ((head >> (7 - k)) & 1) << 8 | ((word >> (16 - 8 * k)) & 0xFF);
    colour[k] = std::ldexp(static_cast<float>(m) + 0.5f, exponent);
  }
}

std::uint32_t PackSharedExpColor(const float colour[3]) {
  float c[3];
  for (int k = 0; k < 3; ++k) c[k] = std::isfinite(colour[k]) && colour[k] > 0 ? std::min(colour[k], 32767.0f) : 0.0f;
  const float largest = std::max({c[0], c[1], c[2]});
  if (!(largest > 0)) return 0;
  int e = 0;
  const float f = std::frexp(largest, &e);  // largest = f x 2^e, f in [0.5, 1)
  if (e <= -16) return 0;
  std::uint32_t word = std::uint32_t(e + 16) << 24;
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t m = std::min(511u, static_cast<std::uint32_t>(c[k] * f * 512.0f / largest));
    word |= (m >> 8) << (31 - k) | (m & 0xFF) << (16 - 8 * k);
  }
  return word;
}
