#pragma once
// Photon emission from lights: each emitter chooses the start point,
// direction and power of the light's photons in a fixed pattern and queues
// them for tracing (Shoot1Photon); after the last one the queued photons
// are traced.  False when a photon could not be queued or the render stops.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct LightRec;
struct PhotonLightEntry;

// Parallel, spot, shadow-cone and point lights.
bool LightEmission(LightRec* light, const unsigned char* label);
bool EmitPhParallel(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhSpot(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhShadow(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhRadial(PhotonLightEntry* entry, const unsigned char* label);

// Lights with soft-shadow records, built with them: no light has such a
// record before they are.
struct CLightSoftShadowRec;
LATER_STAGE bool ExecEmission(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);

// The radical inverse of i in base 2.
double RadicalInverse(std::uint32_t i);
// The world axes of the light: Z where it shines, X and Y across.
void LightAxes(const LightRec* light, double X[3], double Y[3], double Z[3]);
