#pragma once
// Source forms of the picture and icon resources for the resource compiler.
// Each is made from a PNG file named relative to the source file:
//
//   resource 'PICT' 128 { png "art/logo.png" }
//
// 'PICT' and 'TWPV' become version-2 pictures with one 32-bit pixel image
// packed by component planes; 'argb' the run-length image; 'icl8', 'ics8',
// 'icm8', 'icl4', 'ics4', 'icm4' icons in the fixed icon colours; 'ICN#',
// 'ics#', 'icm#' black-and-white icons with the mask from the alpha channel;
// 'cicn' colour icons and 'ppat' pixel patterns of up to 256 colours.
#include <cstdint>
#include <vector>

#include "base/files/resource_source.h"
#include "base/movie/mov_decoded_image.h"

void RegisterDiskImageEncoders(Atlas::ResourceEncoderRegistry& registry);

// The encoders' byte forms, for callers that have pixels rather than a file.
// Each throws std::invalid_argument when the image does not fit the kind.
std::vector<std::uint8_t> FWEncodePicture(const FWDecodedImage& image);
std::vector<std::uint8_t> FWEncodeRunLengthImage(const FWDecodedImage& image);
std::vector<std::uint8_t> FWEncodeDiskImage(Atlas::FourCC kind, const FWDecodedImage& image);
