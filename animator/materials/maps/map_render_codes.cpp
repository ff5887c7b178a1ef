/*
 * Works out how a map is described to the renderer: a 16-bit word with the class in its low bits
 * and layer and channel options above, separate flag words, and tests on type, role, projection
 * and files. MapRenderWord builds the word in stages, from MapRenderClass through the owner's
 * settings to the option bits; later stages overwrite bits of earlier ones, so their order
 * matters. The tests accept a null map, which mostly gives false, but true where the question is
 * whether a map is plain, flat or tiled. Owner and camera services may be absent, and defaults
 * then apply.
 */
#include "animator/materials/maps/map_render_codes.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_owner_settings.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_input.h"
#include "animator/views/TriD/trid_texture.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/object_list.h"

namespace {

constexpr std::uint32_t Bit(int n) { return 1u << n; }
bool Has(std::uint32_t word, int n) { return (word & Bit(n)) != 0; }
std::uint16_t Put(std::uint16_t word, int n, bool on) {
  return std::uint16_t(on ? word | Bit(n) : word & ~Bit(n));
}

std::uint16_t KindOf(const Element* e) { return e ? Atlas::ObjectNodeKind(e) : 0; }
bool GroupOrMaterial(const Element* e) { return KindOf(e) == kKindGroup || KindOf(e) == kKindMaterial; }

// Complete words for maps with option bit 2 clear. MapRenderWord returns them as they are, so
// neither the layer nor the owner affects them.
std::uint16_t FixedWord(std::int16_t type) {
  switch (type) {
    case 1: return 1026;
    case 6: return 1539;
    case 7: return 1796;
    case 8: return 2310;
    case 9: return 2567;
    case 10: return 2824;
    case 11: return 2053;
    case 12: return 2049;
    case 17: return 3338;
    case 18: case 19: case 20: case 21: case 22: return 261;
    case 24: return 3595;
    default: return 514;
  }
}

// Bit 15 marks a layer (sub-types 1 to 16); bits 8 to 11 hold its number
// less one, all four set for sub-type 0.
std::uint16_t LayerBits(std::uint16_t word, std::int32_t subType) {
  const bool layer = subType >= 1 && subType <= 16;
  word = Put(word, 15, layer);
  // Sub-type 3 sets bit 15 and stores 2. Sub-types 0 and 16 both store 15, so bit 15 alone tells
  // them apart. Above 16 the number is 0 and bit 15 is clear.
  const std::uint16_t number = subType <= 16 ? std::uint16_t((subType - 1) & 0xF) : 0;
  return std::uint16_t((word & ~0x0F00u) | number << 8);
}

std::uint16_t LowBits(std::uint16_t word, const MapRecord& map) {
  // Compares the bare class, so this has to run before any high bits are added. Class 11 already
  // stands for multiply level 1 with flag bit 4, so it gets bit 12 and no layer.
  if (word == 11) return Put(Put(word, 15, false), 12, true);
  return LayerBits(Put(word, 12, Has(map.mapFlags, 4)), map.multiplyLevel);
}

bool ImageDeeperThan23(const MapRecord& map) {
  std::int16_t depth = 0;
  // An image that cannot be read counts as not deep enough, which leaves a type 1 map in class 1.
  return MapImageInfo(&map, nullptr, &depth, nullptr) && depth > 23;
}

}  // namespace

MapOwnerSettings MapOwnerSettingsOf(const Element* owner) {
  MapOwnerServices* owners = MapOwners::Get();
  // Without an owner or an installed service the settings are the defaults, so callers need no
  // test of their own.
  return owner && owners ? owners->Group_GetMapSettings(owner) : MapOwnerSettings{};
}

// Types can share a class (8 and 16 both give 4), so a class cannot be turned back into a type.
// Types not listed, such as 0, count as 10.
std::uint16_t MapRenderClass(std::int16_t mapType) {
  // Map types number the dialog's entries; the renderer's channels name the
  // attribute a map drives (10 the diffuse colour), so the two differ.
  switch (mapType) {
    case 1: return 1;
    case 2: return 3;
    case 6: return 12;
    case 7: return 13;
    case 8: case 16: return 4;
    case 9: return 16;
    case 10: return 22;
    case 11: case 18: case 19: case 20: case 21: case 22: return 28;
    case 12: return 14;
    case 13: return 9;
    case 14: return 17;
    case 15: return 24;
    case 17: return 25;
    case 24: return 26;
    default: return 10;
  }
}

std::uint16_t MapRenderWord(const MapRecord& map, const Element* owner) {
  const std::int16_t type = map.mapType;
  if (!Has(map.options, 2)) return FixedWord(type);
  const MapOwnerSettings settings = MapOwnerSettingsOf(owner);
  std::uint16_t word = MapRenderClass(type);
  // A normal map needs colour: a grey image can only be heights.
  if (word == 1 && Has(map.mapFlags, 10) && ImageDeeperThan23(map)) word = 27;
  else if (word == 10 && Has(map.mapFlags, 4) && map.multiplyLevel == 1) word = 11;
  else if (word == 16 && GroupOrMaterial(owner) && settings.mapSetting == 1) word = 6;

  // Bits 13 and 14 come from the options for a shader map and from channelUse for other
  // projections.
  if (map.projection == kProjectionShaderMap) {
    word = LowBits(word, map);
    word = Put(Put(word, 13, Has(map.options, 7)), 14, Has(map.options, 1));
  } else {
    switch (map.channelUse) {
      case 1: word = Put(Put(LowBits(word, map), 14, false), 13, false); break;
      // Goes straight to LayerBits, so bit 12 stays clear and class 11 is treated like any other
      // class.
      case 2: word = Put(Put(LayerBits(word, map.multiplyLevel), 14, false), 13, true); break;
      case 3: word = Put(Put(LowBits(word, map), 14, Has(map.mapFlags, 5)), 13, false); break;
      // An unknown channel use leaves the bare class, without layer or option bits.
      default: break;
    }
  }

  // Types 1 and 2 get their layer whatever the switch did; LayerBits clears the old number, so
  // running it twice does no harm. The type 8 case swaps the low byte for 15 and keeps the high
  // byte. It needs bit 13, which the stage above settles.
  if (type == 1 || type == 2) word = LayerBits(word, map.multiplyLevel);
  else if (type == 8 && GroupOrMaterial(owner) && settings.mapReference && map.multiplyLevel != 0 && !Has(word, 13))
    word = std::uint16_t((word & 0xFF00u) | 15);

  const bool ownerWithoutCoordinates = KindOf(owner) == kKindGroup && !settings.ownCoordinates;
  // The classes are all below 32, so bit 5 is free. Any one of the three conditions sets it: flag
  // bit 9, a camera environment, or a group without its own coordinates.
  return Put(word, 5, Has(map.mapFlags, 9) || MapIsCameraEnvironment(&map, owner) || ownerWithoutCoordinates);
}

bool MapIsImageKind(const MapRecord* map) {
  if (!map) return false;
  // Role 2 has an image except under projections 4 and 5; role 3 never has one, and the other
  // roles count whatever their projection.
  if (map->role == 2) return map->projection != 4 && map->projection != 5;
  return map->role != 3;
}

bool MapRecordHasImageFile(const MapRecord* map) {
  return MapIsImageKind(map) && !map->imageFile.Locator().IsEmpty();
}

bool MapRecordHasAltFile(const MapRecord* map) {
  return map && map->role != 2 && map->role != 3 && map->projection != kProjectionShaderMap &&
         !map->alphaFile.Locator().IsEmpty();
}

bool MapImageFileExists(const MapRecord* map) { return MapRecordHasImageFile(map) && map->imageFile.Exists(); }

// 0 without an image file, 1 for a picture and 2 for a shader map. It goes by the name alone; the
// file need not exist.
std::int32_t MapImageUse(const MapRecord* map) {
  if (!MapRecordHasImageFile(map)) return 0;
  return map->projection == kProjectionShaderMap ? 2 : 1;
}

bool MapIsFlatOnly(const MapRecord* map) { return !map || !(map->role == 2 && map->projection > 1); }

bool MapIsOrdinaryProjection(const MapRecord* map) {
  return !map || ((map->projection < 7 || map->projection > 9) && map->projection != kProjectionShaderMap);
}

bool MapRecordIsShaderMapOfClass28(const MapRecord* map) {
  return map && map->projection == kProjectionShaderMap && MapRenderClass(map->mapType) == 28;
}

bool MapIsRotatedType(const MapRecord* map) { return map && map->mapType >= 21 && map->mapType <= 23; }

bool MapImageInfo(const MapRecord* map, FWPoint* size, std::int16_t* depth, std::int32_t* frameCount,
                  FWString* format) {
  if (!MapImageFileExists(map)) return false;
  // The map is const, so the file is read through a copy of its locator.
  VideoImage::Vid_FileLocator file = map->imageFile;
  FWPoint sizeRead;
  std::int16_t depthRead = 0;
  std::int32_t framesRead = 0;
  if (!VideoImage::Vid_GetFileInfo(file, nullptr, &sizeRead, &depthRead, nullptr, &framesRead, nullptr)) return false;
  FWDynamicString formatRead;
  if (format) {
    // The file opened a moment ago; the engine that reads it names the format.
    try {
      VideoImage::Vid_Input input(file.Locator());
      input.FormatDescription(formatRead);
    } catch (...) {
      // An engine that fails by throwing counts as an unreadable file, so the caller sees the same
      // false as above.
      return false;
    }
  }
  // Nothing is filled unless everything could be read.
  if (size) *size = sizeRead;
  if (depth) *depth = depthRead;
  if (frameCount) *frameCount = framesRead;
  if (format) *format = formatRead;
  return true;
}

bool MapRecordIsRotatedFlat(const MapRecord* map) { return map && MapRecordIsRotatedFlat(*map); }
bool MapIsNotRotatedFlat(const MapRecord* map) { return !MapRecordIsRotatedFlat(map); }

bool MapWithinLimit(const MapRecord* map, std::int32_t value) { return map && value >= map->startFrame; }

bool MapMatches(const MapRecord* map, std::int16_t mapType, std::optional<std::int32_t> value) {
  // The start frame matters only when a value is given: with startFrame 10, 9 fails, while 10 or
  // no value passes. A map with option bit 0 set never matches.
  return map && !Has(map->options, 0) && map->mapType == mapType && (!value || *value >= map->startFrame);
}

bool MapIsLightType(const MapRecord* map, const Element* owner) {
  if (!map) return false;
  const std::int16_t type = map->mapType;
  // Type 11 counts only on a world owner; types 18 to 22 count on any owner, even none.
  return (type == 11 && KindOf(owner) == kKindWorld) || (type >= 18 && type <= 22);
}

bool MapIsActiveLightType(const MapRecord* map, const Element* owner) {
  return MapIsLightType(map, owner) && Has(map->mapFlags, 15);
}

bool MapIsOwnerSpecial(const MapRecord* map, const Element* owner) {
  if (!map) return false;
  if (map->mapType == 1 || map->mapType == 2) return true;
  // The same owner condition that turns class 16 into 6 in MapRenderWord; the two have to stay in
  // step.
  return map->mapType == 9 && GroupOrMaterial(owner) && MapOwnerSettingsOf(owner).mapSetting == 1;
}

bool MapIsCameraEnvironment(const MapRecord* map, const Element* owner) {
  if (!map || KindOf(owner) != kKindCamera) return false;
  // A shader map on a camera counts too, unless its type is 21 to 23.
  return map->projection == 6 || (map->projection == kProjectionShaderMap && !MapIsRotatedType(map));
}

bool MapIsGeneratedEnvironment(const MapRecord* map) {
  return map && !Has(map->options, 0) && map->projection == 6 && map->params.truths[0] != 0;
}

bool MapHasGeneratedEnvironmentFile(const MapRecord* map) {
  return MapIsGeneratedEnvironment(map) && map->params.renderedImage &&
         !map->params.renderedImage->Locator().IsEmpty();
}

bool MapHasDisplayImage(const MapRecord* map) { return map && map->displayTexture && map->displayTexture->HasImage(); }

bool MapHasUsableType(const MapRecord* map) {
  if (!map) return false;
  const std::int16_t type = map->mapType;
  return type != 0 && type != 11 && !(type >= 18 && type <= 23);
}

// Bit 16 set and bit 17 clear; with both set the two bits read 3 and the map is not plain.
bool MapIsPlainLayer(const MapRecord* map) { return MapHasUsableType(map) && (map->mapFlags >> 16 & 3u) == 1; }

// A set bit switches tiling off, so a null map tiles both ways. Either pointer may be null when
// the caller wants one answer.
void MapTilingFlags(const MapRecord* map, bool* u, bool* v) {
  if (u) *u = !map || !Has(map->mapFlags, 12);
  if (v) *v = !map || !Has(map->mapFlags, 13);
}

bool MapIsAnimated(const MapRecord* map, const Element* owner) {
  if (!map || !owner || (map->role != 1 && map->role != 2) || map->frameChannel == 0) return false;
  const Channel* channel = Channel_FindById(Element_GetChannels(const_cast<Element*>(owner)), map->frameChannel);
  // A single key holds the same frame throughout, so it takes at least two to animate.
  return channel && Channel_MainKeyCount(channel) > 1;
}

bool MapOwnerTest(const MapRecord* map, const Element* owner) {
  if (!map || !owner) return false;
  const MapOwnerSettings settings = MapOwnerSettingsOf(owner);
  switch (KindOf(owner)) {
    case kKindCamera: return settings.cameraFlag5 && map->mapType != 21 && map->mapType != 22;
    case kKindGroup: return settings.instance || (settings.displaySetting && settings.visible);
    default: return false;
  }
}

std::int32_t MapDisplayKind(const MapRecord* map, const Element* owner) {
  if (MapIsLightType(map, owner)) return 15;
  return KindOf(owner) == kKindCamera ? 23 : 7;
}

std::uint32_t MapDefaultFlags() { return Bit(1); }

std::uint32_t MapRenderFlags(const MapRecord* map, const Element* owner) {
  // Role 2 maps and camera environments do not pass on their own flags; they get the defaults, as
  // a null map does.
  if (map && map->role != 2 && !MapIsCameraEnvironment(map, owner)) return map->mapFlags;
  return MapDefaultFlags();
}

std::uint32_t MapRenderFlagsEx(const MapRecord* map, const Element* owner) {
  MapCameraServices* cameras = MapCameras::Get();
  // The environment test comes first because it also rules out a null map, which the call
  // dereferences. Tracking then clears bit 1, sets bit 9 and keeps the rest.
  if (MapIsCameraEnvironment(map, owner) && cameras && cameras->CameraTracksMap(owner, *map))
    return (map->mapFlags & ~Bit(1)) | Bit(9);
  return MapRenderFlags(map, owner);
}

std::uint32_t MapLightFlags(const MapRecord* map, const Element*) {
  if (!map) return 0;
  const std::uint32_t b = map->mapFlags;
  std::uint32_t flags = (b >> 16 & 3u) << 2;
  // Bits 18 to 21 are carried over only when bit 16 or 17 is set. With bits 1, 16 and 18 set the
  // result is 256 + 4 + 16 = 276; without bit 16 it is 256.
  if (flags) flags |= (b >> 18 & 0xFu) << 4;
  return flags | (b >> 1 & 1u) << 8;
}
