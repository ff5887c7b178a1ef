#pragma once
// Map groups of the effects: a group record outside the frame's lists that
// holds a light's (or the sky's) maps and shaders, and its evaluation.
#include <cstdint>

struct GroupRec;

// Evaluates the holder's layers into {alpha, red, green, blue}; alpha is the
// maps' coverage, 0 when none was found, and the colour is what they show
// where they cover.  Mode 2: a position in the light plane (two values);
// 3: an area light (by direction); 4: parallel (x, y, z); 5: projected
// (x, y).  The modes are the composite walk's ray kinds; channels its
// shading kind.
void EvalMapGroup(GroupRec* holder, const float* direction, float out[4], std::uint32_t channels, std::int32_t mode,
                  const double* coordinates, std::uint32_t thread, std::uint32_t* seed, float strength);
// A group of shading kind 3 in no list (the list, its last link and the
// group counter are kept as they were); null after a reported failure.
GroupRec* NewMapGroup();
