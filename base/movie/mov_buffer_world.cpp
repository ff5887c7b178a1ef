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

std::int32_t Mov_FormatPixelBytes(std::uint32_t format) {
  switch (format) {
    case kMov_Grey16: return 2;
    case kMov_GreyAlpha32: return 4;
    case kMov_RGB48: return 6;
    case kMov_ARGB64: return 8;
    default: return 4;
  }
}

void Mov_DrawFrame(const Mov_Frame& frame, std::uint32_t format, void* buffer, std::int64_t rowBytes,
                   std::int32_t width, std::int32_t height) {
  const std::int32_t w = std::min(width, frame.width), h = std::min(height, frame.height);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* row = frame.Row(y);
    std::uint8_t* p = out + y * rowBytes;
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint32_t v = row[x];
      const std::uint16_t a = std::uint16_t((v >> 24) * 257), r = std::uint16_t(((v >> 16) & 0xFF) * 257),
                          g = std::uint16_t(((v >> 8) & 0xFF) * 257), b = std::uint16_t((v & 0xFF) * 257);
      const std::uint16_t grey = std::uint16_t(Mov_Grey(v) * 257);
      switch (format) {
        case kMov_Grey16: p = Put(p, {grey}); break;
        case kMov_GreyAlpha32: p = Put(p, {a, grey}); break;
        case kMov_RGB48: p = Put(p, {r, g, b}); break;
        case kMov_ARGB64: p = Put(p, {a, r, g, b}); break;
        default:
          StoreBE32(p, v);
          p += 4;
          break;
      }
    }
  }
}

}  // namespace Atlas
