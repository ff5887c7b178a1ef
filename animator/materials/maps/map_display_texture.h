#pragma once
// What a map tells the display texture it is drawn with in the shaded
// views.
#include <cstdint>

#include "animator/scene/map_record.h"

namespace Engine3D {
class TriD_Texture;
}

// The texel filter's word: bits 0-6 the alpha mode, 7 invert alpha, 8-14
// the colour mode, 15 invert colour; bit 16 set when option bit 13 is
// clear, bit 17 the map's flag bit 1.  0 for null.
std::uint32_t MapRecordTexelMode(const MapRecord* map);
// Type, opacity, face mode (how the side facing away shows), the repeat
// modes and the texel filter's settings, onto the texture.  False for a
// map without an image file, or no texture.
bool MapRecordApplyToTexture(const MapRecord* map, Engine3D::TriD_Texture* texture);
