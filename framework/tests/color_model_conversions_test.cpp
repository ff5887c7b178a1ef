// The picker's float colour models, the mixer's hue and lightness, the
// two-dimensional ramp and the texts the slider panels show.
#include <gtest/gtest.h>

#include <vector>

#include "framework/color_picker_services.h"
#include "framework/controls/color_model_pickers.h"
#include "framework/controls/color_ramps.h"

namespace {

std::vector<float> Three(float a, float b, float c) { return {a, b, c}; }

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " [" << i << "]";
}

TEST(PickerColorModels, FloatConversionsOfTheEdgeCases) {
  float h, s, v;
  struct HSVCase {
    float r, g, b, h, s, v;
  } hsv[] = {{1, 0, 0, 0, 1, 1}, {0, 0, 1, 240, 1, 1}, {1, 0, 0.5f, 330, 1, 1}, {0, 0, 0, 0, 0, 0}};
  for (const HSVCase& k : hsv) {
    RGBToHSVFloat(k.r, k.g, k.b, &h, &s, &v);
    ExpectNear(Three(h, s, v), Three(k.h, k.s, k.v), "RGBToHSVFloat");
  }
  float r = -1, g = -1, b = -1;
  HSVToRGBFloat(360, 1, 1, &r, &g, &b);
  ExpectNear(Three(r, g, b), Three(1, 0, 0), "hue 360 is red");
  HSVToRGBFloat(720.5f, 1, 1, &r, &g, &b);
  float r2, g2, b2;
  HSVToRGBFloat(0.5f, 1, 1, &r2, &g2, &b2);
  ExpectNear(Three(r, g, b), Three(r2, g2, b2), "720.5 is taken as 0.5");
  r = g = b = -1;
  HSVToRGBFloat(-30, 1, 1, &r, &g, &b);
  ExpectNear(Three(r, g, b), Three(-1, -1, -1), "a negative hue leaves the outputs");

  float c, m, y, k;
  struct CMYKCase {
    float r, g, b, c, m, y, k;
  } cmyk[] = {{0, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 0, 0}, {1, 0.5f, 0, 0, 0.5f, 1, 0}};
  for (const CMYKCase& q : cmyk) {
    RGBToCMYKFloat(q.r, q.g, q.b, &c, &m, &y, &k);
    ExpectNear({c, m, y, k}, {q.c, q.m, q.y, q.k}, "RGBToCMYKFloat");
    CMYKToRGBFloat(c, m, y, k, &r, &g, &b);
    ExpectNear(Three(r, g, b), Three(q.r, q.g, q.b), "CMYKToRGBFloat back");
  }
}

TEST(PickerColorModels, ByteConversionsAndHueLightness) {
  int a, b, c;
  struct Case {
    const char* what;
    void (*convert)(int, int*, int*, int*);
    int in;
    std::vector<int> out;
  } hue[] = {{"42", HueToRGBBytes, 42, {255, 252, 0}},
             {"43", HueToRGBBytes, 43, {252, 255, 0}},
             {"128", HueToRGBBytes, 128, {0, 252, 255}},
             {"170", HueToRGBBytes, 170, {0, 0, 255}}};
  for (const Case& k : hue) {
    k.convert(k.in, &a, &b, &c);
    EXPECT_EQ((std::vector<int>{a, b, c}), k.out) << k.what;
  }
  RGBToHSVBytes(255, 0, 60, &a, &b, &c);  // a negative hue wraps modulo 256
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{246, 255, 255}));
  RGBToHSVBytes(0, 255, 0, &a, &b, &c);
  EXPECT_EQ(a, 85);
  CMYKToRGBBytes(255, 0, 0, 0, &a, &b, &c);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 255, 255}));
  struct HL {
    int h, l;
    std::vector<int> out;
  } hl[] = {{0, 255, {255, 255, 255}}, {0, 0, {0, 0, 0}}, {0, 127, {254, 0, 0}}};
  for (const HL& k : hl) {
    HueLightnessToRGB(k.h, k.l, &a, &b, &c);
    EXPECT_EQ((std::vector<int>{a, b, c}), k.out) << k.h << "," << k.l;
  }
}

TEST(PickerColorModels, ColourRecordsTurnIntoBytesByTruncation) {
  EXPECT_EQ(ColorFloatToBytes(FWPickerColor{0.5f, 0.25f, 1.0f, 1.0f}), 0xFFFF3F7Fu);
  // Out of range components stay in their byte instead of wrapping.
  EXPECT_EQ(ColorFloatToBytes(FWPickerColor{1.5f, -0.2f, 0, 1}), 0xFF0000FFu);
  const FWPickerColor back = ColorBytesToFloat(0x80FF0033u);
  EXPECT_FLOAT_EQ(back.red, 1.0f);
  EXPECT_FLOAT_EQ(back.blue, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(back.alpha, 128 / 255.0f);
  EXPECT_EQ(FWDimPixel(0xFFC86432u), 0xFF643219u);  // (200, 100, 50) -> (100, 50, 25)
}

TEST(PickerColorModels, TheNumberTextsOfThePanels) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{50.0, "50.0"}, {100.0 / 3, "33.3"}, {0, "0.0"}, {359.96, "360.0"}};
  for (const Case& k : cases) {
    FWStr<31> text;
    FWSliderPicker::FormatTenths(text, k.value);
    EXPECT_STREQ(text.CString(), k.text);
  }
}

// A slice one unit wide or high has no span to divide by: its one column (or
// row) is the start of the ramp.
TEST(PickerColorRamps, ASliceOneUnitAcrossPaintsTheStartColour) {
  CHueLightnessGrayPainter painter;
  ColorSlice narrow(FWRect(0, 0, 1, 20), &painter);
  narrow.Render();
  ASSERT_NE(narrow.GetPixels(), nullptr);
  EXPECT_EQ(narrow.Row32(0)[0], 0xFFFFFFFFu);  // hue 0 at the top: white
  EXPECT_EQ(narrow.Row32(19)[0], 0xFF000000u);  // the grey strip starts black
  ColorSlice flat(FWRect(0, 0, 20, 1), &painter);
  flat.Render();
  EXPECT_EQ(flat.Row32(0)[0], 0xFFFFFFFFu);
  EXPECT_EQ(flat.GetPixel(25, 0), 0u);
  // Across a 256-wide field: the hue runs over the columns, white at the top.
  ColorSlice field(FWRect(0, 0, 256, 9), &painter);
  EXPECT_EQ(field.GetPixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(field.GetPixel(0, 3), 0x00FF2323u);  // lightness 145 at hue 0
  EXPECT_EQ(field.GetPixel(0, 7), 0x00000000u);  // row 7 of 9 is the black end
  EXPECT_EQ(field.GetPixel(255, 8), 0x00FFFFFFu);  // bottom strip: grey ramp, white at its end
}

TEST(PickerColorRamps, AModelPainterTakesItsPackedModelBytes) {
  std::unique_ptr<CSlicePainter> cyan = MakeRowPainter(7);
  cyan->SetModelColor(0x00000000u);  // no ink at all: white whatever the cyan
  EXPECT_EQ(cyan->BaseColor(), 0x00FFFFFFu);
  EXPECT_EQ(cyan->Paint(0, 0, 255, 0), 0x00FFFFFFu);
  EXPECT_EQ(cyan->Paint(255, 0, 255, 0), 0x0000FFFFu);  // full cyan
  cyan->SetModelColor(0xFF000000u);  // full black
  EXPECT_EQ(cyan->Paint(128, 0, 255, 0), 0x00000000u);
}

}  // namespace
