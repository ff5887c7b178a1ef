#pragma once
// What a file holds, without reading its pixels.
#include <cstdint>

#include "animator/media/vid_engine.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

namespace VideoImage {

class Vid_FileLocator;

// Fills what is asked (size: v the height, h the width); false, with
// nothing filled, when the file cannot be read.
bool Vid_GetLocatorInfo(const Atlas::FS_Locator& file, FWRect* bounds, FWPoint* size, std::int16_t* depth,
                        std::int16_t* alphaDepth, std::int32_t* frameCount, DepthDescription* description);
// For a sequence the frame count counts the frame files; everything else
// comes from the file the source names.
bool Vid_GetFileInfo(Vid_FileLocator& source, FWRect* bounds, FWPoint* size, std::int16_t* depth,
                     std::int16_t* alphaDepth, std::int32_t* frameCount, DepthDescription* description);

}  // namespace VideoImage
