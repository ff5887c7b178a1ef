#pragma once
// JPEG pictures read for maps, in the readers' two steps: Info opens the
// decompression and answers the size, Frame reads the rows of that picture.
#include <cstdint>

#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;

// True for a JPEG file: depth 8 for one component, 24 otherwise; one frame.
// The decompression stays open for ImportJPEGFrame.
bool ImportJPEGInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
// Reads the rows of the file just probed: one byte per pixel for grey,
// otherwise 4-byte pixels of alpha 255, red, green, blue (colour is decoded
// in place, so the whole pixel is written).  False when libjpeg failed on
// the rows; the rows filled by then stay.
bool ImportJPEGFrame(LRect* rect, std::int32_t depth, void* pixels, std::int32_t rowBytes);
