#include "base/movie/mov_buffer_world.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/movie/mov_jpeg.h"

namespace Atlas {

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
      switch (format) {
        case kMov_Grey16:
          StoreBE16(p, std::uint16_t(Mov_Grey(v) * 257));
          p += 2;
          break;
        case kMov_GreyAlpha32:
          StoreBE16(p, a);
          StoreBE16(p + 2, std::uint16_t(Mov_Grey(v) * 257));
          p += 4;
          break;
        case kMov_RGB48:
          StoreBE16(p, r);
          StoreBE16(p + 2, g);
          StoreBE16(p + 4, b);
          p += 6;
          break;
        case kMov_ARGB64:
          StoreBE16(p, a);
          StoreBE16(p + 2, r);
          StoreBE16(p + 4, g);
          StoreBE16(p + 6, b);
          p += 8;
          break;
        default:
          StoreBE32(p, v);
          p += 4;
          break;
      }
    }
  }
}

}  // namespace Atlas
