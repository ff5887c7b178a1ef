// Colour sliders: the ramps of their types, the byte colour-model
// conversions the ramps use, the thumb and the layout record.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "base/files/serial_stream.h"
#include "framework/controls/color_ramps.h"
#include "framework/controls/color_slider.h"
#include "framework/tests/controls_test_support.h"

namespace {

TEST(ColorModels, ByteConversionsOfPrimariesAndGreys) {
  int a, b, c, d;
  RGBToHSVBytes(255, 0, 0, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 255, 255}));
  RGBToHSVBytes(0, 0, 255, &a, &b, &c);
  EXPECT_EQ(a, 170);
  RGBToHSVBytes(128, 128, 128, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 0, 128}));
  HSVToRGBBytes(85, 255, 255, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 255, 0}));
  HSVToRGBBytes(255, 255, 255, &a, &b, &c);  // the top of the circle is red again
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{255, 0, 0}));
  HueToRGBBytes(170, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 0, 255}));
  RGBToCMYKBytes(255, 0, 0, &a, &b, &c, &d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 255, 255, 0}));
  RGBToCMYKBytes(0, 0, 0, &a, &b, &c, &d);  // black: no colour, all key
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 0, 0, 255}));
  CMYKToRGBBytes(0, 255, 255, 0, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{255, 0, 0}));
  RGBToHWBBytes(255, 128, 0, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{b, c}), (std::vector<int>{0, 0}));
  HWBToRGBBytes(0, 200, 100, &a, &b, &c);  // whiteness above the value: a grey
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{155, 155, 155}));
}

using ColorSliders = ControlsTest;

TEST_F(ColorSliders, EachTypeHasItsPainterAndBaseColourAndUnknownTypesNone) {
  const struct Case {
    std::int32_t type;
    std::uint32_t base;
  } cases[] = {{0, 0xFFFFFFFF}, {1, 0xFFFF0000}, {2, 0xFF00FF00}, {3, 0xFF0000FF}, {4, 0xFFFFFFFF},
               {5, 0xFFFF0000}, {6, 0xFFFF0000}, {7, 0xFF00FFFF}, {8, 0xFFFF00FF}, {9, 0xFFFFFF00},
               {10, 0xFFFF0000}, {11, 0xFFFF0000}, {12, 0xFFFFFFFF}, {42, 0xFFFFFFFF}, {-1, 0xFFFFFFFF}};
  for (const Case& k : cases) {
    ColorSlider slider;
    slider.Create(control, FWRect(10, 10, 110, 30), k.type);
    EXPECT_EQ(slider.GetColor(), k.base) << k.type;
    EXPECT_EQ(slider.Painter() != nullptr, k.type >= 0 && k.type <= 12) << k.type;
  }
}

TEST_F(ColorSliders, TheRampRunsItsComponentAcrossOverTheBaseColour) {
  ColorSlider slider;
  slider.Create(control, FWRect(10, 10, 110, 30), 1);
  // Track: 1 in at the top, 5 at the sides, 7 at the bottom; ramp 1 inside.
  EXPECT_EQ(slider.RampRect(), FWRect(16, 12, 104, 22));
  const HorizontalColorSlice* ramp = slider.Ramp();
  ASSERT_NE(ramp, nullptr);
  const int last = ramp->GetRect().Width() - 1;
  slider.SetColor(0xFF0080FF);
  EXPECT_EQ(ramp->GetPixel(0, 3), 0xFF0080FFu);
  EXPECT_EQ(ramp->GetPixel(last, 0), 0xFFFF80FFu);
  EXPECT_EQ(ramp->GetPixel(last + 1, 0), 0u);
  slider.SetType(4);  // hue: the full circle whatever the colour
  EXPECT_EQ(ramp->GetPixel(0, 0), 0x00FF0000u);
  slider.SetType(0);
  EXPECT_EQ(ramp->GetPixel(last, 0), 0x00FFFFFFu);
  slider.SetType(6);  // value of red: black to red
  slider.SetColor(0xFFFF0000);
  EXPECT_EQ(ramp->GetPixel(0, 0), 0u);
  EXPECT_EQ(ramp->GetPixel(last, 0), 0x00FF0000u);
}

// A slider read from a stored record keeps what the record held; the thumb
// of a value outside the range, or of no number, stays on the track.
TEST_F(ColorSliders, TheThumbOfAStoredValueOffTheRangeStaysOnTheTrack) {
  struct Stored : ColorSlider {
    void Hold(float minimum, float maximum, float value) { minimum_ = minimum, maximum_ = maximum, value_ = value; }
  } slider;
  slider.Create(control, FWRect(10, 10, 110, 30), 2);
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const struct {
    float minimum, maximum, value;
    std::int32_t offset;
  } cases[] = {{0, 1, 1e30f, 87}, {0, 1, -1e30f, 0}, {0, 1, nan, 0}, {nan, 1, 0.5f, 0}, {0, inf, 0.5f, 0},
               {0, 1, 0.5f, 43}};
  for (const auto& c : cases) {
    slider.Hold(c.minimum, c.maximum, c.value);
    EXPECT_EQ(slider.ThumbOffset(), c.offset) << c.minimum << " " << c.maximum << " " << c.value;
  }
}

TEST_F(ColorSliders, TheThumbFollowsTheValueAndAnEmptyRangeKeepsItAtTheLeft) {
  ColorSlider slider;
  slider.Create(control, FWRect(10, 10, 110, 30), 2);
  slider.SetRange(0, 1, 0.5f, 0);
  // (value - minimum) / range * (track width - 3), truncated.
  EXPECT_EQ(slider.ThumbOffset(), 43);
  EXPECT_TRUE(slider.HitsThumb(FWPoint(26, 15 + 43)));  // (v, h): below the track
  EXPECT_FALSE(slider.HitsThumb(FWPoint(15, 15 + 43)));
  EXPECT_FLOAT_EQ(slider.ValueAtPoint(FWPoint(20, 15)), 0);
  EXPECT_FLOAT_EQ(slider.ValueAtPoint(FWPoint(20, 105)), 1);
  slider.SetRange(1, 1, 1, 0);
  EXPECT_EQ(slider.ThumbOffset(), 0);
  // Drawn: the ramp inside its bevel, the thumb's black outline below it.
  slider.SetRange(0, 1, 0, 0);
  {
    FWDrawContext c(control);
    slider.Draw(&c);
  }
  EXPECT_EQ(FWColor::FromWord(Pixel(17, 15)).WithAlpha(255), FWColor::RGB(0, 0, 0));  // green 0 at the left
  slider.SetType(4);  // painters of alpha 0 are drawn opaque
  {
    FWDrawContext c(control);
    slider.Draw(&c);
  }
  EXPECT_EQ(FWColor::FromWord(Pixel(17, 15)).WithAlpha(255), FWColor::RGB(255, 0, 0));
  EXPECT_EQ(FWColor::FromWord(Pixel(16 + 3, 22 + 3)).WithAlpha(255), kFWBlack);
}

TEST_F(ColorSliders, TheLayoutRecordKeepsTypeAndColourAndRebuildsTheRamp) {
  ColorSlider slider;
  slider.Create(control, FWRect(10, 10, 110, 30), 3);
  slider.SetColor(0xFF102030);
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  slider.WriteTo(out);
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  ColorSlider read;
  read.ReadFrom(in);
  EXPECT_EQ(read.GetType(), 3);
  EXPECT_EQ(read.GetColor(), 0xFF102030u);
  ASSERT_NE(read.Ramp(), nullptr);
  EXPECT_EQ(read.Ramp()->GetPixel(0, 0), 0xFF102000u);
}

}  // namespace
