// The drawn scroll bar driven through the test host's mouse: arrows, thumb
// and page steps, the owner's reports, and the pictures each state draws
// (every picture paints its own id, so a pixel names the picture drawn).
#include "plugins/kit/ui/scroller.h"

#include <gtest/gtest.h>

#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/drawing.h"
#include "ui_test_host.h"

namespace {

struct CountingOwner : CScrollerOwner {
  std::vector<std::int32_t> reports;
  void ScrollerChanged(CScroller&, std::int32_t value) override { reports.push_back(value); }
};

// The twelve pictures: 16 x 16 arrows and track, a 16 x 12 thumb.
void AddPictures(TestHost& host, bool withDisabled = true) {
  for (int set = 0; set < 3; ++set) {
    if (set == 2 && !withDisabled) continue;
    for (int part = 0; part < 4; ++part) {
      const std::int32_t id = 16027 + set * 100 + part;
      host.AddPicture(FourCharCode("PICT"), id, 16, part == 2 ? 12 : 16, std::uint32_t(id));
    }
  }
}

// A vertical scroller 18 x 60 at the dialog's corner: arrows at 1..17 and
// 43..59, the thumb's centre runs from 23 to 37.
struct Fixture {
  TestHost host;
  TW_Control control = nullptr;
  CountingOwner owner;
  Fixture(std::int32_t height = 60) {
    AddPictures(host);
    control = host.Add(30, kControlUserView);
    scroller = std::make_unique<CScroller>(&owner, TW_Rect{0, 0, 18, height}, 10, 1, -1);
  }
  std::uint32_t Pixel(std::int32_t h, std::int32_t v) const { return host.dialogSurface.At(h, v); }
  void Draw() {
    CDialogDC dc(control);
    scroller->Draw();
  }
  std::unique_ptr<CScroller> scroller;
};

TEST(KitScrollerTest, AnEmptyRangeIsDrawnDisabledAndTakesClicksWithoutMoving) {
  Fixture f;
  f.scroller->SetRange(5, 5, 9);
  EXPECT_EQ(f.scroller->Value(), 5);
  f.Draw();
  EXPECT_EQ(f.Pixel(8, 8), 16227u);    // disabled first arrow
  EXPECT_EQ(f.Pixel(8, 50), 16228u);   // disabled second arrow
  EXPECT_EQ(f.Pixel(8, 20), 16230u);   // disabled track, no thumb over it
  EXPECT_EQ(f.Pixel(0, 0), 0u);        // the black frame
  f.host.mouse = {{true, 8, 50}, {false, 8, 50}};
  EXPECT_TRUE(f.scroller->Track(8, 50, f.control));
  EXPECT_EQ(f.scroller->Value(), 5);
  EXPECT_TRUE(f.owner.reports.empty());
  EXPECT_EQ(f.host.mouseAt, 0u);  // not even tracked
  EXPECT_FALSE(f.scroller->Track(30, 30, f.control));  // outside: not taken
}

TEST(KitScrollerTest, AnArrowStepsOncePerEntry) {
  Fixture f;
  f.scroller->SetRange(0, 100, 50);
  std::vector<std::uint32_t> seen;
  f.host.onPoll = [&] { seen.push_back(f.Pixel(8, 50)); };
  // Held still, then out, then back in.
  f.host.mouse = {{true, 8, 50}, {true, 8, 50}, {true, 9, 51}, {true, 8, 30}, {true, 8, 50}, {false, 8, 50}};
  EXPECT_TRUE(f.scroller->Track(8, 50, f.control));
  EXPECT_EQ(f.scroller->Value(), 52);
  // +1, out (report without a step), +1, then the closing report.
  EXPECT_EQ(f.owner.reports, (std::vector<std::int32_t>{51, 51, 52, 52}));
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen.front(), 16027u + 100 + 1);  // the pressed picture while held
  EXPECT_EQ(f.scroller->Flags() & ~std::uint32_t(CScroller::kHorizontal), 0u);
  EXPECT_EQ(f.Pixel(8, 50), 16028u);  // released: normal again

  // The first arrow steps down.
  f.host.mouse = {{false, 8, 8}};
  f.host.mouseAt = 0;
  f.scroller->Track(8, 8, f.control);
  EXPECT_EQ(f.scroller->Value(), 51);
}

TEST(KitScrollerTest, TheThumbFollowsTheMouseWithinTheArrows) {
  Fixture f;
  f.scroller->SetRange(0, 100, 0);
  const TW_Rect start = f.scroller->Part(2);
  EXPECT_EQ(start.top, 17);  // right below the first arrow
  f.host.mouse = {{true, 8, 30}, {true, 8, 300}, {false, 8, 300}};
  EXPECT_TRUE(f.scroller->Track(8, 20, f.control));
  EXPECT_EQ(f.scroller->Value(), 100);
  const TW_Rect thumb = f.scroller->Part(2);
  EXPECT_LE(thumb.bottom, f.scroller->Part(1).top);
  EXPECT_GE(thumb.top, f.scroller->Part(0).bottom);
  // Report at the press, one per move (50 at 30, then 100), and the closing one.
  EXPECT_EQ(f.owner.reports, (std::vector<std::int32_t>{0, 50, 100, 100}));
}

TEST(KitScrollerTest, TrackClicksStepAPage) {
  Fixture f;
  f.scroller->SetRange(0, 100, 50);  // thumb centre at 30
  f.host.mouse = {{false, 8, 38}};
  f.scroller->Track(8, 38, f.control);  // below the thumb
  EXPECT_EQ(f.scroller->Value(), 60);
  f.host.mouse = {{false, 8, 18}};
  f.host.mouseAt = 0;
  f.scroller->Track(8, 18, f.control);  // above it
  EXPECT_EQ(f.scroller->Value(), 50);
  EXPECT_EQ(f.owner.reports, (std::vector<std::int32_t>{60, 60, 50, 50}));
}

// The host reports the press point again while the button rests on it; the
// page step carries the thumb past it, which is no move into the other half.
TEST(KitScrollerTest, AHeldTrackClickStepsOnceWhenTheThumbPassesTheMouse) {
  Fixture f(200);
  f.scroller->SetRange(0, 20, 10);  // thumb 94..106
  f.host.mouse = {{true, 8, 90}, {true, 8, 90}, {false, 8, 90}};
  f.scroller->Track(8, 90, f.control);
  EXPECT_EQ(f.scroller->Value(), 0);
  EXPECT_EQ(f.owner.reports, (std::vector<std::int32_t>{0, 0}));
}

TEST(KitScrollerTest, AStripTooShortForTheThumbHasNone) {
  // 20 pixels: the arrows overlap; 46: the thumb's run is a single point.
  for (std::int32_t height : {20, 46}) {
    Fixture f(height);
    f.scroller->SetRange(0, 100, 40);
    f.Draw();
    for (std::int32_t v = 1; v < height - 1; ++v) EXPECT_NE(f.Pixel(8, v), 16029u) << height << " at " << v;
    const TW_Rect thumb = f.scroller->Part(2);
    f.host.mouse = {{true, 8, thumb.top + 1}, {true, 8, thumb.top + 9}, {true, 8, 2}, {false, 8, 2}};
    f.scroller->TrackThumb(8, thumb.top + 1, f.control);
    EXPECT_EQ(f.scroller->Value(), 40) << height;
    // The arrows still step.
    f.host.mouse = {{false, 8, height - 3}};
    f.host.mouseAt = 0;
    f.scroller->Track(8, height - 3, f.control);
    EXPECT_EQ(f.scroller->Value(), 41) << height;
  }
}

// A minimum above the maximum is an empty range at the minimum; a page of
// 0 makes track clicks step nothing, and the owner still hears the end.
TEST(KitScrollerTest, AReversedRangeIsEmptyAndAPageOfZeroStepsNothing) {
  Fixture f;
  f.scroller->SetRange(10, 0, 5);
  EXPECT_EQ(f.scroller->Value(), 10);
  f.Draw();
  EXPECT_EQ(f.Pixel(8, 8), 16227u);  // disabled
  TestHost& host = f.host;
  CScroller still(&f.owner, TW_Rect{0, 0, 18, 60}, 0, 1, -1);
  still.SetRange(0, 100, 50);
  for (std::int32_t v : {20, 40}) {
    host.mouse = {{false, 8, v}};
    host.mouseAt = 0;
    EXPECT_TRUE(still.Track(8, v, f.control));
    EXPECT_EQ(still.Value(), 50) << v;
  }
  EXPECT_EQ(f.owner.reports, (std::vector<std::int32_t>{50, 50}));
}

// Values, pages and bounds at the ends of 32 bits: no step, thumb place or
// drag overflows (the sanitizers stop on one), and none wraps.
TEST(KitScrollerTest, TheWholeIntegerRangeNeitherOverflowsNorWraps) {
  TestHost host;
  AddPictures(host);
  const TW_Control control = host.Add(30, kControlUserView);
  CountingOwner owner;
  CScroller s(&owner, TW_Rect{0, 0, 18, 60}, INT32_MAX, 1, -1);
  s.SetRange(INT32_MIN, INT32_MAX, 0);
  EXPECT_EQ(s.Part(2).top, 24);  // the middle of the run 23..37
  struct Step {
    std::int32_t v;  // a click of the track
    std::int32_t expected;
  };
  for (const Step& step : {Step{40, INT32_MAX}, Step{18, 0}, Step{18, INT32_MIN + 1}}) {
    host.mouse = {{false, 8, step.v}};
    host.mouseAt = 0;
    s.Track(8, step.v, control);
    EXPECT_EQ(s.Value(), step.expected) << step.v;
  }
  s.Step(INT32_MIN, false);
  EXPECT_EQ(s.Value(), INT32_MIN);
  for (std::int32_t to : {300, -300}) {
    const TW_Rect thumb = s.Part(2);
    const std::int32_t centre = (thumb.top + thumb.bottom) / 2;
    host.mouse = {{true, 8, centre}, {true, 8, to}, {false, 8, to}};
    host.mouseAt = 0;
    s.Track(8, centre, control);
    EXPECT_EQ(s.Value(), to > 0 ? INT32_MAX : INT32_MIN);
  }
  // A negative page of the largest size steps the other way, clamped.
  CScroller reversed(&owner, TW_Rect{0, 0, 18, 60}, INT32_MIN, 1, -1);
  reversed.SetRange(INT32_MIN, INT32_MAX, 0);
  host.mouse = {{false, 8, 18}};
  host.mouseAt = 0;
  reversed.Track(8, 18, control);
  EXPECT_EQ(reversed.Value(), INT32_MAX);
  // Bounds past 16 bits are held to them.
  CScroller tall(nullptr, TW_Rect{0, INT32_MIN, 18, INT32_MAX}, 1, 1, -1);
  tall.SetRange(0, 10, 5);
  EXPECT_EQ(tall.Part(0).top, INT16_MIN + 1);
  EXPECT_EQ(tall.Part(1).bottom, INT16_MAX - 1);
  EXPECT_GT(tall.Part(2).top, tall.Part(0).bottom);
  EXPECT_LT(tall.Part(2).bottom, tall.Part(1).top);
}

TEST(KitScrollerTest, PicturesFallBackWhenMissing) {
  TestHost host;
  AddPictures(host, false);  // no disabled set
  host.AddPicture(FourCharCode("cicn"), 16027 + 200, 16, 16, 0xC1C1);  // but an icon for one
  const TW_Control control = host.Add(30, kControlUserView);
  {
    CScroller scroller(nullptr, TW_Rect{0, 0, 18, 60}, 10, 1, -1);
    CDialogDC dc(control);
    scroller.Draw();
    EXPECT_EQ(host.dialogSurface.At(8, 8), 0xC1C1u);   // the icon stands in for the 'PICT'
    EXPECT_EQ(host.dialogSurface.At(8, 50), 16028u);   // no disabled picture: the normal one
  }
  EXPECT_EQ(host.calls["DestroyDiskImage"], 9);  // the images belong to the scroller

  // A base near the end of 16 bits: the ids past it are missing, not wrapped
  // round to other pictures.
  host.AddPicture(FourCharCode("PICT"), 32700, 16, 16, 0x1111);
  host.AddPicture(FourCharCode("PICT"), std::int16_t(32800), 16, 16, 0x2222);
  CScroller high(nullptr, TW_Rect{0, 0, 18, 60}, 10, 1, 32700);
  EXPECT_NE(high.Get(0), nullptr);
  EXPECT_EQ(high.Get(4), nullptr);
}

TEST(KitImageArrayTest, LoadsUpToTwentyAndStopsAtAZeroId) {
  TestHost host;
  std::int16_t ids[25];
  for (int i = 0; i < 25; ++i) {
    ids[i] = std::int16_t(100 + i);
    host.AddPicture(FourCharCode("PICT"), ids[i], 1, 1, 1);
  }
  {
    CTWU_ImgArr all(ids, 25);
    EXPECT_NE(all.Get(19), nullptr);
    EXPECT_EQ(all.Get(20), nullptr);
    EXPECT_EQ(all.Get(-1), nullptr);
    EXPECT_EQ(all.GetBuffer(20), nullptr);
  }
  EXPECT_EQ(host.calls["DestroyDiskImage"], 20);
  ids[3] = 0;
  CTWU_ImgArr cut(ids, 25);
  EXPECT_NE(cut.Get(2), nullptr);
  EXPECT_EQ(cut.Get(3), nullptr);
  EXPECT_EQ(cut.Get(4), nullptr);  // ids after the 0 are ignored
}

// The host makes an image of a damaged resource too, with no pixels.
TEST(KitImageArrayTest, APictureWithoutPixelsCountsAsMissing) {
  TestHost host;
  host.AddPicture(FourCharCode("PICT"), 200, 0, 0, 1);
  host.AddPicture(FourCharCode("cicn"), 200, 10, 8, 0xC1);
  host.AddPicture(FourCharCode("PICT"), 201, 16, 0, 1);  // no 'cicn'
  host.AddPicture(FourCharCode("PICT"), 202, 16, 16, 2);
  const std::int16_t ids[] = {200, 201, 202};
  {
    CTWU_ImgArr images(ids, 3);
    EXPECT_EQ(GetBufferBounds16(images.GetBuffer(0)).right, 10);  // the icon stands in
    EXPECT_EQ(images.Get(1), nullptr);
    EXPECT_EQ(images.Get(2), nullptr);  // the load stopped at the empty one
    EXPECT_EQ(host.calls["DestroyDiskImage"], 2);  // the empty ones are not kept
  }
  EXPECT_EQ(host.calls["DestroyDiskImage"], 3);
}

}  // namespace
