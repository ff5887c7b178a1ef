#include "animator/media/image_scale_copy.h"

#include <algorithm>
#include <vector>

#include "framework/draw/image_buffer.h"

namespace {

// The source pixels under destination pixel i of n: at least one.
void Span(std::int32_t i, std::int32_t n, std::int32_t sourceCount, std::int32_t& first, std::int32_t& end) {
  first = std::int32_t(std::int64_t(i) * sourceCount / n);
  end = std::max(first + 1, std::int32_t(std::int64_t(i + 1) * sourceCount / n));
}

}  // namespace

// Each destination pixel is the mean of the source pixels it covers (box
// filtering on the way down, the nearest pixel on the way up), per channel.
bool ImageScaleCopy(const ImageBuffer* source, std::uint32_t* block, std::int32_t width, std::int32_t height,
                    std::ptrdiff_t rowBytes, bool flip) {
  if (!source || !source->HasPixels() || source->GetDepth() != 32 || source->Width() < 1 || source->Height() < 1 ||
      !block || width < 1 || height < 1 || rowBytes < std::ptrdiff_t(width) * 4 || rowBytes % 4 != 0)
    return false;
  const std::int32_t sw = source->Width(), sh = source->Height();
  std::vector<std::int32_t> firstColumn(static_cast<std::size_t>(width)), endColumn(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x) Span(x, width, sw, firstColumn[std::size_t(x)], endColumn[std::size_t(x)]);
  for (std::int32_t y = 0; y < height; ++y) {
    std::int32_t top, bottom;
    Span(y, height, sh, top, bottom);
    std::uint32_t* out =
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(block) + (flip ? height - 1 - y : y) * rowBytes);
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      const std::int32_t left = firstColumn[std::size_t(x)], right = endColumn[std::size_t(x)];
      for (std::int32_t sy = top; sy < bottom; ++sy) {
        const std::uint32_t* row = source->Row32(sy);
        for (std::int32_t sx = left; sx < right; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += (row[sx] >> (8 * c)) & 0xFFu;
      }
      const std::uint64_t n = std::uint64_t(bottom - top) * std::uint64_t(right - left);
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) pixel |= std::uint32_t((sum[c] + n / 2) / n) << (8 * c);
      out[x] = pixel;
    }
  }
  return true;
}
