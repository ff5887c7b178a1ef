#include "animator/program/tests/view_clicks.h"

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
  press.where.Set(h, v);
  view->DoMouseDown(&press);
  ws.EndPointerScript();
}

}  // namespace program_test
