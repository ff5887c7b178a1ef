// Shading the hit of a secondary ray with the stages of a camera sample:
// material and vertex colours, lighting with the deeper rays, transparency,
// depth fog, the light volumes along the segment and the effect buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/RayTracer/HitAttachments.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayEffect.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayShading.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RayTracer/SegmentVolumes.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/math/Noise.h"

namespace {

// Turns the hit of a secondary ray into a colour in the ray's own shade. The record is reset from
// the hit's group, adjusted for the chain of rays before it, and given its geometry and surface
// colour; then attachments or the standard lighting shade it. Transparency, fog, volumes and
// effects are applied to that colour in this order. Material changes go to the record's private
// copy, so threads shading the same group do not disturb each other.
constexpr std::uint32_t kFacetNormalStored = 0x20000000;  // mapFlags: the facet keeps its own normal
constexpr std::uint32_t kBakedVertexColours = 0x2000;     // group flags
constexpr std::uint32_t kTransparentSurface = 0x8000;     // group flags: ray-traced transparency
constexpr std::uint32_t kFogged = 0x100;                  // render flags
constexpr std::uint32_t kChainDimmed = 0x10;              // render flags: glow words scaled by the mirror chain
constexpr std::uint32_t kReflectionChain = 0x100, kRefractionChain = 0x400;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The three vertices of the hit triangle and their weights.
struct HitCorners {
  const Coord* vertex[3];
  double weight[3];
};
// A facet is a fan around vertex 0: triangle 2 uses vertices 0, 1, 2 and triangle 3 uses 0, 2, 3.
// The clamp keeps the indices inside the four vertices. With u = 0.25 and v = 0.5 the weights are
// 0.25, 0.25 and 0.5.
HitCorners Corners(const Facet* f, std::int32_t s, double u, double v) {
  s = std::clamp(s, 2, 3);
  return {{f->vertex[0], f->vertex[s - 1], f->vertex[s]}, {1 - u - v, u, v}};
}

// Step 1 and 3: the record starts as a fresh point of the hit's group.
void StartHit(RayRecord* r) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = r->shade;
  Facet* f = r->hitFacet;
  GroupRec* g = f->group;
  r->materialCopy = g->attributes;
  // From here on the shade reads the copy, which ChainTest and HitColours may alter freely.
  v.attributes = &r->materialCopy;
  v.facet = f;
  v.group = g;
  v.groupPointers[0] = v.groupPointers[1] = g;
  v.groupFlags = g->attributeFlags;
  v.cameraToModel = &g->cameraToModel;
  v.samplingGridF = g->samplingGridF;
  v.highlightCutoff = g->highlightCutoff;
  v.transmissionScale = 1;
  v.volumeDistance = 0;
  v.volumeSegments = 0;
  v.visibility = 0;
  v.alpha = 1;
  v.opacity = 1;
  v.coverage = 1;
  v.mapExposure = 1;
  v.lightsOn = 1;
  v.depth = 0;
  for (int k = 0; k < 3; ++k) {
    v.colour[k] = v.transmitted[k] = v.reflection[k] = v.transmission[k] = 0;
    v.specular[k] = v.diffuseLight[k] = v.indirect[k] = 0;
    v.ambient[k] = s.ambientColour[k];
    v.transmissionWeights[k] = r->weight[k];
    v.efxScale[k] = 1;
  }
  for (auto& e : v.efx) e = ShaderVarsRec::EfxContribution{};
}

// Step 2: what the chain of rays below makes of the hit's material.
void ChainTest(RayRecord* r) {
  const RayTracerFrame& f = theRayFrame;
  ShaderVarsRec& v = r->shade;
  const std::uint32_t t = v.threadIndex;
  // Without pools or depth counters the chain counts as empty, and the depth is capped so that the
  // walk stays within the pool.
  const std::uint32_t depth = f.rayPools && f.poolDepth ? std::min(f.poolDepth[t], f.recursionDepth) : 0;
  int reflection = 0, refraction = 0;  // 0 none, 1 bit set, 2 bit clear
  float factor = 1;
  for (std::uint32_t i = 0; i < depth; ++i) {
    const RayRecord& q = f.rayPools[t][i];
    const GroupRec* spawner = q.shade.parent ? q.shade.parent->group : nullptr;
    if (!spawner) continue;
    // Refraction is tested first because such a record may carry the reflection bit as well; it
    // then counts as refraction only. For each kind the last spawner in the chain decides.
    if (q.kindMask & kRayRefraction) {
      refraction = (spawner->chainWord & kRefractionChain) ? 1 : 2;
    } else if (q.kindMask & kRayReflection) {
      reflection = (spawner->chainWord & kReflectionChain) ? 1 : 2;
      factor *= spawner->chainReflectionFactor;
    }
  }
  std::uint32_t& w = v.visibility;
  // Each kind owns two bits of which at most one is set; neither is set when no such ray is in the
  // chain. StartHit has cleared the word before.
  if (reflection == 1) w = (w | 0x100) & ~0x200u;
  if (reflection == 2) w = (w | 0x200) & ~0x100u;
  if (refraction == 1) w = (w | 0x400) & ~0x800u;
  if (refraction == 2) w = (w | 0x800) & ~0x400u;
  if (factor != 1) {
    v.groupFlags |= kChainDimmed;
    // Two mirrors with factor 0.5 each leave a quarter of these words.
    for (int k = 21; k < 24; ++k) r->materialCopy.word[k] *= factor;
  }
}

// Step 4: the point, its view and its normal.
void HitGeometry(RayRecord* r, const ShaderVarsRec* parent) {
  ShaderVarsRec& v = r->shade;
  const Facet* f = r->hitFacet;
  const GroupRec* g = f->group;
  std::memcpy(v.position, r->hitPoint, sizeof v.position);
  // The neighbour positions start on the hit point itself, a footprint of zero size, until
  // AcceptRayDifferential spreads them.
  for (double* p : {v.leftPosition, v.upPosition, v.seedPosition, v.leftFine, v.upFine})
    std::memcpy(p, r->hitPoint, 3 * sizeof(double));
  v.seed = XYZ2Seed(r->hitPoint[0], r->hitPoint[1], r->hitPoint[2]);
  double D[3];
  for (int k = 0; k < 3; ++k) D[k] = r->hitPoint[k] - r->origin[k];
  const double length = std::sqrt(Dot(D, D));
  v.distance = static_cast<float>(length);
  // The view points back from the hit to the ray's origin; a segment of zero length gets a zero
  // view.
  for (int k = 0; k < 3; ++k) v.view[k] = length > 0 ? static_cast<float>(-D[k] / length) : 0.0f;
  // Depth is the length of the whole path: a parent at depth 4 and a segment of 3 give 7, which
  // HitFog later uses.
  r->pathLength = (parent ? parent->depth : 0) + static_cast<float>(length);
  v.depth = r->pathLength;

  double plane[3] = {f->plane[0], f->plane[1], f->plane[2]};
  for (int k = 0; k < 3; ++k) v.facetNormal[k] = static_cast<float>(plane[k]);
  // The stored normal changes only the shading normal; facetNormal keeps the geometric plane.
  if ((g->mapFlags & kFacetNormalStored) && g->facetPlaneOffset) {
    float stored[3];
    std::memcpy(stored, reinterpret_cast<const unsigned char*>(f) + g->facetPlaneOffset, sizeof stored);
    for (int k = 0; k < 3; ++k) plane[k] = stored[k];
  }
  float N[3];
  // The normal is turned against the ray. This must precede SmoothHitNormal, which sides the
  // vertex normals with N and leaves N in place when it fails.
  const bool back = Dot(D, plane) > 0;
  for (int k = 0; k < 3; ++k) N[k] = static_cast<float>(back ? -plane[k] : plane[k]);
  if (g->flags & kGroupStoresNormals) SmoothHitNormal(g, f, r->hitTriangle, r->hitU, r->hitV, N);
  for (int k = 0; k < 3; ++k) v.normal[k] = v.baseNormal[k] = v.leftNormal[k] = v.upNormal[k] = N[k];
  // Comes last because it projects the neighbours onto the tangent plane of the position and
  // normal set above.
  if (parent) AcceptRayDifferential(&v);
}

// Step 5: ambient from baked photons, and the material's colour from the
// vertex colours or the facet's.
void HitColours(RayRecord* r) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = r->shade;
  const Facet* f = r->hitFacet;
  const GroupRec* g = f->group;
  float* w = r->materialCopy.word;
  const std::uint32_t t = v.threadIndex;
  if (PhotonSecondDataBase(g, r->kindMask, g->photonFlags, t))
    AddBakedLight(&v, s.gActiveGI && !ThreadFlag(GIRayActive, t));
  const bool vertexData = PhotonSecondColorBlend(g, r->kindMask, g->photonFlags, t);
  bool facetColour = true;
  if ((g->flags & kGroupStoresColours) && vertexData) {
    const HitCorners c = Corners(f, r->hitTriangle, r->hitU, r->hitV);
    float sum[4] = {0, 0, 0, 0};
    const bool baked = (g->flags & kBakedVertexColours) != 0;
    for (int i = 0; i < 3; ++i) {
      std::uint8_t b[4];
      std::memcpy(b, reinterpret_cast<const unsigned char*>(c.vertex[i]) + g->colorOffset, 4);
      float value[4];
      if (baked) {
        value[0] = 0;
        UnpackRGB(b, &value[1], &value[2], &value[3]);
      } else {
        for (int k = 0; k < 4; ++k) value[k] = ByteToUnitTable[b[k]];
      }
      for (int k = 0; k < 4; ++k) sum[k] += static_cast<float>(c.weight[i]) * value[k];
    }
    if (baked) {
      // Baked vertex colours are light, not surface colour: they replace the ambient term, and
      // facetColour stays true so the material still takes the facet's colour.
      for (int k = 0; k < 3; ++k) v.ambient[k] = std::max(sum[1 + k], 0.0f);
    } else {
      // Byte 0 of a vertex colour is alpha and goes to word 30, limited to 0 to 1; the colour
      // channels are only kept from going negative.
      w[30] = sum[0] > 0 ? std::min(sum[0], 1.0f) : 0.0f;
      for (int k = 0; k < 3; ++k) w[k] = std::max(sum[1 + k], 0.0f);
      facetColour = false;
    }
  }
  if (facetColour) {
    w[30] = ByteToUnitTable[f->color.alpha];
    w[0] = ByteToUnitTable[f->color.red];
    w[1] = ByteToUnitTable[f->color.green];
    w[2] = ByteToUnitTable[f->color.blue];
  }
}

// Step 12.
void HitFog(ShaderVarsRec* v, bool groupPass) {
  // In a group pass the fog only fades the colour, without adding its own. With a = 0.25, colour
  // 0.8 and fog 0.2, the normal pass gives 0.65 and the group pass 0.6.
  const float a = CalcFogFactor(v->depth);
  if (!(a > 0)) return;
  const float* fog = gRenderScene.background.fogColour;
  for (int k = 0; k < 3; ++k) {
    float& c = v->colour[k];
    if (a >= 1)
      c = groupPass ? 0.0f : fog[k];
    else
      c = groupPass ? c * (1 - a) : c + (fog[k] - c) * a;
  }
}

}  // namespace

// Interpolates the vertex normals, each first flipped to the side of the incoming n so that
// opposite windings do not cancel out. On false n is untouched.
bool SmoothHitNormal(const GroupRec* g, const Facet* f, std::int32_t triangle, double u, double v, float n[3]) {
  const HitCorners c = Corners(f, triangle, u, v);
  float sum[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    double vn[3];
    CoordNormal(g, c.vertex[i], vn);
    const double side = vn[0] * n[0] + vn[1] * n[1] + vn[2] * n[2] < 0 ? -1 : 1;
    for (int k = 0; k < 3; ++k) sum[k] += static_cast<float>(side * c.weight[i] * vn[k]);
  }
  const float a = sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2];
  // Opposed or zero vertex normals leave no direction: keep the face's.
  if (!(a > 1e-20f) || !std::isfinite(a)) return false;
  float x = 1 / std::sqrt(a);
  // One Newton step that refines the inverse square root x.
  x = x * (3 - a * x * x) * 0.5f;
  for (int k = 0; k < 3; ++k) n[k] = sum[k] * x;
  return true;
}

void ShadeRay(RayRecord* r) {
  const RenderScene& s = gRenderScene;
  ShaderVarsRec& v = r->shade;
  const ShaderVarsRec* parent = v.parent;
  const std::uint32_t t = v.threadIndex;
  const bool giRay = ThreadFlag(GIRayActive, t);
  StartHit(r);
  ChainTest(r);
  HitGeometry(r, parent);
  HitColours(r);
  // The hit's maps and shaders, then its lighting unless one of them did it.
  if (!(r->hitFacet->group->attachments && ShadeHitAttachments(r))) {
    SetupShading(&v);
    if (ShadeRays(&v)) CalcShade(&v);
  }

  const bool groupPass = s.currentLayer != 0;
  if (groupPass && !giRay) ShadeGlow(&v);
  if (v.group->flags & kTransparentSurface) {
    // The surface's share is scaled by its opacity before the light from behind is added. Opacity
    // 0 stores a plain 0, so an infinite or NaN colour does not survive the product.
    if (v.opacity < 1)
      for (float& c : v.colour) c = v.opacity == 0 ? 0 : c * v.opacity;
    for (int k = 0; k < 3; ++k) v.colour[k] += v.transmitted[k] * v.transmission[k];
  }
  // Rays cast for GI skip fog, volumes and effects.
  if ((v.groupFlags & kFogged) && !giRay) HitFog(&v, groupPass);
  if (s.GlowPass && !giRay && StageReady(CalcLightVolume)) {
    SegmentVolumeSum sum;
    // A group pass gathers amounts only, so the blended colour stays 0 and ApplyTo darkens: amount
    // 0.25 turns 0.8 into 0.6.
    AddSegmentVolumes(s.lights, r->origin, r->hitPoint, 1, groupPass, !groupPass, &v.seed, &sum);
    sum.ApplyTo(v.colour);
  }
  if (s.EfxOutput && !giRay) AddRayEffect(r);
  // While the secondary GI cache is filled, every shaded hit is offered to it.
  if (gICacheCapture.load(std::memory_order_relaxed)) UpdateICacheGI(r);
}
