#pragma once
// Where a creation tool of the views puts a new element: the snapped world
// point of a click, or the centre of a dragged rectangle with its larger
// side in the view's plane as the element's size.
#include "base/fw_rect.h"

class TWWindowView;
class ViewsServices;

void ToolPlacementPoint(TWWindowView* view, ViewsServices* views, const FWPoint& point, double out[3]);
// The rectangle as the rubber band gave it (top, left, bottom, right).
void ToolPlacementRect(TWWindowView* view, ViewsServices* views, const FWRect& rect, double centre[3], double* size);
