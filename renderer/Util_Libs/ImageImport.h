#pragma once
// IFF ILBM and TGA pictures read for maps, and the size limit every picture
// reader of the maps applies.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/ValueHelpers.h"

struct UFFileRec;

// The largest picture a map reader takes, in pixels (the animation program's
// engines take no more either).
constexpr std::int64_t kMaxImportPixels = std::int64_t(1) << 28;

// Width and height at least 1 and at most kMaxImportPixels pixels in all.
bool ImportSizeAllowed(std::int64_t width, std::int64_t height);

LATER_STAGE bool ImportGraphicsInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
// 4-byte pixels alpha, red, green, blue.
LATER_STAGE bool ImportGraphicsFrame(UFFileRec* file, LRect* rect, std::int32_t depth, std::int32_t frames,
                                     void* pixels, std::int32_t rowBytes, std::int32_t frameIndex);
