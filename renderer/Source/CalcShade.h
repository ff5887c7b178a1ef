#pragma once
// The surface shading functions: a sample's colour, opacity and transmission
// from its attributes, the lights and the fog.  Each works on the sample
// record and changes the attribute block it points at, so callers hand them a
// working copy.
#include "renderer/Source/LaterStage.h"

struct ShaderVarsRec;

// The lit colour added into the record; the sample's alpha.
LATER_STAGE float CalcShade(ShaderVarsRec* sample);
LATER_STAGE void ShadeFog(ShaderVarsRec* sample);
LATER_STAGE void ShadeGlow(ShaderVarsRec* sample);
