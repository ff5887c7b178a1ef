// PNG output through libpng.  libpng reports errors through PngError, which
// records the error and long-jumps back to the setjmp of the function that
// called into the library; such a function holds no object with a
// destructor, and the structures are destroyed when the file is closed.
#include <omp.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/PNG/ImageFileOutput.h"
#include "renderer/Source/PNG/PngFilters.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr ModuleTag kPngTag = Atlas::MakeFourCC("PNG ");
constexpr const char* kWriteError = "File write error";

// The one PNG file being written.
png_structp gPng = nullptr;
png_infop gInfo = nullptr;
// The filters chosen for the chunk being written, the next one's index, the
// last file row of the chunk before (libpng's row above) and whether the
// first row of the file has been planned.
std::vector<std::uint8_t> gFilters;
std::size_t gNextFilter = 0;
std::vector<unsigned char> gAbove;
bool gFirstRowPlanned = false;

void ReportPng(const char* message) {
  UECustomError(kPngTag, -1, PS(message && *message ? message : kWriteError), nullptr);
}

void PngError(png_structp png, png_const_charp message) {
  ReportPng(message);
  png_longjmp(png, 1);
}

void PngWrite(png_structp png, png_bytep data, std::size_t length) {
  auto* file = static_cast<UFFileRec*>(png_get_io_ptr(png));
  WriteBlock(file, data, length);
  // A failed write (or a cancel) stops libpng at once.
  if (UEAborted()) png_error(png, kWriteError);
}

void PngFlush(png_structp png) { UFFlush(static_cast<UFFileRec*>(png_get_io_ptr(png))); }

png_voidp PngAlloc(png_structp, png_alloc_size_t size) { return AllocateMemoryBlock(size); }

void PngFree(png_structp, png_voidp block) { ReleaseMemoryBlock(block); }

void DestroyPng() {
  if (gPng) png_destroy_write_struct(&gPng, gInfo ? &gInfo : nullptr);
  gPng = nullptr;
  gInfo = nullptr;
  gFilters = {};
  gNextFilter = 0;
  gAbove = {};
  gFirstRowPlanned = false;
}

bool StartPng(png_uint_32 width, png_uint_32 height, int colourType) {
  if (setjmp(png_jmpbuf(gPng))) return false;
  png_set_IHDR(gPng, gInfo, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(gPng, gInfo);
  return true;
}

constexpr std::uint8_t kLibpngChoice = 0xff;
constexpr int kFilterMasks[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};

// Chooses the chunk's filters on the render threads.  The file's first row is
// left to libpng's own choice over all five (libpng picks the compression
// strategy from the filters set when the first row is written), and so is
// every row one pixel wide (libpng then offers only none and up).
void PlanPngRows(void*, const unsigned char* rows, std::int32_t count, std::size_t stride) {
  gFilters.assign(std::size_t(std::max(count, 0)), 0);
  gNextFilter = 0;
  if (count <= 0) return;
  const std::size_t pixel = OutputDepth() == 32 ? 4 : 3;
  if (gAbove.size() != stride) gAbove.assign(stride, 0);
  const unsigned char* above = gAbove.data();
  const bool first = !gFirstRowPlanned;
  // The whole team even for a short chunk (see InPlaceRows); none of its own
  // for rows written while the team shades.
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
#pragma omp parallel for schedule(static) num_threads(threads) if (!omp_in_parallel())
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char* row = rows + stride * std::size_t(i);
    const unsigned char* previous = i == 0 ? above : row - stride;
    gFilters[std::size_t(i)] =
        (first && i == 0) || stride <= pixel ? kLibpngChoice : ChoosePngFilter(row, previous, stride, pixel);
  }
  std::memcpy(gAbove.data(), rows + stride * std::size_t(count - 1), stride);
  gFirstRowPlanned = true;
}

bool PngRow(void*, const unsigned char* bytes) {
  if (setjmp(png_jmpbuf(gPng))) return false;
  const std::uint8_t filter = gNextFilter < gFilters.size() ? gFilters[gNextFilter++] : kLibpngChoice;
  // libpng's own choice falls only to the first row and to files one pixel
  // wide, before anything changed its filters.
  if (filter != kLibpngChoice) png_set_filter(gPng, PNG_FILTER_TYPE_BASE, kFilterMasks[filter]);
  png_write_row(gPng, bytes);
  return true;
}

bool EndPng() {
  if (setjmp(png_jmpbuf(gPng))) return false;
  png_write_end(gPng, nullptr);
  return true;
}

}  // namespace

int OpenOutputPng(UFFileRec* file) {
  DestroyPng();
  if (SecondFieldPass()) OpenInFile(gJob.fieldFile);
  if (!CreateOutFile(file, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("PNGf")) || UEAborted()) return 0;
  gPng = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, nullptr, nullptr, PngAlloc, PngFree);
  if (gPng) gInfo = png_create_info_struct(gPng);
  const std::int32_t depth = OutputDepth();
  if (!gPng || !gInfo || (depth != 24 && depth != 32)) {
    DestroyPng();
    ReportPng(kWriteError);
    return 0;
  }
  png_set_write_fn(gPng, file, PngWrite, PngFlush);
  const FrameOptions& o = gRenderScene.options;
  if (!StartPng(static_cast<png_uint_32>(o.width), static_cast<png_uint_32>(o.height),
                depth == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB))
    return 0;
  return UEAborted() ? 0 : 1;
}

bool WritePng(unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  if (UEAborted()) return false;
  if (!gPng) {
    // Rows for a file that is not open would be lost: the job fails.
    ReportPng(kWriteError);
    return false;
  }
  return WriteFileRows(rows, *band, hasContent, showProgress, FileRowOrder::kRGB,
                       FileRowSink{PngRow, PlanPngRows, nullptr});
}

void CloseOutputPng(UFFileRec* file) {
  if (gPng && !UEAborted()) EndPng();
  DestroyPng();
  FinishFrameFile(file);
}
