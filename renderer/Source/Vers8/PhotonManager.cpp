/*
 * Answers the frame set-up's and the shading's questions about photon maps. The two sampling tests
 * share gPhotonState, which starts at 0 and is not raised here, so where they depend on it the
 * thread's NoLightsActive flag decides.
 */
#include "renderer/Source/Vers8/PhotonManager.h"

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"

namespace {

// The manager's state: 3 once photon maps render the frame's light, which
// no frame does until the photon maps are built.
constexpr std::int32_t kPhotonsRender = 3;
std::int32_t gPhotonState = 0;

constexpr std::uint32_t kGroupColoursAreLight = 0x2000;

}  // namespace

void ResetPhotonManager() {}

bool ReadLightPhotonMap(LightRec*, std::int32_t length) {
  // Skipping the full length leaves the control stream at the data behind the settings.
  SkipControlBytes(length);
  return true;
}

bool LightTakenByPhotons(const LightRec*) { return false; }

bool HasBakedVertexColours(const GroupRec*) { return false; }

bool BakedPhotonTest(const GroupRec* g, std::uint32_t thread) {
  if (gRenderScene.GIBufferPass || !g->bakedData) return false;
  return ThreadFlag(NoLightsActive, thread) || gPhotonState == kPhotonsRender;
}

bool VertexColourTest(const GroupRec* g, std::uint32_t thread) {
  if (gRenderScene.GIBufferPass) return false;
  // A group without this bit steps its vertex colours outside the GI buffer pass, whether lights
  // are active or not.
  if ((g->flags & kGroupColoursAreLight) && !ThreadFlag(NoLightsActive, thread)) return gPhotonState == kPhotonsRender;
  return true;
}

void FinishPhotonManager() {}

bool PhotonFrameSetup(std::uint64_t* size) {
  *size = 4096;
  return true;
}
