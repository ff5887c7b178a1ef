// Sound strips in the time bar, drawn headless with a sound double whose
// facade paints a fixed waveform.
#include <cmath>
#include <limits>

#include "animator/layout/layout_sound_strip.h"
#include "animator/layout/tests/layout_test_support.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace layout_test {
namespace {

// Draws the strip of a single sound into a 400 by 60 image and checks chosen pixels, along with
// the slot and the time span that the sound double was last asked to paint. With the row starting
// at x 10 and 100 pixels to the second, a time t falls at x 10 + 100 t, which is where the probe
// positions come from. Draw hands the same cache to successive calls, so a test can draw, change
// the double and draw again to see what the strip does with its earlier place. Other tests call
// the visible span, the span highlight and the cell drawing directly.
constexpr FWColor kWhite = FWColor::RGB(255, 255, 255);
constexpr FWColor kBlack = FWColor::RGB(0, 0, 0);
constexpr FWColor kBlue = FWColor::RGB(0, 0, 255);
constexpr FWColor kYellow = FWColor::RGB(255, 255, 0);
constexpr FWColor kGrey = FWColor::RGB(204, 204, 204);

class SoundStripTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    SoundElements::Install(&sounds);
    sound = Add(kKindSound);
    sounds.start = 0.5;
    sounds.length = 2;
    image = std::make_unique<ImageBuffer>(FWRect(0, 0, 400, 60));
    image->Allocate();
    image->Fill(kWhite);
  }
  void TearDown() override {
    // The double belongs to the fixture, so the installed pointer must not outlive it.
    SoundElements::Install(nullptr);
    image.reset();
    LayoutTest::TearDown();
  }
  void Draw(bool direct = false, std::int32_t value = -1) {
    TimeBar_DrawSoundStrip(cache, sound, *image->GetDrawContext(), value, true, rect, view, direct);
  }
  FWColor At(int x, int y) { return FWColor::FromWord(image->Row32(y)[x]); }
  // A tolerance of 0 asks for the exact colour, so a blended or neighbouring shade fails.
  bool Is(int x, int y, const FWColor& c) { return At(x, y).IsNear(c, 0); }

  SoundLayoutDouble sounds;
  Element* sound = nullptr;
  std::unique_ptr<ImageBuffer> image;
  // Empty until the first Draw fills it in; tests read the strip's rectangle from it only after
  // drawing.
  std::optional<SoundStripCache> cache;
  const FWRect rect = FWRect(10, 5, 390, 57);
  // The first visible time is 0, and a second is 100 pixels wide.
  const TimeBarView view{0, 100};
};

// Start 0.5 s and length 2 s at 100 px/s: the strip runs from x 60 to 260,
// inset to y 9; the waveform's middle line is at y 9 + 24.
TEST_F(SoundStripTest, TheStripShowsItsWaveformCuesAndSelectionInsideItsFrame) {
  // Cue times count from the sound's start at x 60: the first is a line at 60 + 20 = 80, the
  // second a band from 110 to 140, which leaves x 150 clear.
  sounds.cues = {{0.2, 0}, {0.5, 0.3}};
  // The selection is in project time: 2.1 to 2.4 s runs from x 220 to 250. Pixel 230 is therefore
  // inside it, and 250 is the first one past it.
  sounds.selectionIn = 2.1, sounds.selectionOut = 2.4;
  Draw();
  const int mid = 9 + (57 - 9) / 2;
  EXPECT_TRUE(Is(60, 30, kBlack) && Is(259, 30, kBlack) && Is(120, 9, kBlack)) << "the strip is framed";
  EXPECT_TRUE(Is(100, 5, kBlack)) << "so is the move band above it";
  EXPECT_TRUE(Is(30, 20, kGrey)) << "the row band left of the strip is cleared";
  EXPECT_TRUE(Is(300, 20, kGrey)) << "and right of it";
  EXPECT_TRUE(Is(80, 15, kBlue)) << "a cue without length is a line";
  EXPECT_TRUE(Is(125, 15, kBlue) && Is(110, 15, kBlue)) << "a cue with length a band";
  EXPECT_TRUE(Is(150, 15, kGrey));
  EXPECT_TRUE(Is(230, mid, kYellow)) << "the selection turns the waveform yellow";
  // Above the waveform the selected part keeps its grey, so the selection recolours the waveform
  // and not the background.
  EXPECT_TRUE(Is(230, 15, kGrey));
  EXPECT_TRUE(Is(250, mid, kBlack)) << "outside the selection it stays black";
  EXPECT_EQ(sounds.lastSlot, 0) << "a mono sound draws its whole-sound slot";
  EXPECT_DOUBLE_EQ(sounds.lastFirst, 0);
  EXPECT_DOUBLE_EQ(sounds.lastLast, 2);
}

TEST_F(SoundStripTest, ASelectionAtTheSoundsStartOrEndIsNotHighlighted) {
  const int mid = 9 + (57 - 9) / 2;
  // Each span touches one end of the sound, which runs from 0.5 to 2.5 s. Pixel 80 (0.7 s) lies in
  // the first span and pixel 230 (2.2 s) in the second, so in both cases one of the probes would
  // turn yellow if the span were highlighted.
  for (auto [in, out] : {std::pair{0.5, 1.0}, std::pair{1.0, 2.5}}) {
    SCOPED_TRACE(in);
    sounds.selectionIn = in, sounds.selectionOut = out;
    Draw();
    EXPECT_TRUE(Is(80, mid, kBlack));
    EXPECT_TRUE(Is(230, mid, kBlack));
  }
}

TEST_F(SoundStripTest, AMovedSoundLeavesNoTraceAndTheCacheFollows) {
  Draw();
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->strip, FWRect(60, 9, 260, 57));
  EXPECT_EQ(cache->startTime, 0.5);
  EXPECT_EQ(cache->channelValue, -1);
  // One second later is 100 pixels further right, so the strip moves from 60..260 to 160..360 and
  // its old left edge must be cleared.
  sounds.start = 1.5;
  Draw();
  EXPECT_TRUE(Is(60, 30, kGrey)) << "the old frame is gone";
  EXPECT_TRUE(Is(160, 30, kBlack));
  EXPECT_EQ(cache->strip, FWRect(160, 9, 360, 57));
  EXPECT_EQ(cache->startTime, 1.5);
  // Drawn directly (the move drag), one pixel left and without the band.
  image->Fill(kWhite);
  Draw(true);
  EXPECT_TRUE(Is(159, 30, kBlack));
  EXPECT_TRUE(Is(30, 20, kWhite)) << "the rest of the row is left alone";
}

TEST_F(SoundStripTest, ChannelValuesPickTheirSlots) {
  struct Case {
    std::int32_t layout, value, slot;
  };
  // The slot is the channel value plus one, which makes -1 the whole sound in slot 0. A sound of
  // layout 1 uses slot 0 for value 0 too, and value 6 in layout 5 falls back to slot 0.
  const Case cases[] = {{1, 0, 0}, {2, -1, 0}, {2, 0, 1}, {2, 1, 2}, {5, 5, 6}, {5, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    sounds.layout = c.layout;
    Draw(false, c.value);
    EXPECT_EQ(sounds.lastSlot, c.slot);
  }
}

TEST_F(SoundStripTest, TheVisibleSpanIsThePartInsideTheRectangle) {
  struct Case {
    double start, length, first, last;
  };
  const Case cases[] = {
      {0.5, 2, 0, 2},       // inside
      {-1, 2, 1, 2},        // xs = -90, the rectangle starts at 10: (10 + 90) / 200 x 2
      {3, 2, 0, 0.8},       // xe = 510, the rectangle ends at 390: 2 - 2 x 120 / 200
      {1, 0, 0, 0},         // no length: nothing to divide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    sounds.start = c.start, sounds.length = c.length;
    // No case expects -1, so an output that was left unset fails the comparison.
    double first = -1, last = -1;
    TimeBar_SoundVisibleSpan(sound, rect, view, first, last);
    EXPECT_NEAR(first, c.first, 1e-9);
    EXPECT_NEAR(last, c.last, 1e-9);
  }
}

// Lengths and starts that are not numbers (a damaged file) draw no strip
// rather than dividing by them.
TEST_F(SoundStripTest, DamagedLengthsDrawNothingHarmful) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), -5.0, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    sounds.length = bad;
    image->Fill(kWhite);
    Draw();
    double first = -1, last = -1;
    TimeBar_SoundVisibleSpan(sound, rect, view, first, last);
    EXPECT_TRUE(std::isfinite(first) && std::isfinite(last));
    // An unusable length gives the empty span 0 to 0, the same as a length of zero.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
  }
  // The length is made usable again first, so that the missing facade is the one thing that
  // differs from a normal sound.
  sounds.length = 2;
  sounds.hasFacade = false;
  image->Fill(kWhite);
  Draw();
  EXPECT_TRUE(Is(60, 30, kBlack)) << "a sound without its file still shows its frame";
  EXPECT_TRUE(Is(100, 33, kGrey)) << "and no waveform";
}

TEST_F(SoundStripTest, TheSpanHighlightUndoesItself) {
  Draw();
  // Row 33 is the waveform's middle line; the whole row is copied so that a change outside the
  // span would show as well.
  std::vector<std::uint32_t> before(image->Row32(33), image->Row32(33) + 400);
  const FWRect strip = cache->strip;
  FWDrawContext& context = *image->GetDrawContext();
  // The span counts from the sound's start: 0.5 to 1.0 s covers x 60 + 50 = 110 to 160, with 130
  // inside and 170 outside.
  TimeBar_HiliteSoundSpan(sound, context, rect, strip, view, FWPoint(0, 0), 0.5, 1.0);
  EXPECT_TRUE(Is(130, 33, kYellow)) << "x(1.0) .. x(1.5)";
  EXPECT_TRUE(Is(170, 33, kBlack));
  // The same call with the same span is what removes the highlight, so the calls have to come in
  // matching pairs.
  TimeBar_HiliteSoundSpan(sound, context, rect, strip, view, FWPoint(0, 0), 0.5, 1.0);
  EXPECT_EQ(std::vector<std::uint32_t>(image->Row32(33), image->Row32(33) + 400), before);
}

}  // namespace
}  // namespace layout_test

namespace layout_test {
namespace {

// A project file may put any element in a sound cell; only sounds are asked
// for their strip.
TEST_F(SoundStripTest, OnlySoundCellsOfSoundsDrawAStrip) {
  Element* camera = Add(kKindCamera);
  for (Element* e : {camera, sound}) {
    SCOPED_TRACE(e->kind);
    // A painted slot is 0 or higher, so -1 afterwards means that the double was never asked to
    // paint.
    sounds.lastSlot = -1;
    // A new cell for each element starts without a strip cache, so one found afterwards was made
    // by this drawing.
    LayoutCell cell;
    LayoutCell_Set(cell, kCellTimeBar, 5, e, e->kind, 0, 0, rect);
    LayoutDraw_TimeBarCell(*image->GetDrawContext(), cell, rect, rect, view);
    EXPECT_EQ(sounds.lastSlot != -1, e == sound);
    EXPECT_EQ(bool(cell.strip), e == sound) << "the cell keeps the strip's cache";
  }
}

}  // namespace
}  // namespace layout_test
