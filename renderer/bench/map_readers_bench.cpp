// The JPEG and OpenEXR map readers against their libraries decoding the same
// 1024 x 1024 picture alone into memory: the readers should add little (JPEG
// within 1.15 x, EXR within 1.1 x of the library's time).  (Reading rows
// that libjpeg-turbo has just written costs more than the decoding saves, so
// the JPEG reader has libjpeg write colour rows straight into the map.)
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <OpenEXR/ImfCRgbaFile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/JPEG/JPEGImport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// Two pairs of benchmarks decode the same generated picture, once through the renderer's reader
// and once through the bare library. Files() writes the JPEG and the EXR on its first call and
// also starts the renderer's error, memory and file services, so it has to come before any other
// renderer call. Output buffers are allocated outside the loops, while opening the picture and
// reading its header are timed on the library side, as a reader has to do that work too.
constexpr int kSize = 1024;

// The process id keeps two runs at the same time from overwriting or removing each other's
// pictures.
std::string TempPath(const char* ext) { return "/tmp/renderer-map-bench-" + std::to_string(getpid()) + ext; }

// A picture with some detail, so the decoders do real work.
unsigned char Sample(int x, int y, int c) {
  // The product of sine and cosine stays within -1 and 1, so the value lies between 1 and 255 and
  // the cast cannot wrap. The channel alters both waves, so the three differ.
  return static_cast<unsigned char>(128 + 127 * std::sin(x * 0.05 * (c + 1)) * std::cos(y * 0.03 + c));
}

// Owns the two files on disk: the constructor writes them and the destructor removes them.
struct Pictures {
  std::string jpeg = TempPath(".jpg");
  std::string exr = TempPath(".exr");
  Pictures() {
    UEInitialize();
    InitMemory(std::uint64_t(1) << 30);
    UFInitialize();
    // JPEG, quality 90.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = std::fopen(jpeg.c_str(), "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = c.image_height = kSize;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(kSize * 3);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row to
    // compute.
    while (c.next_scanline < c.image_height) {
      for (int x = 0; x < kSize; ++x)
        for (int k = 0; k < 3; ++k) row[3 * x + k] = Sample(x, int(c.next_scanline), k);
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Closed only now, because jpeg_finish_compress still writes the last buffered bytes and
    // libjpeg leaves the stream open.
    std::fclose(f);
    // EXR, RGBA halves, ZIP.
    std::vector<ImfRgba> pixels(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        ImfRgba& p = pixels[std::size_t(y) * kSize + x];
        // Dividing by 64 spreads the values from about 0.016 to 3.98, so the halves also hold
        // colours above 1.
        ImfFloatToHalf(Sample(x, y, 0) / 64.0f, &p.r);
        ImfFloatToHalf(Sample(x, y, 1) / 64.0f, &p.g);
        ImfFloatToHalf(Sample(x, y, 2) / 64.0f, &p.b);
        ImfFloatToHalf(1.0f, &p.a);
      }
    ImfHeader* h = ImfNewHeader();
    // EXR windows include their last pixel, hence kSize - 1.
    ImfHeaderSetDisplayWindow(h, 0, 0, kSize - 1, kSize - 1);
    ImfHeaderSetDataWindow(h, 0, 0, kSize - 1, kSize - 1);
    ImfOutputFile* out = ImfOpenOutputFile(exr.c_str(), h, IMF_WRITE_RGBA);
    ImfDeleteHeader(h);
    // Strides count pixels, not bytes: 1 to the next column, kSize to the next row.
    ImfOutputSetFrameBuffer(out, pixels.data(), 1, kSize);
    ImfOutputWritePixels(out, kSize);
    ImfCloseOutputFile(out);
  }
  ~Pictures() {
    std::remove(jpeg.c_str());
    std::remove(exr.c_str());
  }
};

Pictures& Files() {
  // Built on first use and destroyed at exit, so all benchmarks share one pair of files.
  static Pictures pictures;
  return pictures;
}

void BM_ImportJPEGFrame(benchmark::State& state) {
  UFFileRec* file = nullptr;
  UFGetExactPathFile(Files().jpeg.c_str(), &file);
  std::vector<unsigned char> pixels(std::size_t(kSize) * kSize * 4);
  for (auto _ : state) {
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    // ImportJPEGFrame is given no file, so this call must come before each frame; its cost is part
    // of the figure.
    ImportJPEGInfo(file, &rect, &depth, &frames);
    benchmark::DoNotOptimize(ImportJPEGFrame(&rect, depth, pixels.data(), kSize * 4));
  }
  UFReleaseFile(file);
}
BENCHMARK(BM_ImportJPEGFrame)->Unit(benchmark::kMillisecond);

// libjpeg alone, its rows stored one after the other as it gives them.
void BM_LibjpegDecode(benchmark::State& state) {
  std::vector<unsigned char> picture(std::size_t(kSize) * kSize * 3);
  for (auto _ : state) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    FILE* f = std::fopen(Files().jpeg.c_str(), "rb");
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      // The offset follows libjpeg's own row counter, 3072 bytes a row: row 2 starts at byte 6144.
      JSAMPROW rows[1] = {picture.data() + std::size_t(d.output_scanline) * kSize * 3};
      jpeg_read_scanlines(&d, rows, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond);

void BM_ImportEXRFrame64(benchmark::State& state) {
  UFFileRec* file = nullptr;
  UFGetExactPathFile(Files().exr.c_str(), &file);
  // Four halves are 8 bytes a pixel, 8 MiB in all. The block comes from the renderer's allocator,
  // which Files() has started in the line above.
  void* block = AllocateMemoryBlock(std::uint64_t(kSize) * kSize * 8);
  for (auto _ : state) {
    LRect rect{};
    std::int32_t depth = 0;
    benchmark::DoNotOptimize(ImportEXRFrame64(file, &rect, 0, &block));
  }
  // The reader gets the pointer's address, so what is released is the block it holds after the
  // last call.
  ReleaseMemoryBlock(block);
  UFReleaseFile(file);
}
BENCHMARK(BM_ImportEXRFrame64)->Unit(benchmark::kMillisecond);

void BM_OpenEXRRgbaRead(benchmark::State& state) {
  std::vector<ImfRgba> pixels(std::size_t(kSize) * kSize);
  for (auto _ : state) {
    ImfInputFile* in = ImfOpenInputFile(Files().exr.c_str());
    ImfInputSetFrameBuffer(in, pixels.data(), 1, kSize);
    // Both row numbers are inclusive, so this reads all 1024 rows in one call.
    benchmark::DoNotOptimize(ImfInputReadPixels(in, 0, kSize - 1));
    ImfCloseInputFile(in);
  }
}
BENCHMARK(BM_OpenEXRRgbaRead)->Unit(benchmark::kMillisecond);

}  // namespace
