// The surface shading functions.  Attribute words as the group's block
// numbers them: 0-2 diffuse, 3-5 ambient, 6-8 specular, 9-11 transmission,
// 12-14 reflectivity, 15-17 grazing transmission, 18-20 luminance, 21-23
// diffuse filter, 24-26 translucency, 27-29 glow, 30 alpha, 31 opacity, 32
// grazing opacity, 33 diffuse clip, 34 self-illumination, 35 glow threshold,
// 36 specular exponent, 37 refraction index, 38 diffuse exponent, 39
// specular amount, 40-53 edge settings, 55 surface flags, 86 volume half
// distance.
#include "renderer/Source/CalcShade.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/services/errors/UError.h"

namespace {

// Bits of the sample's groupFlags.
constexpr std::uint32_t kAmbientColour = 0x1, kSpecular = 0x2, kDiffuseClip = 0x4, kLuminance = 0x8,
                        kDiffuseFilter = 0x10, kDiffuseExponent = 0x20, kSpecularLimit = 0x40, kTranslucency = 0x80,
                        kOpacityFromShadow = 0x1000, kAlphaFromShadow = 0x2000, kTintReflectivity = 0x8000,
                        kTintSpecular = 0x10000, kTintLuminance = 0x20000, kTransmissionFromDiffuse = 0x40000,
                        kEdgeTransparency = 0x80000, kAdditive = 0x100000, kTransparencyFollowsAlpha = 0x200000,
                        kEdgeAttributes = 0x800000, kNoSpecularAmount = 0x80000000u;
// Bits of attribute word 55.
constexpr std::uint32_t kFresnelTransmission = 0x1, kFresnelReflectivity = 0x800, kPlainTransparency = 0x1000,
                        kOwnTransparency = 0x4000;
// The light serves secondary rays only (second flag word).
constexpr std::uint32_t kLightSecondaryOnly = 0x100;

float* Words(ShaderVarsRec* v) { return v->attributes->word; }
bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }
float Luminance(const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }
void Scale(float* w, int first, int count, float by) {
  for (int k = first; k < first + count; ++k) w[k] *= by;
}
float CosineToView(const ShaderVarsRec* v) {
  return std::abs(v->normal[0] * v->view[0] + v->normal[1] * v->view[1] + v->normal[2] * v->view[2]);
}
bool InGlowPassOf(const ShaderVarsRec* v) {
  const std::int32_t pass = gRenderScene.currentLayer;
  return pass != 0 && v->group && pass == v->group->layer;
}
// The layers output of the sample's thread; a missing stage stops the frame.
void LayerValue(const ShaderVarsRec* v, std::int32_t kind, float value, const float c[3]) {
  AddLayerValue(kind, c[0], c[1], c[2], value, v->threadIndex);
}

// Each target becomes the diffuse colour times its own old luminance, which is taken before its
// words are overwritten. Diffuse (1, 0.5, 0) with specular 0.5 in all channels gives l = 0.5 and
// specular (0.5, 0.25, 0). A second run would darken it again, since its luminance is now about
// 0.3, so a working copy is tinted once.
void Tint(ShaderVarsRec* v) {
  float* w = Words(v);
  const std::uint32_t f = v->groupFlags;
  auto tint = [&](int first) {
    const float l = Luminance(w + first);
    for (int k = 0; k < 3; ++k) w[first + k] = w[k] * l;
  };
  if (Has(f, kTintSpecular)) tint(6);
  if (Has(f, kTintLuminance)) tint(18);
  if (Has(f, kTintReflectivity)) tint(12);
  if (Has(f, kTransmissionFromDiffuse))
    for (int k = 0; k < 3; ++k) w[9 + k] = w[k];
}

// pow(x, k) that treats the far tail as 0, as the edge exponents ask.
float EdgePower(float x, float k) {
  // Callers pass 1 - cosine, which rounding can push just below 0, where pow with a fractional
  // exponent gives NaN. Zero is answered separately because log(0) * 0 is NaN too.
  if (x < 0) return 0;
  if (x == 0) return k == 0 ? 1.0f : 0.0f;
  return std::log(x) * k < -30 ? 0.0f : std::pow(x, k);
}

}  // namespace

// Moves the opacity into the other words and leaves 1 in word 31, so later stages do not apply it
// again. Opacity 0.25 scales luminance and diffuse filter by 0.25 and transmission by 0.75. It
// must run once per working copy: a second run would find opacity 1, hence t = 0, and wipe out the
// transmission.
float SetupTransparency(ShaderVarsRec* v) {
  float* w = Words(v);
  const float s = w[31];
  const bool own = Has(v->attributes->Bits(55), kOwnTransparency);
  if (!own) {
    Scale(w, 18, 6, s);
    if (InGlowPassOf(v)) Scale(w, 27, 3, s);
    w[34] *= s;
  }
  const float t = 1 - s;
  if (Has(v->groupFlags, kAdditive)) {
    // The old transmission has to reach the luminance before the next line overwrites it, and
    // after the luminance was scaled, so that this share is not reduced by s.
    if (!own)
      for (int k = 0; k < 3; ++k) w[18 + k] += w[9 + k] * t;
    w[9] = w[10] = w[11] = t;
  } else {
    Scale(w, 9, 3, t);
  }
  w[31] = 1;
  return t;
}

// Expects a nonzero word 47, which SetupEdgeTransparency checks, because the negative exponents
// divide by it. The first two cases fold the opacity into the transmission and leave 1 in word 31;
// the last one leaves its blended opacity there for CalcTransparency to apply.
void CalcEdgeOpacity(ShaderVarsRec* v, float c) {
  float* w = Words(v);
  const float e = w[47], b = w[40];
  const std::uint32_t f = v->groupFlags;
  if (Has(f, kEdgeTransparency) && e >= 0) {
    if (c != 0) c = 1 - b + std::pow(c, e / c) * b;
    if (Has(f, kAdditive)) {
      Scale(w, 9, 3, c);
      w[31] *= c;
      SetupTransparency(v);
    } else {
      const float s = w[31];
      if (!Has(v->attributes->Bits(55), kOwnTransparency)) Scale(w, 18, 6, s * c);
      for (int k = 9; k < 12; ++k) w[k] = w[k] * (1 - s) * c + (1 - c);
      w[31] = 1;
    }
  } else if (Has(f, kEdgeTransparency)) {
    // A negative exponent makes the edge denser. Face on, fx is 0 and the opacity stays as it is;
    // at cosine 0, fx is 1, and with b = 1 the opacity becomes 1.
    const float fx = EdgePower(1 - c, -c / e);
    w[31] = 1 - (1 - w[31]) * (1 - b + (1 - fx) * b);
    SetupTransparency(v);
  } else {
    // k leads from the grazing words to the facing ones. With e = 1, cosine 0.5, opacity 1 and
    // grazing opacity 0.2, k is 0.5 and the opacity 0.6.
    float k = c;
    if (e != 1) k = 1 - b + (e >= 0 ? std::pow(c, e) : EdgePower(1 - c, -1 / e)) * b;
    w[31] = w[32] + (w[31] - w[32]) * k;
    for (int i = 0; i < 3; ++i) w[9 + i] = w[15 + i] + (w[9 + i] - w[15 + i]) * k;
  }
}

void SetupEdgeTransparency(ShaderVarsRec* v) {
  Tint(v);
  float* w = Words(v);
  if (!Has(v->groupFlags, kEdgeAttributes)) {
    if (Has(v->groupFlags, kEdgeTransparency)) SetupTransparency(v);
    return;
  }
  const float c = CosineToView(v);
  if (w[47] == 0 || Has(v->attributes->Bits(55), kPlainTransparency)) {
    SetupTransparency(v);
  } else {
    CalcEdgeOpacity(v, c);
  }
  static constexpr int kColours[6] = {21, 6, 12, 3, 18, 24};
  // Word 48 + k is the exponent and word 41 + k the weight for the colour at kColours[k]. Cosine
  // 0.5, exponent 2 and weight 0.5 give a factor of 0.25 * 0.5 + 0.5 = 0.625. An exponent of 0
  // would give 1, so it is skipped.
  for (int k = 0; k < 6; ++k) {
    const float exponent = w[48 + k];
    if (exponent == 0) continue;
    const float weight = w[41 + k];
    Scale(w, kColours[k], 3, std::pow(c, exponent) * weight + 1 - weight);
  }
}

void SetupShading(ShaderVarsRec* v) {
  SetupEdgeTransparency(v);
  if (gRenderScene.gGatherGI) return;
  const std::uint32_t f = v->groupFlags;
  if (!Has(f, kOpacityFromShadow | kAlphaFromShadow)) return;
  float* w = Words(v);
  const float shadow = CalcShadowMask2(v);
  if (Has(f, kOpacityFromShadow)) w[31] *= shadow;
  // The shadowed alpha darkens the diffuse colour instead of staying an alpha: alpha 0.8 with
  // shadow 0.5 gives a = 0.4, diffuse times 0.6 and alpha 1.
  if (Has(f, kAlphaFromShadow)) {
    const float a = w[30] * shadow;
    if (a > 0) Scale(w, 0, 3, 1 - a);
    w[30] = 1;
  }
}

void SetupVolumeTransparency(ShaderVarsRec* v) {
  float* w = Words(v);
  const float* G = v->group->attributes.word;
  const std::uint32_t f = v->groupFlags;
  // The opacity comes from the group's block, since the working copy's word 31 may already be
  // folded to 1. Without the edge-transparency flag a nonzero word 47 selects the copy's word
  // instead, where CalcEdgeOpacity leaves its blend.
  float a = G[31];
  if (w[47] != 0) {
    if (Has(f, kEdgeTransparency)) {
      const float e = G[47], b = G[40], c = CosineToView(v);
      if (e >= 0 && c != 0) {
        a *= 1 - b + std::pow(c, e / c) * b;
      } else if (e < 0) {
        a = 1 - (1 - a) * (1 - b + (1 - EdgePower(1 - c, -c / e)) * b);
      }
    } else {
      a = w[31];
    }
  }
  if (v->volumeSegments > 0) {
    // A half distance of 0 or less is the limit of ever stronger absorption:
    // all is absorbed (0 / 0 would give a NaN, a negative one added light).
    const float half = static_cast<float>(v->volumeSegments) * w[86];
    // One segment with half distance 2 and distance 4 absorbs 1 - 0.25 = 0.75: the transmission is
    // multiplied by 0.25 and an opacity of 0.2 rises to 0.8.
    const float absorbed = half > 0 ? 1 - std::exp(-0.6931472f * v->volumeDistance / half) : 1.0f;
    Scale(v->transmission, 0, 3, 1 - absorbed);
    a += (1 - a) * absorbed;
  }
  if (!Has(f, kEdgeTransparency)) {
    w[31] = a;
    return;
  }
  // SetupTransparency and CalcEdgeOpacity leave these words unscaled when the surface has
  // kOwnTransparency, so they are scaled here, once, by the opacity that includes the absorption.
  Scale(w, 18, 6, a);
  if (Has(f, kAdditive)) {
    for (int k = 0; k < 3; ++k) w[18 + k] += G[9 + k] * (1 - a);
  } else {
    if (InGlowPassOf(v)) Scale(w, 27, 3, a);
    w[34] *= a;
  }
}

// Multiplies the opacity already in the record and adds to the transmission already there, so a
// caller repeating it has to clear the transmission first, as CalcShade does. Opacity 0.5 with a
// transmission word of 0.2 lets 0.2 * 0.5 + 0.5 = 0.6 through.
bool CalcTransparency(ShaderVarsRec* v) {
  float* w = Words(v);
  float a = v->opacity * w[31];
  auto invisible = [v] {
    v->transmission[0] = v->transmission[1] = v->transmission[2] = 1;
    v->opacity = 0;
    return false;
  };
  if (a == 0) return invisible();
  if (Has(v->groupFlags, kTransparencyFollowsAlpha) && w[30] < 1) {
    if (w[30] == 0) return invisible();
    a *= w[30];
    w[30] = 1;
  }
  v->opacity = a;
  for (int k = 0; k < 3; ++k) {
    const float through = a < 1 ? w[9 + k] * a + 1 - a : w[9 + k];
    v->transmission[k] = std::min(1.0f, through + v->transmission[k]);
    if (v->transmissionScale != 1) v->transmission[k] *= v->transmissionScale;
  }
  return true;
}

float CalcFresnelTerm(ShaderVarsRec* v) {
  float* w = Words(v);
  const std::uint32_t surface = v->attributes->Bits(55);
  if (!Has(surface, kFresnelTransmission | kFresnelReflectivity)) return 1;
  float reflected = 0, transmitted = 1;
  CalcFresnelWeights(v, &reflected, &transmitted);
  if (Has(surface, kFresnelReflectivity) && reflected > 0)
    for (int k = 12; k < 15; ++k) w[k] += reflected;
  return Has(surface, kFresnelTransmission) ? transmitted : 1;
}

// Goes over the lights twice: the first loop evaluates, textures and shadows them in this thread's
// slots, the second sums the lit slots into front, back and specular. The opacity is settled in
// between, because it may differ after the lights were evaluated.
float CalcShade(ShaderVarsRec* v) {
  const RenderScene& s = gRenderScene;
  const std::uint32_t thread = v->threadIndex;
  if (ThreadFlag(GIRayActive, thread)) {
    if (!StageMissing(StageReady(CalcShadeRayBuffer))) CalcShadeRayBuffer(v);
    return 0;
  }
  float* w = Words(v);
  const std::uint32_t f = v->groupFlags;
  const bool layers = s.LayersOutput && !v->parent;
  if (Has(v->attributes->Bits(55), kOwnTransparency)) SetupVolumeTransparency(v);
  if (Has(f, kNoSpecularAmount)) w[39] = 0;
  if (s.gActiveGI && !AddAmbientGI(v)) return 0;

  // Every light is evaluated at the sample, its light texture applied and
  // the shadowing ones shadowed.  The shadow mask of the set-up has already
  // filtered the lights it evaluated by their textures.
  const float opacityOnEntry = v->opacity;
  const bool texturedByMask = !s.gGatherGI && !v->parent && Has(f, kOpacityFromShadow | kAlphaFromShadow);
  for (LightRec* l = s.lights; l && !UEAborted(); l = l->next) {
    bool reaches = CalcLight(v, l, v->normal[0], v->normal[1], v->normal[2]);
    if (reaches && l->maps && !texturedByMask) {
      ApplyLightTexture(v, l);
      reaches = l->threadSlots[thread].lit != 0;
    }
    if (reaches && (l->shadow || (l->flags & kLightRayShadow))) {
      ApplyLightShadow(v, l);
    }
  }
  if (v->group && v->group->layerAttachments && s.lights) {
    if (StageMissing(StageReady(AddLightAttachments))) return 0;
    for (LightRec* l = s.lights; l; l = l->next) AddLightAttachments(v, l, w + 18);
  }
  if (v->opacity != opacityOnEntry) {
    v->transmission[0] = v->transmission[1] = v->transmission[2] = 0;
    CalcTransparency(v);
  }

  float front[3] = {0, 0, 0}, back[3] = {0, 0, 0};
  const bool specular = Has(f, kSpecular) && w[39] > 0;
  for (LightRec* l = s.lights; l; l = l->next) {
    const LightPixel* p = l->threadSlots ? &l->threadSlots[thread] : nullptr;
    if (!p || !p->lit) continue;
    float c[3] = {p->colour[0], p->colour[1], p->colour[2]};
    if (p->attenuation != 1) Scale(c, 0, 3, p->attenuation);
    const bool filtered = l->maps != nullptr;
    LightCustomizeDirect(l, &l->intensity, &c[0], &c[1], &c[2]);
    const float cosine = p->cosine;
    float sampled[3];
    if (specular && cosine > 0 && !(l->secondFlags & kLightSecondaryOnly) && SampledHighlight(v, l, sampled)) {
      // Each sample's highlight from its own direction: the highlight takes
      // the light's shape, where the mean direction gives a point light's.
      if (p->attenuation != 1) Scale(sampled, 0, 3, p->attenuation);
      LightCustomizeDirect(l, &l->intensity, &sampled[0], &sampled[1], &sampled[2]);
      for (int k = 0; k < 3; ++k)
        if (filtered || sampled[k] > 0) v->specular[k] += sampled[k];
    } else if (specular && cosine > 0 && !(l->secondFlags & kLightSecondaryOnly)) {
      float r = 0;
      // The cosine between the view and the mirrored light direction 2(N.L)N - L. Normal (0, 0,
      // 1), light (0.6, 0, 0.8) and view (0, 0, 1) give 0.8; with exponent 2, B is 0.64. Below the
      // cutoff the costly pow is skipped.
      for (int k = 0; k < 3; ++k) r += (2 * cosine * v->normal[k] - p->direction[k]) * v->view[k];
      if (r >= v->highlightCutoff) {
        float B = std::pow(r, w[36]);
        if (Has(f, kSpecularLimit)) B = std::min(w[39] * B, 1.0f);
        for (int k = 0; k < 3; ++k)
          if (filtered || c[k] > 0) v->specular[k] += c[k] * B;
      }
    }
    // Light with a negative cosine is gathered in back, which counts only through the translucency
    // words. The absolute value also keeps pow from a negative base.
    float x = std::abs(cosine);
    if (Has(f, kDiffuseExponent)) x = std::pow(x, w[38]);
    float* sum = cosine < 0 ? back : front;
    for (int k = 0; k < 3; ++k) sum[k] += c[k] * x;
  }
  if (layers) {
    float layerLight[3];
    for (int k = 0; k < 3; ++k) layerLight[k] = back[k] * w[24 + k] + front[k];
    LayerValue(v, 2, 1, layerLight);
  }

  float L[3];
  // Ambient is a floor, not an addend: ambient 0.2 with 0.5 of direct and indirect light gives
  // 0.5, not 0.7.
  for (int k = 0; k < 3; ++k) {
    if (Has(f, kAmbientColour)) {
      L[k] = std::max(w[3 + k] * v->ambient[k], front[k] + v->indirect[k] * w[3 + k]);
    } else {
      L[k] = std::max(v->ambient[k], front[k] + v->indirect[k]);
    }
  }
  float D[3] = {w[0], w[1], w[2]};
  if (Has(f, kDiffuseFilter))
    for (int k = 0; k < 3; ++k) D[k] *= w[21 + k];
  if (layers) LayerValue(v, 1, w[30], D);
  float C[3];
  for (int k = 0; k < 3; ++k) {
    C[k] = D[k] * L[k];
    // Light above the clip level is added untinted: diffuse 0.5, light 1.4 and level 1 give 0.5 +
    // 0.4 = 0.9 in place of 0.7.
    if (Has(f, kDiffuseClip) && L[k] > w[33]) C[k] = D[k] * w[33] + L[k] - w[33];
    v->diffuseLight[k] = L[k];
  }
  for (int k = 0; k < 3; ++k) {
    // Self-illumination pulls toward the unfiltered diffuse words: 0.2 toward 0.8 at strength 0.5
    // gives 0.5. It precedes the highlight, luminance and reflection so that these are not
    // weakened by it.
    if (w[34] > 0) C[k] += (w[k] - C[k]) * w[34];
    if (Has(f, kSpecular)) C[k] += v->specular[k] * w[6 + k];
    if (Has(f, kTranslucency)) C[k] += back[k] * D[k] * w[24 + k];
    if (Has(f, kLuminance)) C[k] += w[18 + k];
    C[k] += v->reflection[k] * w[12 + k];
    v->colour[k] += std::max(C[k], 0.0f);
  }
  v->alpha = w[30];
  return w[30];
}

// A factor of 0.25 takes a colour of 0.8 with fog 0.4 to 0.7; with shadingSwitchF the colour stays
// and alpha is multiplied by 0.75 instead. The colour turns black once that alpha reaches 0. The
// layer value is written even where the factor is 0.
void ShadeFog(ShaderVarsRec* v) {
  const RenderScene& s = gRenderScene;
  const float a = CalcFogFactor(v->depth);
  const float* fog = s.background.fogColour;
  const bool toAlpha = s.shadingSwitchF;
  if (a > 0) {
    if (a != 1) {
      if (toAlpha) {
        v->alpha *= 1 - a;
        if (v->alpha == 0) v->colour[0] = v->colour[1] = v->colour[2] = 0;
      } else {
        for (int k = 0; k < 3; ++k) v->colour[k] += (fog[k] - v->colour[k]) * a;
      }
    } else if (toAlpha) {
      v->alpha = 0;
      v->colour[0] = v->colour[1] = v->colour[2] = 0;
    } else {
      for (int k = 0; k < 3; ++k) v->colour[k] = fog[k];
    }
  }
  if (s.LayersOutput) LayerValue(v, 10, a, fog);
}

void ShadeGlow(ShaderVarsRec* v) {
  float* c = v->colour;
  if (!v->group || gRenderScene.currentLayer != v->group->layer) {
    c[0] = c[1] = c[2] = 0;
    return;
  }
  const float* w = Words(v);
  const float t = w[35];
  if (t <= 0) {
    for (int k = 0; k < 3; ++k) c[k] = w[27 + k];
    return;
  }
  // With threshold 0.5 a sample of brightness 0.8 keeps its colour and one of 0.2 turns black
  // before the glow words are added; the sum is capped at 1.
  const bool kept = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] >= t;
  for (int k = 0; k < 3; ++k) c[k] = std::min(1.0f, (kept ? c[k] : 0.0f) + w[27 + k]);
}
