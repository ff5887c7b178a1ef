// Rectangle arithmetic on TW_Rect; every pointer may be null.
#include <algorithm>
#include <cstdint>

#include "plugins/abi/host_api.h"

namespace {
// Plug-in numbers may be anything: arithmetic wraps instead of overflowing.
std::int32_t Add(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }
std::int32_t Sub(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) - std::uint32_t(b)); }
}  // namespace

extern "C" {

TW_Rect* TW_SetRect(TW_Rect* rect, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (rect) *rect = TW_Rect{left, top, right, bottom};
  return rect;
}

std::int32_t TW_GetRectWidth(const TW_Rect* rect) { return rect ? Sub(rect->right, rect->left) : 0; }
std::int32_t TW_GetRectHeight(const TW_Rect* rect) { return rect ? Sub(rect->bottom, rect->top) : 0; }

std::int32_t TW_IsRectEmpty(const TW_Rect* rect) {
  return rect && (rect->left >= rect->right || rect->top >= rect->bottom) ? 1 : 0;
}

std::int32_t TW_IsPtInRect(const TW_Rect* rect, std::int32_t h, std::int32_t v) {
  return rect && h >= rect->left && h < rect->right && v >= rect->top && v < rect->bottom ? 1 : 0;
}

TW_Rect* TW_InsetRect(TW_Rect* rect, std::int32_t dh, std::int32_t dv) {
  if (rect) *rect = TW_Rect{Add(rect->left, dh), Add(rect->top, dv), Sub(rect->right, dh), Sub(rect->bottom, dv)};
  return rect;
}

TW_Rect* TW_OffsetRect(TW_Rect* rect, std::int32_t dh, std::int32_t dv) {
  if (rect) *rect = TW_Rect{Add(rect->left, dh), Add(rect->top, dv), Add(rect->right, dh), Add(rect->bottom, dv)};
  return rect;
}

std::int32_t TW_AreRectsEqual(const TW_Rect* a, const TW_Rect* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? 1 : 0;
}

void TW_UnionRects(const TW_Rect* a, const TW_Rect* b, TW_Rect* out) {
  if (!a || !b || !out) return;
  *out = TW_Rect{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
}

std::int32_t TW_IntersectRects(const TW_Rect* a, const TW_Rect* b, TW_Rect* out) {
  if (!a || !b) {
    if (out) *out = TW_Rect{0, 0, 0, 0};
    return 0;
  }
  const TW_Rect r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                  std::min(a->bottom, b->bottom)};
  if (out) *out = r;
  return r.left < r.right && r.top < r.bottom ? 1 : 0;
}

}  // extern "C"
