#include "animator/media/vid_cache.h"

#include <algorithm>
#include <cstring>

#include "framework/draw/image_buffer.h"

namespace VideoImage {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

void Vid_Cache::WidenRange(float r, float g, float b) {
  const float lo = std::min({r, g, b}), hi = std::max({r, g, b});
  if (rangeState_ == kNoRange) {
    rangeMin_ = lo;
    rangeMax_ = hi;
    rangeState_ = kWidening;
  } else if (rangeState_ == kWidening) {
    rangeMin_ = std::min(rangeMin_, lo);
    rangeMax_ = std::max(rangeMax_, hi);
  }
}

bool Vid_Cache::GetRange(float& minimum, float& maximum) const {
  if (rangeState_ != kFixed) return false;
  minimum = rangeMin_;
  maximum = rangeMax_;
  return true;
}

void Vid_Cache::SetMarkers(float low, float high, const std::uint8_t lowMarker[4], const std::uint8_t highMarker[4]) {
  lowThreshold_ = low;
  highThreshold_ = high;
  std::copy_n(lowMarker, 4, lowMarker_);
  std::copy_n(highMarker, 4, highMarker_);
}

std::uint32_t Vid_Cache::PlainWord(float a, float r, float g, float b) {
  auto byte = [](float v) { return std::uint32_t(Clamp01(v) * 255.0f); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::uint32_t Vid_Cache::MarkerWord(const std::uint8_t marker[4], float r, float g, float b) {
  const std::uint32_t alpha = marker[0];
  if (alpha == 255) return 0xFF000000u | std::uint32_t(marker[1]) << 16 | std::uint32_t(marker[2]) << 8 | marker[3];
  auto blend = [alpha](std::uint8_t channel, float v) {
    return std::uint32_t(float(alpha) * float(channel) / 255.0f + float(255 - alpha) * Clamp01(v));
  };
  return 0xFF000000u | blend(marker[1], r) << 16 | blend(marker[2], g) << 8 | blend(marker[3], b);
}

void Vid_Cache::ToWord(std::uint32_t& out, float r, float g, float b, float a) const {
  const float l = std::max({r, g, b});
  if (lowThreshold_ > 0.0f && l < lowThreshold_) {
    out = MarkerWord(lowMarker_, r, g, b);
  } else if (highThreshold_ > 0.0f && highThreshold_ < l - 0.0001f) {
    out = MarkerWord(highMarker_, r, g, b);
  } else {
    out = PlainWord(a, r, g, b);
  }
}

bool Vid_Cache::HasUser(std::uint32_t id) const { return std::find(users_.begin(), users_.end(), id) != users_.end(); }

void Vid_Cache::AddUser(std::uint32_t id) {
  if (!HasUser(id)) users_.push_back(id);
}

bool Vid_Cache::RemoveUser(std::uint32_t id) {
  auto it = std::find(users_.begin(), users_.end(), id);
  if (it == users_.end()) return false;
  users_.erase(it);
  return true;
}

Vid_CacheImage::Vid_CacheImage() = default;
Vid_CacheImage::~Vid_CacheImage() = default;

void Vid_CacheImage::SetImage(std::unique_ptr<ImageBuffer> image) {
  image_ = std::move(image);
  bounds_ = image_ ? image_->GetRect() : FWRect();
}

void Vid_CacheImage::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!image_ || !image_->HasPixels() || row_ < 0 || rowStep <= 0) return;
  const std::size_t bytes = std::size_t(std::min<std::ptrdiff_t>(rowStep, std::ptrdiff_t(image_->Width()) * 4));
  auto* out = reinterpret_cast<std::uint8_t*>(rows);
  for (; count > 0 && row_ < image_->Height(); --count, ++row_, out += rowStep)
    std::memcpy(out, image_->Row32(row_), bytes);
}

void Vid_CacheImage::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!image_ || !image_->HasPixels() || row_ < 0 || rowStep <= 0) return;
  const std::int32_t pixels = std::int32_t(std::min<std::ptrdiff_t>(rowStep / 16, image_->Width()));
  auto* out = reinterpret_cast<std::uint8_t*>(rows);
  for (; count > 0 && row_ < image_->Height(); --count, ++row_, out += rowStep) {
    const std::uint32_t* in = image_->Row32(row_);
    float* f = reinterpret_cast<float*>(out);
    for (std::int32_t x = 0; x < pixels; ++x, f += 4) {
      const std::uint32_t p = in[x];
      f[0] = float(p >> 24) * (1.0f / 255.0f);
      f[1] = float((p >> 16) & 0xFF) * (1.0f / 255.0f);
      f[2] = float((p >> 8) & 0xFF) * (1.0f / 255.0f);
      f[3] = float(p & 0xFF) * (1.0f / 255.0f);
    }
  }
}

const std::uint32_t* Vid_CacheImage::PixelsAt(std::int32_t x, std::int32_t y, std::int32_t& count) const {
  if (!image_ || !image_->HasPixels() || x < 0 || y < 0 || x >= image_->Width() || y >= image_->Height())
    return nullptr;
  count = std::min(count, image_->Width() - x);
  return count > 0 ? image_->Row32(y) + x : nullptr;
}

void Vid_CacheImage::ReadPixels(std::uint32_t* out, std::int32_t x, std::int32_t y, std::int32_t count) {
  if (const std::uint32_t* in = PixelsAt(x, y, count)) std::copy_n(in, count, out);
}

void Vid_CacheImage::ReadPixelsFloat(float* out, std::int32_t x, std::int32_t y, std::int32_t count) {
  const std::uint32_t* in = PixelsAt(x, y, count);
  if (!in) return;
  for (std::int32_t i = 0; i < count; ++i, out += 4) {
    out[0] = float(in[i] >> 24);
    out[1] = float((in[i] >> 16) & 0xFF);
    out[2] = float((in[i] >> 8) & 0xFF);
    out[3] = float(in[i] & 0xFF);
  }
}

}  // namespace VideoImage
