#include "renderer/Source/Vers8/PhotonManager.h"

#include "renderer/Source/ControlJob.h"

void ResetPhotonManager() {}

bool ReadLightPhotonMap(LightRec*, std::int32_t length) {
  SkipControlBytes(length);
  return true;
}

bool LightTakenByPhotons(const LightRec*) { return false; }

bool HasBakedVertexColours(const GroupRec*) { return false; }

void FinishPhotonManager() {}
