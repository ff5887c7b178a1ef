/*
 * Turns 32-bit pixels into channel views for display and measures the centre-weighted luminance of
 * float images. The conversion treats each pixel by itself and keeps no state. The statistics fix
 * their weights from the size at construction, gather one mean per row in AddRow and combine these
 * in Mean.
 */
#include "animator/media/vid_pixel_convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VideoImage {

namespace {

// 65793 is 0x010101, so a byte is copied into all three colours: 0x80 gives 0x808080 with alpha 0.
// A value above 255 would spill into the next channel.
std::uint32_t Grey(std::uint32_t y) { return y * 65793u; }

std::uint32_t Convert(std::uint32_t p, std::int32_t mode, const std::uint32_t* background) {
  const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (background) {
    const std::uint32_t bg = *background;
    // Adding 255 before the shift keeps the ends exact: with a = 255 the sum is v * 256 + 255 - v,
    // which gives v back, and with a = 0 the background comes back the same way.
    auto over = [a](std::uint32_t v, std::uint32_t under) { return (v * a + under * (255 - a) + 255) >> 8; };
    const std::uint32_t cr = over(r, (bg >> 16) & 0xFF), cg = over(g, (bg >> 8) & 0xFF), cb = over(b, bg & 0xFF);
    switch (mode) {
      case kVid_ViewColour: return cr << 16 | cg << 8 | cb;
      case kVid_ViewLuminance: return Grey((cr * 76 + cg * 149 + cb * 29) >> 8);
      case kVid_ViewRed: return cr << 16;
      case kVid_ViewGreen: return cg << 8;
      case kVid_ViewBlue: return cb;
      case kVid_ViewAlpha: return Grey(a);
      case kVid_ViewRedGrey: return Grey(cr);
      case kVid_ViewGreenGrey: return Grey(cg);
      case kVid_ViewBlueGrey: return Grey(cb);
      default: return p;
    }
  }
  switch (mode) {
    case kVid_ViewLuminance: return Grey((r * 76 + g * 149 + b * 29 + 255) >> 8);
    case kVid_ViewRed: return r << 16;
    case kVid_ViewGreen: return p & 0xFF00u;
    case kVid_ViewBlue: return b;
    case kVid_ViewAlpha: return Grey(a);
    case kVid_ViewRedGrey: return Grey(r);
    case kVid_ViewGreenGrey: return Grey(g);
    case kVid_ViewBlueGrey: return Grey(b);
    default: return p;  // the colour view without a background, and unknown modes
  }
}

// Weights 2^(exponent d^2) over the positions, d running from -1 towards 1;
// answers 1 / their sum.
float CentreWeights(std::int32_t count, float exponent, std::vector<float>& weights) {
  weights.assign(std::size_t(std::max(count, 0)), 0.0f);
  float sum = 0.0f;
  for (std::int32_t i = 0; i < count; ++i) {
    // For count 4, d is -1, -0.5, 0 and 0.5, so an exponent of -16 gives the weights 2^-16, 2^-4,
    // 1 and 2^-4.
    const float d = 2.0f * float(i) / float(count) - 1.0f;
    weights[std::size_t(i)] = std::pow(2.0f, exponent * d * d);
    sum += weights[std::size_t(i)];
  }
  return sum > 0.0f ? 1.0f / sum : 0.0f;
}

}  // namespace

void Vid_ConvertRow(std::uint32_t* pixels, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t rows,
                    std::int32_t mode, const std::uint32_t* background) {
  if (!pixels) return;
  auto* row = reinterpret_cast<std::uint8_t*>(pixels);
  // rowStep is in bytes, so rows may be padded, or run upwards with a negative step.
  for (std::int32_t y = 0; y < rows; ++y, row += rowStep) {
    auto* p = reinterpret_cast<std::uint32_t*>(row);
    for (std::int32_t x = 0; x < width; ++x) p[x] = Convert(p[x], mode, background);
  }
}

void Vid_ConvertRowNoBackground(std::uint32_t* pixels, std::ptrdiff_t rowStep, std::int32_t width, std::int32_t rows,
                                std::int32_t mode) {
  Vid_ConvertRow(pixels, rowStep, width, rows, mode, nullptr);
}

// The minimum stays infinite until a pixel arrives; the maximum starts just above 0, so an
// all-black image still leaves it positive.
Vid_LuminanceStats::Vid_LuminanceStats(std::int32_t width, std::int32_t height)
    : minimum(std::numeric_limits<float>::infinity()), maximum(1e-40f), width_(width), height_(height) {
  horizontalNorm_ = CentreWeights(width, exponent_, horizontalWeights_);
  verticalNorm_ = CentreWeights(height, exponent_, verticalWeights_);
  rowMeans_.assign(std::size_t(std::max(height, 0)), 0.0f);
}

void Vid_LuminanceStats::AddRow(const float* row) {
  if (!row || rowsAdded_ >= height_) return;
  float sum = 0.0f;
  for (std::int32_t i = 0; i < width_; ++i, row += 4) {
    const float l = float(0.265 * row[1] + 0.67 * row[2] + 0.065 * row[3]);
    sum += l * horizontalWeights_[std::size_t(i)];
    minimum = std::min(minimum, l);
    maximum = std::max(maximum, l);
  }
  rowMeans_[std::size_t(rowsAdded_++)] = sum * horizontalNorm_;
}

float Vid_LuminanceStats::Mean() const {
  float sum = 0.0f;
  // The norm covers the full height, so rows not yet added count as black.
  for (std::int32_t j = 0; j < rowsAdded_; ++j) sum += rowMeans_[std::size_t(j)] * verticalWeights_[std::size_t(j)];
  return sum * verticalNorm_;
}

}  // namespace VideoImage
