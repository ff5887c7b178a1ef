#pragma once
// The layer values' view of a shaded sample.
#include <cstdint>

#include "renderer/Source/Layers/LayerPixels.h"

struct ShaderVarsRec;

// The sample quantities of the standard kinds, from the shading record and
// its attribute copy.
void LayerSampleOf(const ShaderVarsRec& v, LayerSample* sample);
// Numbers the groups that have a layer membership by their place in the
// list (standard kind 13); done before the frame's samples are shaded, so
// the shading threads only read the numbers.
void NumberLayerGroups(GroupRec* first);
// The layer shaders' callback on a given thread state and sample (null: none).
std::int32_t LayerShadeOn(LayerPixelState& state, const ShaderVarsRec* v, std::int32_t kind, std::int32_t index,
                          void* data);
