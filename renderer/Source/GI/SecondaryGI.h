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
