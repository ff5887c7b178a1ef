#pragma once
// Writes an off-screen image as a PNG file: 8-bit RGBA, not interlaced, no
// ancillary chunks.  The file is replaced only once it is complete.
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

class ImageBuffer;

namespace VideoImage {

// Sets the locator's type to 'PNGf' and writes the 32-bit image; true when
// the whole file was written.  Otherwise false, with libpng's message (or
// "File write error" when it gives none) or, for any other failure,
// "Unknown error" in `errorText` when one is given.
bool WritePNG(const ImageBuffer& image, Atlas::FS_Locator& file, FWString* errorText);

}  // namespace VideoImage
