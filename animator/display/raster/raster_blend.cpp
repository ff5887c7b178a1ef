// Texture blend modes: a sample laid over a colour like an image layer.
#include <algorithm>
#include <cmath>

#include "animator/display/raster/raster_internal.h"
#include "base/pixel_utils.h"

namespace {

// The weights add up to 1, so adding one amount to all three channels raises the luminance by just
// that amount; ZRasterSetLuminance relies on it.
constexpr float kWeights[3] = {0.299f, 0.587f, 0.114f};

float Luminance(const float c[3]) { return kWeights[0] * c[0] + kWeights[1] * c[1] + kWeights[2] * c[2]; }

bool Finite(const float c[3]) { return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]); }

// In place: red, green, blue to hue (sixths), saturation, value.
void ToHsv(float c[3]) { RGBToHSV(c[0], c[1], c[2]); }

// r := the colour of a hue, saturation and value shifted to a luminance;
// unchanged when the values are out of reach.
void HsvAtLuminance(float r[3], float hue, float saturation, float value, float luminance) {
  // Phrased as a negated range test so that a NaN hue fails it too; r then keeps what the caller
  // put there, the colour beneath.
  if (!(hue >= 0.0f && hue <= 12.0f) || !std::isfinite(saturation) || !std::isfinite(value)) return;
  float c[3] = {hue, saturation, value};
  HSVToRGB(c[0], c[1], c[2]);
  r[0] = c[0], r[1] = c[1], r[2] = c[2];
  ZRasterSetLuminance(r, luminance);
}

// d is the colour beneath and t the sample, one channel at a time. Modes 2 and 4 are the same
// curve with d and t exchanged.
float Channel(int mode, float d, float t) {
  switch (mode) {
    case 0:
      return d * t;
    case 1:
      return d + t - d * t;
    case 2:
      return d <= 0.5f ? 2.0f * d * t : t + (2.0f * d - 1.0f) * (1.0f - t);
    case 3: {
      // Both halves give d at t = 0.5, so the curve has no step there; at t = 1 the second gives
      // the root of d.
      if (t <= 0.5f) return d * (d + 2.0f * t * (1.0f - d));
      const float root = std::sqrt(d);
      return root * (2.0f * root * (1.0f - t) + 2.0f * t - 1.0f);
    }
    case 4:
      return t <= 0.5f ? 2.0f * d * t : d + (2.0f * t - 1.0f) * (1.0f - d);
    case 5:
      // Dividing brightens: d = 0.25 and t = 0.5 give 0.5. A t of 1 would divide by zero, so it is
      // handled apart, with a nearly black d staying black.
      if (t < 1.0f) return std::min(d / (1.0f - t), 1.0f);
      return d < 0.00001f ? 0.0f : t;
    case 6:
      if (t > 0.0f) return std::max(1.0f - (1.0f - d) / t, 0.0f);
      return d > 0.9999f ? 1.0f : t;
    case 7:
      return std::min(d, t);
    case 8:
      return std::max(d, t);
    case 9:
      return std::fabs(d - t);
    case 10:
      return d + t - 2.0f * d * t;
    default:
      return std::min(d + t, 1.0f);  // 15, add
  }
}

}  // namespace

void ZRasterSetLuminance(float colour[3], float luminance) {
  const float current = Luminance(colour);
  if (luminance < current) {
    const float s = luminance / current;
    for (int i = 0; i < 3; ++i) colour[i] *= s;
    return;
  }
  // Equal luminances and NaN end here with the colour unchanged.
  if (!(luminance > current)) return;
  const float e = luminance - current;
  float& r = colour[0];
  float& g = colour[1];
  float& b = colour[2];
  // The largest channel x and the other two, y and z, with z the one that
  // wins ties for the larger.
  const int x = r > g && r > b ? 0 : (g > r && g > b ? 1 : 2);
  const int y = x == 0 ? 1 : 0, z = x == 2 ? 1 : 2;
  if (e <= 1.0f - colour[x]) {
    for (int i = 0; i < 3; ++i) colour[i] += e;
    return;
  }
  const float lift = 1.0f - colour[x];
  for (int i = 0; i < 3; ++i) colour[i] += lift;
  // The largest channel has reached 1, so the other two carry what is left. Raising (0.8, 0.2,
  // 0.4) by 0.3 lifts all by 0.2, then green and blue by 0.1 / 0.701, giving about (1, 0.543,
  // 0.743).
  const float rest = e - lift, restWeight = 1.0f - kWeights[x];
  const float share = rest / restWeight;
  const int p = colour[y] > colour[z] ? y : z, q = p == y ? z : y;
  if (colour[p] + share <= 1.0f) {
    colour[y] += share, colour[z] += share;
    return;
  }
  // q follows p up to 1, then takes the rest of the luminance alone.
  const float toTop = 1.0f - colour[p];
  // Raising q by 1 adds only kWeights[q] to the luminance, hence the division by that weight.
  colour[q] = std::min(colour[q] + toTop + (rest - toTop * restWeight) / kWeights[q], 1.0f);
  colour[p] = 1.0f;
}

void ZRasterBlendTexel(float colour[3], float alpha, const float sample[3], std::int32_t mode) {
  if (!(alpha > 0.0f)) return;
  float t[3] = {sample[0], sample[1], sample[2]};
  if (mode & 0x1000) t[0] = t[1] = t[2] = Luminance(t);
  float r[3] = {t[0], t[1], t[2]};
  if (mode & 0x8000) {
    // Bits 8 to 11 choose the mode, so 0x8500 is mode 5. Without bit 0x8000 the sample simply
    // replaces the colour, subject to alpha.
    const int blend = (mode >> 8) & 15;
    if (blend <= 10 || blend == 15) {
      for (int i = 0; i < 3; ++i) r[i] = Channel(blend, colour[i], t[i]);
    } else if (!Finite(colour) || !Finite(t)) {
      for (int i = 0; i < 3; ++i) r[i] = colour[i];
    } else if (blend == 11) {
      float th[3] = {t[0], t[1], t[2]};
      ToHsv(th);
      const float lum = Luminance(colour);
      // A grey sample has no hue to give, so the result is the grey of the colour's luminance.
      if (th[1] == 0.0f) {
        r[0] = r[1] = r[2] = lum;
      } else {
        float dh[3] = {colour[0], colour[1], colour[2]};
        ToHsv(dh);
        for (int i = 0; i < 3; ++i) r[i] = colour[i];
        HsvAtLuminance(r, th[0], dh[1], dh[2], lum);
      }
    } else if (blend == 12) {
      const float k = std::max({t[0], t[1], t[2]}) / std::max({colour[0], colour[1], colour[2]});
      float th[3] = {t[0], t[1], t[2]}, dh[3] = {colour[0], colour[1], colour[2]};
      ToHsv(th);
      ToHsv(dh);
      for (int i = 0; i < 3; ++i) r[i] = colour[i];
      // A grey colour stays grey, having no hue to saturate; otherwise k caps the saturation where
      // the sample is much darker than the colour.
      HsvAtLuminance(r, dh[0], dh[1] == 0.0f ? 0.0f : std::min(th[1], k), dh[2], Luminance(colour));
    } else if (blend == 13) {
      ZRasterSetLuminance(r, Luminance(colour));
    } else {
      for (int i = 0; i < 3; ++i) r[i] = colour[i];
      ZRasterSetLuminance(r, Luminance(t));
    }
  }
  // Full alpha takes r directly, so no rounding of the mix creeps in and an alpha above 1 can't
  // overshoot.
  for (int i = 0; i < 3; ++i) colour[i] = alpha >= 1.0f ? r[i] : colour[i] + (r[i] - colour[i]) * alpha;
}
