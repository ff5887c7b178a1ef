/*
 * Rewrites a 32-bit image in place, pixel by pixel, and keeps the menu's commands and check marks
 * in step with the view that drives the rewrite. Each pixel is split into channels, blended with
 * the background if asked, then packed again with alpha 255, so a second pass over the same image
 * no longer finds the source's alpha. The two menu functions rely on the mode values 3 to 6
 * running in menu order.
 */
#include "animator/palettes/tracker_channel_view.h"

#include "framework/draw/image_buffer.h"

namespace {

std::uint32_t Pixel(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// Rounds down: 200 at alpha 128 over 0 gives 25600 / 255 = 100.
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
      // The background is stored blue first, so red takes index 2. The blend leaves a alone, so
      // the alpha mode shows the source's alpha with or without a background.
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
          // Adding 255 makes the division round up; the weights sum to 254, so the result fits a
          // byte. Pure green gives 38250 / 256 = 149.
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

bool TrackerChannelChoice(std::int32_t command, TrackerChannelView& view) {
  switch (command) {
    case 1: view.hasBackground = !view.hasBackground; return true;
    case 2: view.grey = !view.grey; return true;
    case 4: view.mode = kTrackerColour; return true;
    case 5: view.mode = kTrackerLuminance; return true;
    // Command 8 becomes mode 4, green.
    case 7: case 8: case 9: case 10: view.mode = command - 4; return true;
    default: return false;
  }
}

bool TrackerChannelMarked(const TrackerChannelView& view, std::int32_t entry) {
  if (entry == 0) return view.hasBackground;
  if (entry == 1) return view.grey;
  // Entry n is command n + 1.
  if (entry == 3) return view.mode == kTrackerColour;
  if (entry == 4) return view.mode == kTrackerLuminance;
  // Entry 7 stands for command 8, so it is checked in mode 4.
  return entry >= 6 && entry <= 9 && view.mode == entry - 3;
}
