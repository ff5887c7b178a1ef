// The float frame's tone maps and the display gamma: window and range
// bounds, the clamps, and frames with no range.
#include "animator/palettes/hd_range_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/draw/image_buffer.h"

namespace {

// A float image and a 32-bit target of the same size, every pixel starting as opaque black. Grey
// writes row 0 only, and Blue and Alpha read row 0 only, so the tests lay their values out along
// x.
struct Frame {
  HDRangeImageScalar image;
  ImageBuffer target;
  explicit Frame(int w, int h = 1) : image(w, h), target(FWRect(0, 0, w, h), 32) {
    target.Allocate();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetPixel(x, y, 0, 0, 0, 1);
  }
  // The same value in red, green and blue.
  void Grey(int x, float v, float alpha = 1.0f) { image.SetPixel(x, 0, v, v, v, alpha); }
  std::uint32_t Blue(int x) const { return target.Row32(0)[x] & 0xFF; }
  std::uint32_t Alpha(int x) const { return target.Row32(0)[x] >> 24; }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The width is rounded up to a multiple of four: 5 becomes 8, and at four floats a pixel the row
// takes 8 x 16 = 128 bytes.
TEST(HDRangeImageTest, RowsArePaddedToFourPixelsOfSixteenBytes) {
  struct Case {
    int w, h, stride;
  } cases[] = {{5, 2, 8}, {4, 1, 4}, {1, 1, 4}, {9, 3, 12}};
  for (const Case& c : cases) {
    HDRangeImageScalar image(c.w, c.h);
    EXPECT_EQ(image.Stride(), c.stride) << c.w;
    EXPECT_EQ(image.RowBytes(), c.stride * 16) << c.w;
  }
  EXPECT_THROW(HDRangeImageScalar(0, 5), std::bad_alloc);
  // That is 2^30 pixels of 16 bytes, 2^34 bytes in all, a product that does not fit 32 bits; it
  // must be refused and not wrap to a small allocation.
  EXPECT_THROW(HDRangeImageScalar(32768, 32768), std::bad_alloc) << "16 GiB of floats";
}

TEST(HDRangeImageTest, WindowMapsItsBoundsToTheByteRangeAndClamps) {
  Frame f(6);
  const float value[] = {0.5f, 1.5f, 2.5f, -3.0f, 1.0f, kNaN};
  for (int x = 0; x < 6; ++x) f.Grey(x, value[x], 0.5f);
  // The value 1.0 gives (1.0 - 0.5) / 2 x 255 = 63.75, written as 63, so fractions are cut and not
  // rounded. NaN has to be turned into 0 before the conversion, as converting it to an integer is
  // undefined.
  f.image.ToneMapWindow(f.target, 1.5f, 2.0f);  // [0.5, 2.5]
  const std::uint32_t want[] = {0, 127, 255, 0, 63, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(f.Blue(x), want[x]) << value[x];
  EXPECT_EQ(f.Alpha(0), 127u) << "alpha as stored";

  // No width to speak of: 0..1 as it is, whatever the centre.
  f.image.ToneMapWindow(f.target, 40.0f, 0.01f);
  // 0.5 x 255 = 127.5 is cut to 127, while 1.5 and -3 are clamped. A window truly centred on 40
  // would have made all of them black.
  EXPECT_EQ(f.Blue(0), 127u);
  EXPECT_EQ(f.Blue(1), 255u);
  EXPECT_EQ(f.Blue(3), 0u);
}

TEST(HDRangeImageTest, RangeMapsTheDistanceFromItsLowerEnd) {
  Frame f(5);
  const float value[] = {1.0f, 0.5f, 1.5f, kInf, kNaN};
  for (int x = 0; x < 5; ++x) f.Grey(x, value[x], 0.0f);
  // The range is 1 wide from 0.5, so 1.0 lands on 127.5, cut to 127. The stored alpha is 0 here,
  // and unlike the window map this one ignores it and writes 255.
  f.image.ToneMapRange(f.target, 0.5f, 1.5f);
  const std::uint32_t want[] = {127, 0, 255, 255, 0};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(f.Blue(x), want[x]) << value[x];
  EXPECT_EQ(f.Alpha(0), 255u) << "opaque";

  // A constant frame has no range: a flat grey, and no division by zero.
  float lo = 0, hi = 0;
  for (int x = 0; x < 5; ++x) f.Grey(x, 2.0f);
  f.image.LuminanceRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, hi);
  f.image.ToneMapRange(f.target, lo, hi);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(f.Blue(x), 128u);
}

TEST(HDRangeImageTest, LuminanceWeightsAndTheCentreWeightedMean) {
  Frame f(3);
  f.image.SetPixel(0, 0, 1, 0, 0, 1);
  f.image.SetPixel(1, 0, 0, 1, 0, 1);
  f.image.SetPixel(2, 0, 0, 0, 1, 1);
  // The three weights add up to 1, so a grey pixel's luminance is its own value; the range tests
  // on grey frames rely on that.
  EXPECT_FLOAT_EQ(f.image.Luminance(0, 0), 0.265f);
  EXPECT_FLOAT_EQ(f.image.Luminance(1, 0), 0.67f);
  EXPECT_FLOAT_EQ(f.image.Luminance(2, 0), 0.065f);
  float lo = 0, hi = 0;
  const float mean = f.image.AverageLuminance(&lo, &hi);
  EXPECT_FLOAT_EQ(lo, 0.065f);
  EXPECT_FLOAT_EQ(hi, 0.67f);
  // Over three columns d is -1, -1/3 and 1/3: the edge column counts next
  // to nothing, the other two alike.
  EXPECT_NEAR(mean, (0.67f + 0.065f) / 2, 1e-4f);
}

TEST(HDRangeImageTest, NonFiniteLuminancesAreLeftOutOfTheRangeAndTheMean) {
  Frame f(5);
  const float value[] = {0.5f, kInf, 1.0f, kNaN, -kInf};
  for (int x = 0; x < 5; ++x) f.Grey(x, value[x]);
  float lo = 0, hi = 0;
  f.image.LuminanceRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, 0.5f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  lo = hi = 0;
  // A single infinity or NaN in the sum would spoil the whole mean. The outputs were set back to
  // 0, so the bounds checked next come from this call and not from LuminanceRange.
  const float mean = f.image.AverageLuminance(&lo, &hi);
  EXPECT_FLOAT_EQ(lo, 0.5f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  EXPECT_TRUE(std::isfinite(mean)) << mean;
  EXPECT_GE(mean, 0.5f);
  EXPECT_LE(mean, 1.0f);

  // Nothing finite at all: no range, a mean of 0.
  for (int x = 0; x < 5; ++x) f.Grey(x, x % 2 ? kNaN : kInf);
  EXPECT_EQ(f.image.AverageLuminance(&lo, &hi), 0.0f);
  // Both still held 0.5 and 1 from the earlier call, so a difference of 0 shows that they were
  // written even though nothing was finite.
  EXPECT_NEAR(hi - lo, 0.0f, 1e-30f);
}

TEST(HDRangeImageTest, GammaTableAndItsUseLeaveAlpha) {
  std::uint8_t t[256];
  MakeGammaTable(1.0f, 256, t);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
  MakeGammaTable(0.5f, 256, t);
  EXPECT_EQ(t[0], 0);
  // The table raises i / 255 to the given power: for 64 that is about 0.501, times 255 gives
  // 127.7, stored as 127. A power below 1 therefore brightens the middle and leaves both ends in
  // place.
  EXPECT_EQ(t[64], std::uint8_t(std::pow(64.0 / 255.0, 0.5) * 255.0));
  EXPECT_EQ(t[255], 255);

  ImageBuffer image(FWRect(0, 0, 1, 1), 32);
  image.Allocate();
  // Alpha holds the same 0x40 as red and blue, so if the table were applied to it too it would
  // come out as 127 and be noticed.
  image.Row32(0)[0] = 0x40402040;
  ApplyGamma(image, 0.5f);
  EXPECT_EQ(image.Row32(0)[0], 0x40000000u | std::uint32_t(t[0x40]) << 16 | std::uint32_t(t[0x20]) << 8 | t[0x40]);
}

}  // namespace
