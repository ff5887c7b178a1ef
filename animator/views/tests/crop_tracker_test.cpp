// The crop tracker: what a press takes, where a drag leaves the rectangle
// inside its limit, and a drag followed on the scripted pointer.
#include <gtest/gtest.h>

#include "animator/views/crop_tracker.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"

namespace {

FWPoint P(int h, int v) {
  FWPoint p;
  p.Set(h, v);
  return p;
}

TEST(CropTrackerRules, APressTakesTheEdgeCornerOrWholeUnderIt) {
  CropTracker t;
  t.Set(FWRect(20, 20, 80, 60), FWRect(0, 0, 100, 100));
  const struct Case {
    int h, v;
    std::uint32_t grip;
  } cases[] = {
      {20, 40, kCropGripLeft},   {81, 40, kCropGripRight},
      {50, 18, kCropGripTop},    {50, 62, kCropGripBottom},
      {20, 20, kCropGripLeft | kCropGripTop}, {80, 60, kCropGripRight | kCropGripBottom},
      {50, 40, kCropGripWhole},  {10, 40, kCropGripNone}, {50, 90, kCropGripNone},
  };
  for (const Case& c : cases) EXPECT_EQ(t.GripAt(P(c.h, c.v)), c.grip) << c.h << ", " << c.v;
}

TEST(CropTrackerRules, DragsStayInsideTheLimit) {
  const FWRect limit(0, 0, 100, 50);
  const FWRect start(20, 10, 60, 40);
  const struct Case {
    const char* what;
    std::uint32_t grip;
    int dh, dv;
    FWRect result;
  } cases[] = {
      {"moved inside", kCropGripWhole, 10, 5, FWRect(30, 15, 70, 45)},
      {"moved out to the right and below", kCropGripWhole, 500, 500, FWRect(60, 20, 100, 50)},
      {"moved out to the left and above", kCropGripWhole, -500, -500, FWRect(0, 0, 40, 30)},
      {"left edge past the limit", kCropGripLeft, -50, 0, FWRect(0, 10, 60, 40)},
      {"left edge past the right one", kCropGripLeft, 100, 0, FWRect(59, 10, 60, 40)},
      {"right edge past the limit", kCropGripRight, 100, 0, FWRect(20, 10, 100, 40)},
      {"bottom edge past the top one", kCropGripBottom, 0, -100, FWRect(20, 10, 60, 11)},
      {"corner out of the limit", kCropGripRight | kCropGripBottom, 90, 90, FWRect(20, 10, 100, 50)},
  };
  for (const Case& c : cases) EXPECT_EQ(CropTrackerMoved(start, limit, c.grip, c.dh, c.dv), c.result) << c.what;
  // A rectangle larger than its limit is cut to it.
  CropTracker t;
  t.Set(FWRect(-10, -10, 300, 300), limit);
  EXPECT_EQ(t.Rect(), limit);
}

class CropTrackerDragTest : public ViewsTest {
 protected:
  // A view window at (10, 10), 400 by 300 (the window list owns it).
  static TWWindowView* NewWindow() {
    auto* window = new TWWindowView(1);
    window->MoveTo(10, 10);
    window->SetSize(400, 300);
    window->Resized();
    return window;
  }
};

TEST_F(CropTrackerDragTest, TheDragFollowsThePointerUntilTheRelease) {
  TWWindowView* window = NewWindow();
  CropTracker t;
  t.Set(FWRect(20, 20, 80, 60), FWRect(10, 10, 200, 100));
  int told = 0;
  ws->ScriptPointer({PointerAt(window, 50, 40, true), PointerAt(window, 70, 45, true),
                     PointerAt(window, 400, 45, true), PointerAt(window, 400, 45, false)});
  EXPECT_TRUE(TrackCrop(t, window, P(50, 40), false, false, [&](const FWRect&) { ++told; }));
  EXPECT_EQ(t.Rect(), FWRect(140, 25, 200, 65));
  EXPECT_GE(told, 2);
  // A press outside takes nothing and waits for the release.
  ws->ScriptPointer({PointerAt(window, 5, 5, true), PointerAt(window, 90, 90, false)});
  EXPECT_FALSE(TrackCrop(t, window, P(5, 5), false, false));
  EXPECT_EQ(t.Rect(), FWRect(140, 25, 200, 65));
  ws->EndPointerScript();
}

// At idle time the cursor tells what a press would take; leaving the parts
// brings the arrow back once, and a cursor set by others is left alone.
TEST_F(CropTrackerDragTest, IdleShowsTheCursorOfThePartUnderTheMouse) {
  TWWindowView* window = NewWindow();
  CropTracker t;
  t.Set(FWRect(20, 20, 80, 60), FWRect(10, 10, 200, 100));
  User_SetDefaultCursor(kCursorIBeam);  // someone else's
  const struct Step {
    int h, v;
    std::uint32_t grip;
    std::int32_t cursor;
  } steps[] = {
      {5, 5, kCropGripNone, kCursorIBeam},  {50, 40, kCropGripWhole, 3008},
      {20, 40, kCropGripLeft, 3009},        {50, 18, kCropGripTop, 3010},
      {80, 60, kCropGripRight | kCropGripBottom, 3008}, {150, 90, kCropGripNone, kCursorArrow},
  };
  std::vector<FWPointerState> script;
  for (const Step& s : steps) script.push_back(PointerAt(window, s.h, s.v, false));
  ws->ScriptPointer(script);
  for (const Step& s : steps) {
    EXPECT_EQ(t.Idle(window), s.grip) << s.h << ", " << s.v;
    EXPECT_EQ(DefaultCursorId(), s.cursor) << s.h << ", " << s.v;
  }
  // Away from the parts the tracker no longer sets anything.
  User_SetDefaultCursor(kCursorIBeam);
  EXPECT_EQ(t.Idle(window), kCropGripNone);
  EXPECT_EQ(DefaultCursorId(), kCursorIBeam);
  // Hidden, or without a window, no part is under the mouse.
  ws->ScriptPointer({PointerAt(window, 50, 40, false)});
  t.SetVisible(false);
  EXPECT_EQ(t.Idle(window), kCropGripNone);
  t.SetVisible(true);
  EXPECT_EQ(t.Idle(nullptr), kCropGripNone);
  EXPECT_EQ(DefaultCursorId(), kCursorIBeam);
  ws->EndPointerScript();
}

}  // namespace
