#pragma once
// The force tool of the views: a click makes a force of scale 1 at the
// snapped point, a dragged rectangle one centred in it whose uniform scale
// is the rectangle's larger side in the view's plane.  Each creation is one
// undo step and ends the temporary tool; a failure shows the creation alert
// and answers null.
#include "base/fw_rect.h"

struct Element;
class TWWindowView;

Element* ForceCreateAtPoint(TWWindowView* view, const FWPoint& point);
// The rectangle as the rubber band gave it (top, left, bottom, right).
Element* ForceCreateInRect(TWWindowView* view, const FWRect& rect);
