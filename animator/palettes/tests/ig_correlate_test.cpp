// The pattern matcher: scores, the search window and its order, refusals,
// refinement and tracking a moving blob.
#include "animator/palettes/ig_correlate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/draw/image_buffer.h"

namespace {

struct Image {
  ImageBuffer buffer;
  Image(int w, int h) : buffer(FWRect(0, 0, w, h), 32) {
    buffer.Allocate();
    Fill(0);
  }
  void Fill(std::uint8_t green) {
    for (int y = 0; y < buffer.Height(); ++y)
      for (int x = 0; x < buffer.Width(); ++x) Set(x, y, green);
  }
  void Set(int x, int y, std::uint8_t green, std::uint8_t red = 0) {
    buffer.Row32(y)[x] = 0xFF000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8);
  }
  std::uint8_t Green(int x, int y) const { return std::uint8_t(buffer.Row32(y)[x] >> 8); }
  void Noise(unsigned seed, int low = 20, int high = 200) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(low, high);
    for (int y = 0; y < buffer.Height(); ++y)
      for (int x = 0; x < buffer.Width(); ++x) Set(x, y, std::uint8_t(value(random)));
  }
  // A copy of the source's square of side n centred on (sx, sy) at (dx, dy).
  void Paste(const Image& source, int sx, int sy, int n, int dx, int dy) {
    for (int r = -n / 2; r <= n / 2; ++r)
      for (int c = -n / 2; c <= n / 2; ++c) Set(dx + c, dy + r, source.Green(sx + c, sy + r));
  }
};

TEST(IGCorrelate, APatternSearchedInItsOwnImageScoresOneAtItsPlaceAndRefinesWithinHalfAPixel) {
  Image image(80, 60);
  image.Noise(1);
  IGCorrelateScalar correlator;
  correlator.SetPattern(&image.buffer, 30, 25, 15);
  ASSERT_EQ(correlator.Size(), 15);
  float x = -1, y = -1;
  EXPECT_NEAR(correlator.MatchNear(&image.buffer, 33, 22, 8, &x, &y), 1.0f, 1e-6f);
  EXPECT_NEAR(x, 30.0f, 0.5f);
  EXPECT_NEAR(y, 25.0f, 0.5f);
  EXPECT_NEAR(correlator.MatchImage(&image.buffer, &x, &y), 1.0f, 1e-6f);
  EXPECT_NEAR(x, 30.0f, 0.5f);
  EXPECT_NEAR(y, 25.0f, 0.5f);
}

TEST(IGCorrelate, OnlyGreenIsReadAndScalingItLeavesTheScores) {
  Image image(60, 60), scaled(60, 60);
  image.Noise(2, 10, 120);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) scaled.Set(x, y, std::uint8_t(image.Green(x, y) * 2), std::uint8_t(x * 4));
  IGCorrelateScalar correlator;
  correlator.SetPattern(&image.buffer, 20, 20, 9);
  for (auto [cx, cy] : {std::pair{20, 20}, std::pair{35, 30}, std::pair{40, 15}}) {
    float x1, y1, x2, y2;
    const float a = correlator.MatchNear(&image.buffer, cx, cy, 3, &x1, &y1);
    const float b = correlator.MatchNear(&scaled.buffer, cx, cy, 3, &x2, &y2);
    EXPECT_NEAR(a, b, 1e-5f) << cx << "," << cy;
    EXPECT_NEAR(x1, x2, 1e-3f);
    EXPECT_NEAR(y1, y2, 1e-3f);
  }
}

TEST(IGCorrelate, ABlackPatternNeverScoresAboveZero) {
  Image black(40, 40), image(40, 40);
  image.Noise(3);
  IGCorrelateScalar correlator;
  correlator.SetPattern(&black.buffer, 20, 20, 7);
  ASSERT_EQ(correlator.Size(), 7);
  float x = -1, y = -1;
  EXPECT_EQ(correlator.MatchNear(&image.buffer, 20, 20, 10, &x, &y), 0.0f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
}

TEST(IGCorrelate, RefusedLoadsKeepThePreviousPattern) {
  Image image(40, 40);
  image.Noise(4);
  IGCorrelateScalar correlator;
  correlator.SetPattern(&image.buffer, 20, 20, 9);
  const float energy = correlator.Energy();
  correlator.SetPattern(&image.buffer, 20, 20, 8);           // even
  correlator.SetPatternSubpixel(&image.buffer, 20.5f, 20.5f, 10);
  correlator.SetPattern(&image.buffer, 20, 20, 0);
  correlator.SetPattern(&image.buffer, 3, 20, 9);            // leaves the image on the left
  correlator.SetPatternSubpixel(&image.buffer, 35.5f, 20, 9);  // needs one more pixel on the right
  correlator.SetPattern(nullptr, 20, 20, 9);
  EXPECT_EQ(correlator.Size(), 9);
  EXPECT_EQ(correlator.Energy(), energy);
}

TEST(IGCorrelate, AWholeImagePatternIsItsLargestOddSquare) {
  struct Case {
    int w, h, n;
  };
  for (Case c : {Case{10, 7, 7}, Case{8, 8, 7}, Case{5, 9, 5}, Case{1, 1, 1}}) {
    Image image(c.w, c.h);
    image.Noise(5);
    IGCorrelateScalar correlator;
    correlator.SetPatternFromImage(&image.buffer);
    EXPECT_EQ(correlator.Size(), c.n) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(correlator.Samples()[0], float(image.Green(0, 0)) * 0.003921569f);
  }
}

// The search window reaches r to the left and above the centre and r - 1
// to the right and below: the pattern pasted at each offset is found there
// only inside the window.
TEST(IGCorrelate, TheSearchWindowSpansCentreMinusRToCentrePlusRMinusOne) {
  constexpr int r = 6, cx = 40, cy = 40, n = 7;
  Image source(20, 20);
  source.Noise(6, 100, 250);
  struct Case {
    int dx, dy;
    bool inside;
  };
  for (Case c : {Case{-r, 0, true}, Case{r - 1, 0, true}, Case{0, -r, true}, Case{0, r - 1, true},
                 Case{-r - 1, 0, false}, Case{r, 0, false}, Case{0, r, false}}) {
    Image image(80, 80);  // black, so nothing else scores
    image.Paste(source, 10, 10, n, cx + c.dx, cy + c.dy);
    IGCorrelateScalar correlator;
    correlator.SetPattern(&source.buffer, 10, 10, n);
    float x = -1, y = -1;
    const float score = correlator.MatchNear(&image.buffer, cx, cy, r, &x, &y);
    if (c.inside) {
      EXPECT_NEAR(score, 1.0f, 1e-6f) << c.dx << "," << c.dy;
      EXPECT_EQ(std::lround(x), cx + c.dx);
      EXPECT_EQ(std::lround(y), cy + c.dy);
    } else {
      EXPECT_LT(score, 0.999f) << c.dx << "," << c.dy;
    }
  }
}

TEST(IGCorrelate, OnEqualScoresTheUpperThenTheLeftCandidateWins) {
  Image source(20, 20);
  source.Noise(7, 100, 250);
  struct Case {
    int ax, ay, bx, by, wx, wy;
  };
  // The second copy is scanned first in both cases.
  for (Case c : {Case{40, 40, 25, 20, 25, 20}, Case{40, 30, 20, 30, 20, 30}}) {
    Image image(80, 80);
    image.Paste(source, 10, 10, 5, c.ax, c.ay);
    image.Paste(source, 10, 10, 5, c.bx, c.by);
    IGCorrelateScalar correlator;
    correlator.SetPattern(&source.buffer, 10, 10, 5);
    float x, y;
    EXPECT_NEAR(correlator.MatchImage(&image.buffer, &x, &y), 1.0f, 1e-6f);
    EXPECT_EQ(std::lround(x), c.wx);
    EXPECT_EQ(std::lround(y), c.wy);
  }
}

// Every window of a flat image scores 1: the first candidate wins and,
// with no parabola on either axis, keeps its whole-pixel place.
TEST(IGCorrelate, AFlatPeakKeepsTheWholePixelPlace) {
  Image image(30, 30);
  image.Fill(100);
  IGCorrelateScalar correlator;
  correlator.SetPattern(&image.buffer, 15, 15, 5);
  float x = -1, y = -1;
  EXPECT_NEAR(correlator.MatchNear(&image.buffer, 15, 15, 4, &x, &y), 1.0f, 1e-6f);
  EXPECT_EQ(x, 11.0f);
  EXPECT_EQ(y, 11.0f);
}

TEST(IGCorrelate, SearchesThatCannotRunLeaveTheOutputs) {
  Image image(40, 30);
  image.Noise(8);
  IGCorrelateScalar empty, correlator;
  correlator.SetPattern(&image.buffer, 20, 15, 9);
  float x = -7, y = -7;
  EXPECT_EQ(empty.MatchNear(&image.buffer, 20, 15, 5, &x, &y), 0.0f);
  EXPECT_EQ(correlator.MatchNear(nullptr, 20, 15, 5, &x, &y), 0.0f);
  EXPECT_EQ(correlator.MatchNear(&image.buffer, 3, 15, 5, &x, &y), 0.0f);   // closer than h to the left
  EXPECT_EQ(correlator.MatchNear(&image.buffer, 20, 26, 5, &x, &y), 0.0f);  // and to the bottom
  Image small(9, 40);
  small.Noise(9);
  EXPECT_EQ(correlator.MatchImage(&small.buffer, &x, &y), 0.0f);  // pattern as wide as the image
  EXPECT_EQ(x, -7.0f);
  EXPECT_EQ(y, -7.0f);
}

TEST(IGCorrelate, PatternImageIsAGreyPictureOfTheSamples) {
  IGCorrelateScalar correlator;
  EXPECT_EQ(correlator.PatternImage(), nullptr);
  Image image(20, 20);
  image.Noise(10);
  correlator.SetPattern(&image.buffer, 10, 10, 5);
  auto picture = correlator.PatternImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetRect(), FWRect(0, 0, 5, 5));
  const std::uint32_t pixel = picture->Row32(1)[2];
  const std::uint32_t v = image.Green(10, 9);
  EXPECT_EQ(pixel, 0xFF000000u | v << 16 | v << 8 | v);
}

TEST(IGCorrelate, ASubpixelPatternAtAWholePlaceIsTheWholePixelPattern) {
  Image image(30, 30);
  image.Noise(11);
  IGCorrelateScalar whole, fractional;
  whole.SetPattern(&image.buffer, 12, 14, 7);
  fractional.SetPatternSubpixel(&image.buffer, 12.0f, 14.0f, 7);
  ASSERT_EQ(fractional.Size(), 7);
  for (int i = 0; i < 49; ++i) EXPECT_FLOAT_EQ(fractional.Samples()[i], whole.Samples()[i]);
  fractional.SetPatternSubpixel(&image.buffer, 12.5f, 14.0f, 7);
  EXPECT_NEAR(fractional.Samples()[0], 0.5f * (whole.Samples()[0] + whole.Samples()[1]), 1e-6f);
}

// A Gaussian blob moving 1.25 pixels a frame over noise, tracked as the
// tracking job does: the pattern reloaded at the last fractional place,
// searched around the linear prediction.
TEST(IGCorrelate, AMovingBlobIsTrackedWithinAQuarterPixelOverTenFrames) {
  constexpr int w = 96, h = 64;
  auto frame = [&](int n) {
    auto image = std::make_unique<Image>(w, h);
    std::mt19937 random(100 + n);
    std::uniform_int_distribution<int> noise(0, 12);
    const double bx = 20 + 1.25 * n, by = 30;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d2 = (x - bx) * (x - bx) + (y - by) * (y - by);
        image->Set(x, y, std::uint8_t(std::min(255.0, 20 + noise(random) + 200 * std::exp(-d2 / 18.0))));
      }
    return image;
  };
  IGCorrelateScalar correlator;
  float px = 20, py = 30, prevx = 20, prevy = 30;
  auto image = frame(0);
  for (int n = 1; n < 10; ++n) {
    correlator.SetPatternSubpixel(&image->buffer, px, py, 11);
    ASSERT_EQ(correlator.Size(), 11);
    image = frame(n);
    const float predx = n >= 2 ? 2 * px - prevx : px, predy = n >= 2 ? 2 * py - prevy : py;
    float x, y;
    ASSERT_GT(correlator.MatchNear(&image->buffer, std::int32_t(predx), std::int32_t(predy), 6, &x, &y), 0.9f);
    EXPECT_NEAR(x, 20 + 1.25f * n, 0.25f) << "frame " << n;
    EXPECT_NEAR(y, 30.0f, 0.25f) << "frame " << n;
    prevx = px, prevy = py;
    px = x, py = y;
  }
}

// A track whose pattern finds only black keeps its predicted place and is
// marked absent; never (0, 0).  A match clears the mark.
TEST(IGCorrelate, ATrackOverABlackPatchStaysAbsentAtItsPredictedPlace) {
  Image textured(60, 60), black(60, 60);
  textured.Noise(12);
  IGCorrelateScalar correlator;
  correlator.SetPattern(&textured.buffer, 30, 30, 9);
  float sample[4] = {-1, -1, -1, -1};
  std::uint32_t flags = 2;  // set by hand earlier: kept
  EXPECT_FALSE(IGCorrelateTrackFrame(correlator, &black.buffer, 31.5f, 28.25f, 6, sample, flags));
  EXPECT_EQ(sample[0], 31.5f);
  EXPECT_EQ(sample[1], 28.25f);
  EXPECT_EQ(sample[3], 0.0f);
  EXPECT_EQ(flags, 3u);
  EXPECT_FALSE(IGCorrelateTrackFrame(correlator, &textured.buffer, 2, 2, 6, sample, flags)) << "too near the edge";
  EXPECT_EQ(sample[0], 2.0f);
  EXPECT_TRUE(IGCorrelateTrackFrame(correlator, &textured.buffer, 32, 29, 6, sample, flags));
  EXPECT_NEAR(sample[0], 30, 0.5f);
  EXPECT_NEAR(sample[1], 30, 0.5f);
  EXPECT_NEAR(sample[3], 1, 1e-6f);
  EXPECT_EQ(flags, 2u);
}

}  // namespace

namespace {

// The search's scores, one candidate at a time through CorrelateAt: the
// best in scan order (strictly greater), with its whole-pixel place.
struct Best {
  float score = 0;
  int x = 0, y = 0;
};
Best OneByOne(const Image& image, const float* samples, int size, float energy, int x0, int x1, int y0, int y1) {
  Best best;
  for (int cy = y0; cy < y1; ++cy)
    for (int cx = x0; cx < x1; ++cx) {
      float s = 0;
      if (CorrelateAt(image.buffer.GetPixels(), image.buffer.GetRowBytes(), cx, cy, size / 2, size, samples, energy, &s) &&
          s > best.score)
        best = {s, cx, cy};
    }
  return best;
}

}  // namespace

// Windows wide enough for the search's many-candidate path, and rows whose
// last candidates are scored one by one: each search ends where the
// one-by-one scan does, with its very score.
TEST(IGCorrelate, EverySearchWidthScoresItsCandidatesAsTheOneByOneTestDoes) {
  Image image(120, 90);
  image.Noise(11, 0, 255);
  for (int size : {1, 3, 7, 15}) {
    IGCorrelateScalar correlator;
    correlator.SetPattern(&image.buffer, 61, 47, size);
    std::vector<float> samples(std::size_t(size) * size);
    float energy = 0;
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) {
        const float v = CorrelateSample(image.buffer.Row32(47 - size / 2 + r)[61 - size / 2 + c]);
        samples[std::size_t(r) * size + c] = v;
        energy += v * v;
      }
    for (int radius : {3, 8, 9, 17, 23, 40}) {
      // The pattern's own place lies off centre, so the peak is not the first candidate.
      const int cx = 55, cy = 44, h = size / 2;
      const Best expected = OneByOne(image, samples.data(), size, energy, std::max(h, cx - radius),
                                     std::min(120 - h, cx + radius), std::max(h, cy - radius), std::min(90 - h, cy + radius));
      float x = -1, y = -1;
      const float score = correlator.MatchNear(&image.buffer, cx, cy, radius, &x, &y);
      EXPECT_EQ(score, expected.score) << "size " << size << " radius " << radius;
      EXPECT_EQ(std::lround(x), expected.x) << "size " << size << " radius " << radius;
      EXPECT_EQ(std::lround(y), expected.y) << "size " << size << " radius " << radius;
    }
  }
}
