#pragma once
// Pointer gestures in a view of the headless program: a press at the middle
// of a view, the pointer scripted as released (what a single click there
// does), and a drag from one point to another.
class TWWindowView;
struct FWPoint;

namespace program_test {
void ClickInViewMiddle(TWWindowView* view);
// The same click the number of pixels right of and below the middle.
void ClickInView(TWWindowView* view, int right, int down);
// A press at `from` moved in steps to `to` and let go there, held still
// before and after the move as a hand does; the change messages the drag
// posted are then processed.
void DragInView(TWWindowView* view, FWPoint from, FWPoint to, int steps = 12);
}  // namespace program_test
