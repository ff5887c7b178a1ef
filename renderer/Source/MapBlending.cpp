// Map results on a sample: channel targets, blend modes, coverage and
// reactive maps.
#include "renderer/Source/MapBlending.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/MapShading.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

constexpr std::uint32_t kCoverage = 1u << 7;
constexpr std::uint32_t kGrey = 1u << 12;
constexpr std::uint32_t kBlending = 1u << 15;
// Slot 32 lies just past the slots that channels 0 to 31 can name, so it has no bit in the 32-bit
// reactiveMask and must not be shifted into it.
constexpr int kBaseSlot = 32;

float Luminance(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }
float Luminance(const float c[3]) { return Luminance(c[0], c[1], c[2]); }

std::uint32_t Channel(std::uint32_t mode) { return mode & 0x1F; }
// 1 stores the result as a source for later maps, 2 and 3 scale the amount by such a source, and 0
// applies the result unscaled.
std::uint32_t ReactiveMode(std::uint32_t reactive) { return (reactive >> 2) & 3; }

// The source slot a channel's results are kept in.
int SlotOf(std::uint32_t channel) {
  // Some channels share a slot: 11 uses that of 10, 27 that of 1, and 6 that of 16. A source
  // stored by one therefore replaces, and answers for, its partner's.
  switch (channel) {
    case 11: return 10;
    case 27: return 1;
    case 6: return 16;
    default: return int(channel);
  }
}

// One component of a blend mode (0 to 10, 15).
float BlendComponent(std::uint32_t blend, float s, float t) {
  // s is the map's value and t the one already on the sample. Modes 5 and 6 test s first because
  // they divide by 1 - s and by s. In mode 3 both halves give t at s = 0.5, so there is no jump
  // where they meet.
  switch (blend) {
    case 0: return s * t;
    case 1: return s + t - s * t;
    case 2: return t <= 0.5f ? 2 * s * t : s + (1 - s) * (2 * t - 1);
    case 3: return s <= 0.5f ? (2 * s * (1 - t) + t) * t : std::sqrt(t) * (2 * std::sqrt(t) * (1 - s) - 1 + 2 * s);
    case 4: return s <= 0.5f ? 2 * s * t : t + (1 - t) * (2 * s - 1);
    case 5: return s < 1 ? std::min(t / (1 - s), 1.0f) : (t < 0.00001f ? 0 : s);
    case 6: return s > 0 ? std::max(1 - (1 - t) / s, 0.0f) : (t > 0.9999f ? 1 : s);
    case 7: return std::min(s, t);
    case 8: return std::max(s, t);
    case 9: return std::fabs(s - t);
    case 10: return t + (1 - 2 * t) * s;
    default: return std::min(s + t, 1.0f);
  }
}

float Saturation(const float c[3]) {
  float h = c[0], s = c[1], v = c[2];
  RGBToHSVR(&h, &s, &v);
  return s;
}

// The colour blend modes 11 to 14, which work on whole colours.
void BlendWhole(std::uint32_t blend, const float s[3], const float t[3], float x[3]) {
  const float targetLuminance = Luminance(t);
  switch (blend) {
    case 11: {  // hue
      float src[3] = {s[0], s[1], s[2]}, dst[3] = {t[0], t[1], t[2]};
      RGBToHSVR(&src[0], &src[1], &src[2]);
      // A source with no saturation has no hue to give, so the target turns grey at its own
      // luminance.
      if (src[1] == 0) {
        x[0] = x[1] = x[2] = targetLuminance;
        return;
      }
      RGBToHSVR(&dst[0], &dst[1], &dst[2]);
      x[0] = src[0], x[1] = dst[1], x[2] = dst[2];
      HSVToRGBR(&x[0], &x[1], &x[2]);
      break;
    }
    case 12: {  // saturation
      float dst[3] = {t[0], t[1], t[2]};
      RGBToHSVR(&dst[0], &dst[1], &dst[2]);
      // The source's saturation is capped by the ratio of the largest components, so a dark source
      // colours a bright target less: maxima of 0.2 and 0.8 allow at most 0.25. A black target
      // takes saturation 0, which also avoids dividing by zero.
      const float tmax = std::max({t[0], t[1], t[2]}), smax = std::max({s[0], s[1], s[2]});
      x[0] = dst[0], x[1] = tmax > 0 ? std::min(smax / tmax, Saturation(s)) : 0, x[2] = dst[2];
      HSVToRGBR(&x[0], &x[1], &x[2]);
      break;
    }
    case 13: std::copy(s, s + 3, x); break;  // colour
    default:                                 // luminosity
      // The one mode that takes its luminance from the source, so it returns before the target's
      // is restored below.
      std::copy(t, t + 3, x);
      SetLuminosity(&x[0], &x[1], &x[2], Luminance(s));
      return;
  }
  SetLuminosity(&x[0], &x[1], &x[2], targetLuminance);
}

// From 1 upwards x is taken exactly, so an amount above 1 can't overshoot. With t 0.2, x 0.6 and a
// 0.25 the result is 0.3.
void Mix(float& t, float x, float a) { t = a >= 1 ? x : t + (x - t) * a; }

// The colour target of a channel in the sample, or null.
float* ColourTarget(ShaderVarsRec* v, std::uint32_t channel) {
  // The reflection isn't kept in the attribute block, so this channel works on samples without
  // one; opacity does the same below.
  if (channel == 28) return v->reflection;
  if (!v->attributes) return nullptr;
  float* w = v->attributes->word;
  switch (channel) {
    case 9: return w + 27;
    case 10: return w + 0;
    case 11: return w + 21;
    case 12: return w + 3;
    case 13: return w + 6;
    case 14: return w + 12;
    case 15: return w + 9;
    case 16: return w + 18;
    case 17: return w + 24;
    default: return nullptr;
  }
}

// The value target of a channel in the sample, or null.
float* ValueTarget(ShaderVarsRec* v, std::uint32_t channel) {
  if (channel == 3) return &v->opacity;
  if (!v->attributes) return nullptr;
  // Indexed by channel, with -1 for no value target: channel 7 drives word 30 and channel 18 word
  // 41. The size test below turns away channels 27 to 31.
  static constexpr int kWords[] = {-1, -1, -1, -1, 31, 33, 34, 30, 35, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   41, 44, 42, 43, 40, 45, 46, 57, 58};
  if (channel >= std::size(kWords) || kWords[channel] < 0) return nullptr;
  return &v->attributes->word[kWords[channel]];
}

}  // namespace

void SetLuminosity(float* red, float* green, float* blue, float luminance) {
  float* c[3] = {red, green, blue};
  const float d = Luminance(*red, *green, *blue);
  // Darkening scales all three alike, which keeps their ratios and can't push a component above
  // its old value.
  if (luminance < d) {
    const float k = luminance / d;
    for (float* p : c) *p *= k;
    return;
  }
  if (!(luminance > d)) return;
  const float weights[3] = {0.299f, 0.587f, 0.114f};
  float e = luminance - d;
  // The largest component, red before green before blue.
  int big = 0;
  for (int k = 1; k < 3; ++k)
    if (*c[k] > *c[big]) big = k;
  // The three weights sum to 1, so adding e to each component raises the luminance by exactly e.
  if (*c[big] + e <= 1) {
    for (float* p : c) *p += e;
    return;
  }
  // Everything rises until the largest reaches 1, then the other two share the rest by weight. For
  // (0.9, 0.2, 0.1) with e 0.3, head is 0.1 and gives (1, 0.3, 0.2); the remaining 0.2 over 0.701
  // adds about 0.285 to green and blue.
  const float head = 1 - *c[big];
  for (float* p : c) *p += head;
  *c[big] = 1;
  e -= head;
  const int o1 = big == 0 ? 1 : 0, o2 = big == 2 ? 1 : 2;
  const float add = e / (weights[o1] + weights[o2]);
  const int larger = *c[o1] >= *c[o2] ? o1 : o2, last = larger == o1 ? o2 : o1;
  if (*c[larger] + add <= 1) {
    *c[o1] += add, *c[o2] += add;
    return;
  }
  // The larger one takes its headroom; the last one the luminance left.
  const float left = e - (1 - *c[larger]) * weights[larger];
  *c[larger] = 1;
  *c[last] = std::min(*c[last] + left / weights[last], 1.0f);
}

void ApplyShaderColor(float target[3], const float result[4], std::uint32_t mode) {
  const float a = result[0];
  // Written so that a zero, negative or NaN amount leaves the target alone.
  if (!(a > 0)) return;
  float s[3] = {result[1], result[2], result[3]};
  if (mode & kGrey) s[0] = s[1] = s[2] = Luminance(s);
  if (!(mode & kBlending)) {
    for (int k = 0; k < 3; ++k) Mix(target[k], s[k], a);
    return;
  }
  const std::uint32_t blend = (mode >> 8) & 0xF;
  float x[3];
  if (blend >= 11 && blend <= 14)
    BlendWhole(blend, s, target, x);
  else
    for (int k = 0; k < 3; ++k) x[k] = BlendComponent(blend, s[k], target[k]);
  // The blend is worked out at full strength and then mixed in by the amount: multiplying 0.8 by
  // 0.5 gives 0.4, and amount 0.5 lands on 0.6.
  for (int k = 0; k < 3; ++k) Mix(target[k], x[k], a);
}

void ApplyShaderValue(float* target, const float result[4], std::uint32_t mode) {
  const float a = result[0];
  if (!(a > 0)) return;
  const float l = Luminance(result[1], result[2], result[3]);
  if (!(mode & kBlending)) {
    Mix(*target, l, a);
    return;
  }
  const std::uint32_t blend = (mode >> 8) & 0xF;
  // Hue, saturation and colour mean nothing for a single float, so modes 11 to 13 keep the target,
  // while luminosity takes the source's luminance.
  const float x = blend == 14 ? l : (blend >= 11 && blend <= 13) ? *target : BlendComponent(blend, l, *target);
  Mix(*target, x, a);
}

float CalcReactiveChannel(std::uint32_t reactive, float amount, float red, float green, float blue) {
  float m;
  switch ((reactive >> 5) & 3) {
    case 1: m = red; break;
    case 2: m = green; break;
    case 3: m = blue; break;
    default: m = Luminance(red, green, blue); break;
  }
  // With amount 0.5 and a chosen component of 0.8 the factor is 0.4, or 0.6 when bit 7 inverts it.
  const float f = std::clamp(m * amount, 0.0f, 1.0f);
  return (reactive & 0x80) ? 1 - f : f;
}

float CalcReactiveFactor(const ShaderVarsRec* v, std::uint32_t mode, std::uint32_t reactive) {
  int slot = kBaseSlot;
  // Bit 4 selects the source stored for the map's own channel; otherwise the base slot filled by
  // ResetReactive is read. With no source stored the factor is 1, so the map keeps its full
  // amount.
  if (reactive & 0x10) {
    slot = SlotOf(Channel(mode));
    if (!(v->reactiveMask & (1u << slot))) return 1;
  }
  const float* s = v->reactiveSources[slot];
  return CalcReactiveChannel(reactive, s[0], s[1], s[2], s[3]);
}

void ApplyShader(ShaderVarsRec* v, float result[4], std::uint32_t mode, std::uint32_t reactive) {
  const std::uint32_t channel = Channel(mode);
  // The less is covered so far, the more the amount is lifted. Coverage then grows by the original
  // amount, saved in a beforehand: c 0.5 and a 0.5 give an amount of 0.75 and a new coverage of
  // 0.75.
  if ((mode & kCoverage) && v->attributes) {
    float& c = v->attributes->word[31];
    const float a = result[0];
    if (c < 1) result[0] = c == 0 ? 1 : c * a + (1 - c);
    c = 1 - (1 - c) * (1 - a);
  }
  const std::uint32_t reacting = ReactiveMode(reactive);
  if (reacting == 1) {
    // A source map changes no colour or value target here, so it has to run before the maps that
    // react to it.
    const int slot = SlotOf(channel);
    std::copy(result, result + 4, v->reactiveSources[slot]);
    v->reactiveMask |= 1u << slot;
  } else {
    if (reacting >= 2) result[0] *= CalcReactiveFactor(v, mode, reactive);
    if (reacting < 2 || result[0] > 0) {
      if (float* t = ColourTarget(v, channel))
        ApplyShaderColor(t, result, mode);
      else if (float* f = ValueTarget(v, channel))
        ApplyShaderValue(f, result, mode);
    }
  }
  if (channel == 10 && gRenderScene.EfxOutput)
    for (auto& e : v->efx) e.weight *= 1 - std::min(result[0], 1.0f);
}

void ResetReactive(ShaderVarsRec* v) {
  // Clearing the mask is enough to retire the previous sources. The base slot has no mask bit, so
  // it must be filled before any map reads it: full amount with words 0 to 2, or black without
  // attributes.
  v->reactiveMask = 0;
  float* base = v->reactiveSources[kBaseSlot];
  base[0] = 1;
  for (int k = 0; k < 3; ++k) base[1 + k] = v->attributes ? v->attributes->word[k] : 0;
}

void ApplyMapResult(ShaderVarsRec* v, const float coverageColour[4], std::uint32_t kindWord, std::uint32_t blend) {
  // ApplyShader may change the amount, so it works on a copy and the caller's array stays as it
  // was. The argument named blend is passed on as the reactive word.
  float result[4];
  std::copy(coverageColour, coverageColour + 4, result);
  ApplyShader(v, result, kindWord & 0xFFFF, blend);
}

float BlendMaskValue(ShaderVarsRec* v, std::uint32_t kindWord, std::uint32_t blendMode) {
  return CalcReactiveFactor(v, kindWord & 0xFFFF, blendMode);
}
