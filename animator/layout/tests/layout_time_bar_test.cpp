// Time-bar cells drawn headless into an image.
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include <limits>
#include "animator/layout/layout_time_bar.h"
#include "animator/layout/tests/layout_test_support.h"
#include "base/files/resource_file.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"

namespace layout_test {
namespace {

constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);

// Draws into a white 550 by 40 image and reads single pixels back. The default view starts at time
// 0 with 100 pixels per second, so with the cell's left edge at 10, 0.5 s falls at x 60. The
// position channel starts without keys.
class TimeBarTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    gProjectTime.framesPerSecond = 30;
    gProjectTime.startTime = 0;
    camera = Add(kKindCamera);
    position = ChannelOf(camera, 1010);
    image = std::make_unique<ImageBuffer>(FWRect(0, 0, 550, 40));
    image->Allocate();
    image->Fill(kWhite);
  }
  void TearDown() override {
    image.reset();
    CloseResourceFile(resources_);
    gProjectTime = ProjectTime{};
    Layout_ModuleState() = LayoutModuleState{};
    LayoutTest::TearDown();
  }
  // The new key's number depends on the keys already there, so it is found again by its time; 1e-9
  // s allows for rounding and is far below the 1/30 s between frames. The selection bit is or-ed
  // in, so the key's other flags stay.
  static void KeyOn(Channel* channel, std::int32_t frame, bool selected) {
    const double v[3] = {1, 2, 3};
    ASSERT_TRUE(Channel_InsertKey(channel, Time_FrameToTime(frame), ValueTypeThree, v));
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(channel); ++n)
      if (std::abs(Channel_KeyTime(channel, n) - Time_FrameToTime(frame)) < 1e-9 && selected)
        Channel_SetKeyFlags(channel, n, Channel_KeyFlags(channel, n) | (1u << 4));
  }
  void Key(std::int32_t frame, bool selected) { KeyOn(position, frame, selected); }
  // Sub-code 1 with a channel's id draws that channel's row, 3 with 0 the element's row. The image
  // isn't cleared first, so a test that draws twice fills it white in between.
  void Draw(std::int32_t subCode, std::int32_t value) {
    LayoutCell cell;
    LayoutCell_Set(cell, kCellTimeBar, subCode, camera, camera->kind, value, 0, cellRect);
    LayoutDraw_TimeBarCell(*image->GetDrawContext(), cell, cellRect, FWRect(10, 0, 550, 300), view);
  }
  FWColor At(int x, int y) { return FWColor::FromWord(image->Row32(y)[x]); }
  int Centre() const { return cellRect.top + cellRect.Height() / 2; }

  int resources_ = 0;
  Element* camera = nullptr;
  Channel* position = nullptr;
  std::unique_ptr<ImageBuffer> image;
  FWRect cellRect = FWRect(10, 5, 540, 25);
  TimeBarView view;
};

TEST_F(TimeBarTest, KeyMarksStandWhereTheirTimesMap) {
  Key(1, false);
  Key(10, true);
  Key(30, false);
  gProjectTime.currentTime = Time_FrameToTime(10);
  Layout_ModuleState().selectionFirst = Time_FrameToTime(5);
  Layout_ModuleState().selectionLast = Time_FrameToTime(8);
  Layout_ModuleState().markersShown = true;
  Layout_ModuleState().markers.push_back({Time_FrameToTime(20), "m", 0});
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 3;
  gProjectTime.rangeLast = 25;
  Draw(1, 1010);
  struct Case {
    std::int32_t frame;
    FWColor centre;  // the mark's middle
  };
  const Case cases[] = {
      {1, FWColor::RGB(120, 120, 120)},   // 600
      {10, FWColor::RGB(220, 40, 220)},   // 606: selected, at the current time
      {30, FWColor::RGB(120, 120, 120)},  // 600
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // The expected column is worked out here without TimeBar_X, so an error in that mapping can't
    // hide in both the drawing and the check.
    const int x = int(std::floor((Time_FrameToTime(c.frame) - view.firstTime) * 100 + cellRect.left));
    EXPECT_EQ(TimeBar_X(view, Time_FrameToTime(c.frame), cellRect.left), x);
    EXPECT_TRUE(At(x, Centre()).IsNear(c.centre, 0)) << std::hex << At(x, Centre()).Word();
    EXPECT_TRUE(At(x - 4, Centre()).IsNear(FWColor::RGB(0, 0, 0), 0)) << "the diamond's left point";
  }
  // The selection band over frames 5 to 8, the marker line in cyan, the
  // render range's lines in black.
  EXPECT_TRUE(At(TimeBar_X(view, Time_FrameToTime(6), 10), cellRect.top + 2).IsNear(FWColor::RGB(180, 180, 255), 0));
  EXPECT_TRUE(At(TimeBar_X(view, Time_FrameToTime(20), 10), cellRect.top + 2).IsNear(FWColor::RGB(0, 255, 255), 0));
  EXPECT_TRUE(At(TimeBar_X(view, Time_FrameToTime(25), 10), cellRect.top + 2).IsNear(FWColor::RGB(0, 0, 0), 0));
  // Frame 15 lies between the first and last key, but the key-range bar runs lower in the cell, so
  // the row at top + 2 stays white.
  EXPECT_TRUE(At(TimeBar_X(view, Time_FrameToTime(15), 10), cellRect.top + 2).IsNear(kWhite, 0));
}

TEST_F(TimeBarTest, AOneKeyChannelShowsItsMarkButNoRange) {
  const double v[3] = {1, 2, 3};
  ASSERT_TRUE(Channel_AppendKey(position, Time_FrameToTime(10), ValueTypeThree, v));
  ASSERT_EQ(Channel_MainKeyCount(position), 1);
  // Time 5 is at x 510, far from both keys, so neither mark takes the colour of a key at the
  // current time.
  gProjectTime.currentTime = 5;
  Draw(1, 1010);
  const int x = TimeBar_X(view, Time_FrameToTime(10), cellRect.left);
  EXPECT_TRUE(At(x, Centre()).IsNear(FWColor::RGB(120, 120, 120), 0));
  EXPECT_TRUE(At(x + 20, Centre()).IsNear(kWhite, 0)) << "no key-range bar";
  // With a second key the bar joins them.
  Key(20, false);
  image->Fill(kWhite);
  Draw(1, 1010);
  // Frames 10 and 20 are a third of a second apart, about 33 pixels, so x + 20 lies between the
  // two marks and clear of both.
  EXPECT_TRUE(At(x + 20, Centre()).IsNear(FWColor::RGB(180, 180, 255), 0));
}

// Two channels have a key at the same time, the selected one on rotation and the plain one on
// position. They share one mark, and the grey must not cover the red.
TEST_F(TimeBarTest, AnElementRowShowsOneMarkPerColumnTheSelectedOneWins) {
  Channel* rotation = ChannelOf(camera, 1100);
  KeyOn(rotation, 10, true);
  Key(10, false);
  gProjectTime.currentTime = 5;
  Draw(3, 0);
  const int x = TimeBar_X(view, Time_FrameToTime(10), cellRect.left);
  EXPECT_TRUE(At(x, Centre()).IsNear(FWColor::RGB(230, 40, 40), 0)) << "605, drawn after or over 600 " << std::hex << At(x, Centre()).Word();
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// A ruler far out in time, as a project's view offsets can leave it: ticks
// every second while the seconds can still be counted (2^45 s), and none
// at 2^62 s, where adding a second to a time changes nothing; both end.
TEST_F(TimeBarTest, TheRulerFarOutInTimeEnds) {
  const FWRect ruler(10, 5, 540, 35);
  // Near 2^45 a double still has steps of 1/128 s, so whole seconds are exact. Near 2^62 the steps
  // are hundreds of seconds and first + 1 == first: a loop that only adds seconds would never
  // reach the right edge.
  struct Case {
    double first;
    bool ticks;
  } cases[] = {{0x1p45, true}, {0x1p62, false}, {-0x1p62, false}};
  for (const Case& c : cases) {
    image->Fill(kWhite);
    const TimeBarView far{c.first, 100};
    TimeBar_DrawRuler(*image->GetDrawContext(), ruler, far);
    int inked = 0;
    // Row 29 is reached by the 6-pixel second ticks but not by the 3-pixel half-second ones.
    // One-pixel ticks at x 10, 110, 210, 310, 410 and 510 make 6; the next, at 610, is past the
    // ruler.
    for (int x = ruler.left; x < ruler.right; ++x) inked += !At(x, ruler.bottom - 6).IsNear(kWhite, 0);
    EXPECT_EQ(inked, c.ticks ? 6 : 0) << c.first;  // seconds 0 to 5 of the 530 pixels
  }
}

TEST_F(TimeBarTest, TheRulerAt30FramesAnd100PixelsASecond) {
  const FWRect ruler(10, 5, 540, 35);
  TimeBar_DrawRuler(*image->GetDrawContext(), ruler, view);
  const int dotRow = ruler.top + ruler.Height() / 2 + 1;
  // Frame dots 3.33 pixels apart: frames 0 to 3 at x 10, 13, 16, 20.
  for (int frame = 0; frame <= 3; ++frame) {
    const int x = TimeBar_X(view, frame / 30.0, ruler.left);
    EXPECT_FALSE(At(x, dotRow).IsNear(kWhite, 0)) << frame;
  }
  // 1/30 s maps to 13.33, so x 13; a blank x 14 shows separate dots and not a solid line.
  EXPECT_TRUE(At(TimeBar_X(view, 1 / 30.0, ruler.left) + 1, dotRow).IsNear(kWhite, 0));
  // A major tick (6 pixels) every second, a minor one (3 pixels) every half.
  for (double t : {1.0, 2.0, 3.0}) {
    const int x = TimeBar_X(view, t, ruler.left);
    EXPECT_FALSE(At(x, ruler.bottom - 6).IsNear(kWhite, 0)) << t;
  }
  const int half = TimeBar_X(view, 1.5, ruler.left);
  EXPECT_FALSE(At(half, ruler.bottom - 3).IsNear(kWhite, 0));
  EXPECT_TRUE(At(half, ruler.bottom - 5).IsNear(kWhite, 0)) << "a minor tick is short";
  // A label over each second's tick.
  bool inked = false;
  const int x2 = TimeBar_X(view, 2.0, ruler.left);
  for (int y = ruler.top; y < ruler.bottom - 8; ++y)
    for (int x = x2 - 4; x <= x2 + 4; ++x) inked |= !At(x, y).IsNear(kWhite, 0);
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

TEST_F(TimeBarTest, TimesMapToClampedColumnsEvenWhenTheyAreNotNumbers) {
  struct Case {
    double t;
    std::int32_t x;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // 1e9 s would be 1e11 pixels, too many for a 32-bit integer, and converting such a double, an
  // infinity or a NaN to an integer is undefined in C++. The limits therefore have to apply before
  // the conversion, with NaN going to the left one.
  const Case cases[] = {{0.5, 60}, {1e9, 32760}, {-1e9, -32760}, {inf, 32760}, {-inf, -32760}, {nan, -32760}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(TimeBar_X(view, c.t, 10), c.x);
  }
  // A key whose time is not a number draws nothing and breaks nothing.
  Key(10, false);
  // The key goes in with a valid time, which is then overwritten in the curve itself; as the only
  // key it is number 1. No pixel is checked: the draw only has to return.
  Curve_SetKeyTime(Channel_GetMainCurve(position), 1, nan);
  Draw(1, 1010);
}

}  // namespace
}  // namespace layout_test
