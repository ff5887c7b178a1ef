#include "renderer/Source/Vers8/PhotonGlue.h"

// The frame's photon lights are kept by the photon manager, which does not
// exist yet: no light bakes, so no group takes baked photons.
std::int32_t CheckPhotonBaking(GroupRec*) { return 0; }
