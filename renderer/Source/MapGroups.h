#pragma once
// Map groups of the effects: a group record outside the frame's lists that
// holds a light's (or the sky's) maps and shaders, and its evaluation.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;

// Evaluates the holder's layers into {alpha, red, green, blue}; alpha is the
// maps' coverage, 0 when none was found.  Mode 2: a position in the light
// plane; 3: an area light; 4: parallel (x, y, z); 5: projected (x, y).
LATER_STAGE void EvalMapGroup(GroupRec* holder, const float* direction, float out[4], std::uint32_t channels,
                              std::int32_t mode, const double* coordinates, std::uint32_t thread,
                              std::uint32_t* seed, float strength);
// A group of kind 3 in no list; null when none could be made.
LATER_STAGE GroupRec* NewMapGroup();
