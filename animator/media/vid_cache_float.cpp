#include "animator/media/vid_cache_float.h"

#include <algorithm>
#include <cstring>

#include "animator/media/vid_engine_reader.h"

namespace VideoImage {

namespace {

constexpr float kLargest = 1000000.0f;

}  // namespace

bool Vid_CacheFloat::NextRow() {
  if (!HasPixels() || row_ < 0 || row_ >= bounds_.Height()) return false;
  const std::int32_t width = bounds_.Width();
  scratch_.resize(std::size_t(width) * 4);
  PixelsFloat(0, row_, width, scratch_.data());
  for (std::int32_t x = 0; x < width; ++x) {
    float* p = &scratch_[std::size_t(x) * 4];
    if (clampRows_)
      for (int c = 0; c < 4; ++c) p[c] = Vid_ClampFloat(p[c], kLargest);
    if (rangeState_ != kFixed) WidenRange(p[1], p[2], p[3]);
  }
  ++row_;
  return true;
}

void Vid_CacheFloat::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (rowStep <= 0) return;
  const std::size_t bytes = std::min<std::size_t>(std::size_t(rowStep), std::size_t(bounds_.Width()) * 16);
  for (; count > 0 && NextRow(); --count, rows = Vid_NextRow(rows, rowStep)) std::memcpy(rows, scratch_.data(), bytes);
}

void Vid_CacheFloat::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (rowStep <= 0) return;
  const std::int32_t pixels = std::int32_t(std::min<std::ptrdiff_t>(rowStep / 4, bounds_.Width()));
  for (; count > 0 && NextRow(); --count, rows = Vid_NextRow(rows, rowStep)) {
    for (std::int32_t x = 0; x < pixels; ++x) {
      const float* p = &scratch_[std::size_t(x) * 4];
      ToWord(rows[x], p[1], p[2], p[3], p[0]);
    }
  }
}

bool Vid_CacheFloat::Clip(std::int32_t x, std::int32_t y, std::int32_t& count) const {
  if (!HasPixels() || x < 0 || y < 0 || x >= bounds_.Width() || y >= bounds_.Height()) return false;
  count = std::min(count, bounds_.Width() - x);
  return count > 0;
}

void Vid_CacheFloat::ReadPixelsFloat(float* out, std::int32_t x, std::int32_t y, std::int32_t count) {
  if (Clip(x, y, count)) PixelsFloat(x, y, count, out);
}

void Vid_CacheFloat::ReadPixels(std::uint32_t* out, std::int32_t x, std::int32_t y, std::int32_t count) {
  if (!Clip(x, y, count)) return;
  std::vector<float> floats(std::size_t(count) * 4);
  PixelsFloat(x, y, count, floats.data());
  for (std::int32_t i = 0; i < count; ++i) {
    const float* p = &floats[std::size_t(i) * 4];
    out[i] = PlainWord(Vid_ClampFloat(p[0], 1.0f), Vid_ClampFloat(p[1], 1.0f), Vid_ClampFloat(p[2], 1.0f),
                       Vid_ClampFloat(p[3], 1.0f));
  }
}

}  // namespace VideoImage
