// The frame's caustics test and entries.
#include "renderer/Source/RayTracer/CausticsTest.h"

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

// Not 0; a NaN counts as not 0.
bool MakesCaustics(const LightRec* l) { return !(l->photonReals[0] == 0); }

bool AnyLight(const LightRec* list) {
  for (const LightRec* l = list; l; l = l->next)
    if (MakesCaustics(l)) return true;
  return false;
}

}  // namespace

// Casting and receiving are counted per kind: a group that casts only refraction and another that
// receives only reflection do not make a pair. One group may fill both roles.
bool CheckCausticsPresent() {
  const RenderScene& s = gRenderScene;
  if (!AnyLight(s.lights) && !AnyLight(s.separateLights)) return false;
  std::int32_t casts1 = 0, receives1 = 0, casts2 = 0, receives2 = 0;
  for (const GroupRec* g = s.firstGroup; g; g = g->next) {
    if (IsCausticsCreator(g, 1)) ++casts1;
    if (IsCausticsReceiver(g, 1)) ++receives1;
    if (IsCausticsCreator(g, 2)) ++casts2;
    if (IsCausticsReceiver(g, 2)) ++receives2;
    if ((casts1 && receives1) || (casts2 && receives2)) return true;
  }
  return false;
}

bool RunCausticsLights(CCausticsManager* m) {
  if (!InitFilter(-1.953)) return false;
  const RenderScene& s = gRenderScene;
  for (LightRec* list : {s.lights, s.separateLights})
    for (LightRec* l = list; l; l = l->next) {
      m->light = l;
      if (!m->Exec()) return false;
    }
  return true;
}

bool InitCausticsTest() {
  // Cleared before the check, so a frame without caustics does not keep an old list head.
  gCausticMaps = nullptr;
  if (!CheckCausticsPresent()) return true;
  CCausticsManager manager;
  const bool built = RunCausticsLights(&manager);
  // An abort also makes the run return false, so it is asked for first and reported as success.
  return UEAborted() || built;
}

std::int32_t AddCausticsTest(ShaderVarsRec* v, LightRec* light, float colour[3]) {
  const float* surface = v->attributes ? v->attributes->word : nullptr;
  if (!surface || (surface[0] == 0 && surface[1] == 0 && surface[2] == 0)) return 0;
  float sum[3] = {0, 0, 0};
  if (v->group) {
    // StoreCausticPhoton adds a map to this list only when a photon lands on the group, so maps
    // that never reached the group cost nothing here.
    for (const PhotonMapNode* n = v->group->photonMaps; n; n = n->next) {
      if (!n->map || n->map->light != light) continue;
      float c[3] = {0, 0, 0};
      if (n->map->Eval(v->group, v->position, c, v->threadIndex))
        for (int k = 0; k < 3; ++k) sum[k] += c[k];
    }
  }
  for (int k = 0; k < 3; ++k) colour[k] += sum[k];
  // 1 means that the surface was not black, not that light was added: a sample without a group, or
  // with no map of this light, also returns 1.
  return 1;
}
