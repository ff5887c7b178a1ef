// A 15 x 15 pattern searched over radius 32 in a 2048 x 1556 frame (what
// one track costs per frame), against a normalised cross-correlation of
// the same window by OpenCV's matchTemplate (TM_CCORR_NORMED) when the
// build found OpenCV.  The search should take at most three times that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "animator/palettes/ig_correlate.h"
#include "framework/draw/image_buffer.h"

#ifdef PALETTES_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 2048, kHeight = 1556, kSize = 15, kRadius = 32, kX = 1000, kY = 800;

ImageBuffer& Frame() {
  static ImageBuffer* frame = [] {
    auto* image = new ImageBuffer(FWRect(0, 0, kWidth, kHeight), 32);
    image->Allocate();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) image->Row32(y)[x] = 0xFF000000u | std::uint32_t(value(random)) << 8;
    return image;
  }();
  return *frame;
}

void BM_CorrelateMatchNear(benchmark::State& state) {
  IGCorrelateScalar correlator;
  correlator.SetPattern(&Frame(), kX + 3, kY - 2, kSize);
  float x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(correlator.MatchNear(&Frame(), kX, kY, kRadius, &x, &y));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_CorrelateMatchNear);

#ifdef PALETTES_BENCH_OPENCV
// The same window (2 x radius + size - 1 on a side) and the same green
// samples as floats.
void BM_OpenCVMatchTemplate(benchmark::State& state) {
  const int h = kSize / 2, span = 2 * kRadius + kSize - 1;
  cv::Mat window(span, span, CV_32F), pattern(kSize, kSize, CV_32F), result;
  for (int r = 0; r < span; ++r)
    for (int c = 0; c < span; ++c)
      window.at<float>(r, c) = CorrelateSample(Frame().Row32(kY - kRadius - h + r)[kX - kRadius - h + c]);
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) pattern.at<float>(r, c) = CorrelateSample(Frame().Row32(kY - 2 - h + r)[kX + 3 - h + c]);
  for (auto _ : state) {
    cv::matchTemplate(window, pattern, result, cv::TM_CCORR_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(result, nullptr, &best, nullptr, &at);
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_OpenCVMatchTemplate);
#endif

}  // namespace
