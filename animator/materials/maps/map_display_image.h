#pragma once
// The image the views draw a map with: the settings of its display texture,
// the picture it loads (the image's frame, or a shader's own picture), and
// the size that picture is fitted to.
#include <cstdint>
#include <memory>

#include "animator/scene/map_record.h"
#include "base/fw_rect.h"

class ImageBuffer;

// The source's size shrunk (never grown) so that its longer side is
// `maximum`, each side at least `minimum`; the result starts at (0, 0).
void FitRectInSize(const FWRect& source, FWRect& out, int maximum, int minimum);

// The texel filter's mode word: bits 0-6 alpha mode, 7 invert alpha, 8-14
// colour mode, 15 invert colour, and for the group display bit 16 (both
// faces textured) and 17 (mirrored).
std::uint32_t MapRecordTexelMode(const MapRecord& map);
// Gives the texture the map's settings; false (the texture untouched) when
// the map has no image file or there is no texture.
bool MapRecordSetupDisplayTexture(const MapRecord& map, Engine3D::TriD_Texture* texture);
// A shader plug-in's own picture ('PICT' 21000 of the resource file beside
// it) at its size; null when the file or the picture is missing or empty.
std::unique_ptr<ImageBuffer> ShaderPlugInPicture(const Atlas::FS_Locator& plugIn);
// The picture the display texture loads: frame `imageFrame` (0 the first)
// of the map's image, cropped and fitted to 1024 pixels, or a shader map's
// own picture (its resource file's 'PICT' 21000).  The image and crop
// rectangles it was taken from go to the outs.  Null when the map names no
// file that exists or the picture cannot be read.
std::unique_ptr<ImageBuffer> MapRecordPreviewImage(const MapRecord& map, FWRect& imageRect, FWRect& cropRect,
                                                   std::int32_t imageFrame);
