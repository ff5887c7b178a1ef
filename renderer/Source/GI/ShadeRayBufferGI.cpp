// The lighting of a surface hit by a GI ray: the light it bounces toward the
// GI point, with the frame's GI biases.  The surface's own light (its
// luminance) counts once, here.  Attribute words as CalcShade numbers them.
#include <algorithm>
#include <cmath>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/lights/LightCustomize.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/services/errors/UError.h"

namespace {

// Bits of the sample's groupFlags.
constexpr std::uint32_t kAmbientColour = 0x1, kLuminance = 0x8, kDiffuseFilter = 0x10, kDiffuseExponent = 0x20,
                        kTranslucency = 0x80, kNoSpecularAmount = 0x80000000u;
constexpr std::uint32_t kOwnTransparency = 0x4000;  // attribute word 55
// Tested in a light's flags, unlike the bits above.
constexpr std::uint32_t kNoDiffuseLight = 0x20000000;

// True when at least one of the bits is set, not necessarily all.
bool Has(std::uint32_t word, std::uint32_t bits) { return (word & bits) != 0; }

// Only the lights of the ray buffer are searched, so a group whose portal lights are not among
// them counts as an ordinary surface.
bool IsPortal(const GroupRec* g) {
  if (!g || !g->lightPortals) return false;
  for (LightRec* l = gRayBufferLights; l; l = l->rayBufferNext)
    if (IsLightPortal(g, l)) return true;
  return false;
}

}  // namespace

// Works in two passes over the lights: the first fills each light's slot for this thread, the
// second sums the slots by side. Ambient, indirect and own light are then combined, and the result
// is added to the sample's colour.
void CalcShadeRayBuffer(ShaderVarsRec* v) {
  const RevIllumBias& bias = gRevIllumBias;
  float* w = v->attributes->word;
  const std::uint32_t f = v->groupFlags;
  const std::uint32_t thread = v->threadIndex;
  float D[3] = {w[0], w[1], w[2]};
  if (Has(f, kDiffuseFilter))
    for (int k = 0; k < 3; ++k) D[k] *= w[21 + k];
  // Moves each channel toward the largest, which itself stays: at 0.5, (0.8, 0.4, 0.2) becomes
  // (0.8, 0.6, 0.5).
  if (bias.desaturation > 0) {
    const float m = std::max({D[0], D[1], D[2]});
    for (float& c : D) c += bias.desaturation * (m - c);
  }
  if (Has(v->attributes->Bits(55), kOwnTransparency)) SetupVolumeTransparency(v);
  if (Has(f, kNoSpecularAmount)) w[39] = 0;
  // Read after the volume transparency is set up, so the comparison below sees only changes made
  // while the lights are evaluated.
  const float opacityOnEntry = v->opacity;
  for (LightRec* l = gRayBufferLights; l && !UEAborted(); l = l->rayBufferNext) {
    bool reaches = CalcLight(v, l, v->normal[0], v->normal[1], v->normal[2]);
    if (reaches && l->maps) {
      ApplyLightTexture(v, l);
      // The texture can put out a light that reached the point, so the slot is read again before a
      // shadow is computed for it.
      reaches = l->threadSlots[thread].lit != 0;
    }
    if (reaches && (l->shadow || (l->flags & kLightRayShadow))) ApplyLightShadow(v, l);
  }
  // The transmission was derived from the old opacity, so it is cleared and computed again.
  if (v->opacity != opacityOnEntry) {
    v->transmission[0] = v->transmission[1] = v->transmission[2] = 0;
    CalcTransparency(v);
  }
  float front[3] = {0, 0, 0}, back[3] = {0, 0, 0};
  for (LightRec* l = gRayBufferLights; l; l = l->rayBufferNext) {
    const LightPixel* p = l->threadSlots ? &l->threadSlots[thread] : nullptr;
    if (!p || !p->lit || (l->flags & kNoDiffuseLight)) continue;
    float c[3] = {p->colour[0], p->colour[1], p->colour[2]};
    if (p->attenuation != 1)
      for (float& x : c) x *= p->attenuation;
    // The sign of the cosine only chooses the side; the strength is its absolute value, which also
    // keeps the power below from getting a negative base.
    float x = std::abs(p->cosine);
    if (Has(f, kDiffuseExponent)) x = std::pow(x, w[38]);
    float* sum = p->cosine < 0 ? back : front;
    for (int k = 0; k < 3; ++k) sum[k] += c[k] * x;
    if (l->bouncedEntry >= 0) {
      // The light's share of what the hit gives the GI point.
      float share[3];
      // Light from behind is scaled by the translucency colour, as it is in the final sum.
      for (int k = 0; k < 3; ++k) share[k] = D[k] * c[k] * x * (p->cosine < 0 ? w[24 + k] : 1.0f);
      AddCustomRevIllumShare(l, std::int32_t(thread), share);
    }
  }
  // A light whose photons were baked lights the hit through the ambient
  // light: the ambient beyond the ambient lights' is its share.
  if (CustomRevIllumBakedIndex(std::int32_t(thread)) != kNoBouncedEntry) {
    float share[3];
    for (int k = 0; k < 3; ++k)
      share[k] = (v->ambient[k] - gRenderScene.ambientColour[k]) * (Has(f, kAmbientColour) ? w[3 + k] : 1.0f) * D[k];
    AddCustomRevIllumBakedShare(std::int32_t(thread), share);
  }
  float C[3];
  for (int k = 0; k < 3; ++k) {
    // Ambient light is a floor and is not added: ambient 0.3 against direct 0.2 plus indirect 0.05
    // gives 0.3. Words 3 to 5 tint the ambient and indirect light but not the direct.
    const float L = Has(f, kAmbientColour) ? std::max(v->ambient[k] * w[3 + k], front[k] + w[3 + k] * v->indirect[k])
                                           : std::max(v->ambient[k], front[k] + v->indirect[k]);
    C[k] = D[k] * L;
    if (Has(f, kTranslucency)) C[k] += D[k] * back[k] * w[24 + k];
    if (bias.diffuse != 1) C[k] *= bias.diffuse;
  }
  // A portal's surface adds no light of its own here; only what it reflects remains.
  if (!IsPortal(v->group)) {
    for (int k = 0; k < 3; ++k) {
      // Blends toward the unfiltered base colour, with the diffuse bias divided out of the part
      // taken away: without bias, 0.2 blended by 0.5 toward 0.8 gives 0.5.
      if (w[34] > 0) C[k] += w[34] * (w[k] - C[k] / bias.diffuse);
      if (Has(f, kLuminance)) C[k] += w[18 + k] * bias.luminance;
    }
  }
  v->alpha = w[30];
  // Added to what the colour already holds; a negative channel counts as zero, so it cannot darken
  // it.
  for (int k = 0; k < 3; ++k) v->colour[k] += std::max(C[k], 0.0f);
}
