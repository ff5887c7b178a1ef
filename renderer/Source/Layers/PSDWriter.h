#pragma once
// The layered PSD body (version 1, RGB, 8 bits, PackBits): every layer as
// large as the canvas, every set a layer group, and a merged image.
#include <cstdint>

#include "renderer/Source/Layers/LayerSets.h"

// Writes the whole file from the master state's sets and the pieces in the
// manager's "Layers.temp" (open for reading) to `out`.  1 when complete.
std::int32_t WritePSDPrim(CLayersManager& manager, UFFileRec* out);
// Sorting rank of a set by the kind of its first layer.
std::int32_t LayerSetRank(const LayerSet& set);
