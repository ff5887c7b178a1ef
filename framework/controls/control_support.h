#pragma once
// Small helpers the control classes share: measuring in a fresh context's
// font, lines and pixels in a standard colour, construction-code lines, and
// drawing a view at once on a new context of its window.
#include <cstdint>
#include <string>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/draw/font_spec.h"

class FWDrawContext;
class FWView;

// The font of a new drawing context (what controls measure their texts in),
// bold when asked.
FWFontSpec FWControlFont(bool bold = false);
std::int32_t FWControlTextWidth(const FWString& text, bool bold = false);

// A line with both end points, and one pixel, in standard colour n.
void FWStandardLine(FWDrawContext* context, int n, int h0, int v0, int h1, int v1);
void FWStandardPixel(FWDrawContext* context, int n, int h, int v);

// printf into a string, for construction code.
std::string FWFormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Draws the view now on a new context of its window; nothing without one.
void FWDrawViewNow(FWView* view);

// True for a byte read as a flag.
inline bool FWFlagByte(std::uint8_t b) { return b != 0; }

// True when p lies inside r clear of its frame (the last column and row are
// the frame's too): where the drawn controls take clicks and hits.
inline bool FWStrictlyInside(const FWRect& r, FWPoint p) {
  return p.h > r.left && p.h < r.right - 1 && p.v > r.top && p.v < r.bottom - 1;
}

// Tells the view's command target that it is being dragged; the data
// pointer of the notice points to the 32-bit phase word (0 start, 1 a
// change, 2 the release; controls may add their own).
bool FWNotifyTrackingPhase(FWView* view, std::int32_t phase);
