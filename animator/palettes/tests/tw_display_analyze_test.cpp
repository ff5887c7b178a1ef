// The analysis window on real files and on float inputs: opening, zoom and
// pan, frame keys, a frame that cannot be read, channels, gamma, colour
// picks and the automatic exposure.
#include "animator/palettes/tw_display_analyze.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_file_locator.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/hd_range_image.h"
#include "animator/scene/change_queue.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "base/fourcc.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/controls/icon_buttons.h"
#include "framework/resource_popup_menus.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/program_clipboard.h"
#include "framework/window_system.h"

namespace {

namespace fs = std::filesystem;
using VideoImage::Vid_FileLocator;

// A float image the test makes up: frames of constant pixels, or a
// huge one fed row by row.
class FloatInput : public VideoImage::Vid_Input {
 public:
  // Each pixel's value comes from a function of its column and row, so a test can work out the
  // exact float at any point: with x / 4, column 6 holds 1.5.
  FloatInput(int w, int h, std::function<float(int x, int y)> value) : w_(w), h_(h), value_(std::move(value)) {}
  bool IsDynamic() const override { return true; }
  std::int32_t FrameCount() const override { return 1; }
  std::int32_t Width() const override { return w_; }
  std::int32_t Height() const override { return h_; }
  std::int32_t AlphaDepth() const override { return 0; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, w_, h_); }
  // Writes a whole frame at once. The first float of each pixel is 1 and the other three share one
  // value, so the picture is grey and its luminance follows value_ directly. The row address goes
  // through char* because RowStep counts bytes, not floats. ASSERT_EQ leaves just this method on a
  // mismatch: the test is marked as failed, but the window carries on with an unfilled buffer.
  void ReadFrameFloat(std::int32_t, VideoImage::Vid_RBuffer& buffer) override {
    ++wholeReads;
    ASSERT_EQ(buffer.Width(), w_);
    ASSERT_EQ(buffer.Height(), h_);
    for (int y = 0; y < h_; ++y) {
      float* p = reinterpret_cast<float*>(reinterpret_cast<char*>(buffer.Pixels()) + y * buffer.RowStep());
      for (int x = 0; x < w_; ++x, p += 4) p[0] = 1, p[1] = p[2] = p[3] = value_(x, y);
    }
  }
  // Starts the row-by-row reading again at the top. ReadRowsFloat carries row_ on from call to
  // call, so without this a second pass would ask value_ for rows below the image.
  void Open(std::int32_t, std::int32_t) override { row_ = 0; }
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t) override {
    for (std::int32_t i = 0; i < count; ++i, ++row_) {
      // Asks for the value at x = 0 alone and uses it for the full width, so a function meant for
      // row reading has to depend on y only.
      const float v = value_(0, row_);
      std::fill(rows, rows + std::ptrdiff_t(w_) * 4, v);
    }
  }
  void Close() override {}
  // Counts the calls of ReadFrameFloat, so a test can tell which way the window read the image.
  // Row reading leaves it at 0.
  int wholeReads = 0;

 private:
  int w_, h_, row_ = 0;
  std::function<float(int, int)> value_;
};

// Two float frames; the second fails after its first row.
class FloatCutAfterFirstFrame final : public FloatInput {
 public:
  using FloatInput::FloatInput;
  std::int32_t FrameCount() const override { return 2; }
  void ReadFrameFloat(std::int32_t frame, VideoImage::Vid_RBuffer& buffer) override {
    // Frames are numbered from 1, so frame 1 is the good one and goes to the base class; a request
    // for another number runs into the failure below.
    if (frame == 1) return FloatInput::ReadFrameFloat(frame, buffer);
    // One row of four floats a pixel is overwritten before the throw. The value 100 lies far above
    // the 0 to 3.75 its test uses for real pixels, so a leaked row would change both the picture
    // and the readout.
    std::fill_n(buffer.Pixels(), std::size_t(buffer.Width()) * 4, 100.0f);
    throw std::runtime_error("cut short");
  }
};

// A real input whose frame `broken` cannot be read.
class BrokenFrameInput : public VideoImage::Vid_Input {
 public:
  // Takes over the real input and hands calls on to it, apart from the reading of one frame. The
  // broken number counts from 1 like the frames themselves, so 1 breaks the very first read of a
  // window.
  BrokenFrameInput(std::unique_ptr<VideoImage::Vid_Input> real, std::int32_t broken)
      : real_(std::move(real)), broken_(broken) {}
  std::int32_t FrameCount() const override { return real_->FrameCount(); }
  void Bounds(FWRect& out) const override { real_->Bounds(out); }
  bool IsDynamic() const override { return false; }
  void GetBackgroundColor(float bgra[4]) const override { real_->GetBackgroundColor(bgra); }
  void ReadFrame(std::int32_t frame, ImageBuffer& image) override {
    // The failure comes before the real input is asked, so the frame is refused although its file
    // exists and is sound.
    if (frame == broken_) {
      // As a file cut short: its first rows come before the failure.
      if (partly) std::fill_n(image.Row32(0), image.Width(), 0xFF00FF00u);
      throw std::runtime_error("unreadable frame");
    }
    real_->ReadFrame(frame, image);
  }
  // Off, a failed read leaves the image as it was; on, the first row is green by the time of the
  // throw. It has to be set before the input is moved into the window.
  bool partly = false;

 private:
  std::unique_ptr<VideoImage::Vid_Input> real_;
  std::int32_t broken_;
};

// Opens analysis windows either from files in the test's folder or straight from a made-up input,
// and reads back what they show. The tests keep plain pointers to the windows and delete none of
// them.
class AnalysisTest : public ImageDisplayTest {
 protected:
  TWDisplayAnalyze* Open(const Atlas::FS_Locator& file) {
    if (!ImageOpenForAnalysis(file)) return nullptr;
    // List positions count from 1, so the count is also the position of the newest window. The
    // cast gives nullptr if that window is of another kind, which the callers' ASSERT_NE catches.
    return dynamic_cast<TWDisplayAnalyze*>(FindDisplayWindow(DisplayWindowIdAt(std::int16_t(DisplayWindowCount()))));
  }
  // The locator only supplies a name here: no float.exr is written, and the pixels come from the
  // input, which the window takes over.
  TWDisplayAnalyze* OpenFloat(std::unique_ptr<FloatInput> input) {
    Vid_FileLocator source(Atlas::FS_Locator((folder / "float.exr").c_str()), false);
    return new TWDisplayAnalyze(source, std::move(input));
  }
  // Files stem0001.png, stem0002.png, ... of the sizes, frame n of red
  // n x 0x10; the sequence of them.
  Vid_FileLocator RedSequence(const std::string& stem, std::initializer_list<std::pair<int, int>> sizes) {
    int n = 0;
    for (const auto& [w, h] : sizes) {
      ++n;
      // The frame number sits in the red byte: frame 2 is 0xFF200000 and frame 3 is 0xFF300000, so
      // one pixel tells which frame is shown. The fixed three zeros in the name allow for nine
      // frames at most.
      Png(stem + "000" + std::to_string(n) + ".png", w, h, 0xFF000000u | std::uint32_t(n * 0x10) << 16);
    }
    Vid_FileLocator source(Atlas::FS_Locator((folder / (stem + "0001.png")).c_str()), true);
    VideoImage::Vid_SetLocatorKindFromContent(source);
    return source;
  }
  // Reads the display buffer, not the window, so zoom and pan make no difference to the
  // coordinates. For a huge image they are those of the fitted buffer.
  static std::uint32_t Shown(const TWDisplayAnalyze& d, int x = 0, int y = 0) { return d.DisplayBuffer().Row32(y)[x]; }
  static std::string Title(const TWDisplayAnalyze& d) { return d.GetTitle().CString(); }
  // The window point over image pixel (x, y) at the current zoom.
  static FWPoint Over(const TWDisplayAnalyze& d, int x, int y) {
    const double s = d.Scale();
    // FWPoint takes the vertical value first. The distance from the visible part's corner is
    // scaled and added to the corner of the drawn area: at 1:1 with nothing scrolled off, pixel
    // (6, 2) lies 2 down and 6 right of that corner.
    return FWPoint(std::int16_t(d.DestinationRect().top + (y - d.SourceRect().top) * s),
                   std::int16_t(d.DestinationRect().left + (x - d.SourceRect().left) * s));
  }
};

TEST_F(AnalysisTest, APngOpensCentredAtOneToOneAndZoomsBothWays) {
  TWDisplayAnalyze* d = Open(Png("grey.png", 100, 100, 0xFF808080));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Title(*d), "grey.png (1:1)");
  EXPECT_TRUE(d->IsVisible());
  const FWRect& area = d->ImageArea();
  const FWRect& shown = d->DestinationRect();
  EXPECT_EQ(shown.Width(), 100);
  EXPECT_EQ(shown.Height(), 100);
  // One pixel of difference is allowed between the two margins, since an odd remainder cannot be
  // split evenly.
  EXPECT_LE(std::abs((shown.left - area.left) - (area.right - shown.right)), 1) << "centred";
  EXPECT_LE(std::abs((shown.top - area.top) - (area.bottom - shown.bottom)), 1);
  EXPECT_EQ(d->PanLimit().h, 0);
  EXPECT_EQ(d->PanLimit().v, 0);

  // Level 0 is 1:1. One step up draws an image pixel two window pixels wide, so about half as much
  // of the image fits.
  d->ZoomBy(1);
  EXPECT_EQ(Title(*d), "grey.png (1:2)");
  // The area (less its one-pixel edge) shows half as many image pixels.
  const int visibleH = (area.Width() - 2) / 2, visibleV = (area.Height() - 2) / 2;
  // The sums below hold only while the doubled image is larger than the area. On a bigger window
  // there would be nothing to pan, so the test stops here instead of giving misleading failures.
  ASSERT_LT(visibleH, 100);
  ASSERT_LT(visibleV, 100);
  EXPECT_EQ(d->SourceRect().Width(), visibleH);
  // The hidden part is shared between both sides. If 60 of the 100 columns are visible, 40 are
  // hidden and the view can move 20 either way from the centre.
  EXPECT_EQ(d->PanLimit().h, (100 - visibleH) / 2);
  EXPECT_EQ(d->PanLimit().v, (100 - visibleV) / 2);
  // Both values are far outside the limits, one in each direction, so the pan has to stop at the
  // edge of the image.
  d->PanTo(1000, -1000);
  EXPECT_EQ(d->Pan().h, (100 - visibleH) / 2);
  // The minus applies before the division, but integer division cuts toward zero, so an odd
  // remainder of 41 gives -20, the same as the negated limit.
  EXPECT_EQ(d->Pan().v, -(100 - visibleV) / 2);
  // Image centre, less half the visible width, plus the pan. With 60 columns visible this is 50 -
  // 30 + 20 = 40, and the view ends exactly at column 100.
  EXPECT_EQ(d->SourceRect().left, 50 - visibleH / 2 + (100 - visibleH) / 2);
  // From level 1 down to -1, which halves the picture. It now fits the area, so the pan left over
  // from the enlarged view has to go back to 0.
  d->ZoomBy(-2);
  EXPECT_EQ(Title(*d), "grey.png (2:1)");
  EXPECT_EQ(d->DestinationRect().Width(), 50);
  EXPECT_EQ(d->Pan().h, 0) << "a fitting image has no pan";
  // The level stops at -64 however large the step is.
  d->ZoomBy(-1000);
  EXPECT_EQ(d->ZoomLevel(), -64);
}

TEST_F(AnalysisTest, TheButtonsHaveTheirPictureMenuAndTip) {
  TWDisplayAnalyze* d = Open(Png("grey.png", 20, 20, 0xFF808080));
  ASSERT_NE(d, nullptr);
  for (std::int32_t menu = 1000; menu <= 1005; ++menu) {
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(FWMeasureMenuResource(menu, &w, &h)) << menu;
  }
  for (std::int32_t id = 10002; id <= 10012; ++id) {
    auto* button = dynamic_cast<FWIconPushButton*>(d->FindControl(id));
    // The ids run on without a gap, but this one belongs to the exposure button, which an 8-bit
    // image does not get. Skipping it keeps the null checks below valid for the rest.
    if (id == 10011) {
      EXPECT_EQ(button, nullptr) << "no exposure button for an 8-bit image";
      continue;
    }
    ASSERT_NE(button, nullptr) << id;
    EXPECT_NE(button->ShownImage(), nullptr) << id;
    const FWRect frame = button->GetFrame();
    FWDynamicString tip;
    // A point two pixels inside the button's corner is surely on the button. The help text is
    // looked up by position, not by id, so this also checks that each button lies where its frame
    // says.
    ASSERT_TRUE(d->GetHelpText(FWPoint(std::int16_t(frame.top + 2), std::int16_t(frame.left + 2)), tip)) << id;
    EXPECT_GT(tip.Length(), 0u) << id;
  }
  EXPECT_EQ(d->FindControl(10013), nullptr) << "no play button for a still";
  FWDynamicString none;
  EXPECT_FALSE(d->GetHelpText(Over(*d, 5, 5), none));
}

TEST_F(AnalysisTest, WhatCannotBeReadOpensNoWindow) {
  // The two failures differ: junk.png exists but holds no picture, while none.png is not there at
  // all.
  std::ofstream(folder / "junk.png") << "not an image";
  EXPECT_FALSE(ImageOpenForAnalysis(Atlas::FS_Locator((folder / "junk.png").c_str())));
  EXPECT_FALSE(ImageOpenForAnalysis(Atlas::FS_Locator((folder / "none.png").c_str())));
  // Both counts are needed, because a window can be alive without being in the list.
  EXPECT_EQ(DisplayWindowsOpenCount(), 0);
  EXPECT_EQ(DisplayWindowCount(), 0);
}

TEST_F(AnalysisTest, FrameKeysStepWithinTheJogAndAnUnreadableFrameKeepsTheShownOne) {
  Vid_FileLocator source = RedSequence("seq", {{4, 4}, {4, 4}, {4, 4}});
  // The input numbers its frames from 1, so the middle one of the three is broken while its
  // neighbours can be read.
  auto* d = new TWDisplayAnalyze(source, std::make_unique<BrokenFrameInput>(source.OpenInput(), 2));
  ASSERT_EQ(d->FrameCount(), 3);
  // The mask keeps the red byte, which alone carries the frame number.
  EXPECT_EQ(Shown(*d) & 0xFF0000, 0x100000u);
  // StepKey takes a key code and a character, one of them 0 in each call here. Its result says
  // whether the key is one of the stepping keys, not whether the frame changed: at either end it
  // is still true.
  EXPECT_TRUE(d->StepKey(FWKey::kEnd, 0));
  EXPECT_EQ(d->CurrentFrame(), 3);
  EXPECT_EQ(Shown(*d) & 0xFF0000, 0x300000u);
  EXPECT_TRUE(d->StepKey(FWKey::kRight, 0)) << "past the last frame: it stays";
  EXPECT_EQ(d->CurrentFrame(), 3);
  EXPECT_TRUE(d->StepKey(0, '['));
  EXPECT_EQ(d->CurrentFrame(), 1);
  EXPECT_EQ(Shown(*d) & 0xFF0000, 0x100000u);
  EXPECT_TRUE(d->StepKey(FWKey::kLeft, 0)) << "frame 0 is the jog's 1 again";
  EXPECT_EQ(d->CurrentFrame(), 1);
  EXPECT_FALSE(d->StepKey(0, 'q'));

  // Frame 2 cannot be read: the window stays on frame 1 with its pixels.
  EXPECT_TRUE(d->StepKey(FWKey::kUp, 0));
  EXPECT_EQ(d->CurrentFrame(), 1);
  // The held frame has to agree with the current one after a failure, or the next channel or gamma
  // choice would render from the wrong pixels.
  EXPECT_EQ(d->CachedFrame(), 1);
  EXPECT_EQ(Shown(*d) & 0xFF0000, 0x100000u);
  // A jump over the broken frame works, so one failed read does not stop the window from reading
  // others.
  EXPECT_TRUE(d->StepKey(FWKey::kEnd, 0));
  EXPECT_EQ(d->CachedFrame(), 3);
}

TEST_F(AnalysisTest, ChannelsGammaAndPicksShowWhatIsOnScreen) {
  // Half-transparent orange over the black background.
  TWDisplayAnalyze* d = Open(Png("orange.png", 8, 8, 0x80FF8000));
  ASSERT_NE(d, nullptr);
  const std::uint32_t composited = Shown(*d);
  EXPECT_EQ(composited >> 24, 0xFFu);
  EXPECT_LT((composited >> 16) & 0xFF, 0xFFu) << "composited over black";
  // Half of full red is about 0x80. The loose bounds allow for rounding and for small differences
  // in how the blend is worked out.
  EXPECT_GT((composited >> 16) & 0xFF, 0x70u);

  d->ColourChoice(10);  // alpha, even with composite on
  EXPECT_EQ(d->ChannelMode(), 6);
  // The file's alpha of 0x80 appears in all three colour bytes, while the shown pixel itself is
  // opaque.
  EXPECT_EQ(Shown(*d), 0xFF808080u);
  d->ColourChoice(7);  // red as grey
  const std::uint32_t red = Shown(*d);
  EXPECT_EQ((red >> 16) & 0xFF, red & 0xFF);

  // Two choices lead back from the grey red channel to plain colour: the view has to leave the
  // single channel as well as the compositing before the file's own orange can appear.
  d->ColourChoice(4);
  d->ColourChoice(1);  // no compositing: the file's colour
  EXPECT_EQ(Shown(*d), 0xFFFF8000u);
  // A gamma of 0 would mean a division by zero, so it counts as 0.0001 and the exponent becomes
  // 10000. Full red stays 1 to any power, while green at 0x80 / 255, about 0.5, falls to 0.
  d->GammaChoice(2, 0.0);
  EXPECT_TRUE(d->GammaOn());
  EXPECT_FLOAT_EQ(d->GammaExponent(), float(1.0 / 0.0001));
  EXPECT_EQ(Shown(*d), 0xFFFF0000u) << "a huge exponent darkens all but full channels";

  // Emptied first, so the colour found afterwards can only come from this pick.
  ClearClipboard();
  ASSERT_TRUE(d->PickColour(Over(*d, 3, 3)));
  const ClipboardSnapshot picked = ClipboardData(kPickedColorType);
  // The last four bytes are the shown pixel 0xFFFF0000 from its highest byte down, so byte 6 is
  // green. That is the byte in which the shown colour and the file's differ.
  ASSERT_EQ(picked.length, 8u);
  EXPECT_EQ(picked.bytes[4], 0xFF);
  EXPECT_EQ(picked.bytes[5], 0xFF);
  EXPECT_EQ(picked.bytes[6], 0x00) << "the shown green, not the file's 0x80";
  EXPECT_EQ(picked.bytes[7], 0x00);
  // The window's corner lies outside the picture, so no colour is picked there.
  EXPECT_FALSE(d->PickColour(FWPoint(0, 0)));
}

TEST_F(AnalysisTest, CopyPutsTheShownPictureOnTheClipboard) {
  TWDisplayAnalyze* d = Open(Png("orange.png", 5, 3, 0x80FF8000));
  ASSERT_NE(d, nullptr);
  d->ColourChoice(10);  // the alpha as grey
  FWGetClipboard()->Clear();
  ASSERT_TRUE(d->CanCopy());
  ASSERT_TRUE(d->DoCopy());
  const auto* item = FWGetClipboard()->Get<FWClipboardImage>();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->GetImage()->Width(), 5);
  ASSERT_EQ(item->GetImage()->Height(), 3);
  // Row 2, column 4 is the last pixel of the 5 x 3 picture, so a copy that stops short would fail
  // here. Its grey shows that the copy follows the chosen channel and not the file.
  EXPECT_EQ(item->GetImage()->Row32(2)[4], 0xFF808080u);
}

// A sequence whose first frame cannot be read opens black, never showing
// whatever the display's memory held before, and steps on to the others.
TEST_F(AnalysisTest, AnUnreadableFirstFrameShowsBlackUntilAFrameIsRead) {
  Vid_FileLocator source = RedSequence("gap", {{40, 30}, {40, 30}});
  auto* d = new TWDisplayAnalyze(source, std::make_unique<BrokenFrameInput>(source.OpenInput(), 1));
  EXPECT_EQ(d->CachedFrame(), 0) << "no frame is held";
  // The first, last and middle pixels are tried, as leftover memory may well be black in one place
  // and not in another.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 29}, std::pair{20, 15}})
    EXPECT_EQ(Shown(*d, x, y), 0xFF000000u) << x << ", " << y;
  d->ColourChoice(1);  // a channel change renders the held nothing again
  EXPECT_EQ(Shown(*d, 20, 15), 0xFF000000u);
  // The current frame counts as 1 although its read failed, so one step to the right asks for
  // frame 2.
  EXPECT_TRUE(d->StepKey(FWKey::kRight, 0));
  EXPECT_EQ(d->CurrentFrame(), 2);
  EXPECT_EQ(Shown(*d, 20, 15) & 0xFFFFFF, 0x200000u);
}

// What a frame read leaves behind is never taken for the held frame: a
// frame that fails halfway, and a smaller frame of a sequence.
TEST_F(AnalysisTest, AFrameReadHalfwayOrSmallerLeavesNoOtherFramesPixels) {
  Vid_FileLocator source = RedSequence("part", {{8, 8}, {8, 8}, {4, 4}});
  auto input = std::make_unique<BrokenFrameInput>(source.OpenInput(), 2);
  input->partly = true;
  auto* d = new TWDisplayAnalyze(source, std::move(input));
  EXPECT_TRUE(d->StepKey(FWKey::kRight, 0));
  ASSERT_EQ(d->CurrentFrame(), 1);
  // Pixel (3, 0) lies in the row that the failed read turned green, so this is where a leak would
  // show. Pixel (3, 5), checked later, lies below that row.
  EXPECT_EQ(Shown(*d, 3, 0) & 0xFFFFFF, 0x100000u);
  d->ColourChoice(1);  // rendered again from what the window holds as frame 1
  EXPECT_EQ(Shown(*d, 3, 0) & 0xFFFFFF, 0x100000u) << "not the failed read's first row";
  EXPECT_EQ(Shown(*d, 3, 5) & 0xFFFFFF, 0x100000u);

  EXPECT_TRUE(d->StepKey(FWKey::kEnd, 0));
  ASSERT_EQ(d->CurrentFrame(), 3);
  EXPECT_EQ(Shown(*d, 1, 1) & 0xFFFFFF, 0x300000u);
  // Pixel (6, 6) is inside the 8 x 8 display but outside the 4 x 4 frame. Without clearing, it
  // would still hold 0x10 of red from frame 1.
  EXPECT_EQ(Shown(*d, 6, 6) & 0xFFFFFF, 0u) << "black round the smaller frame";

  // Its file gone and the step to frame 2 failed, frame 3 cannot be read
  // again: a gamma choice leaves its picture as shown, not gamma on gamma.
  fs::remove(folder / "part0003.png");
  EXPECT_TRUE(d->StepKey(FWKey::kLeft, 0));
  ASSERT_EQ(d->CurrentFrame(), 3);
  // Made twice on purpose: gamma applied to the already shown pixels would move 0x30 further with
  // each choice.
  d->GammaChoice(4);
  d->GammaChoice(4);
  EXPECT_EQ(Shown(*d, 1, 1) & 0xFFFFFF, 0x300000u);
}

// The engines read a frame whose file was deleted after the sequence was
// opened as nothing at all: the window keeps the frame it shows.
TEST_F(AnalysisTest, AFrameWhoseFileIsGoneKeepsTheShownOne) {
  Vid_FileLocator source = RedSequence("gone", {{8, 8}, {8, 8}, {8, 8}});
  auto* d = new TWDisplayAnalyze(source, source.OpenInput());
  // Removed only after the window has opened the sequence, so the frame count is still 3 and the
  // step really tries to read the gap.
  fs::remove(folder / "gone0002.png");
  EXPECT_TRUE(d->StepKey(FWKey::kRight, 0));
  EXPECT_EQ(d->CurrentFrame(), 1);
  EXPECT_EQ(Shown(*d, 1, 1) & 0xFFFFFF, 0x100000u);
  EXPECT_TRUE(d->StepKey(FWKey::kEnd, 0));
  EXPECT_EQ(d->CurrentFrame(), 3);
  EXPECT_EQ(Shown(*d, 1, 1) & 0xFFFFFF, 0x300000u);
}

TEST_F(AnalysisTest, FloatFramesStartWithTheAutomaticExposure) {
  auto input = std::make_unique<FloatInput>(16, 16, [](int x, int) { return float(x) / 4; });
  TWDisplayAnalyze* d = OpenFloat(std::move(input));
  ASSERT_TRUE(d->IsDynamic());
  const float lo = d->LuminanceMinimum(), hi = d->LuminanceMaximum();
  EXPECT_FLOAT_EQ(lo, 0.0f);
  // Column 15 holds the largest value, 15 / 4 = 3.75, and column 0 the smallest.
  EXPECT_FLOAT_EQ(hi, 15.0f / 4);
  // The exposed range starts at the darkest pixel: half the width lies below the centre, and that
  // half reaches exactly down to the minimum.
  EXPECT_FLOAT_EQ(d->ExposureWidth(), (d->ExposureCentre() - lo) * 2);

  d->ExposureChoice(4);
  // A quarter of the sum is half the middle of the range: with 0 and 3.75 the centre is 0.9375
  // instead of 1.875.
  EXPECT_FLOAT_EQ(d->ExposureCentre(), (lo + hi) / 4);
  EXPECT_EQ(d->ExposureMode(), 1);
  d->ExposureChoice(3);
  EXPECT_EQ(d->ExposureMode(), 0);
  EXPECT_EQ(Shown(*d, 0) & 0xFF, 0u) << "the range's low end";
  // The top may come out one short of 255 through rounding in the float arithmetic.
  EXPECT_GE(Shown(*d, 15) & 0xFF, 254u);
  d->ExposureChoice(1);
  EXPECT_EQ(d->CurrentTool(), TWDisplayAnalyze::kExposure);

  d->Readout(Over(*d, 6, 2));
  EXPECT_EQ(std::string(d->ReadoutText().CString()), "( 6 , 2 ) : ( 1.50, 1.50, 1.50 )");
}

// A render's blown-out or broken pixels are shown clamped; they do not set
// the frame's exposure, which would leave everything else black.
TEST_F(AnalysisTest, InfiniteAndNaNPixelsLeaveTheAutomaticExposureToTheRest) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  TWDisplayAnalyze* d = OpenFloat(std::make_unique<FloatInput>(16, 16, [&](int x, int y) {
    // The bad pixels sit in columns 7 to 9, and the range is set by columns 0 and 15, which stay
    // finite from top to bottom. The expected minimum and maximum are therefore those of the plain
    // ramp.
    if (x == 7 && y == 7) return inf;
    if (x == 8 && y == 8) return nan;
    if (x == 9 && y == 8) return -inf;
    return float(x) / 4;
  }));
  EXPECT_FLOAT_EQ(d->LuminanceMinimum(), 0.0f);
  EXPECT_FLOAT_EQ(d->LuminanceMaximum(), 15.0f / 4);
  ASSERT_TRUE(std::isfinite(d->ExposureCentre()));
  EXPECT_GT(d->ExposureCentre(), 0.0f);
  EXPECT_LT(d->ExposureCentre(), 15.0f / 4);
  EXPECT_EQ(Shown(*d, 15, 0) & 0xFF, 255u) << "the bright column";
  // Column 8 holds the NaN in row 8, but row 0 of it is an ordinary 2.0. It would turn black if
  // the infinity had stretched the exposure.
  EXPECT_GT(Shown(*d, 8, 0) & 0xFF, 0u) << "the middle column";
  EXPECT_EQ(Shown(*d, 7, 7) & 0xFF, 255u);
  EXPECT_EQ(Shown(*d, 8, 8) & 0xFF, 0u);
  d->ExposureChoice(3);
  EXPECT_GE(Shown(*d, 15, 0) & 0xFF, 254u) << "the range of the finite pixels";
  EXPECT_EQ(Shown(*d, 0, 0) & 0xFF, 0u);
}

TEST_F(AnalysisTest, AFloatFrameReadHalfwayLeavesTheShownFramesFloats) {
  // The window takes its frame count from the source's file.
  Atlas::FS_Locator two = In("two.twdi");
  two.SetKind(Atlas::MakeFourCC("TWDI"));
  {
    // Only the number of frames in this file matters; the pixels shown come from the float input.
    ImageBuffer frame(FWRect(0, 0, 16, 16), 32);
    frame.Allocate();
    // The output lives only in this block, so it is closed before the window asks the file for its
    // frame count.
    VideoImage::Vid_Output output(two);
    output.WriteFrame(frame, 1.0f);
    output.WriteFrame(frame, 1.0f);
  }
  auto* d = new TWDisplayAnalyze(Vid_FileLocator(two, false), std::make_unique<FloatCutAfterFirstFrame>(
                                                                  16, 16, [](int x, int) { return float(x) / 4; }));
  ASSERT_EQ(d->FrameCount(), 2);
  // Kept for comparison instead of a fixed number, because the shown value depends on the
  // automatic exposure.
  const std::uint32_t before = Shown(*d, 3, 0);
  EXPECT_TRUE(d->StepKey(FWKey::kRight, 0));
  ASSERT_EQ(d->CurrentFrame(), 1);
  d->ColourChoice(1);  // tone-mapped again from the floats the window holds
  EXPECT_EQ(Shown(*d, 3, 0), before) << "not the failed read's first row";
  // The readout takes the floats themselves. Row 0 is the one that the failed read filled with
  // 100, so 1.50 shows that the held floats were not touched.
  d->Readout(Over(*d, 6, 0));
  EXPECT_EQ(std::string(d->ReadoutText().CString()), "( 6 , 0 ) : ( 1.50, 1.50, 1.50 )");
}

TEST_F(AnalysisTest, PressesOnTheImageZoomWithTheZoomToolAndExposeWithTheExposureTool) {
  TWDisplayAnalyze* d = OpenFloat(std::make_unique<FloatInput>(16, 16, [](int x, int) { return float(x); }));
  auto press = [&](FWPoint where, std::uint16_t modifiers) {
    FWEvent event(kMouseDownEvent, d, modifiers);
    event.where = where;
    return d->DoMouseDown(&event);
  };
  const FWPoint middle = Over(*d, 8, 8);
  d->SelectTool(TWDisplayAnalyze::kZoom);
  EXPECT_TRUE(press(middle, 0));
  EXPECT_EQ(d->ZoomLevel(), 1);
  // The same point serves for both presses: it is the middle of the image, which stays under the
  // pointer when the centred picture grows.
  EXPECT_TRUE(press(middle, kContextModifier));
  EXPECT_EQ(d->ZoomLevel(), 0);
  // The press is below the image area. DoMouseDown still takes it, but the zoom stays where it
  // was.
  EXPECT_TRUE(press(FWPoint(std::int16_t(d->ImageArea().bottom + 1), 2), 0)) << "taken off the image";
  EXPECT_EQ(d->ZoomLevel(), 0);

  // The exposure centre is the mean of the 2 x 2 pixels up to the point.
  d->SelectTool(TWDisplayAnalyze::kExposure);
  ASSERT_EQ(d->CurrentTool(), TWDisplayAnalyze::kExposure);
  EXPECT_TRUE(press(Over(*d, 6, 3), 0));
  // Columns 5 and 6 have the mean 5.5, and the rows are all alike. The width is twice the distance
  // to the minimum of 0, so 11.
  EXPECT_FLOAT_EQ(d->ExposureCentre(), 5.5f);
  EXPECT_FLOAT_EQ(d->ExposureWidth(), 11.0f);
  EXPECT_TRUE(press(Over(*d, 10, 3), kShiftModifier));
  EXPECT_FLOAT_EQ(d->ExposureCentre(), 9.5f);
  // Without Shift the width would follow the new centre and become 19.
  EXPECT_FLOAT_EQ(d->ExposureWidth(), 11.0f) << "Shift keeps the width";

  // Keys with Control go to others.
  FWEvent key(kKeyDownEvent, d, kControlModifier);
  // The key code sits above the low byte, which is the character's and stays 0 here. StepKey takes
  // End, so the refusal comes from Control alone.
  key.message = FWKey::kEnd << 8;
  EXPECT_FALSE(d->DoKeyDown(&key));
}

TEST_F(AnalysisTest, AnExposureDragIsShownBeforeTheButtonIsLetGo) {
  TWDisplayAnalyze* d = OpenFloat(std::make_unique<FloatInput>(16, 16, [](int x, int) { return float(x); }));
  d->SelectTool(TWDisplayAnalyze::kExposure);
  // Paints the window before the first reading, so that the pixel compared later comes from the
  // starting exposure.
  FWUpdateWindowNow(d->GetNativeWindow());
  const FWPoint probe = Over(*d, 8, 8);
  auto shown = [&] { return OnWindow(d, probe); };
  auto screen = [&](FWPoint p) { return OnScreen(d, p); };
  const std::uint32_t before = shown();
  const FWPoint press = Over(*d, 2, 8), to = Over(*d, 13, 8);
  // Pressed, moved while pressed, then let go. The script has to be in place before DoMouseDown,
  // which follows the whole drag before it returns.
  ws->ScriptPointer({{screen(press), true}, {screen(to), true}, {screen(to), false}});
  FWEvent down(kMouseDownEvent, d, 0);
  down.where = press;
  EXPECT_TRUE(d->DoMouseDown(&down));
  ws->EndPointerScript();
  // The mean of columns 12 and 13, the drag's last place. The press alone would have given 1.5.
  EXPECT_FLOAT_EQ(d->ExposureCentre(), 12.5f) << "the drag ran to its end";
  // No event has been taken since the press: what the window shows, the
  // drag itself painted.
  const std::uint32_t during = shown();
  FWUpdateWindowNow(d->GetNativeWindow());
  EXPECT_NE(shown(), before) << "the exposure changes what the pixel shows";
  EXPECT_EQ(during, shown()) << "the drag's last step is on the window";
}

TEST_F(AnalysisTest, AHugeFloatImageIsReadIntoItsFittedBuffer) {
  // 16384 x 16384 pixels of 4 bytes: a gibibyte, fitted into 2048 x 2048.
  auto input = std::make_unique<FloatInput>(16384, 16384, [](int, int y) { return y < 8192 ? 0.0f : 1.0f; });
  // The window owns the input from the next line on; this pointer only looks at its counter while
  // the window lives.
  FloatInput* raw = input.get();
  TWDisplayAnalyze* d = OpenFloat(std::move(input));
  ASSERT_TRUE(d->IsHuge());
  EXPECT_EQ(d->DisplayBuffer().Width(), 2048);
  EXPECT_EQ(d->DisplayBuffer().Height(), 2048);
  EXPECT_EQ(raw->wholeReads, 0) << "never a whole-frame float buffer of the source's size";
  EXPECT_LT(d->ZoomLevel(), 0);
  // The zoom is of the fitted buffer: shown within the window, not as a speck.
  const double shown = d->DisplayBuffer().Width() * d->Scale();
  EXPECT_LE(shown, d->ImageArea().Width());
  // The lower bound is a third of the area's width, or of the buffer's if the area is wider than
  // 2048, which leaves room for the coarse steps between zoom levels.
  EXPECT_GE(shown, std::min(d->ImageArea().Width(), 2048) / 3.0);
  d->ExposureChoice(3);
  EXPECT_EQ(Shown(*d, 0, 0) & 0xFF, 0u);
  EXPECT_GE(Shown(*d, 2047, 2047) & 0xFF, 254u);
}

// An 8-bit image of that size is fed row by row too: red above, blue below.
TEST_F(AnalysisTest, AHugeImageIsReadRowByRowIntoItsFittedBuffer) {
  class RowInput final : public VideoImage::Vid_Input {
   public:
    std::int32_t FrameCount() const override { return 1; }
    std::int32_t Width() const override { return 16384; }
    std::int32_t Height() const override { return 16384; }
    void Bounds(FWRect& out) const override { out = FWRect(0, 0, 16384, 16384); }
    bool IsDynamic() const override { return false; }
    // Only counts and writes nothing; a call would show up both in the count and as a missing
    // picture.
    void ReadFrame(std::int32_t, ImageBuffer&) override { ++wholeReads; }
    void Open(std::int32_t, std::int32_t) override { row_ = 0; }
    void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override {
      // row_ goes on from one call to the next, so the window may ask for bands of any height as
      // long as it reads from top to bottom. rowStep is in bytes, hence the cast to char*.
      for (std::int32_t i = 0; i < count; ++i, ++row_)
        std::fill_n(reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(rows) + i * rowStep), 16384,
                    row_ < 8192 ? 0xFFFF0000u : 0xFF0000FFu);
      rowsRead += count;
    }
    void Close() override {}
    int wholeReads = 0;
    std::int64_t rowsRead = 0;

   private:
    std::int32_t row_ = 0;
  };
  auto input = std::make_unique<RowInput>();
  RowInput* raw = input.get();
  Vid_FileLocator source(Atlas::FS_Locator((folder / "huge.png").c_str()), false);
  auto* d = new TWDisplayAnalyze(source, std::move(input));
  ASSERT_TRUE(d->IsHuge());
  EXPECT_EQ(d->DisplayBuffer().Width(), 2048);
  EXPECT_EQ(d->DisplayBuffer().Height(), 2048);
  EXPECT_EQ(raw->wholeReads, 0) << "never a whole frame of the source's size";
  // The total proves a single pass: a repeated or skipped band would change it.
  EXPECT_EQ(raw->rowsRead, 16384) << "every row once";
  EXPECT_EQ(Shown(*d, 0, 0) & 0xFFFFFF, 0xFF0000u);
  // Eight source rows go into one row of the buffer, so the colours meet at row 1024. Row 900
  // stands for source rows from 7200 on, which are red, and row 1200 for those from 9600 on, which
  // are blue.
  EXPECT_EQ(Shown(*d, 1000, 900) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Shown(*d, 1000, 1200) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Shown(*d, 2047, 2047) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
