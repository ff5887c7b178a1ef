// The per-sample calls of shader instances and the blending of their results.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RayTracer/CausticsTest.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/services/errors/UError.h"

namespace {

// Where the results land in the sample.  A shader that lights the sample
// itself (flag 1) runs after the standard lighting and gives the sample's
// colour and alpha; any other gives the surface's colour and alpha (words
// 0-2 and 30), which the lighting then uses.  The added colours add to the
// sample's colour, its reflected light and its highlight light.
struct Targets {
  float* normal;
  float* colour;
  float* scalar;
  float* added[3];
};

// A sample without attributes has no surface block, so even a shader that doesn't light is sent to
// the sample's own colour and alpha. The test also keeps surface + 30 from being formed on a null
// pointer.
Targets TargetsOf(ShaderVarsRec* v, std::uint32_t flags) {
  float* surface = v->attributes ? v->attributes->word : nullptr;
  const bool lights = (flags & kShaderUsesLighting) || !surface;
  return Targets{v->normal,
                 lights ? v->colour : surface,
                 lights ? &v->alpha : surface + 30,
                 {v->colour, v->reflection, v->specular}};
}

bool IsReflectionMap(const ShaderInstance* s) { return (s->kindWord & kShaderMapKindMask) == kShaderReflectionMapKind; }

// Replaces only the call code field and keeps the other flags. The code sits from bit 4 up, so
// code 3 is or-ed in as 0x30.
std::uint32_t WithCode(std::uint32_t flags, std::uint32_t code) { return (flags & ~kShaderCallCodeMask) | (code << 4); }

// 1 / sqrt(x) with one Newton step.
float ReciprocalRoot(float x) {
  // x must be positive, since zero makes the root infinite and the Newton step then gives NaN. For
  // x = 4, y0 is 0.5 and the step (4 * 0.25 - 3) * -0.5 is 1, which leaves 0.5.
  const float y0 = 1 / std::sqrt(x);
  return y0 * (x * y0 * y0 - 3) * -0.5f;
}

// Blend step 6: the normal tilted by the gradient along the bump axes.
void TiltNormal(const ShaderCallRecord& r, float b, float n[3]) {
  float offset[3] = {0, 0, 0};
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    if (r.bump[i] == 0) continue;
    any = true;
    for (int k = 0; k < 3; ++k) offset[k] += r.bump[i] * r.bumpAxes[3 * i + k];
  }
  // With no gradient the normal stays exactly as it was, without even being renormalised.
  if (!any) return;
  float t[3];
  // The normal leans against the gradient. With n = (0, 0, 1), an offset of (1, 0, 0) and b *
  // bumpScale = 1, t is (-1, 0, 1) and the result is about (-0.71, 0, 0.71).
  for (int k = 0; k < 3; ++k) t[k] = n[k] - b * r.bumpScale * offset[k];
  const float y = ReciprocalRoot(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  for (int k = 0; k < 3; ++k) n[k] = t[k] * y;
}

// Blend steps 1 to 6 with the flags F as they were before the call.
void BlendValues(const ShaderCallRecord& r, std::uint32_t F, float b, const Targets& s) {
  // The scalar and the colour move towards the shader's value by b: 0.8 towards 0.4 with b = 0.25
  // gives 0.7. The added colours below are only scaled by b and summed, so they don't replace what
  // is there.
  if (F & kShaderScalarResult) *s.scalar += (r.scalar - *s.scalar) * b;
  if (F & kShaderColourResult)
    for (int k = 0; k < 3; ++k) s.colour[k] += (r.colour[k] - s.colour[k]) * b;
  if (F & kShaderAddedColour2)
    for (int k = 0; k < 3; ++k) s.added[1][k] += r.addedColour2[k] * b;
  // For a lighting shader this is the same colour that the colour result was just mixed into, so
  // the replacement has to come first or it would fade the added light too.
  if (F & kShaderAddedColour)
    for (int k = 0; k < 3; ++k) s.added[0][k] += r.addedColour[k] * b;
  if (F & kShaderAddedColour3)
    for (int k = 0; k < 3; ++k) s.added[2][k] += r.addedColour3[k] * b;
  if (F & kShaderBumpResult) TiltNormal(r, b, s.normal);
}

// Blend step 7: the map result, for an instance with a map kind.
void BlendMap(ShaderInstance* s, ShaderCallRecord& r, ShaderVarsRec* v, float b) {
  if (s->kindWord == 0) return;
  float u = r.mapCoverage;
  // The inversion comes before the coverage test, so an inverted map with coverage 0 applies in
  // full and one with coverage 1 does nothing. The inverted value is also kept in the record.
  if (s->kindWord & 0x4000) r.mapCoverage = u = 1 - u;
  if (!(u > 0)) return;
  if (s->kindWord & 0x2000)
    for (float& c : r.mapColour) c = 1 - c;
  const float block[4] = {b * u, r.mapColour[0], r.mapColour[1], r.mapColour[2]};
  // The blend mode counts only when its bits 2 and 3 hold 1: mode 0x05 is passed on, while 0x08
  // (the mask case, already multiplied into b) is passed as 0.
  const std::uint32_t blend = ((s->blendMode >> 2) & 3) == 1 ? (s->blendMode & 0xFF) : 0;
  ApplyMapResult(v, block, s->kindWord, blend);
}

// The strength of a call: the amount, times the extent falloff at the
// sample's point in the group's space.
float Strength(const ShaderInstance* s, const ShaderVarsRec* v, bool falloff) {
  float b = s->amount;
  // The sample's position goes through the group's cameraToModel first because the extents are
  // measured in the group's space. Reflection maps ask for no falloff and get the plain amount.
  if (falloff && (s->extentFlag & kShaderHasExtent) && v->group) {
    double p[3] = {v->position[0], v->position[1], v->position[2]};
    TransformXPoint(&p[0], &p[1], &p[2], &v->group->cameraToModel);
    b *= ExtentFalloff(s, p);
  }
  return b;
}

// What a lighting shader needs before it runs; false ends the call.
bool PrepareLighting(ShaderVarsRec* v, bool cameraSample) {
  const RenderScene& sc = gRenderScene;
  const std::uint32_t t = v->threadIndex;
  if (v->attributes && (v->attributes->Bits(55) & 0x4000)) SetupVolumeTransparency(v);
  if ((v->groupFlags & 0x80000000u) && v->attributes) v->attributes->word[39] = 0;
  // Only area lights with per-thread slots are gathered here, and an abort stops the loop between
  // lights. A missing stage returns false, so the caller leaves before it has changed the record's
  // flags.
  for (LightRec* l = sc.lights; l && !UEAborted(); l = l->next) {
    if (!l->area || !l->threadSlots) continue;
    if (StageMissing(StageReady(SamplesObjectLight, AccumulateLightObject))) return false;
    if (SamplesObjectLight(l, static_cast<std::int32_t>(t)) &&
        CalcLight(v, l, v->normal[0], v->normal[1], v->normal[2]))
      AccumulateLightObject(v, l);
  }
  if (cameraSample && v->group && v->group->photonMaps) {
    for (LightRec* list : {sc.lights, sc.separateLights})
      for (LightRec* l = list; l; l = l->next)
        if (l->photonReals[0] > 0 && l->threadSlots) AddCausticsTest(v, l, l->threadSlots[t].colour);
  }
  if (sc.gActiveGI) {
    // On a thread that is already tracing a GI ray the light comes from the ray buffer; other
    // samples go through AddAmbientGI, which can also end the call.
    if (ThreadFlag(GIRayActive, t)) {
      if (StageMissing(StageReady(CalcShadeRayBuffer))) return false;
      CalcShadeRayBuffer(v);
    } else {
      if (!AddAmbientGI(v)) return false;
    }
  }
  return true;
}

// The instance's record for the sample's thread and a scope of the call,
// or null when the instance cannot be called from that thread.
ShaderCallRecord* Record(ShaderInstance* s, std::uint32_t thread) {
  // Each thread works in its own record, because a call writes its flags, inputs and results
  // there. The unsigned comparison relies on threadCount not being negative.
  if (!s->opened || !s->connection || !s->threadRecords || thread >= std::uint32_t(s->threadCount)) return nullptr;
  return &s->threadRecords[thread];
}

void Call(ShaderInstance* s, ShaderCallRecord& r, ShaderVarsRec* v, std::uint32_t thread) {
  if (!s->connection->shade) return;
  r.sample = v;
  r.surface = v->attributes ? v->attributes->word : nullptr;
  // The scope object lives until this function returns, so it encloses the shader's call but not
  // the blending that follows.
  ShaderCallScope scope(s, v, thread);
  s->connection->shade(&r);
}

// ShaderShade and ShaderShadeRT after their own steps: the call, the mask,
// the blending.
void CallAndBlend(ShaderInstance* s, ShaderCallRecord& r, ShaderVarsRec* v, std::uint32_t F, float b, bool reflection,
                  const GroupAttributes& saved) {
  const std::uint32_t t = v->threadIndex;
  Call(s, r, v, t);
  // The early exit must undo what the caller set up: the record's flags are the instance's lasting
  // settings and are read again by the next call, and a reflection map has overwritten the
  // sample's surface block.
  auto finish = [&] {
    r.resultFlags = F;
    if (reflection && v->attributes) *v->attributes = saved;
  };
  if (((s->blendMode >> 2) & 3) == 2) {
    b *= BlendMaskValue(v, s->kindWord, s->blendMode);
    if (!(b > 0)) {
      finish();
      return;
    }
  }
  const Targets targets = TargetsOf(v, F);
  BlendValues(r, F, b, targets);
  // A reflection shader without a map result has just blended its colour over the reflected light
  // in the borrowed surface block. That mixture becomes the map colour, with full coverage.
  if (reflection && !(r.resultFlags & kShaderMapResult)) {
    r.mapCoverage = 1;
    if (v->attributes) std::copy(v->attributes->word, v->attributes->word + 3, r.mapColour);
    // The amount was already used in that mixture, so it is taken out again: amount 0.5 and mask
    // 0.8 give b = 0.4, which becomes 0.8 here.
    if (s->amount != 0) b /= s->amount;
  }
  // The map is applied on the sample's own surface block.
  if (reflection && v->attributes) *v->attributes = saved;
  BlendMap(s, r, v, b);
  r.resultFlags = F;
}

}  // namespace

// Row vector times matrix, with the translation in elements 12 to 14, then the division by the
// fourth coordinate: (4, 2, 6) with 2 gives (2, 1, 3). A fourth coordinate of 0 yields the origin
// instead of a division by zero. All of p is read before out is written, so both may be the same
// array.
void TransformShaderPoint(const float m[16], const float p[3], float out[3]) {
  float r[4];
  for (int k = 0; k < 4; ++k) r[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
  const float scale = r[3] == 1 ? 1 : r[3] == 0 ? 0 : 1 / r[3];
  for (int k = 0; k < 3; ++k) out[k] = r[3] == 1 ? r[k] : r[k] * scale;
}

// Asks only for a record in range, not for an opened or connected instance as Record does.
ShaderCallRecord* ShaderThread(ShaderInstance* s, std::uint32_t thread) {
  return s->threadRecords && thread < std::uint32_t(s->threadCount) ? &s->threadRecords[thread] : nullptr;
}

// Converts the points in place with the placement of thread 0's record. The fourth coordinate is
// ignored, so unlike TransformShaderPoint this suits only placements without perspective. Without
// records the points stay unchanged.
void CalcShaderPoints(ShaderInstance* s, std::int32_t count, double x[], double y[], double z[]) {
  if (!s->threadRecords) return;
  const float* m = s->threadRecords[0].placement;
  for (std::int32_t i = 0; i < count; ++i) {
    // The old coordinates are copied first because each output line needs all three of them.
    const double p[3] = {x[i], y[i], z[i]};
    x[i] = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    y[i] = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    z[i] = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
  }
}

// Gives the identity when the thread has no record, so the caller gets a usable matrix either way.
RMatrix3 ShaderFrameMatrix(ShaderInstance* s, std::uint32_t thread) {
  RMatrix3 m;
  IdentityRMatrix3(&m);
  if (const ShaderCallRecord* r = ShaderThread(s, thread)) std::memcpy(m.m, r->savedAxes, sizeof m.m);
  return m;
}

// Product over the axes of (extent - |coordinate|) / extent: 1 at the centre, 0 at or beyond an
// edge. An axis whose extent is not positive is unlimited. Extents (2, 0, 4) at point (1, 9, 1)
// give 0.5 * 0.75 = 0.375.
float ExtentFalloff(const ShaderInstance* s, const double point[3]) {
  float f = 1;
  for (int k = 0; k < 3; ++k) {
    const float e = s->extent[k];
    if (!(e > 0)) continue;
    const float d = e - static_cast<float>(std::fabs(point[k]));
    if (!(d > 0)) return 0;
    f *= d / e;
  }
  return f;
}

std::uint32_t RayCodeOf(const ShaderVarsRec* v) {
  if (ThreadFlag(BlurRayActive, v->threadIndex)) return kShaderCallSecondaryRay;
  const RayRecord* r = EnclosingRay(v);
  // The ray kinds count only if v is the ray record's own sample; any other sample found inside a
  // ray is treated as having no kinds.
  const std::uint32_t kinds = r && &r->shade == v ? r->kindMask & kRayAll : 0;
  // The full mask is tested first, since the single-bit tests below would also match it. After
  // that, refraction wins over reflection and reflection over shadow.
  if (kinds == kRayAll) return kShaderCallRayAll;
  if (kinds & kRayRefraction) return kShaderCallRayRefractionOnly;
  if (kinds & kRayReflection) return kShaderCallRayRefraction;
  if (kinds & kRayShadow) return kShaderCallRayShadow;
  return kShaderCallNoRay;
}

// The first match wins, so the order sets the priority. Bump and clip calls pass false for
// reflectionMap, and a reflection map then gets the code of the pass it runs in.
std::uint32_t ShaderCallCode(const ShaderInstance* s, const ShaderVarsRec* v, bool reflectionMap) {
  const RenderScene& sc = gRenderScene;
  if (reflectionMap && IsReflectionMap(s)) return kShaderCallReflectionMap;
  if (ThreadFlag(BlurRayActive, v->threadIndex)) return kShaderCallSecondaryRay;
  if (sc.gGatherGI) return kShaderCallGIBuffer;
  if (sc.DepthOutput) return kShaderCallDepthOutput;
  if (gJob.glowSourceFrame) return kShaderCallMapGeneration;
  return kShaderCallPlain;
}

void SetupReflectionMapShader(ShaderVarsRec* v, std::uint32_t flags, GroupAttributes* save, ShaderCallRecord* r) {
  if (v->attributes) {
    *save = *v->attributes;
    // The reflected light takes the place of the surface colour, so the shader's colour result
    // blends over it. CallAndBlend puts the saved block back.
    std::copy(v->reflection, v->reflection + 3, v->attributes->word);
  }
  auto reflect = [&](const float n[3], float out[3]) {
    const float* V = v->view;  // the negated direction of the sample
    const float d = V[0] * n[0] + V[1] * n[1] + V[2] * n[2];
    float R[3];
    // Mirrors V about n, which must have unit length for the result to keep V's length.
    for (int k = 0; k < 3; ++k) R[k] = V[k] - 2 * d * n[k];
    TransformShaderPoint(r->placement, R, out);
  };
  reflect(v->normal, r->point);
  // Both bits are needed; otherwise neighbourX and neighbourY keep what the record already held.
  if ((flags & 0x80000000u) && (flags & kShaderNeighbourDirections)) {
    reflect(v->leftNormal, r->neighbourX);
    reflect(v->upNormal, r->neighbourY);
  }
}

// Order matters here: the lighting is prepared first, the flags change only once the strength is
// known to be positive, and CallAndBlend restores them. Each early return therefore leaves the
// record's flags untouched.
void ShaderShade(ShaderInstance* s, ShaderVarsRec* v) {
  const std::uint32_t t = v->threadIndex;
  ShaderCallRecord* rp = Record(s, t);
  if (!rp) return;
  ShaderCallRecord& r = *rp;
  const RenderScene& sc = gRenderScene;
  const std::uint32_t F = r.resultFlags;
  const bool reflection = IsReflectionMap(s);
  // While GI is being gathered, reflection maps and shaders that cast rays are skipped.
  if (sc.gGatherGI && (reflection || (F & kShaderCastsRays))) return;
  if ((F & kShaderUsesLighting) && !PrepareLighting(v, true)) return;
  const float b = Strength(s, v, !reflection);
  if (!(b > 0)) return;
  std::uint32_t flags = WithCode(F, ShaderCallCode(s, v, true)) & ~kShaderDisplaces;
  if (sc.gGatherGI) flags &= ~kShaderAddedColour2;
  r.resultFlags = flags;
  GroupAttributes saved;
  if (reflection) SetupReflectionMapShader(v, F, &saved, &r);
  // Comes after the reflection setup, which may replace the point and its neighbours. Each axis
  // takes the largest gap between the three points: 0, 1 and -2 give 3.
  if (F & kShaderNeedsFootprint) {
    for (int k = 0; k < 3; ++k) {
      const float p = r.point[k], n1 = r.neighbourX[k], n2 = r.neighbourY[k];
      r.footprint[k] = std::max({std::fabs(n1 - n2), std::fabs(p - n2), std::fabs(n1 - p)});
    }
  }
  CallAndBlend(s, r, v, F, b, reflection, saved);
}

// The ray version of ShaderShade. It adds no caustics when it prepares the lighting, takes its
// code from the ray kind and gives the shader a zero footprint.
void ShaderShadeRT(ShaderInstance* s, ShaderVarsRec* v) {
  const std::uint32_t t = v->threadIndex;
  ShaderCallRecord* rp = Record(s, t);
  if (!rp) return;
  ShaderCallRecord& r = *rp;
  const std::uint32_t F = r.resultFlags;
  const bool reflection = IsReflectionMap(s);
  if ((F & kShaderUsesLighting) && !PrepareLighting(v, false)) return;
  const float b = Strength(s, v, !reflection);
  if (!(b > 0)) return;
  const std::uint32_t code = reflection ? kShaderCallReflectionMap : RayCodeOf(v);
  r.resultFlags = WithCode(F, code) & ~(kShaderDisplaces | kShaderNeedsFootprint);
  GroupAttributes saved;
  if (reflection) {
    SetupReflectionMapShader(v, F, &saved, &r);
  } else {
    // The record's point must arrive untransformed and fresh for each call, because the placement
    // is applied here in place; a second call on the same point would transform it twice.
    const float p[3] = {r.point[0], r.point[1], r.point[2]};
    TransformShaderPoint(r.placement, p, r.point);
    // A ray sample has no neighbours, so both are set to the point itself and differences between
    // them come out as zero.
    std::copy(r.point, r.point + 3, r.neighbourX);
    std::copy(r.point, r.point + 3, r.neighbourY);
  }
  std::fill(r.footprint, r.footprint + 3, 0.0f);
  if (F & kShaderNeighbourPoints)
    CalcPositionVectors(v->position, v->normal, v->sampleX, v->sampleY, v->samplingGridF, v->footprintRight,
                        v->footprintDown);
  CallAndBlend(s, r, v, F, b, reflection, saved);
}

// Goes around CallAndBlend: only addedColour2 is used, and it is added to the highlight light, so
// masks, maps and the shader's other results have no effect here.
void ShaderShadeLightHighlight(ShaderInstance* s, ShaderVarsRec* v) {
  ShaderCallRecord* rp = Record(s, v->threadIndex);
  if (!rp) return;
  ShaderCallRecord& r = *rp;
  const std::uint32_t F = r.resultFlags;
  const float b = Strength(s, v, true);
  if (!(b > 0)) return;
  r.resultFlags = WithCode(F, RayCodeOf(v));
  std::fill(r.footprint, r.footprint + 3, 0.0f);
  Call(s, r, v, v->threadIndex);
  for (int k = 0; k < 3; ++k) v->specular[k] += r.addedColour2[k] * b;
  r.resultFlags = F;
}

// Tilts the caller's normal rather than the sample's. On each early return nx, ny and nz stay as
// they were.
void ShaderShadeBump(ShaderInstance* s, ShaderVarsRec* v, float* nx, float* ny, float* nz) {
  const std::uint32_t t = v->threadIndex;
  ShaderCallRecord* rp = Record(s, t);
  if (!rp) return;
  ShaderCallRecord& r = *rp;
  const std::uint32_t F = r.resultFlags;
  if ((F & kShaderUsesLighting) || ((F & kShaderCastsRays) && gRenderScene.gGatherGI)) return;
  const float b = Strength(s, v, true);
  if (!(b > 0)) return;
  const std::uint32_t needs = r.needs;
  // The shader is asked for a bump result alone, so its needs and its usual result flags are set
  // aside and put back after the call.
  r.needs = 0;
  r.resultFlags = WithCode(kShaderBumpResult, ShaderCallCode(s, v, false));
  Call(s, r, v, t);
  float n[3] = {*nx, *ny, *nz};
  TiltNormal(r, b, n);
  *nx = n[0], *ny = n[1], *nz = n[2];
  r.needs = needs;
  r.resultFlags = F;
}

void ShaderShadeDisplacement(ShaderInstance* s, ShaderVarsRec* v) {
  // The record is chosen by the OpenMP thread, not by the sample's threadIndex as in the other
  // calls.
  const auto t = static_cast<std::uint32_t>(omp_get_thread_num());
  ShaderCallRecord* rp = Record(s, t);
  if (!rp) return;
  ShaderCallRecord& r = *rp;
  float b = s->amount;
  if (s->extentFlag & kShaderHasExtent) {
    // The same falloff as ExtentFalloff, but measured at the record's point, so the caller must
    // have set that point. Outside the extent the function returns with the record's displacement
    // unchanged.
    for (int k = 0; k < 3; ++k) {
      const float e = s->extent[k];
      if (!(e > 0)) continue;
      const float d = e - std::fabs(r.point[k]);
      if (!(d > 0)) return;
      b *= d / e;
    }
  }
  if (!(b > 0)) return;
  const std::uint32_t needs = r.needs, F = r.resultFlags;
  r.resultFlags = kShaderDisplaces;
  r.needs = 0;
  Call(s, r, v, t);
  // The scaled displacement stays in the record; nothing is written to the sample here.
  for (float& d : r.displacement) d *= b;
  r.needs = needs;
  r.resultFlags = F;
}

// Answers 1 whenever the shader has no say: no record, no amount, a lighting shader, a ray caster
// during GI gathering, or neither a scalar nor a map result.
std::int32_t ShaderShadeClip(ShaderInstance* s, ShaderVarsRec* v) {
  const std::uint32_t t = v->threadIndex;
  ShaderCallRecord* rp = Record(s, t);
  if (!rp) return 1;
  ShaderCallRecord& r = *rp;
  const std::uint32_t F = r.resultFlags;
  if (((F & kShaderCastsRays) && gRenderScene.gGatherGI) || !(s->amount > 0) || (F & kShaderUsesLighting))
    return 1;
  const std::uint32_t needs = r.needs;
  r.needs = 0;
  r.resultFlags = WithCode(F & ~0x1C000u, ShaderCallCode(s, v, false));
  // Preset so that a shader that leaves the scalar unwritten counts as 1.
  r.scalar = 1;
  Call(s, r, v, t);
  r.needs = needs;
  r.resultFlags = F;
  float value;
  if (F & kShaderScalarResult) {
    value = r.scalar;
  } else if (F & kShaderMapResult) {
    // Fades the brightest channel towards 1 as the coverage drops: channel 0.2 with coverage 0.5
    // gives (0.2 - 1) * 0.5 + 1 = 0.6.
    value = (std::max({r.mapColour[0], r.mapColour[1], r.mapColour[2]}) - 1) * r.mapCoverage + 1;
  } else {
    return 1;
  }
  // The amount mixes the value with 1 before the threshold: amount 0.8 and value 0.3 give 0.44, so
  // 0. With amount 0.5 even a value of 0 reaches 0.5 and returns 1.
  return 1 - s->amount + s->amount * value >= 0.5f ? 1 : 0;
}

// Neither the amount nor the extent is consulted, and the result flags are passed as they stand,
// so an instance with amount 0 still fills its layers.
void ShaderShadeLayers(ShaderInstance* s, ShaderVarsRec* v) {
  const std::uint32_t t = v->threadIndex;
  ShaderCallRecord* rp = Record(s, t);
  if (!rp || !s->connection->fillLayers) return;
  rp->sample = v;
  rp->surface = v->attributes ? v->attributes->word : nullptr;
  ShaderCallScope scope(s, v, t, true);
  s->connection->fillLayers(rp, s->connection);
}
