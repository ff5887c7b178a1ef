/*
 * Copies frames into a caller's buffer, pixel by pixel, in the format asked for. Both drawing
 * functions clip to the smaller of frame and buffer, step the output rows by rowBytes and write
 * through Put or PutPixel, which return the place of the next pixel. They differ in their source:
 * Mov_DrawFrame widens 8-bit samples, Mov_DrawDeepFrame reads 16-bit big-endian words.
 */
#include "base/movie/mov_buffer_world.h"

#include <algorithm>
#include <initializer_list>

#include "base/byte_order.h"
#include "base/movie/mov_jpeg.h"

namespace Atlas {

namespace {

// Stores the words big-endian; returns the byte after them.
std::uint8_t* Put(std::uint8_t* p, std::initializer_list<std::uint16_t> words) {
  for (std::uint16_t w : words) {
    StoreBE16(p, w);
    p += 2;
  }
  return p;
}

}  // namespace

// These sizes have to match what PutPixel writes for each format, since it moves the output
// pointer by that much.
std::int32_t Mov_FormatPixelBytes(std::uint32_t format) {
  switch (format) {
    case kMov_Grey16: return 2;
    case kMov_GreyAlpha32: return 4;
    case kMov_RGB48: return 6;
    case kMov_ARGB64: return 8;
    default: return 4;
  }
}

namespace {

// One pixel of 16-bit samples into the format.
std::uint8_t* PutPixel(std::uint8_t* p, std::uint32_t format, std::uint16_t a, std::uint16_t r, std::uint16_t g,
                       std::uint16_t b) {
  // Weights that sum to one exactly, so grey samples stay as they are.
  const auto grey = std::uint16_t((19595u * r + 38470u * g + 7471u * b + 32768u) >> 16);
  // The grey sum just fits 32 unsigned bits: three samples of 65535 give 65535 × 65536 + 32768,
  // which is below 2^32.
  switch (format) {
    case kMov_Grey16: return Put(p, {grey});
    case kMov_GreyAlpha32: return Put(p, {a, grey});
    case kMov_RGB48: return Put(p, {r, g, b});
    case kMov_ARGB64: return Put(p, {a, r, g, b});
    default:
      // The high byte undoes the widening exactly: 0xAB was widened to 0xABAB and comes back as
      // 0xAB.
      for (std::uint16_t v : {a, r, g, b}) *p++ = std::uint8_t(v >> 8);
      return p;
  }
}

}  // namespace

void Mov_DrawFrame(const Mov_Frame& frame, std::uint32_t format, void* buffer, std::int64_t rowBytes,
                   std::int32_t width, std::int32_t height) {
  const std::int32_t w = std::min(width, frame.width), h = std::min(height, frame.height);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* row = frame.Row(y);
    // Rows may be longer than the pixels drawn; the bytes after the first w pixels stay as they
    // are.
    std::uint8_t* p = out + y * rowBytes;
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t v = row[x];
      if (format == kMov_Grey16 || format == kMov_GreyAlpha32) {
        // Grey from the 8-bit samples, as the 8-bit formats round it.
        const auto grey = std::uint16_t(Mov_Grey(v) * 257);
        // Rounded to 8 bits first and widened after, so grey 0x80 becomes 0x8080.
        p = format == kMov_Grey16 ? Put(p, {grey}) : Put(p, {std::uint16_t((v >> 24) * 257), grey});
        continue;
      }
      p = PutPixel(p, format, std::uint16_t((v >> 24) * 257), std::uint16_t(((v >> 16) & 0xFF) * 257),
                   std::uint16_t(((v >> 8) & 0xFF) * 257), std::uint16_t((v & 0xFF) * 257));
    }
  }
}

void Mov_DrawDeepFrame(const std::uint8_t* words, std::int32_t frameWidth, std::int32_t frameHeight,
                       std::uint32_t format, void* buffer, std::int64_t rowBytes, std::int32_t width,
                       std::int32_t height) {
  const std::int32_t w = std::min(width, frameWidth), h = std::min(height, frameHeight);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::int32_t y = 0; y < h; ++y) {
    // Input rows keep their full frameWidth even when the drawing is clipped, so the step must not
    // use w.
    const std::uint8_t* in = words + std::size_t(y) * std::size_t(frameWidth) * 8;
    std::uint8_t* p = out + y * rowBytes;
    for (std::int32_t x = 0; x < w; ++x, in += 8)
      p = PutPixel(p, format, LoadBE16(in), LoadBE16(in + 2), LoadBE16(in + 4), LoadBE16(in + 6));
  }
}

}  // namespace Atlas
