#pragma once
// A rectangle with 32-bit edges (the order of FWRect) that keeps its width
// and height beside them.
#include <cstdint>

struct IntRect {
  std::int32_t top = 0;
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t right = 0;
  std::int32_t width = 0;   // right - left
  std::int32_t height = 0;  // bottom - top

  IntRect& Set(std::int32_t left_, std::int32_t top_, std::int32_t right_, std::int32_t bottom_) {
    top = top_, left = left_, bottom = bottom_, right = right_;
    width = right - left, height = bottom - top;
    return *this;
  }
  IntRect& Offset(std::int32_t dh, std::int32_t dv) {
    left += dh, right += dh, top += dv, bottom += dv;
    return *this;
  }
  // True with out := the overlap when a and b overlap (touching is not
  // overlapping); otherwise false with every field of out 0.
  static bool Intersect(const IntRect& a, const IntRect& b, IntRect& out) {
    if (a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom) {
      out.Set(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
              a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
      return true;
    }
    out = IntRect();
    return false;
  }
  bool operator==(const IntRect&) const = default;
};
