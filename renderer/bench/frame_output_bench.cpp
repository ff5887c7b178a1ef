// Cost of the third pass on a 1920 x 1080 frame at N = 4 with each pixel
// filter, and of writing that frame in the own image format and as PNG.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080, kN = 4;

// Resets the whole scene, so options set by a benchmark, such as pngOutput, must follow this call.
void Frame(std::int32_t filter) {
  UEInitialize();
  InitMemory(4ull << 30);
  UFInitialize();
  gRenderScene = RenderScene{};
  gFrameSeed = 0;
  ResetControlJob();
  ResetFrameOutput();
  RenderScene& s = gRenderScene;
  s.options.width = kWidth;
  s.options.height = kHeight;
  s.options.antialiasFilter = filter;
  // Filter 3 gets levels 20 to 80, a range of 60; the others get 0 to 255.
  s.options.levelLow = filter == 3 ? 20 : 0;
  s.options.levelHigh = filter == 3 ? 80 : 255;
  s.options.levelRange = s.options.levelHigh - s.options.levelLow;
  s.SubsampleCount = kN;
  s.antialiasing = true;
  s.background.colour = {255, 30, 40, 50};
}

// The samples of the frame: discs of colour on empty samples.
struct Samples {
  // Four samples per pixel each way, with two pixels more than the frame in both directions: 4328
  // rows of 7688 samples, about 133 MB per buffer. These two stand before the vectors because
  // members are initialised in order of declaration and the sizes depend on them.
  std::int32_t rows = kN * (kHeight + 2), width = kN * (kWidth + 2);
  std::vector<std::uint32_t> original, work;
  std::vector<unsigned char*> table;
  Samples() : original(std::size_t(rows) * std::size_t(width), 0), work(original.size()) {
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        // Each cell of 97 x 89 samples holds one disc with a radius of 0.4 cell. Sample (48, 44)
        // lies near the centre and is coloured; (0, 0) gives 0.25 + 0.25 = 0.5 and stays empty.
        const double u = std::fmod(x / 97.0, 1.0) - 0.5, v = std::fmod(y / 89.0, 1.0) - 0.5;
        if (u * u + v * v < 0.16) {
          // The divisors keep the colours within a byte: x / 31 reaches 247 and y / 17 reaches
          // 254.
          const unsigned char p[4] = {255, static_cast<unsigned char>(x / 31), static_cast<unsigned char>(y / 17), 200};
          std::memcpy(&original[std::size_t(y) * std::size_t(width) + std::size_t(x)], p, 4);
        }
      }
    for (std::int32_t y = 0; y < rows; ++y)
      table.push_back(reinterpret_cast<unsigned char*>(&work[std::size_t(y) * std::size_t(width)]));
  }
  ShadeContext Context() {
    // ThirdPass writes its result over the samples, so each pass needs them restored. Both vectors
    // have the same size, so work keeps its storage and the row pointers in table stay valid.
    work = original;
    ShadeContext ctx{};
    SetLRect(&ctx.SubpixelRect, 0, 0, width, rows);
    SetLRect(&ctx.PixelRect, 0, 0, kWidth, kHeight);
    ctx.ColorRows = ctx.FacetRows = ctx.FrontFacetRows = ctx.TransmissionRows = table.data();
    ctx.HasFacets = true;
    return ctx;
  }
};

Samples& FrameSamples() {
  static Samples samples;
  return samples;
}

void BM_ThirdPass(benchmark::State& state) {
  Frame(static_cast<std::int32_t>(state.range(0)));
  Samples& samples = FrameSamples();
  for (auto _ : state) {
    // Copying the samples back is kept out of the measured time.
    state.PauseTiming();
    ShadeContext ctx = samples.Context();
    state.ResumeTiming();
    ThirdPass(&ctx, nullptr);
    benchmark::DoNotOptimize(samples.work.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// Filter 1 is the 2x2 box, 0 the soft filter, 3 the threshold filter.
BENCHMARK(BM_ThirdPass)->Arg(1)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_WriteFrame(benchmark::State& state) {
  Frame(0);
  Samples& samples = FrameSamples();
  ShadeContext ctx = samples.Context();
  ThirdPass(&ctx, nullptr);
  const bool png = state.range(0) != 0;
  // Set after Frame, which would have cleared it.
  gRenderScene.options.pngOutput = png;
  const std::string path = (std::filesystem::temp_directory_path() / (png ? "bench-frame.png" : "bench-frame.img")).string();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    // The finished pixels stand at the start of the first 1080 sample rows; they are packed here
    // into rows of 1920.
    for (std::int32_t y = 0; y < kHeight; ++y)
      std::memcpy(&pixels[std::size_t(y) * kWidth], samples.table[std::size_t(y)], std::size_t(kWidth) * 4);
    std::vector<unsigned char*> rows;
    for (std::int32_t y = 0; y < kHeight; ++y) rows.push_back(reinterpret_cast<unsigned char*>(&pixels[std::size_t(y) * kWidth]));
    UFInitialize();  // every frame a new file
    UFFileRec* file = UFMakeRecord(path.c_str());
    state.ResumeTiming();
    // The timed part covers opening, writing and closing; making and releasing the file record is
    // left out.
    OpenOutput(file);
    LRect band;
    SetLRect(&band, 0, 0, kWidth, kHeight);
    WriteImage(file, rows.data(), &band, true, false);
    CloseOutput(file);
    state.PauseTiming();
    UFReleaseFile(file);
    // The timer has to run again before the next iteration, whose first step pauses it.
    state.ResumeTiming();
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// 0 the own image format, 1 PNG.
BENCHMARK(BM_WriteFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
