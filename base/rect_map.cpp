#include "base/rect_map.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves upward, within the range drawing takes.
int RoundLimited(double v) {
  if (!(v > -32760)) return -32760;  // also NaN
  if (v > 32760) return 32760;
  return int(std::floor(v + 0.5));
}

}  // namespace

bool MapRectInsets(const FWRect& a, const FWRect& b, const FWRect& c, FWRect& d) {
  const double wa = a.Width(), ha = a.Height(), wc = c.Width(), hc = c.Height();
  // Shapes compared crosswise, so an empty A or C divides by nothing.
  const double scale = wa * hc <= wc * ha ? (wa != 0 ? wc / wa : 0) : (ha != 0 ? hc / ha : 0);
  FWRect out;
  out.top = std::int16_t(std::max(RoundLimited(c.top + scale * std::abs(b.top - a.top)), int(c.top)));
  out.left = std::int16_t(std::max(RoundLimited(c.left + scale * std::abs(b.left - a.left)), int(c.left)));
  out.bottom = std::int16_t(std::min(RoundLimited(c.bottom - scale * std::abs(b.bottom - a.bottom)), int(c.bottom)));
  out.right = std::int16_t(std::min(RoundLimited(c.right - scale * std::abs(b.right - a.right)), int(c.right)));
  if (out == d) return false;
  d = out;
  return true;
}
