// The rectangle tracker: the handle a press takes, the drag's cross-overs
// and limits, and a whole track on the headless pointer script.
#include "framework/rect_tracker.h"

#include <gtest/gtest.h>

#include "framework/tests/controls_test_support.h"

namespace {

// (left, top, right, bottom) = (100, 100, 200, 180) inside (50, 50, 300, 250).
RectTracker Tracker() {
  RectTracker t;
  const FWRect r(100, 100, 200, 180), limit(50, 50, 300, 250);
  t.Init(&r, &limit);
  return t;
}

TEST(RectTrackerHits, HandlesInTheirOrder) {
  const RectTracker t = Tracker();
  struct Case {
    int h, v;
    bool allowNew;
    std::int32_t handle;
  } cases[] = {
      {97, 97, false, kTrackTopLeft},       // 3 px outside the top-left corner
      {104, 176, false, kTrackBottomLeft},  {196, 104, false, kTrackTopRight}, {203, 183, false, kTrackBottomRight},
      {95, 95, false, kTrackLeft},          // 5 px off both sides: outside the corner's open square
      {150, 80, true, kTrackNew},           // 20 px above the top, far from both sides
      {150, 80, false, kTrackNone},
      {103, 20, false, kTrackLeft},         // far above, within 5 px of the left side
      {198, 140, false, kTrackRight},       {150, 96, false, kTrackTop},         {150, 185, false, kTrackBottom},
      {150, 140, false, kTrackMove},        {250, 220, true, kTrackNew},
  };
  for (const Case& c : cases) EXPECT_EQ(t.HitTest(FWPoint(c.v, c.h), c.allowNew), c.handle) << c.h << " " << c.v;
  RectTracker empty;
  empty.Reset();
  EXPECT_TRUE(empty.Shown());
  EXPECT_EQ(empty.Rect(), FWRect());
  RectTracker same;
  const FWRect r(1, 2, 3, 4);
  same.Init(&r, nullptr);
  EXPECT_EQ(same.Limit(), r);
}

TEST(RectTrackerDrags, CrossOversLimitsAndMoves) {
  const FWRect r(100, 100, 200, 180), limit(50, 50, 300, 250);
  // The right edge, grabbed 2 px inside, dragged left past the left side.
  RectDrag right(r, limit, kTrackRight, FWPoint(140, 198), false);
  right.MoveTo(FWPoint(140, 150));
  EXPECT_EQ(right.Rect(), FWRect(100, 100, 152, 180));
  right.MoveTo(FWPoint(140, 70));
  EXPECT_EQ(right.Handle(), kTrackLeft);
  EXPECT_LE(right.Rect().left, right.Rect().right);
  EXPECT_EQ(right.Rect(), FWRect(72, 100, 100, 180));
  // Past the limit's left side the side stops there.
  right.MoveTo(FWPoint(140, 10));
  EXPECT_EQ(right.Rect(), FWRect(50, 100, 100, 180));

  // A move against the limit keeps the size.
  RectDrag move(r, limit, kTrackMove, FWPoint(140, 150), false);
  move.MoveTo(FWPoint(140 + 500, 150 + 500));
  EXPECT_EQ(move.Rect(), FWRect(200, 170, 300, 250));
  move.MoveTo(FWPoint(0, 0));
  EXPECT_EQ(move.Rect(), FWRect(50, 50, 150, 130));

  // The bottom-right corner dragged up and left past both sides.
  RectDrag corner(r, limit, kTrackBottomRight, FWPoint(180, 200), false);
  corner.MoveTo(FWPoint(60, 70));
  EXPECT_EQ(corner.Handle(), kTrackTopLeft);
  EXPECT_EQ(corner.Rect(), FWRect(70, 60, 100, 100));

  // Symmetric: the left edge moves the right one mirrored about the centre.
  RectDrag mirrored(r, limit, kTrackLeft, FWPoint(140, 100), true);
  EXPECT_EQ(mirrored.Handle(), kTrackLeftSymmetric);
  mirrored.MoveTo(FWPoint(140, 90));
  EXPECT_EQ(mirrored.Rect(), FWRect(90, 100, 210, 180));
  mirrored.MoveTo(FWPoint(140, 170));
  EXPECT_EQ(mirrored.Handle(), kTrackRightSymmetric);
  EXPECT_EQ(mirrored.Rect(), FWRect(130, 100, 170, 180));

  // A new rectangle starts at the press and goes on as the bottom-right corner.
  RectDrag fresh(r, limit, kTrackNew, FWPoint(60, 60), false);
  EXPECT_EQ(fresh.Handle(), kTrackBottomRight);
  fresh.MoveTo(FWPoint(90, 80));
  EXPECT_EQ(fresh.Rect(), FWRect(60, 60, 80, 90));
}

using RectTrackerTrack = ControlsTest;

TEST_F(RectTrackerTrack, ATrackFollowsThePointerAndLeavesOneOutline) {
  RectTracker t = Tracker();
  // The pointer script is in window units plus the client's corner.
  ws->ScriptPointer({At(200, 180, true), At(220, 190, true), At(240, 200, true), At(240, 200, false)});
  RectTrackRequest request;
  request.window = control;
  request.where = FWPoint(180, 200);
  t.Track(request);
  EXPECT_EQ(request.handle, kTrackBottomRight);
  EXPECT_EQ(t.Rect(), FWRect(100, 100, 240, 200));
  // The moving outlines cancelled out: only the last one is left inverted.
  EXPECT_EQ(Pixel(100, 100), 0xFF000000u);
  EXPECT_EQ(Pixel(239, 199), 0xFF000000u);
  EXPECT_EQ(Pixel(199, 179), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(150, 150), 0xFFFFFFFFu);

  // A press outside with no new rectangle allowed does nothing.
  RectTrackRequest outside;
  outside.window = control;
  outside.where = FWPoint(20, 400);
  t.Track(outside);
  EXPECT_EQ(outside.handle, kTrackNone);
  EXPECT_EQ(t.Rect(), FWRect(100, 100, 240, 200));
}

// Every handle dragged past every edge and corner of the picture, inside a
// limit of some size, of no width, and of no size at all: the rectangle
// never turns inside out and no side leaves the limit.
TEST(RectTrackerDrags, EveryHandlePastEveryEdgeStaysInsideItsLimit) {
  struct Limit {
    const char* name;
    FWRect limit, rect;
  } limits[] = {
      {"a picture", FWRect(0, 0, 320, 240), FWRect(100, 80, 200, 160)},
      {"no width", FWRect(50, 0, 50, 240), FWRect(50, 80, 50, 160)},
      {"a point", FWRect(7, 9, 7, 9), FWRect(7, 9, 7, 9)},
      {"the whole plane", FWRect(-32768, -32768, 32767, 32767), FWRect(-32768, -32768, 32767, 32767)},
  };
  const FWPoint far[] = {{-32768, -32768}, {32767, -32768}, {-32768, 32767}, {32767, 32767},
                         {0, -32768},      {0, 32767},      {-32768, 0},     {32767, 0}};
  for (const Limit& l : limits)
    for (std::int32_t handle = kTrackBottomRight; handle <= kTrackBottom; ++handle)
      for (bool symmetric : {false, true}) {
        SCOPED_TRACE(testing::Message() << l.name << " handle " << handle << (symmetric ? " symmetric" : ""));
        const FWPoint press(l.rect.left, l.rect.top);
        RectDrag drag(l.rect, l.limit, handle, press, symmetric);
        for (FWPoint p : far) {
          drag.MoveTo(p);
          const FWRect& r = drag.Rect();
          EXPECT_LE(r.left, r.right);
          EXPECT_LE(r.top, r.bottom);
          if (handle == kTrackNew) continue;  // starts at the press
          EXPECT_GE(r.left, l.limit.left);
          EXPECT_LE(r.right, l.limit.right);
          EXPECT_GE(r.top, l.limit.top);
          EXPECT_LE(r.bottom, l.limit.bottom);
        }
        drag.MoveTo(press);
      }
}

}  // namespace
