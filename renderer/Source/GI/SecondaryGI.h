#pragma once
// What the ray tracer uses of the GI quads: the reflection and refraction
// environments of a frame and the secondary GI cache.  No frame has either
// until the GI quads are built; a missing service means "none".
#include "renderer/Source/LaterStage.h"

struct RayRecord;
struct ShaderVarsRec;

// The frame's environment for the ray's kind (reflection or refraction) in
// its direction: alpha, red, green, blue; false when the frame has none.
LATER_STAGE bool RayEnvironmentColor(RayRecord* ray, float colour[4]);
// Records the point for the secondary GI cache.
LATER_STAGE void AddGISecondaryPoint(ShaderVarsRec* sample);
// The point's colour from the secondary GI cache.
LATER_STAGE void ShadeGISecondary(ShaderVarsRec* sample);
