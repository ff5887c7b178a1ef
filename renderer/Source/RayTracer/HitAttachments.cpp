// Maps and shaders at ray hits: the old-interface host-call entries do
// nothing in this renderer, shader instances are called with the hit point
// in their group's space, texture maps are applied at the hit point or at
// its coordinates in the map's texture set.
#include "renderer/Source/RayTracer/HitAttachments.h"

#include <cstring>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderHostCallbacks.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/StepperOrder.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/Matrix.h"

namespace {

constexpr std::uint32_t kInLayer = 0x200;  // group flags: in the layer rendered

// One shader entry; true when it did the hit's lighting.
bool HitShader(RayRecord* r, ShaderInstance* s, bool* first, bool lit) {
  ShaderVarsRec& v = r->shade;
  const std::uint32_t t = v.threadIndex;
  ShaderCallRecord* record = ShaderThread(s, t);
  if (!record || !s->opened) return false;
  if (*first) {
    v.recursionThread = t;
    v.recursionDepth = 0;
    v.recursionWord = 0;
    v.parentPosition = v.parent ? v.parent->position : nullptr;
    *first = false;
  }
  // A shader that casts rays may meet itself deeper down on this thread:
  // its record is put back as it was.
  const std::uint32_t flags = record->resultFlags;
  ShaderCallRecord saved;
  const bool rays = (flags & kShaderCastsRays) != 0;
  if (rays) std::memcpy(static_cast<void*>(&saved), record, sizeof saved);
  auto place = [&] {
    double p[3] = {v.position[0], v.position[1], v.position[2]};
    TransformXPoint(&p[0], &p[1], &p[2], &v.group->cameraToModel);
    for (int k = 0; k < 3; ++k) record->point[k] = static_cast<float>(p[k]);
  };
  bool didLighting = false;
  if (!(flags & kShaderUsesLighting)) {
    place();
    ShaderShadeRT(s, &v);
  } else if (!lit && !ThreadFlag(GIRayActive, t)) {
    SetupShading(&v);
    if (flags & kShaderTransparencyOnly) {
      if (CalcTransparency(&v) && (v.group->flags & kInLayer)) {
        place();
        ShaderShadeRT(s, &v);
      }
    } else if (ShadeRays(&v)) {
      place();
      ShaderShadeRT(s, &v);
    }
    didLighting = true;
  }
  if (rays) std::memcpy(static_cast<void*>(record), &saved, sizeof saved);
  return didLighting;
}

constexpr std::uint32_t kFrontSideOnly = 0x40;  // map mode word

// The hit triangle's corners of the facet (s: 2 for vertices 0, 1, 2; 3 for
// 0, 2, 3) in the map's coordinates: its texture set, or its model-space
// positions for a map that projects; and the hit's barycentric weights.
struct HitMapCorners {
  const Coord* corner[3];
  double x[3], y[3], z[3];
  double weight[3];
};
HitMapCorners MapCorners(const RayRecord* r, const TextureMapRec* map) {
  const Facet* f = r->hitFacet;
  const GroupRec* g = f->group;
  const std::int32_t s = r->hitTriangle < 2 ? 2 : r->hitTriangle > 3 ? 3 : r->hitTriangle;
  HitMapCorners c{{f->vertex[0], f->vertex[s - 1], f->vertex[s]}, {}, {}, {},
                  {1 - r->hitU - r->hitV, r->hitU, r->hitV}};
  const Coord* const* corner = c.corner;
  const std::int32_t set = GetMapIndexUV(g, map);
  for (int i = 0; i < 3; ++i) {
    if (set >= 0 && (g->flags & kGroupStoresTexture)) {
      float uvw[3];
      std::memcpy(uvw, reinterpret_cast<const unsigned char*>(corner[i]) + g->textureOffset[set], sizeof uvw);
      c.x[i] = uvw[0], c.y[i] = uvw[1], c.z[i] = uvw[2];
    } else {
      double p[3] = {corner[i]->eyePosition[0], corner[i]->eyePosition[1], corner[i]->eyePosition[2]};
      TransformXPoint(&p[0], &p[1], &p[2], &g->cameraToModel);
      c.x[i] = p[0], c.y[i] = p[1], c.z[i] = p[2];
    }
  }
  if (set >= 0) WrapTextureSet(g, c.x, c.y, 3);
  return c;
}

constexpr std::uint32_t kCoordinateFrames = 0x40000000;  // group mapFlags: bump frames on the vertices

// The frame a bump map's slopes are taken in at the hit: the map's own, or
// the corners' frames of its bump set interpolated and carried through it.
void HitBumpFrame(const RayRecord* r, const TextureMapRec* map, const HitMapCorners& c, float frame[9]) {
  const GroupRec* g = r->hitFacet->group;
  const std::int32_t set = (g->mapFlags & kCoordinateFrames) ? GetMapIndexBumpUV(g, map) : -1;
  if (set < 0) {
    MapEyeFrame(map, nullptr, frame);
    return;
  }
  float point[9] = {};
  for (int i = 0; i < 3; ++i) {
    float corner[9];
    std::memcpy(corner, reinterpret_cast<const unsigned char*>(c.corner[i]) + g->bumpOffset[set], sizeof corner);
    for (int k = 0; k < 9; ++k) point[k] += float(c.weight[i]) * corner[k];
  }
  MapEyeFrame(map, point, frame);
}

// A texture map at the hit, unfiltered (a ray has no neighbour samples).
void HitTextureMap(RayRecord* r, TextureMapRec* map) {
  ShaderVarsRec& v = r->shade;
  const HitMapCorners c = MapCorners(r, map);
  if (map->shaderMode & kFrontSideOnly) {
    const float axis[3] = {map->normalTransform[2], map->normalTransform[5], map->normalTransform[8]};
    if (!TextureFrontSide(axis, c.x, c.y, c.z, GetGroupWinding(v.group))) return;
  }
  // The thread's state also holds what the facet set-up chose for the
  // camera sample being shaded (its coordinate mode and cube face): a ray
  // from that sample leaves those alone.
  std::int32_t code = static_cast<std::int32_t>(map->projection);
  if (map->flags & kMapAxisPerSample) {
    double n[3];
    TextureNormal(c.x, c.y, c.z, &n[0], &n[1], &n[2], false);
    code = FindTextureAxis(map, n[0], n[1], n[2]);
  }
  double p[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    p[0] += c.weight[i] * c.x[i], p[1] += c.weight[i] * c.y[i], p[2] += c.weight[i] * c.z[i];
  }
  MapThreadState& state = map->threadStates[v.threadIndex];
  state.u = float(p[0]), state.v = float(p[1]), state.w = float(p[2]);
  v.currentMap = map;
  if (!(map->flags & kMapNeedsBumpFrame)) {
    CalcTextureRT(&v, code, nullptr, false);
    return;
  }
  float frame[9];
  HitBumpFrame(r, map, c, frame);
  CalcTextureRT(&v, code, frame, false);
}

}  // namespace

bool ShadeHitAttachments(RayRecord* r) {
  ShaderVarsRec& v = r->shade;
  bool lit = false, first = true;
  ResetReactive(&v);
  for (GroupAttachment* a = v.group ? v.group->attachments : nullptr; a; a = a->next) {
    if (UEAborted()) return true;
    switch (a->kind) {
      case kAttachFile2:
        CalcPositionVectors(v.position, v.normal, v.sampleX, v.sampleY, v.samplingGridF, v.footprintRight,
                            v.footprintDown);
        NoOpHostCallbackSetter(&v, a);
        break;
      case kAttachFile3:
        if (!lit) {
          SetupShading(&v);
          NoOpHostCallbackSetter(&v, a);
          lit = true;
        }
        break;
      case kAttachShader:
        if (HitShader(r, reinterpret_cast<ShaderInstance*>(a), &first, lit)) lit = true;
        break;
      case kAttachTextureMap:
      case kAttachReflectionMap: {
        // A map that is off adds nothing, as on the camera samples; neither
        // do framed and reflection maps in a GI sample thread.
        const std::uint32_t flags = reinterpret_cast<const TextureMapRec*>(a)->flags;
        if (flags & kMapDisabled) break;
        if (ThreadFlag(GIRayActive, v.threadIndex) && (a->kind == kAttachReflectionMap || (flags & kMapNeedsBumpFrame)))
          break;
        if (a->kind == kAttachTextureMap) {
          HitTextureMap(r, reinterpret_cast<TextureMapRec*>(a));
          break;
        }
        auto* map = reinterpret_cast<TextureMapRec*>(a);
        map->threadStates[v.threadIndex].weight = map->opacity;
        v.currentMap = map;
        CalcReflectionRT(&v);
        break;
      }
      default:
        break;  // kinds this renderer does not know add nothing
    }
  }
  return lit;
}
