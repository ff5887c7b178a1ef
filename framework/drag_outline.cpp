/*
 * Shows a rectangle's outline with four one-pixel-thick windows and records every outline drawn or
 * erased until FWTakeDrawnOutlines collects the record. The open flag, the side windows and the
 * record are shared by the whole file, so a second DragOutline is refused while one exists. Show,
 * Hide and SetRect keep the windows in step with the shown flag and leave an empty rectangle
 * without any.
 */
#include <vector>

#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/window.h"
#include "framework/window_system.h"

// The outline is four thin black windows over the main frame's client area,
// above every framework window: the same on every backend, and nothing of
// the windows below is drawn over.

namespace {

bool outlineOpen = false;
std::vector<FWRect> drawnOutlines;
std::vector<FWNativeWindow> sides;

void PlaceSides(const FWRect& r) {
  FWWindowSystem& ws = FWGetWindowSystem();
  const float s = GetScreenScale();
  // Scaling truncates, and right and bottom are exclusive: at scale 1.5, left 10 and right 21
  // become 15 and 31, so the right side covers column 30.
  const int left = int(float(r.left) * s), top = int(float(r.top) * s);
  const int right = int(float(r.right) * s), bottom = int(float(r.bottom) * s);
  const FWPixelRect rects[4] = {{left, top, right, top + 1},
                                {left, bottom - 1, right, bottom},
                                {left, top, left + 1, bottom},
                                {right - 1, top, right, bottom}};
  // The windows are made once and then only moved, until RemoveSides empties the list and the next
  // call makes them again.
  if (sides.empty()) {
    FWWindowStyle style;
    style.kind = FWWindowKind::kFrame;
    style.background = 0x000000;
    for (const FWPixelRect& side : rects) sides.push_back(ws.CreateWindow(ws.MainWindow(), side, 0, style));
  }
  for (int i = 0; i < 4; ++i) {
    ws.SetBounds(sides[std::size_t(i)], rects[i]);
    ws.RaiseToTop(sides[std::size_t(i)]);
    ws.ShowWindow(sides[std::size_t(i)], true);
  }
}

void RemoveSides() {
  if (!FWHasWindowSystem()) return;
  for (FWNativeWindow side : sides) FWGetWindowSystem().DestroyWindow(side);
  sides.clear();
}

}  // namespace

DragOutline::DragOutline(FWWindow* window) : DragOutline(window, FWRect()) {}

DragOutline::DragOutline(FWWindow*, const FWRect& rect) : rect_(rect) {
  // A constructor that throws runs no destructor, so a refused outline leaves the first one's flag
  // and windows alone.
  if (outlineOpen) throw FWOutlineBusyException();
  outlineOpen = true;
}

DragOutline::~DragOutline() {
  if (shown_ && !rect_.IsEmpty()) drawnOutlines.push_back(rect_);  // erased
  RemoveSides();
  outlineOpen = false;
}

void DragOutline::Draw() {
  drawnOutlines.push_back(rect_);
  PlaceSides(rect_);
}

void DragOutline::SetRect(const FWRect& rect) {
  if (rect == rect_) return;
  // Erasing records the old rectangle a second time: moving a shown outline from A to B adds A,
  // then B.
  if (shown_ && !rect_.IsEmpty()) {
    drawnOutlines.push_back(rect_);  // erased
    RemoveSides();
  }
  rect_ = rect;
  if (shown_ && !rect_.IsEmpty()) Draw();
}

void DragOutline::Show() {
  if (shown_) return;
  shown_ = true;
  if (!rect_.IsEmpty()) Draw();
}

void DragOutline::Hide() {
  if (!shown_) return;
  shown_ = false;
  if (!rect_.IsEmpty()) {
    drawnOutlines.push_back(rect_);
    RemoveSides();
  }
}

std::vector<FWRect> FWTakeDrawnOutlines() {
  std::vector<FWRect> out;
  out.swap(drawnOutlines);
  return out;
}
