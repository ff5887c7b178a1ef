#pragma once
// The band output of the layer manager inside the render loop.
#include "renderer/Source/Layers/LayerSets.h"

struct ShadeContext;

// Writes every output layer of the band (its sample window is the page
// grid's): unpacked, sampled by the third pass with the transparency folded
// in, and stored as planes; then the band's sky lines.  False when the band
// could not be stored (a shortage is reported).
bool WriteBandLayers(CLayersManager& manager, const ShadeContext& band);
// " (" + the layer's name + ")" as a counted string: the third pass's title suffix.
void LayerTitleSuffix(const LayerRecord& layer, unsigned char out[256]);
