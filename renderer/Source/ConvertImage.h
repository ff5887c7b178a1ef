#pragma once
// Conversion of a job's 24-bit frames to 256 colours: one palette for all
// frames from a histogram of 15-bit cells, each colour mapped to an entry
// (with an optional 2 x 2 ordered dither), written as an own-format image,
// a movie the renderer writes itself or a PICT picture that replaces the
// frame file.
#include <cstdint>

#include "renderer/services/errors/UError.h"

struct UFFileRec;

constexpr ModuleTag kConvertTag = Atlas::MakeFourCC("CVTI");

enum ConvertCode : std::int32_t {
  kConvertFrameSize = 14,  // a frame of another size than the first
  kConvertRunPastFrame = 15,  // a run reaching past the frame's last pixel
  kConvertPictFrames = 16,    // a picture asked for more than one frame
  kConvertFrameRate = 17,     // a movie whose frame duration is not positive
};

// The job's conversion: no setting of the job asks for the dither yet.
void ConvertTo256Colors(UFFileRec* file);
void ConvertFramesTo256Colors(UFFileRec* file, bool dither);

struct ConvertPalette {
  std::uint8_t rgb[256][3];
};
// The dither table: the 8-bit value of each channel value at each of the
// four pattern positions.
void BuildDitherTable(std::uint8_t table[256][4]);
