#pragma once
// Dragging one element, or a handle of it, in a 3-D view: the gesture from
// the press to the release, one undo step that holds only the commit's
// writes, and the drag kinds' handlers, which store current values while
// the button is held and leave their result for the commit.
#include <cstdint>

#include "animator/display/drag/element_drag_commit.h"
#include "base/fw_rect.h"

class TWWindowView;

// The pick found the element and the kind under the point.  True when the
// gesture was consumed (a click without motion too), false when nothing
// could be dragged.
bool View_DragElement(TWWindowView* view, FWPoint start, Element* element, std::int16_t kind);
// Waits for motion, then dispatches and commits inside one undo step; false
// without motion or when a joint forbids a joint-axis kind.
bool Drag_Element(Element* element, std::int16_t kind, TWWindowView* view, FWPoint start,
                  const DependencyList& list);
// True once the mouse left the point with the button held; false when the
// button went up first.
bool Drag_WaitForMotion(TWWindowView* view, FWPoint start);
// Reads the start values and runs the kind's handler; the slots get the
// result.  A kind without a handler leaves them at the start values.
void Drag_Dispatch(TWWindowView* view, Element* element, const DependencyList& list, std::int16_t kind,
                   FWPoint start, DragResult& result);
