#pragma once
// The layer values of one shaded sample: built into a pixel record, merged
// with what the position holds from earlier samples and passes.
#include <cstdint>

#include "renderer/Source/Layers/LayerSets.h"

// The sample quantities the standard kinds read, gathered from the shading
// record by the caller.
struct LayerSample {
  std::int32_t x, y;  // sample position
  std::uint32_t thread;
  GroupRec* group;
  std::int32_t groupIndex;  // kind 13: 65535 without membership
  float alpha;
  float ambientLight[3], colour[3], transparency[3], reflectedLight[3], specularLight[3], transmittedLight[3];
  float colourWeight, coverage, coverageColour[3];
  float surfaceColour[3], ambientResponse[3], specularColour[3], reflectivity[3], diffuse[3], diffuseMix;
  bool clearTransparency;  // the group's flag word 2 has bit 26
  bool hasTexCoords;
  float texCoords[3];
  std::int32_t flagBit30;  // bit 30 of the group's flag word 1
  const std::uint8_t* coverageMask;
  std::int32_t sampleGrid;  // samples per pixel side
};

// Fills the default record and sizes the old and new ones.
bool InitPixDef(LayerPixelState& state);
// No bound page, value slots, touched marks and layer data marks cleared.
void ResetPixel(LayerPixelState& state);
// Slot 1-16: four words (a, r, g, b) for the current sample; else -1.
std::int32_t SetValueSlot(LayerPixelState& state, std::int32_t slot, const float value[4]);
// Four words of the standard kind; false for a kind without a rule.
bool StandardData(const LayerPixelState& state, std::int32_t kind, const LayerSample& sample, std::uint32_t out[4]);
std::int32_t SetLayerData(LayerPixelState& state, std::int32_t id, const void* data);
std::int32_t GetLayerData(LayerPixelState& state, std::int32_t id, const LayerSample& sample, void* out);
// The new record of the sample from the old record (which holds the
// position's stored bytes).
void NewShadePixel(LayerPixelState& state, const LayerSample& sample, std::int32_t pass);
// Merges the new record into the old record.
void CombinePixel(LayerPixelState& state, std::int32_t pass);
