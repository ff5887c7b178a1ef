/*
 * Turns mouse moves over the 3-D windows into ruler marks and coordinate readouts. The marks are
 * drawn in XOR, so drawing them a second time at the same point erases them. window_ and point_
 * therefore have to describe the marks on screen, and each change to them is preceded by an
 * erasing draw and followed by a new one.
 */
#include "animator/views/view_cursor_feedback.h"

#include "animator/views/tw_window_view.h"
#include "framework/draw_context.h"

void MouseToWorld(TWWindowView* window, FWPoint mouse, double point[3]) {
  FWPoint local = mouse;
  window->GlobalToLocal(local);
  const FWRect port = window->GetDrawArea();
  point[0] = point[1] = point[2] = 0;
  window->GetViewSet().ScreenToWorld(float(local.h - port.left), float(local.v - port.top), point);
}

void RulerIdler::MouseMoved(TWWindowView* window, FWPoint mouse) {
  // Erases the old marks. It must come before window_ is cleared, because DrawMarks refuses a
  // window other than window_.
  DrawMarks(window_);
  window_ = nullptr;
  point_[0] = point_[1] = point_[2] = 0;
  if (window && window->GetKind() >= 1 && window->GetKind() <= 3) {
    window_ = window;
    MouseToWorld(window, mouse, point_);
    DrawMarks(window_);
  }
}

void RulerIdler::DrawMarks(TWWindowView* window) {
  if (!window || window != window_ || !FWIsLiveWindow(window) || !window->RulersShown()) return;
  float x = 0, y = 0;
  window->GetViewSet().WorldToScreen(point_, &x, &y);
  const FWRect port = window->GetDrawArea(), a = window->GetViewArea();
  const int h = int(x) + port.left, v = int(y) + port.top;
  FWDrawContext context(window);
  FWPenModeSaver pen(&context);
  const FWColor colour = context.SetForeColorRGB(0, 0, 0);
  context.SetPenMode(1);
  // The clip keeps the marks in the 15-pixel ruler strip and out of its end corners.
  const FWRect top(a.left + 15, a.top, a.right - 15, a.top + 15);
  const FWRect saved = context.SetClipRect(&top);
  // Five lines, 1 to 9 pixels wide, pointing at the ruler's edge.
  for (int i = 0; i < 5; ++i) {
    // For i = 0 the line is 1 pixel wide at a.top + 13; for i = 4 it is 9 wide at a.top + 9.
    const int row = a.top + 13 - i;
    // A frame one pixel high fills its row once, in XOR.
    context.FrameRect(FWRect(h - i, row, h + i + 1, row + 1));
  }
  const FWRect left(a.left, a.top + 15, a.left + 15, a.bottom - 15);
  context.SetClipRect(&left);
  for (int i = 0; i < 5; ++i) {
    const int column = a.left + 13 - i;
    context.FrameRect(FWRect(column, v - i, column + 1, v + i + 1));
  }
  context.SetClipRect(&saved);
  context.SetForeColor(colour);
}

void RulerIdler::SetMarkPoint(const double point[3]) {
  // The marks already stand at an equal point, so erasing and redrawing them would change nothing.
  if (!window_ || (point[0] == point_[0] && point[1] == point_[1] && point[2] == point_[2])) return;
  DrawMarks(window_);
  for (int i = 0; i < 3; ++i) point_[i] = point[i];
  DrawMarks(window_);
}

void InWindowLocatorIdler::MouseMoved(TWWindowView* window, FWPoint mouse) {
  if (!window || window->GetKind() < 1 || window->GetKind() > 3) return;
  double point[3];
  MouseToWorld(window, mouse, point);
  window->ShowCoordinates(point);
}

void EnsureRulerIdler() {
  if (CursorIdlers_Find(kRulerIdlerCode)) return;
  auto* idler = new RulerIdler;
  // An idler that the registry refuses still belongs to this function.
  if (!CursorIdlers_Add(idler)) delete idler;
}

void EnsureLocatorIdler() {
  if (CursorIdlers_Find(kLocatorIdlerCode)) return;
  auto* idler = new InWindowLocatorIdler;
  if (!CursorIdlers_Add(idler)) delete idler;
}

void RulerIdlerSetPoint(const double point[3]) {
  if (auto* idler = static_cast<RulerIdler*>(CursorIdlers_Find(kRulerIdlerCode))) idler->SetMarkPoint(point);
}
