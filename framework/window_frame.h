#pragma once
// Helpers of the frames the framework draws around its windows.
#include "base/fw_rect.h"

class DiskImage;
class FWDrawContext;
class FWWindow;

// The vertical position of a title's base line in the 25-unit title strip,
// for the context's font.
std::int32_t FWTitleBaseline(FWDrawContext* context);
// A grow box: framed, bevelled when at least 7 units, the picture tiled or
// copied inside.
void FWDrawGrowBox(FWDrawContext* context, const FWRect& rect, const DiskImage* picture, bool tiled);
// Drags an outline of the rectangle (main-frame units) from the start point
// while a button is held, keeping the title strip on a screen; the final
// rectangle is handed back.
void FWDragWindowOutline(FWRect& rect, FWPoint start, FWWindow* window);
