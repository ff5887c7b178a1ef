// The mouse-tracking helpers of the views on the headless backend: a
// scripted pointer, the virtual clock, and XOR figures drawn into an image
// so that their pixels can be read back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/ticks.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

class MouseTrackingTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    window = new TWWindowView(1);
    window->MoveTo(10, 10);
    window->SetSize(400, 300);
    window->Resized();
  }
  FWPointerState At(int h, int v, bool down) { return PointerAt(window, h, v, down); }
  static FWPoint P(int h, int v) {
    FWPoint p;
    p.Set(h, v);
    return p;
  }
  static std::vector<std::uint32_t> Pixels(const ImageBuffer& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.Height(); ++y) out.insert(out.end(), image.Row32(y), image.Row32(y) + image.Width());
    return out;
  }
  TWWindowView* window = nullptr;
};

TEST_F(MouseTrackingTest, WaitingForADragAnswersWhetherTheMouseMovedBeforeTheRelease) {
  ws->ScriptPointer({At(50, 50, true), At(50, 50, true), At(51, 50, true), At(51, 50, false)});
  EXPECT_TRUE(FWWaitMouseMoved(window, P(50, 50)));
  ws->ScriptPointer({At(50, 50, true), At(50, 50, true), At(50, 50, false), At(80, 80, false)});
  EXPECT_FALSE(FWWaitMouseMoved(window, P(50, 50)));
  ws->ScriptPointer({At(50, 50, true), At(50, 50, true), At(60, 60, false)});
  FWWaitMouseUp();
  EXPECT_EQ(ws->ScriptedStatesLeft(), 0u);
  EXPECT_TRUE(FWPointsDiffer(window, P(1, 2), P(1, 3)));
  EXPECT_FALSE(FWPointsDiffer(window, P(1, 2), P(1, 2)));
  EXPECT_TRUE(FWVerticalDiffers(window, P(1, 2), P(2, 2)));
  EXPECT_FALSE(FWVerticalDiffers(window, P(1, 2), P(1, 9)));
}

// The band is clamped into its bounds, answers only from 4 x 4 on, and
// leaves every pixel it drew over as it was.
TEST_F(MouseTrackingTest, TheRubberBandAnswersItsRectangleAndRestoresThePixels) {
  struct Case {
    int toH, toV;
    bool answer;
    FWRect rect;
  } cases[] = {
      {60, 40, true, FWRect(20, 20, 60, 40)},
      {23, 24, false, FWRect()},   // 3 x 4
      {24, 23, false, FWRect()},   // 4 x 3
      {24, 24, true, FWRect(20, 20, 24, 24)},
      {300, 5, true, FWRect(20, 10, 100, 20)},  // clamped into the bounds
      {5, 90, true, FWRect(10, 20, 20, 80)},
  };
  const FWRect bounds(10, 10, 100, 80);
  for (const Case& c : cases) {
    ImageBuffer image(FWRect(0, 0, 120, 100));
    image.Allocate();
    image.Fill(FWColor::RGB(200, 120, 40));
    const std::vector<std::uint32_t> before = Pixels(image);
    FWDrawContext context(&image);
    ws->ScriptPointer({At(40, 40, true), At(c.toH, c.toV, true), At(c.toH, c.toV, true), At(c.toH, c.toV, false)});
    FWRect result(1, 2, 3, 4);
    EXPECT_EQ(FWTrackRubberBand(window, &context, P(20, 20), bounds, result), c.answer) << c.toH << "," << c.toV;
    EXPECT_EQ(result, c.rect) << c.toH << "," << c.toV;
    EXPECT_TRUE(Pixels(image) == before) << "the band is erased";
    EXPECT_FALSE(context.IsXorMode());
  }
  FWRect result;
  EXPECT_FALSE(FWTrackRubberBand(window, nullptr, P(20, 20), bounds, result));
  // On the window's own port.
  ws->ScriptPointer({At(40, 40, true), At(90, 70, true), At(90, 70, false)});
  EXPECT_TRUE(TrackRubberBandInWindow(window, P(40, 40), window->GetViewArea(), result));
  EXPECT_EQ(result, FWRect(40, 40, 90, 70));
}

// A quick drag: the button is already up at the first poll, away from the
// press; the band, the circle and the follower all end at the release.
TEST_F(MouseTrackingTest, ADragReleasedBeforeTheFirstPollEndsWhereTheButtonWasLetGo) {
  ws->ScriptPointer({At(90, 70, false)});
  FWRect band;
  EXPECT_TRUE(TrackRubberBandInWindow(window, P(40, 40), window->GetViewArea(), band));
  EXPECT_EQ(band, FWRect(40, 40, 90, 70));

  ws->ScriptPointer({At(50, 40, false)});
  std::vector<FWPoint> seen;
  EXPECT_EQ(TrackRubberCircleInWindow(window, P(40, 40), [&](FWPoint p) { seen.push_back(p); }), P(50, 40));
  EXPECT_EQ(seen, std::vector<FWPoint>{P(50, 40)});

  // Let go where it was pressed: still a click.
  ws->ScriptPointer({At(40, 40, false)});
  seen.clear();
  EXPECT_EQ(FWFollowMouse(window, P(40, 40), [&](FWPoint p) { seen.push_back(p); }), P(40, 40));
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(TrackRubberBandInWindow(window, P(40, 40), window->GetViewArea(), band));
}

// The circle follows each new point until the release and answers the last.
TEST_F(MouseTrackingTest, TheRubberCircleTellsEachNewPointUntilTheRelease) {
  ws->ScriptPointer({At(40, 40, true), At(40, 40, true), At(43, 44, true), At(43, 44, true), At(50, 40, true),
                     At(50, 40, false)});
  std::vector<FWPoint> seen;
  const FWPoint last = TrackRubberCircleInWindow(window, P(40, 40), [&](FWPoint p) { seen.push_back(p); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], P(43, 44));
  EXPECT_EQ(seen[1], P(50, 40));
  EXPECT_EQ(last, P(50, 40));
  EXPECT_EQ(TrackRubberCircleInWindow(nullptr, P(7, 8), nullptr), P(7, 8));
}

struct ToolCursorDouble : ToolCursorServices {
  std::int32_t DragPhase() override { return 0; }
  std::int32_t AxisConstraint() override { return mode; }
  std::int32_t CameraDragMode() override { return 0; }
  std::int32_t RecordedViewKind() override { return 0; }
  bool DialogPreviewContains(FWWindow*, FWPoint) override { return false; }
  std::int32_t mode = 0;
};

TEST_F(MouseTrackingTest, TheDragConstraintFollowsItsModeAndOnlyTheSelectionTool) {
  ToolCursorDouble tools;
  ToolCursor::Install(&tools);
  App_ResetToolState();
  struct Case {
    std::int32_t mode;
    FWPoint out;
  } cases[] = {{0, P(130, 70)}, {1, P(130, 50)}, {2, P(100, 70)}, {3, P(0, 0)}, {7, P(130, 70)}};
  // Mode 3 at 45 degrees projects onto the line rising to the right.
  for (const Case& c : cases) {
    tools.mode = c.mode;
    FWPoint p = P(130, 70);
    ConstrainDragPoint(window, p, P(100, 50));
    if (c.mode == 3) {
      const double s = std::sin(45 * 0.017453292), k = std::cos(45 * 0.017453292), d = s * (50 - 70) + k * (130 - 100);
      EXPECT_EQ(p.v, int(50 - s * d));
      EXPECT_EQ(p.h, int(100 + k * d));
    } else {
      EXPECT_EQ(p, c.out) << "mode " << c.mode;
    }
  }
  // Along 0 degrees mode 3 keeps the vertical coordinate.
  FWPoint p = P(130, 70);
  ConstrainPointToMode(3, 0, p, P(100, 50));
  EXPECT_EQ(p, P(130, 50));
  // Another tool leaves the point alone.
  tools.mode = 1;
  App_ToolState().current = kToolPalette110;
  p = P(130, 70);
  ConstrainDragPoint(window, p, P(100, 50));
  EXPECT_EQ(p, P(130, 70));
  App_ResetToolState();
  ToolCursor::Install(nullptr);
}

// The zoom animation: twenty frames, one per tick of the clock, the second
// ten erasing the first.
ImageBuffer* gWatched = nullptr;
FWHeadlessWindowSystem* gClock = nullptr;
std::vector<std::vector<std::uint32_t>> gSeen;

void WatchSleep(std::uint64_t ns) {
  gClock->AdvanceMs(ns / 1000000u);
  std::vector<std::uint32_t> now;
  for (int y = 0; y < gWatched->Height(); ++y)
    now.insert(now.end(), gWatched->Row32(y), gWatched->Row32(y) + gWatched->Width());
  gSeen.push_back(std::move(now));
}
std::uint64_t WatchNow() { return gClock->NowMs() * 1000000u; }

TEST_F(MouseTrackingTest, TheZoomAnimationDrawsTwentyFramesOnePerTickAndLeavesThePictureAsItWas) {
  ImageBuffer image(FWRect(0, 0, 200, 160));
  image.Allocate();
  image.Fill(FWColor::RGB(90, 160, 30));
  const std::vector<std::uint32_t> before = Pixels(image);
  gWatched = &image;
  gClock = ws;
  gSeen.clear();
  const FWTickSource previous = FWSetTickSource({WatchNow, WatchSleep});
  const std::uint32_t start = FWTickCount();
  FWDrawContext context(&image);
  AnimateZoomRectOn(&context, FWRect(80, 60, 120, 100), FWRect(0, 0, 200, 160));
  const std::uint32_t ticks = FWTickCount() - start;
  FWSetTickSource(previous);
  EXPECT_EQ(ticks, 20u);
  EXPECT_TRUE(Pixels(image) == before);
  EXPECT_FALSE(context.IsXorMode());
  // Each wait saw the frames drawn so far: none before the first, the whole
  // first pass before the eleventh, and the pass that erases them after it.
  ASSERT_GE(gSeen.size(), 20u);
  EXPECT_TRUE(gSeen.front() == before);
  int changed = 0;
  for (std::size_t i = 1; i < gSeen.size(); ++i) changed += gSeen[i] != gSeen[i - 1];
  EXPECT_EQ(changed, 19) << "one new frame between two waits";
  EXPECT_NE(gSeen[10], before);
}

}  // namespace
