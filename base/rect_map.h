#pragma once
// Carrying a rectangle drawn on one picture into another: the insets of a
// sub-rectangle from its picture, scaled into a target rectangle.
#include "base/fw_rect.h"

// D := C less B's insets from A, scaled by the widths when A is no wider in
// shape than C, else by the heights; no side lies outside C.
// False, D untouched, when D already holds the result.
bool MapRectInsets(const FWRect& a, const FWRect& b, const FWRect& c, FWRect& d);
