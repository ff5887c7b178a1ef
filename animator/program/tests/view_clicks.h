#pragma once
// A press at the middle of a view of the headless program, the pointer
// scripted as released: what a single click there does.
class TWWindowView;

namespace program_test {
void ClickInViewMiddle(TWWindowView* view);
// The same click the number of pixels right of and below the middle.
void ClickInView(TWWindowView* view, int right, int down);
}
