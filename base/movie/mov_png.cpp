/*
 * Decodes PNG data held in memory into 32-bit words or 64-bit big-endian pixels, and encodes
 * frames back into PNG bytes. Both decoders share one driver, which reads the header, checks the
 * claimed size, has a lambda allocate the output and point the rows into it, and then runs the
 * pixel pass. libpng reports errors by a long jump, so each pass is a small function with its own
 * return point that answers false. The exception is raised only once the libpng structures are
 * destroyed.
 */
#include "base/movie/mov_png.h"

#include <png.h>

#include <cstring>

namespace Atlas {

namespace {

// A view of the caller's bytes, which must stay valid until the decode ends; `at` never passes
// `size`.
struct MemorySource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  // The subtraction cannot wrap because `at` stays within `size`. png_error does not return, so
  // the copy runs only when enough bytes are left.
  if (length > source->size - source->at) png_error(png, "data ends early");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}
void IgnoreWarning(png_structp, png_const_charp) {}
// Errors return to the call's return point without printing.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// This state lives in the caller of the passes, since a long jump runs no destructors and leaves
// changed locals of the function that called setjmp indeterminate.
struct Decoding {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemorySource source{};
  png_uint_32 width = 0, height = 0;
  std::vector<png_bytep> rows;
};

// Only C calls and preallocated memory past the return points.
bool ReadHeader(Decoding& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &d.source, ReadFromMemory);
  png_read_info(d.png, d.info);
  d.width = png_get_image_width(d.png, d.info);
  d.height = png_get_image_height(d.png, d.info);
  return true;
}

// Deflate packs at most 1032 bytes into one: data too short for the
// pixels' share of that cannot hold the image its header claims, which is
// then refused before its pixels are made.
bool CanHold(const Decoding& d, std::size_t size) {
  // The bits are those stored in the file, before any expansion. An 8-bit RGBA image of 1000 x
  // 1000 has 4000000 pixel bytes, so at least 3872 bytes of data are needed; the 4096 of slack
  // lets tiny images through.
  const std::uint64_t bits = std::uint64_t(png_get_bit_depth(d.png, d.info)) * png_get_channels(d.png, d.info);
  const std::uint64_t pixelBytes = std::uint64_t(d.width) * d.height * bits / 8;
  return std::uint64_t(size) * 1032 + 4096 >= pixelBytes;
}

bool ReadPixels(Decoding& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  const png_byte type = png_get_color_type(d.png, d.info);
  png_set_expand(d.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(d.png);
  // Palette images need no such step, as the expansion above already makes them RGB.
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);  // no-op where alpha already is
  png_set_bgr(d.png);                             // B, G, R, A: 0xAARRGGBB words here
  // Makes png_read_image run every pass of an interlaced file over the same rows.
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  // The rows were allocated at 4 bytes a pixel, so any wider layout would be written past their
  // ends; this has to come before the first row is read.
  if (png_get_rowbytes(d.png, d.info) != std::size_t(d.width) * 4) png_error(d.png, "unexpected row layout");
  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, nullptr);
  return true;
}

bool ReadDeepPixels(Decoding& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  const png_byte type = png_get_color_type(d.png, d.info);
  png_set_expand(d.png);
  png_set_expand_16(d.png);  // 8-bit samples to 16 as v x 257
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
  // Both kinds of source end with alpha in front: an added filler goes there directly, and the
  // file's own alpha is moved there by the next call.
  png_set_filler(d.png, 0xFFFF, PNG_FILLER_BEFORE);  // no-op where alpha already is
  png_set_swap_alpha(d.png);                         // alpha first
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  // The same guard as in ReadPixels, for rows of 8 bytes a pixel.
  if (png_get_rowbytes(d.png, d.info) != std::size_t(d.width) * 8) png_error(d.png, "unexpected row layout");
  png_read_image(d.png, d.rows.data());
  png_read_end(d.png, nullptr);
  return true;
}

struct Encoding {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> bytes;
};

bool WriteAll(Encoding& e, const std::vector<png_bytep>& rows, png_uint_32 width, png_uint_32 height, bool alpha) {
  if (setjmp(png_jmpbuf(e.png))) return false;
  png_set_write_fn(e.png, &e.bytes, AppendToVector, FlushNothing);
  png_set_IHDR(e.png, e.info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(e.png, e.info);
  png_write_image(e.png, const_cast<png_bytepp>(rows.data()));
  png_write_end(e.png, nullptr);
  return true;
}

}  // namespace

namespace {

// Reads the header, lets `place` point every row at its memory for the size,
// then reads the pixels with `read`; raises Mov_FormatX when any of it fails.
template <class Place>
void DecodeWith(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits, bool (*read)(Decoding&),
                Place place) {
  Decoding d;
  d.source = {data, size, 0};
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
  if (!d.png) throw Mov_FormatX();
  d.info = png_create_info_struct(d.png);
  // The order matters: the size is known only after the header is read, and a refused size must
  // stop here, before `place` allocates for it.
  bool good = d.info && ReadHeader(d) && limits.Allows(d.width, d.height) && CanHold(d, size);
  if (good) {
    d.rows.resize(d.height);
    place(std::int32_t(d.width), std::int32_t(d.height), d.rows);
    good = read(d);
  }
  png_destroy_read_struct(&d.png, &d.info, nullptr);
  if (!good) throw Mov_FormatX();
}

}  // namespace

void Mov_DecodePng(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits, Mov_Frame& out) {
  try {
    DecodeWith(data, size, limits, ReadPixels, [&](std::int32_t w, std::int32_t h, std::vector<png_bytep>& rows) {
      out.Allocate(w, h);
      for (std::int32_t y = 0; y < h; ++y) rows[std::size_t(y)] = reinterpret_cast<png_bytep>(out.Row(y));
    });
  } catch (const Mov_FormatX&) {
    // A failed pixel pass can leave rows half filled, so the frame is emptied before the error
    // goes on.
    out = Mov_Frame();
    throw;
  }
}

// The bit depth follows 8 signature bytes, 8 of chunk length and type, and 8 of width and height,
// hence byte 24. Data too short to reach it count as not deep.
bool Mov_PngIsDeep(const std::uint8_t* data, std::size_t size) { return size > 24 && data[24] == 16; }

void Mov_DecodePngDeep(const std::uint8_t* data, std::size_t size, const Mov_SizeLimits& limits,
                       std::int32_t* width, std::int32_t* height, std::vector<std::uint8_t>& out) {
  try {
    DecodeWith(data, size, limits, ReadDeepPixels, [&](std::int32_t w, std::int32_t h, std::vector<png_bytep>& rows) {
      // Sized in full before row addresses are taken, since later growth would move the memory
      // under them.
      out.assign(std::size_t(w) * std::size_t(h) * 8, 0);
      for (std::int32_t y = 0; y < h; ++y) rows[std::size_t(y)] = &out[std::size_t(y) * std::size_t(w) * 8];
      *width = w;
      *height = h;
    });
  } catch (const Mov_FormatX&) {
    out.clear();
    throw;
  }
}

std::vector<std::uint8_t> Mov_EncodePng(const Mov_Frame& frame, bool alpha) {
  const std::size_t channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> samples(frame.pixels.size() * channels);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t w = frame.pixels[i];
    std::uint8_t* s = &samples[i * channels];
    // Shifts give the byte order libpng expects on any host: 0x80FF0010 becomes FF 00 10, then 80
    // when alpha is kept.
    s[0] = std::uint8_t(w >> 16);
    s[1] = std::uint8_t(w >> 8);
    s[2] = std::uint8_t(w);
    if (alpha) s[3] = std::uint8_t(w >> 24);
  }
  std::vector<png_bytep> rows(std::size_t(frame.height));
  // Rows are packed without padding: at width 5 with 3 channels, row 2 starts at byte 30. They
  // point into `samples`, which must outlive the write.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &samples[y * std::size_t(frame.width) * channels];
  Encoding e;
  e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
  if (!e.png) throw Mov_FormatX();
  e.info = png_create_info_struct(e.png);
  const bool good = e.info && WriteAll(e, rows, png_uint_32(frame.width), png_uint_32(frame.height), alpha);
  png_destroy_write_struct(&e.png, &e.info);
  if (!good) throw Mov_FormatX();
  // A member is not moved implicitly on return, so without std::move the whole file would be
  // copied.
  return std::move(e.bytes);
}

}  // namespace Atlas
