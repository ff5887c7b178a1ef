#pragma once
// A press at the middle of a view of the headless program, the pointer
// scripted as released: what a single click there does.
class TWWindowView;

namespace program_test {
void ClickInViewMiddle(TWWindowView* view);
}
