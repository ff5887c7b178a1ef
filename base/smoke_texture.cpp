/*
 * Evaluates smoke density from a prepared record and draws it as grey pixels in slices. A record
 * must pass the normaliser once before it is evaluated, since the evaluators rely on the flags,
 * threshold and scale it derives. A point then goes through the transform, the noise, the shaping
 * and the floor, in that order. The preview holds its own copy of the parameters and a next-row
 * counter, which setting parameters rewinds and stepping advances.
 */
#include "base/smoke_texture.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/noise.h"

namespace Atlas {

// Not repeatable: density 0.25 becomes threshold 0.75 and scale 4, and a second call would read
// 0.75 as a density and multiply the frequency again.
void SmokeTextureNormalise(SmokeTextureRecord* s) {
  const float density = s->lowThreshold;
  if (density > 0) {
    const float d = std::min(density, 1.0f);
    s->lowThreshold = 1 - d;
    s->scale = 1 / d;
  } else {
    // Without density the threshold is 1, so only raw noise above 1 would show.
    s->lowThreshold = 1;
    s->scale = 1;
  }
  // Clears the derived bits so stale ones in the input cannot survive; the marble bit is the
  // caller's and stays.
  s->flags &= ~(kSmokeTextureSampled | kSmokeTextureFloor | kSmokeTexturePowerCurve | kSmokeTextureNegativeExponent |
                kSmokeTextureMinusOne);
  if (!(s->amplitude > 0)) s->flags &= ~kSmokeTextureMarble;
  if (s->samplesPerUnit != 1 && s->samplesPerUnit != -1) s->flags |= kSmokeTextureSampled;
  // Tested before the sign is dropped below, after which -1 and 1 look the same.
  if (s->samplesPerUnit == -1) s->flags |= kSmokeTextureMinusOne;
  // The most negative count has no positive twin: it stays the largest.
  s->samplesPerUnit = s->samplesPerUnit < 0 ? (s->samplesPerUnit == INT32_MIN ? INT32_MAX : -s->samplesPerUnit)
                                            : s->samplesPerUnit;
  if (s->exponent < 0) {
    s->flags |= kSmokeTextureNegativeExponent;
    s->exponent = -s->exponent;
  }
  // An exponent of -2 becomes 2 with both flags set. With -1 the curve stays off, as a power of 1
  // changes nothing.
  if (s->exponent > 0 && s->exponent != 1) s->flags |= kSmokeTexturePowerCurve;
  // Tested before clamping, so a negative floor sets the flag too; it then clamps to 0, which
  // leaves densities as they are.
  if (s->floor != 0) s->flags |= kSmokeTextureFloor;
  s->floor = std::clamp(s->floor, 0.0f, 1.0f);
  s->frequency *= 6.2831855f;
}

// With threshold 0.75 and scale 4, raw 0.9 gives 0.6. A raw value that is not a number gives 0.
float SmokeTextureShape(const SmokeTextureRecord* s, float raw) {
  float v = raw - s->lowThreshold;
  if (!(v > 0)) return 0;
  v *= s->scale;
  // Also keeps 1 - v from going negative as the base of the power below.
  if (v > 1) return 1;
  // For v 0.5 and exponent 2 the negative form gives 0.25, the other 0.75.
  if (s->flags & kSmokeTexturePowerCurve)
    v = s->flags & kSmokeTextureNegativeExponent ? std::pow(v, s->exponent) : 1 - std::pow(1 - v, s->exponent);
  return v;
}

float SmokeTextureNoise(const float* table, const SmokeTextureRecord* s, double x, double y, double z) {
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
  if (s->flags & kSmokeTextureMarble)
    return MarbleNoise(table, fx, fy, fz, s->gain, s->frequency + fy, s->marbleTurbulence, s->amplitude, s->octaves,
                       s->lastOctave);
  // No octaves at all: the noise's middle value.
  if (s->lastOctave <= 0) return 0.5f;
  return FractalNoise(table, fx, fy, fz, s->gain, s->amplitude, s->octaves, s->lastOctave);
}

// Squeezes 0 to 1 into floor to 1: floor 0.2 turns 0 into 0.2, 0.5 into 0.6 and leaves 1.
float SmokeTextureFloor(const SmokeTextureRecord* s, float m) {
  return s->flags & kSmokeTextureFloor ? m + (1 - m) * s->floor : m;
}

void SmokeTextureTransform(const SmokeTextureRecord* s, double x, double y, double z, double out[3]) {
  const auto& m = s->transform;
  for (int k = 0; k < 3; ++k) out[k] = x * m[0][k] + y * m[1][k] + z * m[2][k] + m[3][k];
}

float SmokeTextureAt(const float* table, const SmokeTextureRecord* s, double x, double y, double z) {
  double p[3];
  SmokeTextureTransform(s, x, y, z, p);
  return SmokeTextureFloor(s, SmokeTextureShape(s, SmokeTextureNoise(table, s, p[0], p[1], p[2])));
}

void SmokeParamsNormalise(SmokeTextureParams* params) {
  if (params) SmokeTextureNormalise(&params->texture);
}

// Draws into pixels it does not own, so the caller must keep them alive as long as the preview.
class SmokePreview {
 public:
  // Starting at the bottom makes a new preview count as done until Set rewinds it.
  SmokePreview(const FWRect& area, std::uint32_t* pixels, std::int32_t rowBytes)
      : area_(area), pixels_(pixels), rowBytes_(rowBytes), nextRow_(area.bottom) {}

  // Writes zero in all four bytes, while drawn pixels have the top byte full. The next row is
  // kept, so stepping goes on where it was.
  void Clear() {
    if (!pixels_ || area_.IsEmpty()) return;
    for (int r = area_.top; r < area_.bottom; ++r) std::fill_n(Row(r), area_.Width(), 0u);
  }
  void Set(const SmokeTextureParams& params, std::int32_t rows) {
    params_ = params;
    rows_ = std::max(rows, 1);
    nextRow_ = area_.top;
  }
  // Without a table it returns false although rows may remain, so false alone does not mean
  // finished.
  bool Step(const float* table) {
    if (!table || !pixels_ || Done()) return false;
    const int width = area_.Width(), height = area_.Height();
    const SmokeTextureParams& p = params_;
    const double z = p.offset[2] * p.depthScale;
    const std::int32_t end = std::min<std::int32_t>(area_.bottom, nextRow_ + rows_);
    for (; nextRow_ < end; ++nextRow_) {
      const double y = (height / 2.0 - (nextRow_ - area_.top) + p.offset[1]) * p.axisScale[1];
      std::uint32_t* out = Row(nextRow_);
      for (int c = 0; c < width; ++c) {
        const double x = (c - width / 2.0 + p.offset[0]) * p.axisScale[0];
        const float g = SmokeTextureAt(table, &p.texture, x, y, z);
        // Not a number shows as no smoke.
        const std::uint32_t grey = g > 0 ? std::uint32_t(std::min(g, 1.0f) * 255) : 0;
        // The same grey goes in three bytes: 0.5 gives 127, hence 0xFF7F7F7F.
        out[c] = 0xFF000000u | grey << 16 | grey << 8 | grey;
      }
    }
    return true;
  }
  bool Done() const { return nextRow_ >= area_.bottom; }

 private:
  // Rows are numbered in area coordinates, the top one at pixels_. The stride is in bytes, hence
  // the step through a byte pointer.
  std::uint32_t* Row(int r) const {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels_) +
                                            std::ptrdiff_t(r - area_.top) * rowBytes_);
  }

  SmokeTextureParams params_{};
  FWRect area_;
  std::uint32_t* pixels_;
  std::int32_t rowBytes_;
  std::int32_t rows_ = 1;
  std::int32_t nextRow_;
};

// Defined here because deleting needs the complete class, which the header only declares.
void SmokePreviewFree::operator()(SmokePreview* preview) const { delete preview; }

SmokePreviewPtr SmokePreviewNew(const FWRect& area, std::uint32_t* pixels, std::int32_t rowBytes) {
  SmokePreviewPtr preview(new (std::nothrow) SmokePreview(area, pixels, rowBytes));
  if (preview) preview->Clear();
  return preview;
}

void SmokePreviewClear(SmokePreview* preview) {
  if (preview) preview->Clear();
}

void SmokePreviewSetParams(SmokePreview* preview, const SmokeTextureParams& params, std::int32_t rowsPerStep) {
  if (preview) preview->Set(params, rowsPerStep);
}

bool SmokePreviewStep(SmokePreview* preview, const float* table) { return preview && preview->Step(table); }

// No preview counts as done, so a loop waiting for the end stops.
bool SmokePreviewDone(const SmokePreview* preview) { return !preview || preview->Done(); }

}  // namespace Atlas
