#pragma once
// Reads the pixel images of a version-2 picture ('PICT' and 'TWPV'
// resources); drawing commands are skipped.
#include <cstdint>
#include <span>

#include "framework/image_codec/decoded_image.h"

// The image takes the picture frame.  A picture that is not version 2 gives
// no pixels and true; malformed data give no pixels and false.
bool FWReadPicture(std::span<const std::uint8_t> data, FWDecodedImage& out);
