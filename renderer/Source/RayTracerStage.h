#pragma once
// What the renderer's input side and process use of the ray tracer and its
// light stage: the light sub-record readers, area lights, dropoff, caustics,
// the frame's light tables.  The ray tracer's own set-up and reset are
// RayTracer/RayTracer.h's.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Source/RayTracer/CausticsTest.h"

struct LightRec;


// Light sub-records.  The readers that can fail answer false when memory is missing.
void ReadLightMap(std::uint32_t code, LightRec* light);
bool ReadAreaLight(std::int32_t length, LightRec* light);
bool ReadLightSoftShadowData(std::uint32_t code, LightRec* light);
bool ReadLightDropoffData(std::uint32_t code, LightRec* light);
// Reads a 'PHGR' record into the photon manager's bake settings (the last one wins).
void ReadLightDataBaseParams();
// The light customisation of the frame: its per-thread lists, made before
// the lights are read (false when memory is missing), a 'CSTB' record read
// for a light (false when memory is missing) and the lists' release.
bool InitLightCustomizeData();
bool ReadLightCustomBouncedData(LightRec* light);
void FinishLightCustomizeData();

// The area light's soft-shadow data for the frame; false after a reported failure.
bool SetupAreaLight(LightRec* light);
