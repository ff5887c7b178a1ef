#pragma once
// A frame of an image file loaded into an off-screen image, cropped and
// scaled.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/fw_rect.h"

class ImageBuffer;

namespace VideoImage {

// Makes a 32-bit image of the crop rectangle (or, with a fit rectangle, of
// the largest rectangle of the crop's shape centred in it) and fills it with
// the crop of frame n, scaled; parts of the crop outside the frame stay 0.
// The image goes to `out` whenever it could be made; false when it could not
// or when the file cannot be opened or read.
bool Vid_LoadImageBuffer(const Atlas::FS_Locator& file, std::int32_t frame, const FWRect& crop, const FWRect* fit,
                         std::unique_ptr<ImageBuffer>& out);
// The crop of frame n stretched to exactly the target's size (its shape
// not kept), as textures of a fixed size need; false as above.
bool Vid_LoadImageStretched(const Atlas::FS_Locator& file, std::int32_t frame, const FWRect& crop,
                            const FWRect& target, std::unique_ptr<ImageBuffer>& out);

}  // namespace VideoImage
