#include "animator/materials/surfaces/surface_value_helpers.h"

#include <cmath>

#include "base/fw_rect.h"

void ColorBytesToVec3(const std::uint8_t bytes[4], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = float(bytes[i]) / 255.0f;
}

void ColorBytesToFloat4(const std::uint8_t bytes[4], float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = float(bytes[i]) / 255.0f;
}

void SetTriStateBits(std::int32_t state, int firstBit, std::uint32_t* word) {
  if (!word || firstBit < 0 || firstBit > 30) return;
  const std::uint32_t first = 1u << firstBit, second = 1u << (firstBit + 1);
  switch (state) {
    case 0: *word &= ~(first | second); break;
    case 1: *word = (*word | first) & ~second; break;
    case 2: *word = (*word & ~first) | second; break;
    default: break;
  }
}

float ShapeCurveA(double a, double b) { return float(std::pow(1.0 - a, a * b)); }

float ShapeCurveB(double a, double b) {
  if (b == 0) return 0;
  return float(b > 0 ? std::pow(a, b) : std::pow(1.0 - a, -1.0 / b));
}

float ShapeCurveC(double a, double b) {
  if (b == 0) return 0;
  if (b > 0) return a == 0 ? 0.0f : float(std::pow(a, b / a));
  return float(std::pow(1.0 - a, -a / b));
}

bool RectsEqual(const FWRect& a, const FWRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
