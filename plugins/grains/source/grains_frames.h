#pragma once
// Frames of the image sequence: the reader of the suite's own image files
// (through the host's streams), the formats of the three buffers of each
// work block, 'SETM' and the pixel sampler.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/grains/source/grains_state.h"

// What a buffer holds; known only for buffers this process filled.
struct GrainsFrameFormat {
  bool valid = false;
  std::int32_t width = 0, height = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t alphaBits = 0;  // 0: red, green, blue; 8: alpha first
};

// The format of the buffer a pointer of the block names (invalid when none).
GrainsFrameFormat GrainsFormatOf(const ImageGrainsWork* work, const std::uint8_t* buffer);
// Forgets the formats of the block's buffers (a new or reset block).
void GrainsForgetFormats(const ImageGrainsWork* work);

enum class FrameRead {
  kRead,        // the buffer holds the frame
  kRefused,     // a size the buffer cannot hold, or runs past the frame or its data
  kPassedOver,  // refused, and the stream stands after the frame's data
  kDamaged,     // the file ended or could not be read
};

// Reads one frame (header, colour table, pixels) from the stream's
// position into the buffer of the slot, and records its format.
FrameRead GrainsReadFrame(TW_Stream stream, ImageGrainsWork* work, int slot);

std::int32_t ImageGrainsSetModel(std::uint32_t size, void* record);

struct GrainSample {
  double value;
  std::uint8_t colour[4];  // alpha, red, green, blue
};
// The height value of pixel (x, y) and its colour into sample.colour; a
// depth the sampler does not read gives x + y and leaves the colour.
double SamplePixel(const GrainsFrameFormat& format, const std::uint8_t* buffer, std::int32_t x, std::int32_t y,
                   std::int32_t threshold, std::uint8_t colour[4]);
