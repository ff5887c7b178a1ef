#pragma once
// The image the views draw a map with: its size, fitted to what a display
// texture holds.
#include "base/fw_rect.h"

// The source's size shrunk (never grown) so that its longer side is
// `maximum`, each side at least `minimum`; the result starts at (0, 0).
void FitRectInSize(const FWRect& source, FWRect& out, int maximum, int minimum);
