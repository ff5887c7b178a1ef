// The hidden-cursor drag: the cursor goes, the mouse is measured from the
// screen's centre, and both come back at the end.
#include <gtest/gtest.h>

#include "animator/views/hidden_cursor_tracker.h"
#include "animator/views/tests/views_test_support.h"
#include "framework/platform_utilities.h"
#include "framework/shell_hooks.h"

namespace {

using HiddenCursorTrackerTest = ViewsTest;

TEST_F(HiddenCursorTrackerTest, ReportsMovesFromTheCentreAndPutsMouseAndCursorBack) {
  FWPoint start;
  start.Set(300, 200);
  FWSetMousePosition(start);
  // Depths are compared with this starting value, so the test does not depend on how many cursors
  // are already stacked.
  const std::size_t depth = User_CursorDepth();
  {
    // The inner block sets the tracker's lifetime: its constructor hides the cursor and centres
    // the mouse, and its destructor undoes both before the checks after the block.
    HiddenCursorTracker tracker;
    EXPECT_EQ(User_CursorDepth(), depth + 1);
    EXPECT_FALSE(ws->CursorShown());
    const FWRect screen = MainScreenBounds();
    FWPoint mouse;
    FWGetGlobalMouse(mouse);
    EXPECT_EQ(mouse.h, (screen.left + screen.right) / 2);
    EXPECT_EQ(mouse.v, (screen.top + screen.bottom) / 2);
    EXPECT_EQ(mouse, tracker.Centre());
    EXPECT_FALSE(tracker.Poll()) << "a still mouse";
    FWPoint moved = tracker.Centre();
    // Coordinates are 16 bits wide and the sum is an int, so it is cast back.
    moved.h = std::int16_t(moved.h + 25);
    moved.v = std::int16_t(moved.v - 7);
    FWSetMousePosition(moved);
    EXPECT_TRUE(tracker.Poll());
    EXPECT_EQ(tracker.DeltaH(), 25);
    EXPECT_EQ(tracker.DeltaV(), -7);
    // A poll reports a change since the last poll, while the deltas are measured from the centre,
    // so they remain 25 and -7 when nothing moves.
    EXPECT_FALSE(tracker.Poll()) << "the same place again";
    EXPECT_EQ(tracker.DeltaH(), 25) << "the deltas stay";
    FWGetGlobalMouse(mouse);
    EXPECT_EQ(mouse, moved) << "polls do not move the mouse back";
  }
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  EXPECT_EQ(mouse, start);
  EXPECT_TRUE(ws->CursorShown());
  EXPECT_EQ(User_CursorDepth(), depth);
}

}  // namespace
