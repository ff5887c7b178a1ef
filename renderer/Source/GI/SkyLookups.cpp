// The GI's sky look-ups: the illumination sky in a ray's direction, and the
// reflection or refraction sky that ray-traced rays see when they leave the
// scene (also when the frame's GI is off).
#include <algorithm>

#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/photons/PhotonManager.h"

namespace {

constexpr std::int32_t kSkyReflection = 11, kSkyRefraction = 12;

}  // namespace

bool HasEnvironmentMap(const GroupRec* g) {
  for (const GroupAttachment* a = g ? g->attachments : nullptr; a; a = a->next)
    if (a->kind == kAttachReflectionMap) return true;
  return false;
}

bool CalcSkyMap(GroupRec* group, const float direction[3], float colour[3], std::int32_t thread,
                std::uint32_t rayValue) {
  float c[4] = {0, 0, 0, 0};
  ShadeSkyRT(group, direction, c, kSkyReflection, 0, nullptr, thread, rayValue, 1.0f);
  if (std::max({c[1], c[2], c[3]}) < 0.0001f) return false;
  std::copy(c + 1, c + 4, colour);
  return true;
}

std::int32_t CalcSkyRT(RayRecord* r, float colour[4]) {
  const bool reflection = r->kindMask & kRayReflection;
  GroupRec* g = reflection ? GetGroupReflectionSky() : (r->kindMask & kRayRefraction) ? GetGroupRefractionSky() : nullptr;
  if (!reflection && !(r->kindMask & kRayRefraction)) return 0;
  if (!g) g = GetGroupCompositeBack();
  if (!HasEnvironmentMap(g)) return 0;
  const float d[3] = {float(r->direction[0]), float(r->direction[1]), float(r->direction[2])};
  std::fill(colour, colour + 4, 0.0f);
  ShadeSkyRT(g, d, colour, reflection ? kSkyReflection : kSkyRefraction, 0, nullptr, std::int32_t(r->shade.threadIndex),
           r->sampleWord, reflection ? r->weightMax : 1.0f);
  return 1;
}
