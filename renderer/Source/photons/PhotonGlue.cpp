/*
 * Links the frame and the shading code to the one photon manager, thePhotonManager.
 * InitPhotonManager must come before the lights are read; InitGlobalPhotonMap then runs the photon
 * pass with the groups' flags changed for its duration, and FinishPhotonManager ends the frame.
 * Shading calls EvalPhotonAmbient to look up a light's photons at a sample. The four blend tests
 * at the end answer from the photon mode and the groups' photonFlags, which InitGlobalPhotonMap
 * settles once the photons are stored.
 */
#include "renderer/Source/photons/PhotonGlue.h"

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/services/memory/TVector.h"

namespace {

constexpr std::uint32_t kGroupShadedForPhotons = 0x8000;  // flags
constexpr std::uint32_t kGroupCastsForPhotons = 0x200;    // attributeFlags
constexpr std::uint32_t kGroupBakedColours = 0x2000;      // flags

// Stands in the shader list of a group without one while photons are shot.
GroupAttachment gSubstituteShader{kAttachFile3, sizeof(GroupAttachment), nullptr};

struct SavedGroup {
  std::uint32_t flags, attributeFlags, savedFlags;
};

template <class F>
void EachGroup(F&& f) {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) f(g);
}

bool GISample(std::uint32_t thread) { return ThreadFlag(GIRayActive, thread); }

std::uint32_t KindBit(std::uint32_t kindMask) { return (kindMask & kRayReflection) ? kPhotonReflectOn : kPhotonRefractOn; }

// Mode 3 overrides what a group asked for and turns both kinds on. The other modes only fill in a
// kind the group left open: in mode 2 a group with 0x200 (reflection off) keeps it and gains
// 0x400, giving 0x600.
void SetShadeFlags(std::int32_t mode) {
  EachGroup([mode](GroupRec* g) {
    std::uint32_t& f = g->photonFlags;
    if (mode == 3) {
      f = (f & ~(kPhotonReflectOff | kPhotonRefractOff)) | kPhotonReflectOn | kPhotonRefractOn;
    } else {
      const std::uint32_t reflect = mode == 2 ? kPhotonReflectOn : kPhotonReflectOff;
      const std::uint32_t refract = mode == 2 ? kPhotonRefractOn : kPhotonRefractOff;
      if (!(f & (kPhotonReflectOn | kPhotonReflectOff))) f |= reflect;
      if (!(f & (kPhotonRefractOn | kPhotonRefractOff))) f |= refract;
    }
  });
}

}  // namespace

void InitPhotonManager() { thePhotonManager.Init(); }

void FinishPhotonManager() { thePhotonManager.Finish(); }

std::int32_t CheckPhotonBaking(GroupRec* group) { return thePhotonManager.CheckBaking(group); }

// Photons are shot along traced rays, so a frame with a photon light needs
// the ray tracer even when nothing else of it casts rays.
bool CheckPhotonLights() { return thePhotonManager.Lights().Count() > 0; }

bool InitGlobalPhotonMap(std::uint64_t* size) {
  *size = 4096;
  CPhotonManager& m = thePhotonManager;
  // With no photon lights both kinds are switched off for every group, so a stale or requested
  // "on" bit cannot make shading look for photons.
  if (m.Lights().Count() == 0) {
    EachGroup([](GroupRec* g) {
      g->photonFlags = (g->photonFlags & ~(kPhotonReflectOn | kPhotonRefractOn)) | kPhotonReflectOff | kPhotonRefractOff;
    });
    return true;
  }
  if (!BuildBakeInfoTable()) return false;
  // One record per group in list order. The walk after the pass reads them back by a running
  // index, so the group list must keep its members and order between the two walks.
  TVector<SavedGroup> saved;
  bool room = true;
  EachGroup([&](GroupRec* g) {
    if (room) room = saved.Append(SavedGroup{g->flags, g->attributeFlags, g->photonSavedFlags});
  });
  if (!room) return false;
  EachGroup([](GroupRec* g) {
    g->flags |= kGroupShadedForPhotons;
    // The group's own attribute flags stay readable here while the casting bit is forced on.
    g->photonSavedFlags = g->attributeFlags;
    g->attributeFlags |= kGroupCastsForPhotons;
    if (!g->attachments) g->attachments = g->lastAttachment = &gSubstituteShader;
  });
  // The result is tested only after the groups are restored, so a failed pass leaves no forced
  // bits and no substitute shader behind.
  const bool stored = m.StorePhotons();
  std::uint32_t i = 0;
  EachGroup([&](GroupRec* g) {
    const SavedGroup& s = saved[i++];
    // Just the forced bit is taken from the saved copy; other bits changed during the pass are
    // kept.
    g->flags = (g->flags & ~kGroupShadedForPhotons) | (s.flags & kGroupShadedForPhotons);
    g->attributeFlags = (g->attributeFlags & ~kGroupCastsForPhotons) | (s.attributeFlags & kGroupCastsForPhotons);
    g->photonSavedFlags = s.savedFlags;
    if (g->attachments == &gSubstituteShader) g->attachments = g->lastAttachment = nullptr;
  });
  if (!stored) return false;
  SetShadeFlags(m.PhotonMode());
  return true;
}

bool DoShadeShadowRay(RayRecord* ray, LightRec* light) { return ShadeShadowRay(ray, light, kShadeForPhotons); }

bool CastTestRay(RayRecord* ray, const double origin[3], const float direction[3], double time) {
  const double d[3] = {direction[0], direction[1], direction[2]};
  InitRay(ray, origin, d, time);
  return CastRay(ray);
}

std::int32_t EvalPhotonAmbient(ShaderVarsRec* P, LightRec* L) {
  CPhotonManager& m = thePhotonManager;
  const std::uint32_t t = P->threadIndex;
  const bool giSecondary = gRenderScene.gActiveGI;
  bool baked = false, direct = false;
  // Without usable photons the direct light is still held back for a light that gives none, and
  // for a GI area light while the secondary GI is active.
  if (!m.PhotonLight(P, L, &baked, &direct))
    return (giSecondary && (L->secondFlags & kAreaGILight)) || (L->secondFlags & kAreaNoDirectLight) ? 1 : 0;
  if (baked) {
    if (!direct) return 1;
    return GISample(t) || !giSecondary ? 0 : static_cast<std::int32_t>(L->secondFlags & kAreaGILight);
  }
  float c[3];
  // A lookup that finds nothing adds nothing, but the return value still depends only on whether
  // the photons hold the direct light.
  if (m.IrradGet(P, L, c, t)) Add2Ambient(P, c);
  return direct ? 0 : 1;
}

bool PhotonSecondColorBlend(const GroupRec* g, std::uint32_t kind, std::uint32_t pf, std::uint32_t t) {
  if (gRenderScene.gGatherGI) return false;
  return GISample(t) || !(g->flags & kGroupBakedColours) || (pf & KindBit(kind));
}

bool PhotonNormalColorBlend(const GroupRec* g, std::uint32_t t) {
  if (gRenderScene.gGatherGI) return false;
  // Without photon lights the illumination in the colours is the model's
  // own (a radiosity solution): nothing else lights the group for the
  // camera, so the colours are its light whatever the photon mode.
  if (!GISample(t) && (g->flags & kGroupBakedColours) && thePhotonManager.Lights().Count() > 0)
    return thePhotonManager.PhotonMode() == 3;
  return true;
}

// Needs database data on the group; a ray hit outside GI sampling also needs the "on" bit of its
// own kind.
bool PhotonSecondDataBase(const GroupRec* g, std::uint32_t kind, std::uint32_t pf, std::uint32_t t) {
  if (gRenderScene.gGatherGI || !g->bakedData) return false;
  return GISample(t) || (pf & KindBit(kind));
}

bool PhotonNormalDataBase(const GroupRec* g, std::uint32_t t) {
  if (gRenderScene.gGatherGI || !g->bakedData) return false;
  return GISample(t) || thePhotonManager.PhotonMode() == 3;
}
