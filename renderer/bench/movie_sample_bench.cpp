// Animation ('rle ') coding of a 1920 x 1080 frame against zlib's deflate at
// level 1 on the same bytes: a photograph (the fixture tiled over the frame)
// and a flat frame.  The coder should be at least as fast as deflate.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/quicktime/QTSampleCoding.h"

namespace {

// Builds two test frames, each held both as words for the renderer's coder and as bytes for zlib,
// and times the two coders on them. Pick makes the frames once and hands them out by the
// benchmark's argument. Rle codes pixel by pixel into a temporary file, Deflate compresses the
// whole frame in memory, and both report the coded size and their speed over the uncompressed
// bytes.
constexpr std::int32_t kWidth = 1920, kHeight = 1080;

// Pixels as 0xAARRGGBB words, and the same frame as bytes A, R, G, B.
struct Frame {
  std::vector<std::uint32_t> words;
  std::vector<unsigned char> bytes;
};

Frame Photograph() {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> rgba;
  const std::string path = std::string(BENCH_DATA_DIR) + "/rose.png";
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
  }
  Frame f;
  // If the picture cannot be opened its size stays 0; it then counts as a single black pixel, and
  // the benchmark still runs on a flat black frame.
  const std::uint32_t w = image.width ? image.width : 1, h = image.height ? image.height : 1;
  if (rgba.empty()) rgba.assign(4, 0);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      // The remainders repeat the picture across and down: in one 100 pixels wide, column 250
      // reads column 50.
      const unsigned char* p = &rgba[4 * ((std::uint32_t(y) % h) * w + std::uint32_t(x) % w)];
      // The picture's alpha is dropped and every pixel made opaque.
      f.words.push_back(0xFFu << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
  for (std::uint32_t v : f.words)
    for (int s : {24, 16, 8, 0}) f.bytes.push_back(static_cast<unsigned char>(v >> s));
  return f;
}

Frame Flat() {
  Frame f;
  f.words.assign(std::size_t(kWidth) * kHeight, 0xFF204060u);
  for (std::uint32_t v : f.words)
    for (int s : {24, 16, 8, 0}) f.bytes.push_back(static_cast<unsigned char>(v >> s));
  return f;
}

const Frame& Pick(int which) {
  // The first call builds both frames, before either benchmark's timed loop.
  static const Frame photo = Photograph(), flat = Flat();
  return which == 0 ? photo : flat;
}

void Rle(benchmark::State& state) {
  const Frame& f = Pick(static_cast<int>(state.range(0)));
  UEInitialize();
  InitMemory(1ull << 30);
  UFInitialize();
  const std::string path = (std::filesystem::temp_directory_path() / "movie_sample_bench.tmp").string();
  for (auto _ : state) {
    UFFileRec* file = UFMakeRecord(path.c_str());
    CreateOutFile(file, 0, 0);
    for (std::int32_t y = 0; y < kHeight; ++y) {
      const std::uint32_t* row = &f.words[std::size_t(y) * kWidth];
      for (std::int32_t x = 0; x < kWidth; ++x) WriteQTMoviePixel32(file, row[x], 1, false);
      // One more call, with 0 in place of the 1, follows the last pixel of each row: 1921 calls a
      // row.
      WriteQTMoviePixel32(file, 0, 0, false);
    }
    // Must be read before the file is deleted; it is the coded size, to set beside Deflate's.
    state.counters["bytes"] = static_cast<double>(GetOutFilePos(file));
    DeleteOutFile(file);
    UFReleaseFile(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(f.bytes.size()));
}

void Deflate(benchmark::State& state) {
  const Frame& f = Pick(static_cast<int>(state.range(0)));
  // compressBound gives zlib's worst case, so the output always fits, even if the data does not
  // shrink.
  std::vector<unsigned char> out(compressBound(static_cast<uLong>(f.bytes.size())));
  for (auto _ : state) {
    // compress2 takes the capacity here and overwrites it with the coded length, so it is set
    // again each time.
    uLongf length = static_cast<uLongf>(out.size());
    compress2(out.data(), &length, f.bytes.data(), static_cast<uLong>(f.bytes.size()), 1);
    state.counters["bytes"] = static_cast<double>(length);
  }
  // Counts input, 1920 * 1080 * 4 = 8294400 bytes an iteration, as Rle does, so the rates compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(f.bytes.size()));
}

// Argument 0: the photograph, 1: the flat frame.
BENCHMARK(Rle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Deflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
