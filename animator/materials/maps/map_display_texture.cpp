/*
 * Translates a map record into the fields of the texture that draws it in the shaded views. The
 * texel word is computed from the record alone, and the apply step copies the remaining settings
 * and hands the filter the low half of that word. Nothing is written to the texture until the
 * checks for a texture and an image file have passed.
 */
#include "animator/materials/maps/map_display_texture.h"

#include <algorithm>

#include "animator/materials/maps/map_render_codes.h"
#include "animator/views/TriD/trid_texel_filter.h"
#include "animator/views/TriD/trid_texture.h"

namespace {

constexpr std::uint32_t kOptionInvertAlpha = 1u << 1;
constexpr std::uint32_t kOptionInvertColour = 1u << 7;
constexpr std::uint32_t kOptionNoFaces = 1u << 13;
constexpr std::uint32_t kFlagByWorld = 1u << 1;
constexpr std::uint32_t kFlagColourFromLuminance = 1u << 4;
constexpr std::uint32_t kFlagAlphaKept = 1u << 5;

// Types whose dialog chooses between colour and normal-map colour.
bool HasTypePanel(const MapRecord& map) { return map.mapType == 1 || map.mapType == 2; }

// 0 shows nothing beyond the image; 1 clamp, 2 repeat, 3 mirror.
std::int32_t RepeatMode(std::int16_t mode) { return mode >= 1 && mode <= 3 ? mode : 0; }

}  // namespace

std::uint32_t MapRecordTexelMode(const MapRecord* map) {
  if (!map) return 0;
  std::uint32_t word = 0;
  const std::uint32_t flags = map->mapFlags;
  const std::int16_t use = map->channelUse;
  // Outside uses 1 to 3 the alpha and colour modes stay 0 and neither invert bit is set.
  if (use >= 1 && use <= 3) {
    std::uint32_t alpha = 0, colour = 0;
    if (use == 2) alpha = flags & kFlagAlphaKept ? 1 : 6;
    if (use == 3) alpha = flags & kFlagAlphaKept ? 1 : 0;
    // Use 2 concerns alpha alone, so its colour mode stays 0. For a map of type 1 with use 3, the
    // alpha flag set and the normal-map flag clear, alpha is 1 and colour 2, which makes 0x201.
    if (use != 2) {
      if (HasTypePanel(*map))
        colour = flags & kMapFlagNormalMap ? 1 : 2;
      else
        colour = flags & kFlagColourFromLuminance ? 2 : 1;
    }
    word = alpha | colour << 8;
    if (map->options & kOptionInvertAlpha) word |= 1u << 7;
    // High-range images never get the colour inversion, whatever the option says.
    if ((map->options & kOptionInvertColour) && !map->hdr.highRange) word |= 1u << 15;
  }
  if (!(map->options & kOptionNoFaces)) word |= 1u << 16;
  if (flags & kFlagByWorld) word |= 1u << 17;
  return word;
}

bool MapRecordApplyToTexture(const MapRecord* map, Engine3D::TriD_Texture* texture) {
  if (!texture || !MapRecordHasImageFile(map)) return false;
  texture->mapType = map->mapType;
  // The record may hold an opacity outside 0 to 1; 1.5 is drawn as 1.
  texture->alphaScale = float(std::clamp(map->opacity, 0.0, 1.0));
  // Face mode: a flat or box map of negative depth shows mirrored behind.
  std::int32_t faces = 1;
  if (map->options & kOptionNoFaces)
    faces = 0;
  else if ((map->projection == 1 || map->projection == 4) && map->params.doubles[2] < 0)
    faces = 2;
  texture->negativeZMode = faces;
  // Environment spheres wrap by their own projection.
  const bool environment = map->projection == 7 || map->projection == 8;
  texture->wrapS = environment ? 0 : RepeatMode(map->repeatH);
  texture->wrapT = environment ? 0 : RepeatMode(map->repeatV);
  // The mask drops bits 16 and 17, so the filter sees just the alpha and colour parts.
  if (auto* filter = dynamic_cast<TexelFilter*>(texture->GetTexelFilter()))
    filter->SetSettings(MapRecordTexelMode(map) & 0xFFFFu);
  return true;
}
