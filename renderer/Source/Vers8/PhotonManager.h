#pragma once
// The photon manager as the frame's readers and set-up use it.  No photon
// map is built yet: no light is rendered by photons, no group gets baked
// vertex colours, and a light's photon-map settings are passed over.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;
struct LightRec;
struct ShaderVarsRec;

// Clears the manager's lights for a new frame (at the start of the lights).
void ResetPhotonManager();
// Reads the light's 'PHMP' settings, `length` bytes of the control stream;
// false when memory is missing.
bool ReadLightPhotonMap(LightRec* light, std::int32_t length);
// Whether the manager renders the light.
bool LightTakenByPhotons(const LightRec* light);
// Whether baked per-vertex colours stand in for a model without 'CVRT'.
bool HasBakedVertexColours(const GroupRec* group);
// Whether the baked photon light of the group's facets stands in for the
// lights at a sample of the thread.
bool BakedPhotonTest(const GroupRec* group, std::uint32_t thread);
// Whether a facet's vertex colours are stepped for the thread.
bool VertexColourTest(const GroupRec* group, std::uint32_t thread);
// Interpolates the facet's baked photon light at the sample into the record.
LATER_STAGE void BakedPhotonLookup(ShaderVarsRec* sample, std::int32_t mode);
// Ends the manager's frame.
void FinishPhotonManager();

// The photon maps' part of the ray tracer's frame set-up; *size is what
// could not be had on failure.  Without photon maps nothing needs
// preparing: true.
bool PhotonFrameSetup(std::uint64_t* size);

// Adds the baked photon light of the light at the sample into the sample's
// light (groups with baked photon data).
LATER_STAGE void AddBakedPhotonLight(ShaderVarsRec* sample, LightRec* light);
// Whether the light's photon map stands in for its direct light at the sample.
LATER_STAGE bool PhotonLightLookup(ShaderVarsRec* sample, LightRec* light);
