// Scrolling a window through its drawing context: the pixels that stay in
// view move, and the window paints the uncovered part before the call
// returns, through its ordinary paint.
#include <gtest/gtest.h>

#include <memory>

#include "framework/draw/dc_state.h"
#include "framework/draw/image_buffer.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/tests/draw_test_support.h"

namespace {

// A window showing a strip of a wider picture: unit column c and row r show
// red c + offsetH, green r + offsetV, and blue the number of the paint.
class StripWindow : public TestWindow {
 public:
  StripWindow(CallLog* log, FWPixelRect bounds) : TestWindow(log, "strip", bounds) {}
  void Draw(FWEvent*, FWDrawContext* c) override {
    ++paints;
    originsSeen.push_back(FWPoint(std::int16_t(GetOriginV()), std::int16_t(GetOriginH())));
    const FWRect all = GetContentRect();
    for (int r = all.top; r < all.bottom; ++r)
      for (int col = all.left; col < all.right; ++col) {
        const FWRect cell(col, r, col + 1, r + 1);
        c->PaintRectWithColor(&cell, FWColor::RGB(std::uint8_t(col + offsetH), std::uint8_t(r + offsetV),
                                                  std::uint8_t(paints)));
      }
  }
  int paints = 0;
  int offsetH = 0;
  int offsetV = 0;
  std::vector<FWPoint> originsSeen;
};

class ScrollRectTest : public DrawingTest {
 protected:
  // A shown window of `width` x `height` pixels, its content at the client's
  // corner, painted once.
  StripWindow* OpenStrip(int width, int height) {
    auto* w = new StripWindow(&log, {10, 10, 10 + width, 10 + height});
    window = w;
    w->SetOriginH(0);
    w->SetOriginV(0);
    FWUpdateWindowNow(Native(w));
    EXPECT_EQ(w->paints, 1);
    return w;
  }
  // What a pixel shows: (red, green, blue).
  FWColor At(int x, int y) const { return FWColor::FromWord(Pixel(x, y)).WithAlpha(255); }
};

TEST_F(ScrollRectTest, TheUncoveredPartIsPaintedBeforeTheCallReturns) {
  StripWindow* w = OpenStrip(40, 6);
  w->offsetH = 3;
  FWDrawContext c(w);
  c.ScrollRect(FWRect(0, 0, 40, 6), -3, 0);
  EXPECT_EQ(w->paints, 2);
  EXPECT_FALSE(FWEventDispatcher::IsEventPending(kUpdateEvent));
  for (int x = 0; x < 40; ++x) {
    // Every column shows the new part of the picture; only the last three
    // were painted again.
    EXPECT_EQ(At(x, 4), FWColor::RGB(std::uint8_t(x + 3), 4, x < 37 ? 1 : 2)) << "column " << x;
  }
}

TEST_F(ScrollRectTest, AViewScrollsInItsUnitsAndTheWindowPaintsAtItsOwnOrigin) {
  OffsetView view(FWPoint(2, 4));
  SetScreenScale(2.0f);
  StripWindow* w = OpenStrip(40, 20);
  view.Attach(w);
  w->offsetV = 1;
  {
    FWDrawContext c(&view);
    // View rows 0-4 are window rows 2-6, device rows 4-13; one unit up is two pixels.
    c.ScrollRect(FWRect(0, 0, 10, 5), 0, -1);
    EXPECT_EQ(w->GetOriginV(), 2);  // the view's shift is back for the rest of its drawing
  }
  EXPECT_EQ(w->paints, 2);
  EXPECT_EQ(w->originsSeen.back(), FWPoint(0, 0));
  // Device rows 12-13 (window row 6) were uncovered and painted as window row 6.
  EXPECT_EQ(At(10, 12), FWColor::RGB(5, 7, 2));
  EXPECT_EQ(At(10, 13), FWColor::RGB(5, 7, 2));
  // Rows above moved up by two pixels: device row 4 shows what row 6 (window row 3) showed.
  EXPECT_EQ(At(10, 4), FWColor::RGB(5, 3, 1));
  // Outside the rectangle nothing changed.
  EXPECT_EQ(At(30, 4), FWColor::RGB(15, 2, 1));
  EXPECT_EQ(At(10, 14), FWColor::RGB(5, 7, 1));
}

TEST_F(ScrollRectTest, AShiftAsLargeAsTheRectanglePaintsTheOldAndNewPlaces) {
  StripWindow* w = OpenStrip(40, 6);
  FWDrawContext c(w);
  c.ScrollRect(FWRect(0, 0, 10, 6), 15, 0);
  EXPECT_EQ(w->paints, 2);
  EXPECT_EQ(At(0, 0).blue, 2);
  EXPECT_EQ(At(24, 5).blue, 2);
  EXPECT_EQ(At(25, 5).blue, 1);
  // No shift moves nothing and paints nothing.
  c.ScrollRect(FWRect(0, 0, 10, 6), 0, 0);
  EXPECT_EQ(w->paints, 2);
}

TEST_F(ScrollRectTest, ANativeWindowWithoutAFrameworkWindowGetsItsPaintAtOnce) {
  StripWindow* w = OpenStrip(40, 20);
  const FWNativeWindow child = ws->CreateWindow(Native(w), {0, 0, 20, 10});
  ws->ShowWindow(child, true);
  int paints = 0;
  FWPixelRect painted;
  ws->SetNativeHandler(child, [&](const FWNativeMessage& m) {
    if (m.kind != FWNativeKind::kPaint) return false;
    ++paints;
    painted = ws->BeginPaint(child);
    return true;
  });
  FWUpdateWindowNow(child);
  ASSERT_EQ(paints, 1);
  FWDrawContext c;
  c.SetState(std::make_unique<CWin32DCStuff>(child));
  c.ScrollRect(FWRect(0, 0, 20, 10), 0, 4);
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(painted, (FWPixelRect{0, 0, 20, 4}));
  EXPECT_EQ(w->paints, 1);
  // Images do not scroll.
  ImageBuffer image(FWRect(0, 0, 4, 4));
  image.Fill(kFWWhite);
  image.Row32(0)[0] = kFWBlack.Word();
  image.GetDrawContext()->ScrollRect(FWRect(0, 0, 4, 4), 1, 0);
  EXPECT_EQ(image.Row32(0)[0], kFWBlack.Word());
}

}  // namespace
