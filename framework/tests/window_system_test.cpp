#include "framework/headless/headless_window_system.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessWindowSystem, WindowTreeStackingHitTestingAndMapping) {
  FWHeadlessWindowSystem ws;
  FWNativeWindow main = ws.MainWindow();
  FWNativeWindow a = ws.CreateWindow(main, {10, 10, 110, 110});
  FWNativeWindow b = ws.CreateWindow(main, {50, 50, 150, 150});
  FWNativeWindow inner = ws.CreateWindow(b, {5, 5, 20, 20}, kFWContentChildId);
  EXPECT_EQ(ws.TopChild(main), b);
  EXPECT_EQ(ws.NextBelow(b), a);
  EXPECT_EQ(ws.ChildIdOf(inner), kFWContentChildId);

  EXPECT_EQ(ws.WindowAt({60, 60}), main);  // hidden windows are not hit
  ws.ShowWindow(a, true);
  ws.ShowWindow(b, true);
  ws.ShowWindow(inner, true);
  EXPECT_EQ(ws.WindowAt({60, 60}), inner);
  EXPECT_EQ(ws.WindowAt({80, 80}), b);
  ws.RaiseToTop(a);
  EXPECT_EQ(ws.WindowAt({80, 80}), a);
  ws.PlaceBelow(a, b);
  EXPECT_EQ(ws.TopChild(main), b);
  EXPECT_EQ(ws.MapPoint(inner, a, {1, 2}), (FWPixelPoint{46, 47}));
  EXPECT_EQ(ws.WindowAt({5000, 5}), 0u);

  ws.DestroyWindow(b);
  EXPECT_FALSE(ws.WindowExists(inner));
  EXPECT_EQ(ws.TopChild(main), a);
}

TEST(HeadlessWindowSystem, QueueOrderIsInputThenPaintThenTimers) {
  FWHeadlessWindowSystem ws;
  FWNativeWindow w = ws.CreateWindow(ws.MainWindow(), {0, 0, 50, 50});
  ws.ShowWindow(w, true);  // needs painting
  std::uint32_t timer = ws.SetTimer(5);
  ws.InjectKeyDown('A');
  FWNativeMessage m;
  ws.GetMessage(m);
  EXPECT_EQ(m.kind, FWNativeKind::kKeyDown);
  ws.GetMessage(m);
  EXPECT_EQ(m.kind, FWNativeKind::kPaint);
  // A paint stays until the window is drawn.
  ws.GetMessage(m);
  EXPECT_EQ(m.kind, FWNativeKind::kPaint);
  ws.DispatchNative(m);
  std::uint64_t start = ws.NowMs();
  ws.GetMessage(m);  // waits on the virtual clock
  EXPECT_EQ(m.kind, FWNativeKind::kTimer);
  EXPECT_EQ(m.timerId, timer);
  EXPECT_EQ(ws.NowMs(), start + 5);
  ws.KillTimer(timer);
  // Nothing can come any more: the wait ends as a quit would.
  ws.GetMessage(m);
  EXPECT_EQ(m.kind, FWNativeKind::kQuit);
  EXPECT_EQ(ws.StarvedWaits(), 1);
}

TEST(HeadlessWindowSystem, InvalidAreasCollectAndClipToTheWindow) {
  FWHeadlessWindowSystem ws;
  FWNativeWindow w = ws.CreateWindow(ws.MainWindow(), {0, 0, 100, 80});
  FWPixelRect a{10, 10, 20, 20}, b{90, 70, 200, 200};
  ws.Invalidate(w, &a);
  ws.Invalidate(w, &b);
  EXPECT_EQ(ws.BeginPaint(w), (FWPixelRect{10, 10, 100, 80}));
  EXPECT_TRUE(ws.BeginPaint(w).IsEmpty());
}

}  // namespace
