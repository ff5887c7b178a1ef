/*
 * Each gesture is built from two parts: pointer states scripted into the headless window system,
 * and a mouse-down event handed straight to the view. The script is in place before DoMouseDown,
 * so code that polls the pointer during that call reads the scripted positions, and it is ended
 * once the call returns.
 */
#include "animator/program/tests/view_clicks.h"

#include <vector>

#include "animator/shell/change_messages.h"
#include "animator/views/tw_window_view.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"

namespace program_test {

void ClickInViewMiddle(TWWindowView* view) { ClickInView(view, 0, 0); }

void ClickInView(TWWindowView* view, int right, int down) {
  const FWRect area = view->GetViewArea();
  const int h = (area.left + area.right) / 2 + right, v = (area.top + area.bottom) / 2 + down;
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  FWPoint p;
  p.Set(h, v);
  view->LocalToGlobal(p);
  const FWPointerState up{ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{p.h, p.v}), false};
  ws.ScriptPointer({up});
  FWEvent press(kMouseDownEvent, view, 0);
  // The event keeps the view's own coordinates; p can't be reused here, since LocalToGlobal has
  // already converted it in place.
  press.where.Set(h, v);
  view->DoMouseDown(&press);
  ws.EndPointerScript();
}

void DragInView(TWWindowView* view, FWPoint from, FWPoint to, int steps) {
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  const auto at = [&](int h, int v, bool down) {
    FWPoint p;
    p.Set(h, v);
    view->LocalToGlobal(p);
    return FWPointerState{ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{p.h, p.v}), down};
  };
  std::vector<FWPointerState> script(3, at(from.h, from.v, true));
  // Multiplying before dividing keeps the rounding from adding up: from 10 to 35 in 12 steps gives
  // 12, 14, 16 and so on, and the last step is exactly 35.
  for (int i = 1; i <= steps; ++i)
    script.push_back(at(from.h + (to.h - from.h) * i / steps, from.v + (to.v - from.v) * i / steps, true));
  for (int i = 0; i < 3; ++i) script.push_back(at(to.h, to.v, true));
  script.push_back(at(to.h, to.v, false));
  ws.ScriptPointer(script);
  FWEvent press(kMouseDownEvent, view, 0);
  press.where = from;
  view->DoMouseDown(&press);
  ws.EndPointerScript();
  App_ProcessAllChangeMessages();
}

}  // namespace program_test
