#pragma once
// "Layers.temp" in the renderer folder: a 'SELF' record with the layer sets,
// then 'IMAG' records of stored pieces (channel 255: whole ARGB lines).
#include <cstdint>

#include "renderer/Source/Layers/LayerSets.h"

constexpr const char* kLayersTempName = "Layers.temp";

bool WriteLayerSet(UFFileRec* out, const LayerSet& set);
// Reads one set; false when a layer's ID is not of set `number`, a count
// is negative or more than the stream holds.
bool ReadLayerSet(UFFileRec* in, LayerSet& set, std::int32_t number);
// Creates "Layers.temp" with the sets of the master state.
bool InitTempFile(CLayersManager& manager);
// Reopens for appending the "Layers.temp" an earlier record of this job
// wrote; false for any other (a killed render's leftover is not taken).
bool OpenTempFile(CLayersManager& manager);
// Reads the 'SELF' record back into the master state and copies its sets
// into the other states.
bool ReadLayerSets(CLayersManager& manager, UFFileRec* in);
// Registers the 'IMAG' records from the stream position to the end.
bool ScanImageVecs(CLayersManager& manager);

// Lines of the effects' image layers; the piece rectangle is left, top,
// right, bottom in frame pixels.  A blur pixel is `stride` floats, the
// first four alpha and premultiplied red, green, blue.
bool AddGlowLine(CLayersManager& manager, const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row);
bool AddBlurLine(CLayersManager& manager, const float* line, std::uint32_t stride, const std::int32_t piece[4],
                 std::int32_t row);
bool AddBkgndLine(CLayersManager& manager, const std::uint8_t* line, const std::int32_t piece[4], std::int32_t row,
                  std::uint32_t kind, const std::uint32_t* mode);
