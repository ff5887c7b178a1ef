// A rendered 1920 x 1080 frame (a file of the own image format) added to a
// movie as 'png ' through the QuickTime services, against the PNG encoder
// alone on the same pixels.  The service should stay within 1.15 times the
// encoder: reading the frame and writing the movie are the only extra work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/movie/mov_png.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

constexpr std::int32_t kWidth = 1920, kHeight = 1080;

// A smooth picture with some detail, as rendered frames are.
std::uint32_t PixelAt(std::int32_t x, std::int32_t y) {
  return 0xFF000000u | std::uint32_t((x / 8) & 0xFF) << 16 | std::uint32_t((y / 4) & 0xFF) << 8 |
         std::uint32_t((x * y) >> 10 & 0xFF);
}

std::string Folder() { return std::filesystem::temp_directory_path().string() + "/quicktime_movie_bench_"; }

// One 24-bit frame, plain rows.
void WriteFrameFile(const std::string& path) {
  std::vector<std::uint8_t> b;
  auto be16 = [&](std::uint16_t v) { b.push_back(std::uint8_t(v >> 8)), b.push_back(std::uint8_t(v)); };
  auto be32 = [&](std::uint32_t v) { be16(std::uint16_t(v >> 16)), be16(std::uint16_t(v)); };
  be16(5);
  be32(1);
  be32(0);
  for (int k = 0; k < 2; ++k) {
    be16(0), be16(0), be16(kHeight), be16(kWidth);
    if (k == 0) b.push_back(24), b.push_back(0);
  }
  b.push_back(0), b.push_back(0);
  be32(std::uint32_t(kWidth) * kHeight * 3);
  be16(1), be16(0);
  b.insert(b.end(), {0, 0, 0});
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::uint32_t p = PixelAt(x, y);
      b.insert(b.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void ImageToMovie(benchmark::State& state) {
  UEInitialize();
  InitMemory(1ull << 30);
  UFInitialize();
  const std::string frame = Folder() + "frame.img", movie = Folder() + "movie.mov";
  WriteFrameFile(frame);
  QTCompressorSettings settings{};
  settings.value[0] = Atlas::MakeFourCC("png ");
  settings.value[1] = 24;
  settings.value[2] = 512;
  settings.value[4] = 30u << 16;
  for (auto _ : state) {
    std::remove(movie.c_str());
    UFFileRec* source = nullptr;
    UFFileRec* target = nullptr;
    UFGetPathFile(frame.c_str(), &source);
    UFGetPathFile(movie.c_str(), &target);
    ConvertImageToQuickTime(&settings, source, target, nullptr, nullptr);
    UFReleaseFile(source);
    UFReleaseFile(target);
    if (UEAborted()) state.SkipWithError("the frame was not added");
  }
  std::remove(frame.c_str());
  std::remove(movie.c_str());
  FinishQuickTime();
}

void EncoderAlone(benchmark::State& state) {
  Atlas::Mov_Frame f;
  f.Allocate(kWidth, kHeight);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) f.Row(y)[x] = PixelAt(x, y);
  for (auto _ : state) benchmark::DoNotOptimize(Atlas::Mov_EncodePng(f, false));
}

}  // namespace

BENCHMARK(ImageToMovie)->Unit(benchmark::kMillisecond);
BENCHMARK(EncoderAlone)->Unit(benchmark::kMillisecond);
