#pragma once
// What the ray tracer uses of the GI quads: the secondary GI cache.  No
// frame has one until the GI quads are built; a missing service means "none".
#include "renderer/Source/LaterStage.h"

struct RayRecord;
struct ShaderVarsRec;

// Records the point for the secondary GI cache.
LATER_STAGE void AddGISecondaryPoint(ShaderVarsRec* sample);
// The point's colour from the secondary GI cache.
LATER_STAGE void ShadeGISecondary(ShaderVarsRec* sample);
// Keeps the sample as a source of the secondary GI cache; lastLines when
// its grid line reaches the next slab.
struct CRPoint;
LATER_STAGE void MakeIrradCacheSource(ShaderVarsRec* sample, bool lastLines);
