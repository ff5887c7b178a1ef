// The smoke texture both programs share: the normaliser's rule and the
// preview's progressive rows.
#include "base/smoke_texture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "base/noise.h"

namespace {

using namespace Atlas;

// A record as it stands before normalising, with an identity transform. Each case below changes it
// in one respect, so a differing result comes from that change.
SmokeTextureRecord Raw() {
  SmokeTextureRecord r{};
  for (int i = 0; i < 4; ++i) r.transform[i][i] = 1;
  r.gain = 0.5f;
  r.lowThreshold = 0.5f;
  r.exponent = 1;
  r.amplitude = 1;
  r.marbleTurbulence = 1;
  r.flags = kSmokeTextureMarble;
  r.samplesPerUnit = 8;
  r.maxSamples = 200;
  r.octaves = 2;
  r.lastOctave = 7;
  return r;
}

// Each case states the whole flags word, so an extra bit fails as much as a missing one. A null
// check means that the flags and the frequency are all that matters for that case.
TEST(SmokeTextureTest, TheNormaliserDerivesTheFlagsAndPreparedValues) {
  struct Case {
    const char* what;
    void (*change)(SmokeTextureRecord&);
    std::uint32_t flags;
    void (*check)(const SmokeTextureRecord&);
  };
  // INT32_MIN has no positive counterpart in 32 bits, so its case expects INT32_MAX, where -4
  // simply becomes 4.
  const Case cases[] = {
      {"defaults: sampled, marble kept", [](SmokeTextureRecord&) {}, kSmokeTextureMarble | kSmokeTextureSampled,
       [](const SmokeTextureRecord& r) {
         // The field goes in as a density and comes out as one minus it, with scale as the
         // reciprocal of the density: 0.5 gives a threshold of 0.5 and a scale of 2.
         EXPECT_FLOAT_EQ(r.lowThreshold, 0.5f);
         EXPECT_FLOAT_EQ(r.scale, 2);
       }},
      {"no amplitude drops the marble form", [](SmokeTextureRecord& r) { r.amplitude = 0; }, kSmokeTextureSampled,
       nullptr},
      {"one sample per unit is point sampling", [](SmokeTextureRecord& r) { r.samplesPerUnit = 1; },
       kSmokeTextureMarble, nullptr},
      {"minus one is point sampling, marked", [](SmokeTextureRecord& r) { r.samplesPerUnit = -1; },
       kSmokeTextureMarble | kSmokeTextureMinusOne, [](const SmokeTextureRecord& r) { EXPECT_EQ(r.samplesPerUnit, 1); }},
      {"a negative count is kept positive", [](SmokeTextureRecord& r) { r.samplesPerUnit = -4; },
       kSmokeTextureMarble | kSmokeTextureSampled, [](const SmokeTextureRecord& r) { EXPECT_EQ(r.samplesPerUnit, 4); }},
      {"the most negative count", [](SmokeTextureRecord& r) { r.samplesPerUnit = INT32_MIN; },
       kSmokeTextureMarble | kSmokeTextureSampled,
       [](const SmokeTextureRecord& r) { EXPECT_EQ(r.samplesPerUnit, INT32_MAX); }},
      {"a negative exponent", [](SmokeTextureRecord& r) { r.exponent = -2; },
       kSmokeTextureMarble | kSmokeTextureSampled | kSmokeTextureNegativeExponent | kSmokeTexturePowerCurve,
       [](const SmokeTextureRecord& r) { EXPECT_EQ(r.exponent, 2); }},
      {"minus one as exponent is no curve", [](SmokeTextureRecord& r) { r.exponent = -1; },
       kSmokeTextureMarble | kSmokeTextureSampled | kSmokeTextureNegativeExponent, nullptr},
      {"a floor above 1", [](SmokeTextureRecord& r) { r.floor = 2; },
       kSmokeTextureMarble | kSmokeTextureSampled | kSmokeTextureFloor,
       [](const SmokeTextureRecord& r) { EXPECT_EQ(r.floor, 1); }},
      {"no density", [](SmokeTextureRecord& r) { r.lowThreshold = 0; }, kSmokeTextureMarble | kSmokeTextureSampled,
       [](const SmokeTextureRecord& r) {
         // A density of 0 has no reciprocal, so the scale is expected to be 1.
         EXPECT_EQ(r.lowThreshold, 1);
         EXPECT_EQ(r.scale, 1);
       }},
      {"a density above 1", [](SmokeTextureRecord& r) { r.lowThreshold = 4; },
       kSmokeTextureMarble | kSmokeTextureSampled, [](const SmokeTextureRecord& r) {
         // A density of 4 counts as 1, which gives a threshold of 0 and a scale of 1.
         EXPECT_EQ(r.lowThreshold, 0);
         EXPECT_EQ(r.scale, 1);
       }},
      {"stale derived bits are cleared", [](SmokeTextureRecord& r) { r.flags |= 0x3E000000; },
       kSmokeTextureMarble | kSmokeTextureSampled, nullptr},
  };
  for (const Case& c : cases) {
    SmokeTextureParams p{Raw(), {1, 1}, 1, {0, 0, 0}};
    c.change(p.texture);
    // Raw leaves the frequency at 0, which would hide a factor. Starting from 1, the result is the
    // factor itself, two pi.
    p.texture.frequency = 1;
    SmokeParamsNormalise(&p);
    EXPECT_EQ(p.texture.flags, c.flags) << c.what;
    EXPECT_FLOAT_EQ(p.texture.frequency, 6.2831855f) << c.what;
    if (c.check) c.check(p.texture);
  }
}

class SmokePreviewTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 16, kHeight = 25;
  void SetUp() override {
    std::uint32_t seed = 7;
    // The steps below take their noise from this table, so it is made first. It is allocated with
    // malloc because TearDown hands it back through free.
    ASSERT_TRUE(NoiseTableCreate([](std::uint64_t n) { return std::malloc(n); }, &seed));
    // A filler that is neither cleared nor opaque: it shows whether making the preview clears the
    // pixels, and its top byte 0x12 is not taken for a filled row.
    pixels_.assign(kWidth * kHeight, 0x12345678u);
    preview_ = SmokePreviewNew(FWRect(0, 0, kWidth, kHeight), pixels_.data(), kWidth * 4);
    ASSERT_NE(preview_, nullptr);
    params_ = {Raw(), {0.3, 0.2}, 1, {3, -2, 0.5}};
    params_.texture.flags = 0;
    // Set before normalising, so the density 0.9 becomes a threshold of about 0.1. With the flags
    // at 0 the marble form is off.
    params_.texture.lowThreshold = 0.9f;
    SmokeParamsNormalise(&params_);
  }
  void TearDown() override { NoiseTableFree(std::free); }
  // Looks at the first pixel of each row and returns the number of the last opaque one, counted
  // from 1. Cleared pixels have a zero top byte and do not count.
  int RowsFilled() const {
    int rows = 0;
    for (int r = 0; r < kHeight; ++r)
      if (pixels_[std::size_t(r * kWidth)] >> 24 == 0xFF) rows = r + 1;
    return rows;
  }
  std::vector<std::uint32_t> pixels_;
  // Declared after pixels_, so it is destroyed first, while the memory it was given to draw into
  // still exists.
  SmokePreviewPtr preview_;
  SmokeTextureParams params_;
};

TEST_F(SmokePreviewTest, RowsComeAStepAtATimeAndARestartBeginsAtTheTop) {
  EXPECT_EQ(pixels_[0], 0u) << "made cleared";
  EXPECT_FALSE(SmokePreviewStep(preview_.get(), NoiseTable())) << "nothing to show yet";
  SmokePreviewSetParams(preview_.get(), params_, 10);
  EXPECT_FALSE(SmokePreviewStep(preview_.get(), nullptr)) << "no noise table";
  EXPECT_EQ(RowsFilled(), 0);
  // With 25 rows and 10 a step, the third step has 5 rows left and still returns true. The call
  // after it returns false.
  for (int filled : {10, 20, 25}) {
    EXPECT_TRUE(SmokePreviewStep(preview_.get(), NoiseTable()));
    EXPECT_EQ(RowsFilled(), filled);
  }
  EXPECT_TRUE(SmokePreviewDone(preview_.get()));
  EXPECT_FALSE(SmokePreviewStep(preview_.get(), NoiseTable())) << "finished";
  SmokePreviewClear(preview_.get());
  SmokePreviewSetParams(preview_.get(), params_, 0);  // at least one row a step
  EXPECT_TRUE(SmokePreviewStep(preview_.get(), NoiseTable()));
  // One row also proves the clear: rows left opaque from the first run would make this 25.
  EXPECT_EQ(RowsFilled(), 1);
}

TEST_F(SmokePreviewTest, EachPixelIsTheTextureAtItsPlaceInTheView) {
  SmokePreviewSetParams(preview_.get(), params_, kHeight);
  ASSERT_TRUE(SmokePreviewStep(preview_.get(), NoiseTable()));
  int lit = 0, levels = 0;
  std::uint32_t first = pixels_[0];
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c) {
      // The offset is added in pixels before scaling, and y grows upwards while rows count
      // downwards. Pixel 0, 0 lies at x = (0 - 8 + 3) * 0.3 = -1.5 and y = (12.5 - 0 - 2) * 0.2 =
      // 2.1.
      const double x = (c - kWidth / 2.0 + 3) * 0.3, y = (kHeight / 2.0 - r - 2) * 0.2;
      const float g = SmokeTextureAt(NoiseTable(), &params_.texture, x, y, 0.5);
      // The grey level is cut off, not rounded: 0.5 gives 127 and the pixel 0xFF7F7F7F.
      const std::uint32_t grey = std::uint32_t(g * 255);
      const std::uint32_t p = pixels_[std::size_t(r * kWidth + c)];
      ASSERT_EQ(p, 0xFF000000u | grey << 16 | grey << 8 | grey) << r << " " << c;
      // Without these two counts, a field that is black or uniform throughout would pass the
      // comparison above.
      lit += grey > 0;
      levels += p != first;
    }
  EXPECT_GT(lit, 0) << "the field shows smoke";
  EXPECT_GT(levels, 0) << "and varies";
}

TEST_F(SmokePreviewTest, ParametersThatAreNoNumbersShowNoSmoke) {
  // Set after SetUp has normalised the record, so the NaNs reach the preview as they are. C++
  // defines no conversion of a NaN to an integer grey, and the expected picture is opaque black.
  params_.texture.lowThreshold = std::nanf("");
  params_.axisScale[0] = std::nan("");
  SmokePreviewSetParams(preview_.get(), params_, kHeight);
  ASSERT_TRUE(SmokePreviewStep(preview_.get(), NoiseTable()));
  for (std::uint32_t p : pixels_) EXPECT_EQ(p, 0xFF000000u);
}

}  // namespace
