// Light evaluation at a shading point: whether a light reaches it, from
// where, with what colour and attenuation, and the ray-traced shadows on it.
#include "renderer/Source/LightSources.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/CausticsTest.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadowBuffers.h"
#include "renderer/Source/lights/LightDropoff.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"

namespace {

// Must agree with kLightClassShift: the light's mode is the three bits of internalFlags starting
// here.
constexpr std::uint32_t kModeShift = 6;

void Clear3(float c[3]) { c[0] = c[1] = c[2] = 0; }

float Max3(const float c[3]) { return std::max({c[0], c[1], c[2]}); }

// Also clears the slot's answer, so a later look at the slot agrees with the false returned now.
bool Fail(LightPixel& e) {
  e.lit = 0;
  return false;
}

// Step 16's shadow of a light with a shadow buffer; false in full shadow.
bool ShadowBufferStep(ShaderVarsRec* v, LightRec* light) {
  return CalcShadow(v, light);
}

}  // namespace

// One record for each thread, reused by every call on it. CalcTranslucentRTShadow zeroes the sums
// before it uses them.
ThicknessRec* ThreadThickness() {
  static thread_local ThicknessRec record{};
  return &record;
}

// Mode 1 lights everything, 2 all but GI rays, 3 GI rays only. Mode 4 needs GI to be active, a
// point not on a GI ray, and root shade mode 3 or 4. Other values, 0 included, never light.
bool CheckLightModeGI(const LightRec* light, std::uint32_t thread) {
  const bool gi = ThreadFlag(GIRayActive, thread);
  switch ((light->internalFlags >> kModeShift) & 7) {
    case 1:
      return true;
    case 2:
      return !gi;
    case 3:
      return gi;
    case 4: {
      if (!gRenderScene.gActiveGI || gi) return false;
      const std::int32_t root = GetRootShadeModeRT();
      return root == 3 || root == 4;
    }
    default:
      return false;
  }
}

double GetLightDropoff(const LightRec* light, double x) {
  if (HasSoftShadowData(light)) return 1.0;
  if (const DropoffRec* d = light->dropoff) {
    // Beyond D the factor is inverse square: x = 2D gives 0.25. Within D the table is
    // interpolated: x = D/4 gives v = 100, which is entry 100 exactly. The clamp on i keeps entry
    // i + 1 inside the table.
    const double D = d->distance;
    if (x >= D) return (D / x) * (D / x);
    const float v = static_cast<float>(x / D) * 400.0f;
    const int i = std::clamp(static_cast<int>(std::floor(v)), 0, kDropoffTableSize - 2);
    const float f = v - static_cast<float>(i);
    return d->table[i] * (1 - f) + d->table[i + 1] * f;
  }
  // Linear falloff: range 100 and x = 25 give 0.75. A light without a range has range 0 and
  // returns 0 before the division.
  const double range = LightRange(light);
  if (x >= range) return 0;
  return 1 - x / range;
}

float GetSpotDropoff(const LightRec* light, const float dir[3]) {
  const auto c = static_cast<float>(dir[0] * light->direction[0] + dir[1] * light->direction[1] +
                                    static_cast<double>(dir[2]) * light->direction[2]);
  // These are cosines, so the wider outer angle has the smaller value. The two early returns leave
  // c strictly between them, so the division cannot be by zero.
  const float outer = light->cone, inner = light->edge;
  if (c <= outer) return 0;
  if (c >= inner) return 1;
  float u = (c - outer) / (inner - outer);
  // Example: outer 0.5, inner 0.9 and c = 0.7 give u = 0.5. With exponent 2, the first form gives
  // 0.25 and the second 0.75.
  if (light->internalFlags & kLightSpotExponent) {
    const float e = light->spotExponent;
    u = (light->internalFlags & kLightExponentAbove1) ? std::pow(u, e) : 1 - std::pow(1 - u, e);
  }
  return u;
}

void SetupLightDropoffData(LightRec* light) {
  DropoffRec* d = light->dropoff;
  if (!d) return;
  if (StageMissing(StageReady(InitDropoffTable))) return;
  InitDropoffTable(d);
  light->flags |= kLightRange;
  if (HasSoftShadowData(light)) {
    if (!StageMissing(StageReady(SetupDropoff))) SetupDropoff(light);
    return;
  }
  // The range grows with the square root of the brightest channel: 512 gives the table's own
  // distance, and 2 gives 16 times it, since sqrt(2 / 512) is 1/16. The floor of 1e-6 keeps a
  // black light from dividing by zero.
  const float brightest = Max3(light->colour);
  const double range = d->distance / std::max(std::sqrt(brightest * 0.001953125f), 1e-6f);
  // The inverse-square flag has to go, because rangeValue now holds 1 / range and CalcLight skips
  // the dropoff table while the flag is set.
  light->internalFlags &= ~kLightInverseSquare;
  light->rangeValue = static_cast<float>(1 / range);
}

// Leaves its answer in the light's slot for this thread: direction, cosine, colour, attenuation
// and lit. Later steps read the slot, so they must run on the same thread and for the same point.
bool CalcLight(ShaderVarsRec* v, LightRec* light, float nx, float ny, float nz) {
  if (!light->threadSlots) return false;  // a light the frame's reader did not make
  const std::uint32_t thread = v->threadIndex;
  LightPixel& e = light->threadSlots[thread];
  const bool gi = ThreadFlag(GIRayActive, thread);
  const bool primary = !v->parent && !gi;
  const std::uint32_t gf = v->groupFlags;
  const std::uint32_t lf = light->flags;
  const bool softData = HasSoftShadowData(light);

  if (v->opacity <= 0.0001f) return Fail(e);
  if (!CheckLightModeGI(light, thread)) {
    if (primary) Clear3(e.unshadowedColour);
    return Fail(e);
  }
  const bool separate = lf & kLightSeparate;
  const bool translucent = !separate && (gf & kTranslucentSurface) && (lf & kLightRayShadow) &&
                           (light->internalFlags & kLightTranslucentShadows);
  const bool bothSides = (gf & kLitBothSides) && !(separate && light->shadow);
  // The lowest cosine accepted. At -1 light from behind the surface is let through; at 0 the
  // surface must face the light.
  const float t = (bothSides || translucent) ? -1.0f : 0.0f;

  // An earlier answer is reused if its threshold was no stricter than this one, and its cosine is
  // then tested again. Example: a light accepted at -1 with cosine -0.3 gives false when asked
  // with 0, without new work. GI and blur rays always compute afresh.
  if (e.pixelX == v->pixelX && e.pixelY == v->pixelY && e.facet == v->facet && e.normal[0] == nx &&
      e.normal[1] == ny && e.normal[2] == nz && e.threshold <= t && !gi && !ThreadFlag(BlurRayActive, thread))
    return e.lit != 0 && t <= e.cosine;

  // The key is stored before the tests below, so a rejection is remembered as well as a success.
  e.facet = v->facet;
  e.pixelX = v->pixelX;
  e.pixelY = v->pixelY;
  e.normal[0] = nx, e.normal[1] = ny, e.normal[2] = nz;
  e.threshold = t;
  e.lit = 0;
  if (primary) Clear3(e.unshadowedColour);

  if (v->group && GroupExcluded(v->group, light)) return Fail(e);
  // Database photons hold the sum of every database light: shading adds them once per sample.
  // Caustic light joins the indirect light, which shading takes times the surface colour.
  if (v->group && v->group->photonMaps && light->photonReals[0] > 0) AddCausticsTest(v, light, v->indirect);
  // True here means that the light takes no further part in direct lighting at this point.
  if (light->photonMapIndex >= 0 && EvalPhotonAmbient(v, light)) return Fail(e);
  if ((lf & kLightNoDiffuse) && (lf & kLightNoSpecular)) return Fail(e);

  e.attenuation = 1;
  for (int k = 0; k < 3; ++k) e.colour[k] = light->colour[k];

  // Set for a parallel light with soft-shadow data when shadows are taken while lighting; the
  // light's fixed direction and cosine are then not written to the slot.
  bool skipToShadow = false;
  if (lf & kLightParallel) {
    if (softData && !gi) {
      if (StageMissing(StageReady(InitSoftShadowPoint)) || !InitSoftShadowPoint(v, light)) return Fail(e);
      skipToShadow = (gf & kShadowsWhileLighting) != 0;
    }
    if (!skipToShadow) {
      for (int k = 0; k < 3; ++k) e.direction[k] = static_cast<float>(light->direction[k]);
      const float c = nx * e.direction[0] + ny * e.direction[1] + nz * e.direction[2];
      if (c <= 0 && t >= 0) return Fail(e);
      e.cosine = c;
    }
  } else {
    double target[3] = {light->position[0], light->position[1], light->position[2]};
    // A tube is lit from the point on its segment nearest the shading point. With length 10, a
    // projection of 12 clamps to 10, the second end.
    if (lf & kLightTube) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += (v->position[k] - light->position[k]) * light->tubeAxis[k];
      s = std::clamp(s, 0.0, static_cast<double>(light->tubeLength));
      for (int k = 0; k < 3; ++k) target[k] += light->tubeAxis[k] * s;
    }
    const double D[3] = {target[0] - v->position[0], target[1] - v->position[1], target[2] - v->position[2]};
    // The cosine times the distance. Its sign is enough to reject a surface facing away before the
    // square root is taken.
    const double J = nx * D[0] + ny * D[1] + nz * D[2];
    // With soft-shadow data the sign of J does not reject the light; InitSoftShadowPoint decides
    // instead.
    if (softData) {
      if (StageMissing(StageReady(InitSoftShadowPoint)) || !InitSoftShadowPoint(v, light)) return Fail(e);
    } else if (J <= 0 && t >= 0) {
      return Fail(e);
    }
    const double d2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
    // A light on the point itself has no direction to come from.
    if (!(d2 > 0)) return Fail(e);
    const double d = std::sqrt(d2);
    for (int k = 0; k < 3; ++k) e.direction[k] = static_cast<float>(D[k] / d);
    e.cosine = static_cast<float>(J / d);
    double f = 1;
    if (lf & kLightSpot) {
      f = GetSpotDropoff(light, e.direction);
      if (f <= 0) return Fail(e);
    }
    // rangeValue is the range squared here: range 100 at distance 50 gives a factor of 4, and at
    // distance 200 gives 0.25. There is no cut-off, and the range test below is skipped because it
    // needs 1 / range.
    if (light->internalFlags & kLightInverseSquare) f *= light->rangeValue / d2;
    if ((lf & kLightRange) && !(light->internalFlags & kLightInverseSquare)) {
      if (d >= LightRange(light)) return Fail(e);
      f *= GetLightDropoff(light, d);
    }
    if (f != 1) e.attenuation = static_cast<float>(e.attenuation * f);
  }

  // Taken before any shadow step, since those may change the slot's colour. Unlike that colour,
  // this one already includes the attenuation.
  if (primary) {
    for (int k = 0; k < 3; ++k)
      e.unshadowedColour[k] = e.attenuation == 1 ? e.colour[k] : e.colour[k] * e.attenuation;
  }

  bool shadowed = false;
  if (gf & kShadowsWhileLighting) {
    // A shadow buffer takes precedence over ray-traced shadows, so a light with both is tested
    // once.
    if (light->shadow) {
      shadowed = true;
      if (!ShadowBufferStep(v, light)) return Fail(e);
    } else if (lf & kLightRayShadow) {
      shadowed = true;
      if (!translucent || softData) {
        if (!ShadowRay(v, light)) return Fail(e);
      } else if (!CalcTranslucentRTShadow(v, light, (gf & kLitBothSides) ? -1.0f : 0.0f, thread)) {
        return Fail(e);
      }
    }
  }
  // Area samples only for a light that has the samples to take.
  if (!shadowed && (light->secondFlags & kAreaRectangle) && softData &&
      !(gf & (kShadowCatcherSoft | kShadowCatcherOther))) {
    if (StageMissing(StageReady(SampleAreaLightNoShadow)) || !SampleAreaLightNoShadow(v, light)) return Fail(e);
  }
  e.lit = 1;
  return true;
}

// Shadows for groups that do not take them inside CalcLight. It runs after CalcLight and only
// clears lit; the rest of the slot stays.
void ApplyLightShadow(ShaderVarsRec* v, LightRec* light) {
  const std::uint32_t gf = v->groupFlags;
  if (gf & (kShadowsWhileLighting | kShadowCatcherSoft | kShadowCatcherOther)) return;
  if (!light->shadow || !light->threadSlots) return;
  LightPixel& e = light->threadSlots[v->threadIndex];
  if (!ShadowBufferStep(v, light)) e.lit = 0;
}

// Needs the slot's cosine and colour from CalcLight. The result says whether the light counts
// directly at the given threshold. Light coming through the surface is added to v->ambient, which
// can happen even when the result is false.
bool CalcTranslucentRTShadow(ShaderVarsRec* v, LightRec* light, float threshold, std::uint32_t thread) {
  const float* w = v->attributes->word;
  const float T = w[kWordTranslucency], B = w[kWordTranslucencyBase], P = w[kWordTranslucencyDepth];
  ThicknessRec* thick = nullptr;
  // Thickness is gathered only where it can alter the result: at B of 1 or more the base share is
  // already full.
  if (T != 0 && B < 1) {
    thick = ThreadThickness();
    thick->sum = 0;
    thick->rays = 0;
  }
  v->thickness = thick;
  if (!ShadowRay(v, light)) return false;
  LightPixel& e = light->threadSlots[thread];
  const float c = e.cosine;
  if (T <= 0) return threshold <= c;
  float inv[3] = {0, 0, 0};
  // The floor of 1/256 keeps a zero word from dividing by zero. For a light without diffuse the
  // factors stay 0, so nothing is added to the ambient.
  if (!(light->flags & kLightNoDiffuse))
    for (int k = 0; k < 3; ++k) inv[k] = 1 / std::max(w[3 + k], 1.0f / 256);
  float b = B;
  if (B >= 1) {
    for (int k = 0; k < 3; ++k) v->ambient[k] += e.colour[k] * inv[k];
  } else if (c <= 0) {
    if (thick && thick->sum > 0 && thick->rays > 0) {
      // m is the mean thickness relative to P, and b rises smoothly from B to 1 as m goes from 0
      // to 1. Example: B = 0.2 and m = 0.5 give b = 0.6; with c = -0.5 the share s is 0.4 * 0.5 +
      // 0.6 = 0.8.
      const float m = thick->sum / static_cast<float>(thick->rays) / P;
      b = m > 1 ? 1 : B + (1 - B) * m * m * (3 - 2 * m);
    }
    const float s = (1 - b) * -c + b;
    for (int k = 0; k < 3; ++k) v->ambient[k] += e.colour[k] * s * inv[k];
  } else {
    for (int k = 0; k < 3; ++k) v->ambient[k] += e.colour[k] * B * inv[k];
  }
  if (c <= 0 || T == 0) return threshold <= c;
  const float scale = (1 - T) / T + 1 - b;
  for (int k = 0; k < 3; ++k) e.colour[k] *= scale;
  return true;
}

// Returns 0 for no shadow up to 1 for full shadow. The first pass evaluates only lights with maps,
// so the other lights' slots must already hold this point's answers from CalcLight.
float CalcShadowMask2(ShaderVarsRec* v) {
  const std::uint32_t thread = v->threadIndex;
  if (v->parent || ThreadFlag(GIRayActive, thread)) return 1;
  const std::uint32_t gf = v->groupFlags;
  LightRec* lights = gRenderScene.lights;
  for (LightRec* l = lights; l; l = l->next) {
    if (!l->maps) continue;
    if (!CalcLight(v, l, v->normal[0], v->normal[1], v->normal[2])) continue;
    if (l->secondFlags & kAreaRectangle) continue;
    ApplyLightTexture(v, l);
  }
  float S[3] = {0, 0, 0}, U[3] = {0, 0, 0};
  for (LightRec* l = lights; l; l = l->next) {
    if (!l->threadSlots) continue;
    LightPixel& e = l->threadSlots[thread];
    const bool ray = l->flags & kLightRayShadow;
    // Lights that cast no shadow stay out of both sums, so they do not dilute the mask.
    if (!e.lit || !(l->shadow || ray || HasSoftShadowData(l))) continue;
    if (e.attenuation != 1)
      for (float& c : e.colour) c *= e.attenuation;
    bool passes;
    // The map's answer replaces the colour, starting from the unshadowed one, so attenuation is
    // not applied twice.
    if (l->shadow) {
      const float g = SampleShadow(v, l);
      for (int k = 0; k < 3; ++k) e.colour[k] = e.unshadowedColour[k] * g;
      passes = true;
    } else if (!ray || (gf & kShadowsWhileLighting)) {
      passes = true;
    } else if ((gf & kTranslucentSurface) && (l->internalFlags & kLightTranslucentShadows) &&
               !HasSoftShadowData(l)) {
      passes = CalcTranslucentRTShadow(v, l, (gf & kLitBothSides) ? -1.0f : 0.0f, thread);
    } else {
      passes = ShadowRay(v, l);
    }
    // A light behind the surface gets weight 0 and changes neither sum.
    const float w = std::max(e.cosine, 0.0f);
    for (int k = 0; k < 3; ++k) {
      if (passes) S[k] += e.colour[k] * w;
      U[k] += e.unshadowedColour[k] * w;
      e.colour[k] = e.unshadowedColour[k];
    }
    // The shadow calls above may have cleared this; the light itself still reaches the point.
    e.lit = 1;
  }
  // Example: brightest sums of 0.8 unshadowed and 0.2 shadowed give a mask of 0.75. With almost no
  // light there is nothing to shadow, and the early return avoids dividing by zero.
  const float m = Max3(U);
  if (m < 0.0001f) return 0;
  return 1 - Max3(S) / m;
}
