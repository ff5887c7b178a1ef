/*
 * Stores a frame as four floats per pixel, in the order alpha, red, green, blue, and maps it to
 * 8-bit pixels with alpha in the top byte. Both tone maps scale the colours linearly and leave
 * clamping to UnitByte; ApplyGamma is a separate pass over the 8-bit result. The luminance methods
 * work on the floats and keep NaN and infinite values from spoiling the figures.
 */
#include "animator/palettes/hd_range_image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "animator/media/vid_pixel_convert.h"
#include "framework/draw/image_buffer.h"

namespace {

// The weights add up to 1, so a grey pixel's luminance is its own value; AverageLuminance relies
// on this.
float Lum(const float* p) { return float(0.265 * p[1] + 0.67 * p[2] + 0.065 * p[3]); }

// A unit value to a byte: NaN counts as 0, and the clamp comes before the
// truncation so no conversion leaves the byte's range.
std::uint32_t UnitByte(float v) {
  v = v > 0.0f ? v : 0.0f;
  v = v < 1.0f ? v : 1.0f;
  return std::uint32_t(v * 255.0f);
}

bool Fits(const ImageBuffer& target, std::int32_t width, std::int32_t height) {
  return target.GetDepth() == 32 && target.HasPixels() && target.Width() == width && target.Height() == height;
}

}  // namespace

HDRangeImageScalar::HDRangeImageScalar(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), stride_((width + 3) & ~3) {
  // Rows are padded to a multiple of four pixels, so a width of 5 takes 8 pixels or 128 bytes.
  // Code walking Pixels() must step by RowBytes(), not by the width.
  const std::int64_t bytes = std::int64_t(stride_) * std::int64_t(height) * 16;
  if (width <= 0 || height <= 0 || bytes > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
    throw std::bad_alloc();
  // The floats start uninitialised; they must be filled before anything reads them.
  pixels_.reset(new float[std::size_t(bytes / 4)]);
}

void HDRangeImageScalar::ToneMapWindow(ImageBuffer& target, float centre, float width) const {
  // A target of another size or depth is left untouched, with no error.
  if (!Fits(target, width_, height_)) return;
  float scale = 1.0f, offset = 0.0f;
  if (width > 0.01f) {
    scale = 1.0f / width;
    // Centre 3 and width 4 cover 1 to 5: scale is 0.25 and offset -0.25, so a value of 2 becomes
    // 0.25 and then byte 63.
    offset = -(centre - width / 2.0f) * scale;
  }
  for (std::int32_t y = 0; y < height_; ++y) {
    const float* p = At(0, y);
    std::uint32_t* to = target.Row32(y);
    for (std::int32_t x = 0; x < width_; ++x, p += 4)
      to[x] = UnitByte(p[0]) << 24 | UnitByte(offset + scale * p[1]) << 16 | UnitByte(offset + scale * p[2]) << 8 |
              UnitByte(offset + scale * p[3]);
  }
}

void HDRangeImageScalar::ToneMapRange(ImageBuffer& target, float lo, float hi) const {
  if (!Fits(target, width_, height_)) return;
  const float span = hi - lo;
  // Written as a negated comparison so that a NaN span also counts as flat, as do reversed and
  // infinite ranges.
  const bool flat = !(span > 0.0f) || !std::isfinite(span);
  const float scale = flat ? 0.0f : 1.0f / span;
  auto byte = [&](float v) { return flat ? std::uint32_t(128) : UnitByte((v - lo) * scale); };
  for (std::int32_t y = 0; y < height_; ++y) {
    const float* p = At(0, y);
    std::uint32_t* to = target.Row32(y);
    for (std::int32_t x = 0; x < width_; ++x, p += 4)
      to[x] = 0xFF000000u | byte(p[1]) << 16 | byte(p[2]) << 8 | byte(p[3]);
  }
}

void HDRangeImageScalar::GetPixel(std::int32_t column, std::int32_t row, float* red, float* green, float* blue,
                                  float* alpha) const {
  // Outside the image the outputs keep what the caller had in them.
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return;
  const float* p = At(column, row);
  if (alpha) *alpha = p[0];
  if (red) *red = p[1];
  if (green) *green = p[2];
  if (blue) *blue = p[3];
}

void HDRangeImageScalar::SetPixel(std::int32_t column, std::int32_t row, float red, float green, float blue,
                                  float alpha) {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return;
  float* p = const_cast<float*>(At(column, row));
  p[0] = alpha;
  p[1] = red;
  p[2] = green;
  p[3] = blue;
}

// Infinite and NaN pixels of a render are shown clamped; counted, they would
// leave the rest of the frame no range and no mean to be exposed by.
void HDRangeImageScalar::LuminanceRange(float& minimum, float& maximum) const {
  minimum = std::numeric_limits<float>::infinity();
  // Starts just above zero, so a black frame gives 0 and 1e-40, not two equal ends.
  maximum = 1e-40f;
  bool any = false;
  for (std::int32_t y = 0; y < height_; ++y) {
    const float* p = At(0, y);
    for (std::int32_t x = 0; x < width_; ++x, p += 4) {
      const float l = Lum(p);
      if (!std::isfinite(l)) continue;
      any = true;
      minimum = std::min(minimum, l);
      maximum = std::max(maximum, l);
    }
  }
  if (!any) minimum = maximum = 0.0f;
}

float HDRangeImageScalar::Luminance(std::int32_t column, std::int32_t row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return 0.0f;
  return Lum(At(column, row));
}

float HDRangeImageScalar::AverageLuminance(float* minimum, float* maximum) const {
  float lo = 0, hi = 0;
  bool ranged = false;
  VideoImage::Vid_LuminanceStats stats(width_, height_);
  std::vector<float> clamped;
  for (std::int32_t y = 0; y < height_; ++y) {
    const float* row = At(0, y);
    bool finite = true;
    for (std::int32_t x = 0; x < width_ && finite; ++x) finite = std::isfinite(Lum(row + 4 * x));
    if (!finite) {
      // The range takes a pass over the whole frame, so it is computed only at the first row that
      // needs it, and once.
      if (!ranged) LuminanceRange(lo, hi), ranged = true;
      // The row as it is shown: NaN and -Inf at the low end, +Inf at the high.
      clamped.assign(row, row + std::size_t(width_) * 4);
      for (std::int32_t x = 0; x < width_; ++x) {
        float* p = &clamped[std::size_t(x) * 4];
        const float l = Lum(p);
        // Comparing NaN with 0 is false, so NaN takes the low end. With all three colours set
        // alike, the pixel's luminance is that same end. Only the copied row changes, not the
        // image.
        if (!std::isfinite(l)) p[1] = p[2] = p[3] = l > 0 ? hi : lo;
      }
      row = clamped.data();
    }
    stats.AddRow(row);
  }
  if (minimum) *minimum = stats.minimum;
  if (maximum) *maximum = stats.maximum;
  return stats.Mean();
}

void MakeGammaTable(float exponent, std::int32_t count, std::uint8_t* table) {
  // Fewer than two entries would divide by zero below.
  if (count < 2 || !table) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const double v = std::pow(double(i) / double(count - 1), double(exponent)) * 255.0;
    // Truncates rather than rounds: exponent 0.5 with 256 entries turns 64 into 127.7, stored as
    // 127. A negative exponent makes entry 0 infinite, which is stored as 0.
    table[i] = std::uint8_t(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 255.0));
  }
}

void ApplyGamma(ImageBuffer& image, float exponent) {
  if (image.GetDepth() != 32 || !image.HasPixels()) return;
  std::uint8_t t[256];
  // One table serves all three colours, so pow runs 256 times whatever the image's size.
  MakeGammaTable(exponent, 256, t);
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* p = image.Row32(y);
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t v = p[x];
      p[x] = (v & 0xFF000000u) | std::uint32_t(t[(v >> 16) & 0xFF]) << 16 | std::uint32_t(t[(v >> 8) & 0xFF]) << 8 |
             t[v & 0xFF];
    }
  }
}
