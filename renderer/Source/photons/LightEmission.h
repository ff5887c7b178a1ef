#pragma once
// Photon emission from lights: each emitter chooses the start point,
// direction and power of the light's photons in a fixed pattern and queues
// them for tracing (Shoot1Photon); after the last one the queued photons
// are traced.  False when a photon could not be queued or the render stops.
#include <cstdint>

struct LightRec;
struct PhotonLightEntry;

// Parallel, spot, shadow-cone and point lights.
bool LightEmission(LightRec* light, const unsigned char* label);
bool EmitPhParallel(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhSpot(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhShadow(PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhRadial(PhotonLightEntry* entry, const unsigned char* label);

// Lights with soft-shadow records, from the light's first record: soft
// spots, rectangular area lights and radial lights with a radius.
struct CLightSoftShadowRec;
bool ExecEmission(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);
bool EmitSpotSoft(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);
bool EmitPhArea(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);
// An object light's facets, by their areas.
bool EmitPhObject(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);
// A frame about the unit normal n turned at random by the seed: rows T x n, T, n.
void BuildRandMatrix(const double n[3], double frame[3][3], std::uint32_t seed);
bool EmitPhRadial(CLightSoftShadowRec* record, PhotonLightEntry* entry, const unsigned char* label);

// Whether the light has power to share out: a light of intensity 0 emits nothing.
bool LightHasPower(const LightRec* light);
// The radical inverse of i in base 2.
double RadicalInverse(std::uint32_t i);
// The world axes of the light: Z where it shines, X and Y across.
void LightAxes(const LightRec* light, double X[3], double Y[3], double Z[3]);
