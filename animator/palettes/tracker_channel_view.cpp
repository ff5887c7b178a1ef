#include "animator/palettes/tracker_channel_view.h"

#include "framework/draw/image_buffer.h"

namespace {

std::uint32_t Pixel(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

std::uint32_t Over(std::uint32_t c, std::uint32_t alpha, std::uint32_t background) {
  return (c * alpha + background * (255 - alpha)) / 255;
}

}  // namespace

void TrackerApplyChannelView(ImageBuffer& image, const TrackerChannelView& view) {
  if (!image.HasPixels() || image.GetDepth() != 32) return;
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* row = image.Row32(y);
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (view.hasBackground) {
        r = Over(r, a, view.background[2]);
        g = Over(g, a, view.background[1]);
        b = Over(b, a, view.background[0]);
      }
      auto single = [&](std::uint32_t v, int place) {
        if (view.grey) return Pixel(255, v, v, v);
        return Pixel(255, place == 2 ? v : 0, place == 1 ? v : 0, place == 0 ? v : 0);
      };
      switch (view.mode) {
        case kTrackerLuminance: {
          const std::uint32_t l = (76 * r + 149 * g + 29 * b + 255) / 256;
          row[x] = Pixel(255, l, l, l);
          break;
        }
        case kTrackerRed: row[x] = single(r, 2); break;
        case kTrackerGreen: row[x] = single(g, 1); break;
        case kTrackerBlue: row[x] = single(b, 0); break;
        case kTrackerAlpha: row[x] = Pixel(255, a, a, a); break;
        default: row[x] = Pixel(255, r, g, b); break;
      }
    }
  }
}
