// The analysis display's float path: a 4096 x 4096 float frame tone-mapped
// and put through the display gamma into the 8-bit buffer, against a plain
// copy of the same float bytes in the same run (expected within four
// times); and the cube cross of a 1024-pixel probe's faces against the
// image engines' resampler doing as many samples.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "animator/media/vid_resample.h"
#include "animator/palettes/hd_range_image.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr int kSide = 4096;

struct FloatFrame {
  HDRangeImageScalar image{kSide, kSide};
  ImageBuffer display{FWRect(0, 0, kSide, kSide), 32};
  std::vector<float> copy;
  FloatFrame() : copy(std::size_t(kSide) * kSide * 4) {
    display.Allocate();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) image.SetPixel(x, y, x / 1024.0f, y / 1024.0f, 0.5f, 1.0f);
  }
};

FloatFrame& Frame() {
  static FloatFrame frame;
  return frame;
}

void BM_ToneMapAndGamma(benchmark::State& state) {
  FloatFrame& f = Frame();
  for (auto _ : state) {
    f.image.ToneMapWindow(f.display, 2.0f, 4.0f);
    ApplyGamma(f.display, 1.0f / 1.8f);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 16);
}
BENCHMARK(BM_ToneMapAndGamma)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheFloatBytes(benchmark::State& state) {
  FloatFrame& f = Frame();
  for (auto _ : state) {
    std::memcpy(f.copy.data(), f.image.Pixels(), f.copy.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(kSide) * kSide * 16);
}
BENCHMARK(BM_CopyOfTheFloatBytes)->Unit(benchmark::kMillisecond);

// Six 256-pixel faces (a 1024-pixel probe's) laid out in a 768 x 1024
// cross, as the conversion copies them.
constexpr int kFace = 256;

void BM_CubeCrossLayout(benchmark::State& state) {
  ImageBuffer face(FWRect(0, 0, kFace, kFace), 32), cross(FWRect(0, 0, 3 * kFace, 4 * kFace), 32);
  face.Allocate();
  cross.Allocate();
  for (int y = 0; y < kFace; ++y) std::fill_n(face.Row32(y), kFace, 0xFF336699u);
  static constexpr int kCells[6][3] = {{1, 3, 1}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {1, 0, 0}, {1, 2, 0}};
  for (auto _ : state) {
    for (const auto& c : kCells)
      for (int y = 0; y < kFace; ++y) {
        const std::uint32_t* row = face.Row32(c[2] ? kFace - 1 - y : y);
        std::uint32_t* out = cross.Row32(c[1] * kFace + y) + c[0] * kFace;
        for (int x = 0; x < kFace; ++x) out[x] = row[c[2] ? kFace - 1 - x : x];
      }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 6 * kFace * kFace);
}
BENCHMARK(BM_CubeCrossLayout)->Unit(benchmark::kMillisecond);

void BM_ResamplerSameSamples(benchmark::State& state) {
  // As many target pixels as the cross's six faces.
  const int side = int(kFace * 2.449);  // sqrt(6) x the face
  ImageBuffer source(FWRect(0, 0, kFace * 2, kFace * 2), 32), target(FWRect(0, 0, side, side), 32);
  source.Allocate();
  target.Allocate();
  for (int y = 0; y < source.Height(); ++y) std::fill_n(source.Row32(y), source.Width(), 0xFF336699u);
  for (auto _ : state) {
    VideoImage::Vid_RowResampler rows(source.Width(), source.Height(), target.Row32(0), side, side,
                                      target.GetRowBytes(), false);
    for (int y = 0; y < source.Height(); ++y) rows.AddRow(source.Row32(y));
    benchmark::DoNotOptimize(rows.Finish());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(side) * side);
}
BENCHMARK(BM_ResamplerSameSamples)->Unit(benchmark::kMillisecond);

}  // namespace
