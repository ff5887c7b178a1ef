#pragma once
// What the group set-up uses of the photon maps.
#include <cstdint>

struct GroupRec;

// Marks a group that takes photons baked by a light of the frame (baked
// vertex colours, or the baked-data reference of database photons); 1 when
// one does.  A frame without photon lights leaves every group as it is.
std::int32_t CheckPhotonBaking(GroupRec* group);

// What the shading of ray hits uses of the baked photons.  No frame bakes
// photons before the photon maps are built.
#include "renderer/Source/LaterStage.h"
struct ShaderVarsRec;
// Whether the group's baked photon map lights a hit of a ray of this kind.
LATER_STAGE bool UseBakedPhotonMap(const GroupRec* group, std::uint32_t kindMask, std::uint32_t photonPath,
                                   std::uint32_t thread);
// Whether the group's vertex colours are read at a ray hit.
LATER_STAGE bool UseVertexData(const GroupRec* group, std::uint32_t kindMask, std::uint32_t thread);
LATER_STAGE void AddBakedPhotonLight(ShaderVarsRec* sample, bool sampling);
