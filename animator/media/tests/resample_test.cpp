/*
 * Checks the box-filter row sampler and the two-pass image scaler against hand-worked taps,
 * uniform input and a plain reference. A WeightSamplerScalar turns a row of one length into
 * another, and its taps name the source pixels averaged into a target pixel. Reference applies it
 * to the rows first and then to the columns. Vid_RowResampler, fed row by row, and
 * Vid_ResampleBlock, given the whole image, must both match that bit for bit, so the order of the
 * passes matters: each one rounds to whole bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_resample.h"

namespace {

using namespace VideoImage;

// Source positions averaged into target pixel j, in tap order and after mirroring, so an index can
// occur more than once.
std::vector<std::int32_t> Indexes(const WeightSamplerScalar& s, std::int32_t j) {
  std::vector<std::int32_t> out;
  for (std::int32_t t = 0; t < s.TapCount(); ++t) out.push_back(s.TapsOf(j)[t].index);
  return out;
}

TEST(WeightSampler, BoxTapsMirroredIntoTheSource) {
  struct Case {
    std::int32_t from, to;
    std::int32_t taps, weight;
    std::int32_t j;
    std::vector<std::int32_t> indexes;
  };
  // A tap weighs 255 divided by the tap count: 255 / 3 = 85 and 255 / 5 = 51. For 8 to 4, pixel 3
  // is centred on 3 * 8 / 4 = 6, and 6 - 2 + 0.5 is cut to 4, so the taps run from 4 to 8. Below
  // zero, -1 becomes 1; past the end, the last pixel is repeated first.
  const Case cases[] = {
      {4, 8, 3, 85, 0, {0, 1, 2}},
      {4, 8, 3, 85, 7, {2, 3, 3}},        // 3 - 1 + 0.5 -> 2; 4 mirrors to 3
      {8, 4, 5, 51, 0, {1, 0, 1, 2, 3}},  // starts at -1, mirrored to 1
      {8, 4, 5, 51, 3, {4, 5, 6, 7, 7}},  // 8 mirrors to 7
      {1, 3, 3, 85, 1, {0, 0, 0}},        // everything clamps into a one-pixel source
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " pixel " << c.j);
    WeightSamplerScalar s(c.from, c.to, 1.0f);
    ASSERT_EQ(s.TapCount(), c.taps);
    EXPECT_EQ(s.TapsOf(c.j)[0].weight, c.weight);
    EXPECT_EQ(Indexes(s, c.j), c.indexes);
  }
  EXPECT_EQ(WeightSamplerScalar(6, 6, 1.0f).TapCount(), 0);  // equal sizes copy
}

// Weights cut to integers need not add up to 255; seven of 36 make 252, for instance. A flat row
// would then darken, so its value must survive at every pairing of sizes.
TEST(WeightSampler, UniformRowsKeepTheirValueAtEverySize) {
  for (std::uint32_t value : {0xFFFFFFFFu, 0x25252525u, 0xFF102030u}) {
    for (std::int32_t from = 1; from <= 9; ++from) {
      for (std::int32_t to = 1; to <= 9; ++to) {
        SCOPED_TRACE(testing::Message() << std::hex << value << std::dec << " " << from << " -> " << to);
        WeightSamplerScalar s(from, to, 1.0f);
        const std::vector<std::uint32_t> in(std::size_t(from), value);
        std::vector<std::uint32_t> out(std::size_t(to), 0);
        s.Sample(in.data(), out.data());
        EXPECT_EQ(out, std::vector<std::uint32_t>(std::size_t(to), value));
      }
    }
  }
  // Shrinking so far that a tap's integer weight would be 0.
  WeightSamplerScalar s(600, 2, 1.0f);
  // With more than 255 taps, 255 divided by the count is cut to 0, yet the grey must still come
  // through.
  EXPECT_GT(s.TapCount(), 255);
  const std::vector<std::uint32_t> in(600, 0xFF808080u);
  std::vector<std::uint32_t> out(2, 0);
  s.Sample(in.data(), out.data());
  EXPECT_EQ(out, std::vector<std::uint32_t>(2, 0xFF808080u));
}

TEST(WeightSampler, AveragesItsTapsPerChannel) {
  WeightSamplerScalar s(2, 1, 1.0f);
  ASSERT_EQ(Indexes(s, 0), (std::vector<std::int32_t>{1, 0, 1, 1, 0}));
  // Pixel 1 is hit by three of the five taps. 255 * 3 / 5 = 153 = 0x99 for alpha and blue, and 12
  // * 3 / 5 = 7.2 gives 7 for red.
  const std::uint32_t in[2] = {0x00000000u, 0xFF0C00FFu};
  std::uint32_t out = 0;
  s.Sample(in, &out);
  EXPECT_EQ(out, 0x99070099u);  // three fifths of each channel, rounded
}

// The two passes done by hand with the samplers: rows, then columns.
std::vector<std::uint32_t> Reference(const std::vector<std::uint32_t>& src, std::int32_t sw, std::int32_t sh,
                                     std::int32_t tw, std::int32_t th, bool flip) {
  WeightSamplerScalar across(sw, tw, 1.0f), down(sh, th, 1.0f);
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(tw * sh));
  for (std::int32_t y = 0; y < sh; ++y) across.Sample(&src[std::size_t(y * sw)], &rows[std::size_t(y * tw)]);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(tw * th));
  std::vector<std::uint32_t> column(static_cast<std::size_t>(sh)), result(static_cast<std::size_t>(th));
  for (std::int32_t x = 0; x < tw; ++x) {
    for (std::int32_t y = 0; y < sh; ++y) column[std::size_t(y)] = rows[std::size_t(y * tw + x)];
    down.Sample(column.data(), result.data());
    // Flipping changes just the row a result is stored in; the sampling itself stays the same.
    for (std::int32_t y = 0; y < th; ++y) out[std::size_t((flip ? th - 1 - y : y) * tw + x)] = result[std::size_t(y)];
  }
  return out;
}

TEST(RowResampler, RowByRowEqualsTheBlockAndTheTwoPasses) {
  struct Case {
    std::int32_t sw, sh, tw, th;
  };
  // Growing, shrinking, both at once, one side or both unchanged, and a single source pixel.
  const Case cases[] = {{5, 7, 3, 4}, {3, 4, 6, 9}, {4, 4, 4, 4}, {6, 3, 6, 8}, {2, 9, 5, 1}, {1, 1, 3, 2}};
  for (const Case& c : cases) {
    for (bool flip : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " flip " << flip);
      std::vector<std::uint32_t> src(std::size_t(c.sw * c.sh));
      // Alpha, red, green and blue advance by 1, 3, 5 and 7, so mixed-up channels or pixels would
      // not go unnoticed. Pixel 1 is 0x11233547.
      for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint32_t(i * 0x01030507u + 0x10203040u);
      // Destinations with a row step wider than their rows.
      const std::int32_t step = c.tw + 2;
      std::vector<std::uint32_t> fed(std::size_t(step * c.th), 0), block(fed.size(), 0);
      // The step is kept in pixels here but passed in bytes, hence the factor 4.
      Vid_RowResampler resampler(c.sw, c.sh, fed.data(), c.tw, c.th, step * 4, flip);
      for (std::int32_t y = 0; y < c.sh; ++y) resampler.AddRow(&src[std::size_t(y * c.sw)]);
      resampler.AddRow(&src[0]);  // one row too many is ignored
      ASSERT_TRUE(resampler.Finish());
      ASSERT_TRUE(Vid_ResampleBlock(src.data(), c.sw * 4, c.sw, c.sh, block.data(), step * 4, c.tw, c.th, flip));
      EXPECT_EQ(fed, block);
      const std::vector<std::uint32_t> expected = Reference(src, c.sw, c.sh, c.tw, c.th, flip);
      for (std::int32_t y = 0; y < c.th; ++y) {
        for (std::int32_t x = 0; x < c.tw; ++x)
          EXPECT_EQ(fed[std::size_t(y * step + x)], expected[std::size_t(y * c.tw + x)]) << x << "," << y;
        EXPECT_EQ(fed[std::size_t(y * step + c.tw)], 0u);  // the padding is left alone
      }
    }
  }
}

TEST(RowResampler, RefusesWhatItCannotDo) {
  std::uint32_t pixels[16] = {};
  EXPECT_FALSE(Vid_ResampleBlock(nullptr, 16, 4, 4, pixels, 16, 4, 4, false));
  EXPECT_FALSE(Vid_ResampleBlock(pixels, 16, 4, 4, nullptr, 16, 4, 4, false));
  EXPECT_FALSE(Vid_ResampleBlock(pixels, 16, 0, 4, pixels, 16, 4, 4, false));
  EXPECT_FALSE(Vid_ResampleBlock(pixels, 16, 4, 4, pixels, 8, 4, 4, false));  // step shorter than a row
  // A negative height does not throw. The object stays inert: it takes the row without effect and
  // reports the failure from Finish.
  Vid_RowResampler unusable(4, 4, pixels, 4, -1, 16, false);
  unusable.AddRow(pixels);
  EXPECT_FALSE(unusable.Finish());
  // Shrinking 32767 rows into one row of 32767 pixels would hold a 4 GB block of rows.
  std::vector<std::uint32_t> row(32767);
  EXPECT_THROW(Vid_RowResampler(8192, 32767, row.data(), 32767, 1, 32767 * 4, false), Vid_ResamplerException);
  // Sides longer than any image: no taps are made for them.
  EXPECT_THROW(WeightSamplerScalar(2147483647, 1, 1.0f), Vid_ResamplerException);
  // The block call reports by its return value the same oversized side that makes the sampler's
  // constructor throw.
  EXPECT_FALSE(Vid_ResampleBlock(pixels, 16, 2147483647, 1, pixels, 16, 4, 4, false));
}

}  // namespace
