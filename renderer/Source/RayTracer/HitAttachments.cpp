// Maps and shaders at ray hits: the old-interface host-call entries do
// nothing in this renderer, shader instances are called with the hit point
// in their group's space, texture maps at hits wait for the map stage.
#include "renderer/Source/RayTracer/HitAttachments.h"

#include <cstring>

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderHostCallbacks.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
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

}  // namespace

bool ShadeHitAttachments(RayRecord* r) {
  ShaderVarsRec& v = r->shade;
  bool lit = false, first = true;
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
        // Maps at ray hits come with the map services.
        StageMissing(false);
        return true;
      }
      default:
        break;  // kinds this renderer does not know add nothing
    }
  }
  return lit;
}
