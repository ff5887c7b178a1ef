#pragma once
// The photon manager as the frame's readers and set-up use it.  No photon
// map is built yet: no light is rendered by photons, no group gets baked
// vertex colours, and a light's photon-map settings are passed over.
#include <cstdint>

struct GroupRec;
struct LightRec;

// Clears the manager's lights for a new frame (at the start of the lights).
void ResetPhotonManager();
// Reads the light's 'PHMP' settings, `length` bytes of the control stream;
// false when memory is missing.
bool ReadLightPhotonMap(LightRec* light, std::int32_t length);
// Whether the manager renders the light.
bool LightTakenByPhotons(const LightRec* light);
// Whether baked per-vertex colours stand in for a model without 'CVRT'.
bool HasBakedVertexColours(const GroupRec* group);
// Ends the manager's frame.
void FinishPhotonManager();
