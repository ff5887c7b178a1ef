#pragma once
// The effector tool of the views: a click makes a cross at the snapped
// point, a dragged rectangle a region box spanning it, and an element asks
// for an effector placed on it.  Each creation is one undo step; a failure
// is shown as the creation alert and answers null.
#include "base/fw_rect.h"

struct Element;
class TWWindowView;

Element* EffectorToolClick(TWWindowView* view, const FWPoint& point);
Element* EffectorToolDrag(TWWindowView* view, const FWRect& rect);
// A cross at the element's world centre (at the origin for none), a region
// of a group's bounds, or a default region for other kinds; its creation
// joins an open undo step.
Element* EffectorCreateFor(Element* element);
