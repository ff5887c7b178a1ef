#pragma once
// A finished band's layers as pieces in "Layers.temp", and the frame's PSD.
#include <cstdint>

#include "renderer/Source/Layers/LayerSets.h"

// The band's output pixels: `rows` (ARGB, 4 bytes a pixel) of the pixel
// rectangle top, left, bottom, right.
struct LayerBandPixels {
  std::uint8_t* const* rows;
  std::int32_t top, left, bottom, right;
  bool drawn;
};

// Unpacks one layer's values of one page of the grid into the band's sample
// rows (ARGB words indexed from the top of the sample window); `trans`
// rows are the transparency buffer, or null.
void Write1Page(const CLayersManager& manager, const std::uint8_t* page, std::int32_t column, std::int32_t row,
                const LayerRecord& layer, std::uint8_t* const* colour, std::uint8_t* const* trans);
// Whether Write1Page sets every colour (`transparency` false) or every
// transparency sample of the sample window for the layer; others it leaves.
bool Write1PageFills(const CLayersManager& manager, const LayerRecord& layer, bool transparency);
// Every page of the band's grid through Write1Page (resident pages in
// place, others read from the page file in runs of up to 16).
bool UnpackLayerPages(CLayersManager& manager, const LayerRecord& layer, std::uint8_t* const* colour,
                      std::uint8_t* const* trans);

// Output layers: flag 0x1 or 0x4, never a post-processed one (0x20).
bool IsOutputLayer(const LayerRecord& layer);
// Stores the band's pixels of one layer as its planes (the mask plane
// alone for a group mask).  The rows are adjusted as the layer's flags ask.
bool Write1Layer(CLayersManager& manager, LayerSet& set, LayerRecord& layer, const LayerBandPixels& band);
// Closes "Layers.temp", reads its sets back when none are held, and writes
// the PSD named by the manager's PSD file; a failed PSD leaves an earlier
// file of that name as it was.  True also when there was nothing to write.
bool WriteLayersPSD(CLayersManager& manager);
