#pragma once
// The entries through which the renderer reaches the caustics: whether a
// frame needs caustics, the frame's run that builds the caustic maps of
// every light, and the caustic light one light brings to a shading sample.
#include <cstdint>

#include "renderer/Source/RayTracer/CausticsManager.h"
#include "renderer/Source/RayTracer/CausticsMap.h"

struct GroupRec;
struct LightRec;
struct ShaderVarsRec;

// Whether a light of the frame's first list, or else of its second, makes
// caustics and some kind of caustics has both a group casting and a group
// receiving it.
bool CheckCausticsPresent();
// Builds the frame's caustic maps when caustics are present: the falloff
// table, then every light of the first list and then of the second; the
// first failure ends the run.
bool RunCausticsLights(CCausticsManager* manager);
// The frame's caustics: true when nothing was needed, the maps were built or
// the job was aborted; false when building failed.
bool InitCausticsTest();
// Adds to the colour the caustic light the light brings to the sample: the
// sum of the maps of that light over the sample's group (the caller's sum is
// taken times the surface colour by the shading); 0 (nothing added) for a
// black surface.
std::int32_t AddCausticsTest(ShaderVarsRec* sample, LightRec* light, float colour[3]);
