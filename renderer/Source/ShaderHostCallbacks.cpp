#include "renderer/Source/ShaderHostCallbacks.h"

#include <algorithm>

#include "plugins/abi/plugin_records.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/ShaderRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/UMemory.h"

namespace {

constexpr std::uint32_t kLightHiddenFromShaders = 0x8;  // in the second flag word

const SingleLightState* Restriction(std::uint32_t thread) {
  const SingleLightState* r = SingleLightActive ? &SingleLightActive[thread] : nullptr;
  return r && r->light ? r : nullptr;
}

std::uint32_t CurrentFlags(std::uint32_t thread) {
  ShaderInstance* s = CurrentShaderInstance(thread);
  if (!s || !s->threadRecords || thread >= std::uint32_t(s->threadCount)) return 0;
  return s->threadRecords[thread].resultFlags;
}

bool NoLights(std::uint32_t thread) { return gRenderScene.gGatherGI || ThreadFlag(NoLightsActive, thread); }

// Light i is bit 7 - i mod 8 of byte i / 8 of the group's set; a light past
// the set is not in it.
bool Excluded(const GroupRec* g, const LightRec* light) {
  const std::uint8_t* set = g ? g->lightExclusion : nullptr;
  if (!set || light->index < 0) return false;
  const auto i = static_cast<std::uint32_t>(light->index);
  return i / 8 < GetBlockSize(set) && (set[i / 8] & (0x80u >> (i % 8))) != 0;
}

}  // namespace

void* ShaderHostMalloc(std::int64_t size) {
  return size > 0 ? AllocateMemoryBlock(static_cast<std::uint64_t>(size)) : nullptr;
}

void ShaderHostFree(void* block) { ReleaseMemoryBlock(block); }

void ShaderHostLight(void** cursor, std::int32_t* diffuse, std::int32_t* specular, float* value, float* dx, float* dy,
                     float* dz, float* red, float* green, float* blue) {
  const std::uint32_t t = CallingShaderThread();
  ShaderVarsRec* v = CurrentShadingContext(t);
  const SingleLightState* only = Restriction(t);
  auto* light = static_cast<LightRec*>(*cursor);
  if (light && v && !NoLights(t)) {
    LightPixel own{};
    const LightPixel* p = light->threadSlots ? &light->threadSlots[t] : &own;
    if (!only && light->threadSlots) {
      const bool reaches = CalcLight(v, light, v->normal[0], v->normal[1], v->normal[2]);
      if (reaches && (light->shadow || (light->flags & kLightRayShadow))) ApplyLightShadow(v, light);
    }
    *value = p->cosine;
    if (p->lit) {
      *dx = p->direction[0], *dy = p->direction[1], *dz = p->direction[2];
      float c[3] = {p->colour[0], p->colour[1], p->colour[2]};
      if (p->attenuation != 1)
        for (float& k : c) k *= p->attenuation;
      *red = c[0], *green = c[1], *blue = c[2];
      *diffuse = (light->flags & kLightNoDiffuse) ? 0 : 1;
      *specular = (light->flags & kLightNoSpecular) ? 0 : 1;
    } else {
      *diffuse = *specular = 0;
    }
    LightRec* next = light->next;
    if (only) {
      if (only->mode == 0) {
        next = nullptr;
      } else if (only->mode != 1) {
        while (next && next->kind >= 0) next = next->next;
      }
    }
    *cursor = next;
  } else {
    *diffuse = *specular = 0;
    *value = 1;
    *dx = *dy = *dz = 0;
    if (!v || NoLights(t)) {
      *cursor = nullptr;
    } else {
      *red = v->ambient[0], *green = v->ambient[1], *blue = v->ambient[2];
      *cursor = v->lightsOn ? (only ? only->light : gRenderScene.lights) : nullptr;
    }
  }
  if (!only && !(CurrentFlags(t) & kShaderUsesLighting)) {
    auto* l = static_cast<LightRec*>(*cursor);
    while (l && (l->secondFlags & kLightHiddenFromShaders)) l = l->next;
    *cursor = l;
  }
}

void ShaderHostLightInfo(void** cursor, void** light) {
  const std::uint32_t t = CallingShaderThread();
  if (NoLights(t)) {
    *cursor = *light = nullptr;
    return;
  }
  auto* l = static_cast<LightRec*>(*cursor);
  if (!l) {
    *light = nullptr;
    const SingleLightState* only = Restriction(t);
    *cursor = only ? only->light : gRenderScene.lights;
    return;
  }
  const ShaderVarsRec* v = CurrentShadingContext(t);
  *light = Excluded(v ? v->group : nullptr, l) ? NullShaderLight() : l;
  *cursor = l->next;
}

void ShaderHostCastRay(float colour[3], double* distance, double ox, double oy, double oz, double dx, double dy,
                       double dz) {
  const std::uint32_t t = CallingShaderThread();
  ShaderVarsRec* v = CurrentShadingContext(t);
  if (!v || !v->lightsOn || !(CurrentFlags(t) & kShaderCastsRays)) {
    std::fill(colour, colour + 3, 0.0f);
    *distance = 0;
    return;
  }
  const double origin[3] = {ox, oy, oz}, direction[3] = {dx, dy, dz};
  ShaderRay(v, colour, distance, direction, origin);
}

void NoOpHostCallbackSetter(ShaderVarsRec*, GroupAttachment*) {}
