#pragma once
// The frame-buffer record of the render loop, as far as the background fill
// reads and writes it.  Rows are counted from the window's first row; a row
// pointer points at the pixel of column 0.  Pixels are 32-bit: bytes alpha,
// red, green, blue in this order.
#include <cstdint>

// One extra layer kept per band: its element size and its per-band blocks.
struct BandLayerDescriptor {
  std::int32_t elementSize;
  void** bandBlocks;
};

struct FrameBufferRec {
  std::int32_t firstRow, firstColumn, endRow, endColumn;  // the pixel window, ends exclusive
  unsigned char** pixelRows;
  unsigned char** filterRows;    // the transparency filter of each pixel; null when the frame keeps none
  std::int32_t bandLayerCount;
  BandLayerDescriptor* bandLayers;
  std::int32_t layerRowCount;    // rows of the job's layer bands
  std::int32_t bandShift;
  float** layerPlanes[4];        // extra float layers, null when absent
  bool layerPlanesOffset;        // their rows and columns are counted from 1
  bool wordPixels;               // whole 32-bit words, 0 for empty (device 0)
  std::uint8_t backgroundDone;
};
