/*
 * Two stateless functions: an exact point comparison without tolerance, and a bit-by-bit
 * translation of modifier flags.
 */
#include "base/translator_services.h"

int MeshPointsCompare(const float* a, const float* b) {
  if (a == b) return 0;
  for (int i = 0; i < 3; ++i) {
    // A NaN coordinate is neither below nor above, so the next coordinate decides.
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

std::uint32_t PlatformModifierFlags(std::uint16_t modifiers) {
  std::uint32_t flags = 0;
  if (modifiers & 0x0200) flags |= 1;
  if (modifiers & 0x1000) flags |= 2 | 16;
  if (modifiers & 0x0100) flags |= 4;
  if (modifiers & 0x0800) flags |= 8;
  return flags;
}
