#pragma once
// IFF ILBM and TGA pictures read for maps (built with the output stage's readers).
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

struct UFFileRec;

LATER_STAGE bool ImportGraphicsInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
// 4-byte pixels alpha, red, green, blue.
LATER_STAGE bool ImportGraphicsFrame(UFFileRec* file, LRect* rect, std::int32_t depth, std::int32_t frames,
                                     void* pixels, std::int32_t rowBytes, std::int32_t frameIndex);
