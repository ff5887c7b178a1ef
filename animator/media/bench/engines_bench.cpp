// The format engines against their libraries alone, on the same file: JPEG
// rows, OpenEXR float rows and PNG pictures read by the movie engine.
#include <ImfCRgbaFile.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "animator/media/vid_engine_exr.h"
#include "animator/media/vid_engine_jpg.h"
#include "animator/media/vid_engine_qtv.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_png.h"

namespace {

// Shared by the test pictures and the read loops, so buffers and row counts match the files.
constexpr int kWidth = 1600, kHeight = 1200;

// An empty TMPDIR counts as unset and gives /tmp. The files written there are not removed.
std::string Scratch(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// Opaque 0xAARRGGBB pixels with x ^ y in red, x in green and y in blue: the pixel at x 3, y 5 is
// 0xFF060305. The JPEG and PNG files are both made from it.
Atlas::Mov_Frame Picture() {
  Atlas::Mov_Frame f;
  f.Allocate(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      f.Row(y)[x] = 0xFF000000u | std::uint32_t((x ^ y) & 0xFF) << 16 | std::uint32_t(x & 0xFF) << 8 | (y & 0xFF);
  return f;
}

void Save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The static initializer encodes and saves the picture on the first call; later calls return the
// same path. PngFile and ExrFile work alike.
const std::string& JpegFile() {
  static const std::string path = [] {
    const std::string p = Scratch("bench.jpg");
    Save(p, Atlas::Mov_EncodeJpeg(Picture(), 90, false));
    return p;
  }();
  return path;
}

const std::string& PngFile() {
  static const std::string path = [] {
    const std::string p = Scratch("bench.png");
    Save(p, Atlas::Mov_EncodePng(Picture(), true));
    return p;
  }();
  return path;
}

const std::string& ExrFile() {
  static const std::string path = [] {
    const std::string p = Scratch("bench.exr");
    ImfHeader* header = ImfNewHeader();
    // Window bounds are inclusive, hence the - 1.
    ImfHeaderSetDataWindow(header, 0, 0, kWidth - 1, kHeight - 1);
    ImfHeaderSetDisplayWindow(header, 0, 0, kWidth - 1, kHeight - 1);
    ImfOutputFile* out = ImfOpenOutputFile(p.c_str(), header, IMF_WRITE_RGBA);
    ImfDeleteHeader(header);
    std::vector<ImfRgba> pixels(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Red reaches 996 / 500 = 1.992 and blue 12, so the file holds values above 1.0 that 8-bit
      // channels could not carry.
      ImfFloatToHalf(float(i % 997) / 500.0f, &pixels[i].r);
      ImfFloatToHalf(0.5f, &pixels[i].g);
      ImfFloatToHalf(float(i % 13), &pixels[i].b);
      ImfFloatToHalf(1.0f, &pixels[i].a);
    }
    // Strides are in pixels here: 1 to the next column, kWidth to the next row.
    ImfOutputSetFrameBuffer(out, pixels.data(), 1, kWidth);
    ImfOutputWritePixels(out, kHeight);
    ImfCloseOutputFile(out);
    return p;
  }();
  return path;
}

// A new engine is made in every iteration, so opening the file and reading its header count along
// with the rows. One row buffer is overwritten throughout; its stride is 1600 * 4 = 6400 bytes.
void JpegEngineRows(benchmark::State& state) {
  std::vector<std::uint32_t> row(kWidth);
  for (auto _ : state) {
    VideoImage::Vid_EngineJPG engine{Atlas::FS_Locator(JpegFile().c_str())};
    engine.Open(1, kWidth);
    for (int y = 0; y < kHeight; ++y) engine.ReadRows(row.data(), 1, kWidth * 4);
    engine.Close();
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(JpegEngineRows)->Unit(benchmark::kMillisecond);

// The baseline for JpegEngineRows: the same file through libjpeg alone, with lines left in the
// library's own component layout and not packed into 32-bit words.
void JpegLibraryRows(benchmark::State& state) {
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    std::FILE* f = std::fopen(JpegFile().c_str(), "rb");
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size is settled once decompression has started, so the line is allocated after
    // that call.
    std::vector<JSAMPLE> line(std::size_t(info.output_width) * std::size_t(info.output_components));
    JSAMPROW rows[1] = {line.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The source manager reads from this stream, so it is closed after the decompressor is
    // finished.
    std::fclose(f);
    benchmark::DoNotOptimize(line.data());
  }
}
BENCHMARK(JpegLibraryRows)->Unit(benchmark::kMillisecond);

void ExrEngineFloatRows(benchmark::State& state) {
  std::vector<float> row(std::size_t(kWidth) * 4);
  for (auto _ : state) {
    VideoImage::Vid_EngineEXR engine{Atlas::FS_Locator(ExrFile().c_str())};
    engine.Open(1, kWidth);
    // Four floats a pixel make 16 bytes, a stride of 25600 for the row.
    for (int y = 0; y < kHeight; ++y) engine.ReadRowsFloat(row.data(), 1, kWidth * 16);
    engine.Close();
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(ExrEngineFloatRows)->Unit(benchmark::kMillisecond);

// The baseline for ExrEngineFloatRows. The library reads the whole picture as half floats, and the
// rows are then widened to float so that both benchmarks end with the same kind of data.
void ExrLibraryFloatRows(benchmark::State& state) {
  std::vector<ImfRgba> pixels(std::size_t(kWidth) * kHeight);
  std::vector<float> floats(std::size_t(kWidth) * 4);
  for (auto _ : state) {
    ImfInputFile* in = ImfOpenInputFile(ExrFile().c_str());
    ImfInputSetFrameBuffer(in, pixels.data(), 1, kWidth);
    ImfInputReadPixels(in, 0, kHeight - 1);
    // Each row is converted as one run of kWidth * 4 halves starting at the first pixel's r, which
    // relies on r, g, b and a lying next to each other in ImfRgba.
    for (int y = 0; y < kHeight; ++y)
      ImfHalfToFloatArray(kWidth * 4, &pixels[std::size_t(y) * kWidth].r, floats.data());
    ImfCloseInputFile(in);
    benchmark::DoNotOptimize(floats.data());
  }
}
BENCHMARK(ExrLibraryFloatRows)->Unit(benchmark::kMillisecond);

// Reads the PNG through the movie engine as 32-bit rows; PngLibrary is its baseline.
void PngMovieEngine(benchmark::State& state) {
  std::vector<std::uint32_t> row(kWidth);
  for (auto _ : state) {
    VideoImage::Vid_EngineQTV engine(Atlas::FS_Locator(PngFile().c_str()), VideoImage::kVid_Read);
    engine.Open(1, kWidth);
    for (int y = 0; y < kHeight; ++y) engine.ReadRows(row.data(), 1, kWidth * 4);
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(PngMovieEngine)->Unit(benchmark::kMillisecond);

void PngLibrary(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    png_image image{};
    // libpng's simplified API wants a zeroed structure with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, PngFile().c_str());
    // The format is chosen between the two calls: the first fills in the file's own, the second
    // converts to the one set here. BGRA bytes match 0xAARRGGBB words on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(PngLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
namespace {
// Times the decoder without the engine around it. Argument 0 decodes the lines and 1 also converts
// them to words, so the difference between the two is the cost of the conversion.
void JpegDecoderOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::FILE* f = std::fopen(JpegFile().c_str(), "rb");
    Atlas::Mov_JpegDecoder decoder;
    decoder.StartFile(f, Atlas::Mov_SizeLimits());
    const std::uint8_t* line = nullptr;
    std::vector<std::uint32_t> words(kWidth);
    for (int y = 0; y < kHeight; ++y) {
      line = decoder.NextLine();
      if (state.range(0)) decoder.LineToWords(line, kWidth, words.data());
    }
    decoder.End();
    benchmark::DoNotOptimize(words.data());
    // The stream was opened here and is closed here, after End has finished with the decoder.
    std::fclose(f);
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(JpegDecoderOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
