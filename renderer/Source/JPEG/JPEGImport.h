#pragma once
// JPEG pictures read for maps (built with the output stage's readers).
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

struct UFFileRec;

// True for a JPEG file: depth 8 for one component, 24 otherwise; one frame.
LATER_STAGE bool ImportJPEGInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
// Reads the rows of the file just probed: one byte per pixel for grey,
// otherwise red, green, blue into bytes 1 to 3 of each 4-byte pixel.
LATER_STAGE bool ImportJPEGFrame(LRect* rect, std::int32_t depth, void* pixels, std::int32_t rowBytes);
