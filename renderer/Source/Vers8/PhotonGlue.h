#pragma once
// What the group set-up uses of the photon maps.
#include <cstdint>

struct GroupRec;

// Marks a group that takes photons baked by a light of the frame (baked
// vertex colours, or the baked-data reference of database photons); 1 when
// one does.  A frame without photon lights leaves every group as it is.
std::int32_t CheckPhotonBaking(GroupRec* group);
