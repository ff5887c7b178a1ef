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

// A utility window floats over the main frame: it is hit where it lies,
// beyond the main frame too; an ordinary child there is not.
TEST(HeadlessWindowSystem, AUtilityWindowIsHitBeyondTheMainFrame) {
  FWHeadlessWindowSystem ws;
  const FWNativeWindow main = ws.MainWindow();
  ws.ShowWindow(main, true);
  const int right = ws.GetClientRect(main).right;
  FWWindowStyle floating;
  floating.utility = true;
  const FWNativeWindow palette = ws.CreateWindow(main, {right - 20, 10, right + 80, 60}, 0, floating);
  const FWNativeWindow plain = ws.CreateWindow(main, {right - 20, 100, right + 80, 160});
  const FWNativeWindow inner = ws.CreateWindow(palette, {0, 0, 10, 10});
  const FWNativeWindow notFloating = ws.CreateWindow(palette, {20, 20, 30, 30}, 0, floating);
  for (FWNativeWindow w : {palette, plain, inner, notFloating}) ws.ShowWindow(w, true);
  EXPECT_TRUE(ws.GetStyle(palette).utility);
  EXPECT_FALSE(ws.GetStyle(notFloating).utility) << "only the main frame's children float";
  const FWPixelPoint beyond = ws.MapPoint(main, 0, {right + 40, 30});
  EXPECT_EQ(ws.WindowAt(beyond), palette);
  EXPECT_EQ(ws.WindowAt(ws.MapPoint(main, 0, {right - 18, 12})), inner);
  EXPECT_EQ(ws.WindowAt(ws.MapPoint(main, 0, {right + 40, 130})), 0u);
  EXPECT_EQ(ws.WindowAt(ws.MapPoint(main, 0, {right - 10, 130})), plain);
  ws.ShowWindow(palette, false);
  EXPECT_EQ(ws.WindowAt(beyond), 0u);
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

// A bordered window: its bounds are the outer rectangle, its client area
// (drawing, points, children) lies within the border.
TEST(HeadlessWindowSystem, ABorderLiesWithinTheBoundsAndOutsideTheClientArea) {
  FWHeadlessWindowSystem ws;
  FWWindowStyle style;
  style.kind = FWWindowKind::kFrame;
  style.border = 1;
  FWNativeWindow w = ws.CreateWindow(ws.MainWindow(), {9, 19, 111, 71}, 0, style);
  FWNativeWindow child = ws.CreateWindow(w, {0, 0, 10, 10});
  ws.ShowWindow(w, true);
  ws.ShowWindow(child, true);
  EXPECT_EQ(ws.GetClientRect(w), (FWPixelRect{0, 0, 100, 50}));
  EXPECT_EQ(ws.GetSurface(w).width, 100);
  EXPECT_EQ(ws.MapPoint(w, ws.MainWindow(), {0, 0}), (FWPixelPoint{10, 20}));
  EXPECT_EQ(ws.MapPoint(child, 0, {0, 0}), (FWPixelPoint{10, 20}));
  EXPECT_EQ(ws.WindowAt({9, 19}), w);  // the border is the window's
  EXPECT_EQ(ws.WindowAt({10, 20}), child);
  EXPECT_EQ(ws.WindowAt({110, 40}), w);
}

// Frame windows keep their pixels when they grow and erase only what is
// new; popup-menu windows are erased whole; plain ones are never erased.
TEST(HeadlessWindowSystem, ErasingFillsWithTheBackgroundByTheKindOfWindow) {
  FWHeadlessWindowSystem ws;
  auto make = [&](FWWindowKind kind) {
    FWWindowStyle style;
    style.kind = kind;
    style.background = 0x102030;
    FWNativeWindow w = ws.CreateWindow(ws.MainWindow(), {0, 0, 20, 10}, 0, style);
    ws.ShowWindow(w, true);
    ws.BeginPaint(w);
    ws.EndPaint(w);
    return w;
  };
  auto pixel = [&](FWNativeWindow w, int x, int y) {
    const FWSurface s = ws.GetSurface(w);
    return reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] & 0xFFFFFF;
  };
  auto mark = [&](FWNativeWindow w) {
    const FWSurface s = ws.GetSurface(w);
    reinterpret_cast<std::uint32_t*>(s.pixels)[0] = 0xFF0000FF;
  };
  const FWNativeWindow frame = make(FWWindowKind::kFrame);
  const FWNativeWindow menu = make(FWWindowKind::kPopupMenu);
  const FWNativeWindow plain = make(FWWindowKind::kPlain);
  EXPECT_EQ(pixel(frame, 5, 5), 0x102030u);  // shown: erased
  EXPECT_EQ(pixel(menu, 5, 5), 0x102030u);
  EXPECT_EQ(pixel(plain, 5, 5), 0xFFFFFFu);
  for (FWNativeWindow w : {frame, menu, plain}) {
    mark(w);
    ws.SetBounds(w, {0, 0, 30, 10});
  }
  EXPECT_EQ(ws.BeginPaint(frame), (FWPixelRect{20, 0, 30, 10}));
  EXPECT_EQ(pixel(frame, 0, 0), 0x0000FFu);
  EXPECT_EQ(pixel(frame, 25, 5), 0x102030u);
  EXPECT_EQ(ws.BeginPaint(menu), (FWPixelRect{0, 0, 30, 10}));
  EXPECT_EQ(pixel(menu, 0, 0), 0x102030u);
  ws.BeginPaint(plain);
  EXPECT_EQ(pixel(plain, 0, 0), 0x0000FFu);
  // Invalidating without erasing leaves the pixels.
  mark(menu);
  ws.SetBackground(menu, 0x405060);
  ws.Invalidate(menu, nullptr);
  ws.BeginPaint(menu);
  EXPECT_EQ(pixel(menu, 0, 0), 0x0000FFu);
  EXPECT_EQ(ws.GetStyle(menu).background, 0x405060u);
}

// A polling loop sees the scripted pointer state by state.
TEST(HeadlessWindowSystem, AScriptedPointerIsSteppedByPolls) {
  FWHeadlessWindowSystem ws;
  ws.ScriptPointer({{{1, 2}, true}, {{3, 4}, true, true}, {{5, 6}}});
  EXPECT_TRUE(ws.IsButtonDownNow(FWMouseButton::kLeft));
  EXPECT_FALSE(ws.IsButtonDownNow(FWMouseButton::kRight));
  EXPECT_EQ(ws.CursorPosition(), (FWPixelPoint{1, 2}));
  EXPECT_TRUE(ws.IsButtonDownNow(FWMouseButton::kRight));
  EXPECT_EQ(ws.CursorPosition(), (FWPixelPoint{3, 4}));
  EXPECT_EQ(ws.CursorPosition(), (FWPixelPoint{5, 6}));
  EXPECT_EQ(ws.CursorPosition(), (FWPixelPoint{5, 6}));  // the last state stays
  EXPECT_FALSE(ws.IsButtonDownNow(FWMouseButton::kLeft));
  ws.EndPointerScript();
  ws.SetCursorPosition({7, 8});
  EXPECT_EQ(ws.CursorPosition(), (FWPixelPoint{7, 8}));
}

// A window sized from outside input may be huge: it gets no surface rather
// than the machine's memory, and keeps none from when it was smaller.
TEST(HeadlessWindowSystem, AHugeWindowHasNoSurface) {
  FWHeadlessWindowSystem ws;
  FWNativeWindow w = ws.CreateWindow(ws.MainWindow(), {0, 0, 100, 100});
  EXPECT_NE(ws.GetSurface(w).pixels, nullptr);
  ws.SetBounds(w, {0, 0, 30000, 30000});
  EXPECT_EQ(ws.GetSurface(w).pixels, nullptr);
  ws.PresentSurface(w, {0, 0, 30000, 30000});
  FWNativeMessage m;
  ws.PeekMessage(m, false, {});
  ws.SetBounds(w, {0, 0, 10, 10});
  EXPECT_EQ(ws.GetSurface(w).width, 10);
}

}  // namespace

namespace {

// A GL child's paint is its parent's: the same rectangle of the parent is
// invalidated and erased, the child itself never erases.
TEST(HeadlessWindowSystem, AGLChildsPaintGoesToItsParentErased) {
  FWHeadlessWindowSystem ws;
  FWWindowStyle frame;
  frame.kind = FWWindowKind::kFrame;
  FWNativeWindow parent = ws.CreateWindow(ws.MainWindow(), {10, 10, 210, 210}, 0, frame);
  FWWindowStyle gl;
  gl.kind = FWWindowKind::kGLChild;
  FWNativeWindow child = ws.CreateWindow(parent, {20, 30, 120, 130}, 0, gl);
  ws.ShowWindow(parent, true);
  ws.ShowWindow(child, true);
  // The first paints are done.
  for (FWNativeWindow w : {ws.MainWindow(), parent, child}) {
    ws.BeginPaint(w);
    ws.EndPaint(w);
  }
  FWPixelRect area{5, 6, 25, 16};
  ws.Invalidate(child, &area, true);
  FWNativeMessage m;
  ASSERT_TRUE(ws.PeekMessage(m, true, {}));
  ASSERT_EQ(m.kind, FWNativeKind::kPaint);
  ASSERT_EQ(m.window, child);
  ws.DispatchNative(m);
  EXPECT_TRUE(ws.InvalidArea(child).IsEmpty());
  EXPECT_EQ(ws.InvalidArea(parent), (FWPixelRect{25, 36, 45, 46}));
}

}  // namespace
