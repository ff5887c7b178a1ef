/*
 * Compresses RGBA rows into a byte vector through libpng, whose output arrives in Append by
 * callback and whose errors jump back into EncodePng.
 */
#include "animator/interchange/u3d/u3d_png.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace U3D {

namespace {

void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    // A C++ exception must not unwind through libpng's C frames, so it becomes a libpng error.
    png_error(png, "out of memory");
  }
}

// Supplied because libpng would otherwise use its default flush, which treats the io pointer as a
// FILE.
void Flush(png_structp) {}

}  // namespace

Result EncodePng(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>* out) {
  if (width == 0 || height == 0) return Failure(kCodeInvalidRange);
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Failure(kCodeOutOfMemory);
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Failure(kCodeOutOfMemory);
  }
  // Must precede the calls below that can raise an error. Whatever the cause, the partial output
  // is dropped and code 2 returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out->clear();
    return Failure(kCodeOutOfMemory);
  }
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t row = 0; row < height; ++row)
    png_write_row(png, const_cast<png_bytep>(rgba + std::size_t(row) * width * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return kOk;
}

}  // namespace U3D
