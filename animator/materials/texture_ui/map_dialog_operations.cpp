/*
 * Translates a map record's fields to and from popup items and flag bits, and posts the redraws
 * that follow a change to a map. The functions that take a map accept null and then do nothing or
 * answer false or 0. Whether a map matters to the views is decided by one helper that looks only
 * at the map's owner; both the redraw notice and the affects-views question build on it. The owner
 * notice takes another path: it walks the map entries of a group and refreshes the geometry before
 * it asks for a redraw.
 */
#include "animator/materials/texture_ui/map_dialog_operations.h"

#include "animator/materials/maps/map_record_kinds.h"

#include "animator/elements/records/camera_record.h"
#include "animator/groups/group_texture_display.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/views/TriD/trid_texture.h"
#include "base/bit_fields.h"
#include "base/files/program_launching.h"
#include "base/object_list.h"

namespace {
constexpr int kFitHeightBit = 12, kFitWidthBit = 13;
constexpr std::uint32_t kCameraShowsTextures = 1u << 5;
constexpr std::uint32_t kRedrawMask = 0x7fffff00;
}  // namespace

// With a null map the out rectangle keeps what the caller put there, so it needs a value
// beforehand.
void MapRecordGetImageRect(const MapRecord* map, FWRect* out) {
  if (map && out) *out = map->imageRect;
}

void MapRecordSetCropRect(MapRecord* map, const FWRect& rect) {
  if (map) map->cropRect = rect;
}

std::int32_t ProjectionPopupIndex(std::int32_t projection) {
  switch (projection) {
    case 2: return 1;
    case 3: return 2;
    case 4:
    case 1001: return 3;
    case 7: return 4;
    case 8: return 5;
    case 9: return 6;
    default: return 0;
  }
}

std::int32_t MapRecordProjectionPopupIndex(const MapRecord* map) {
  return map ? ProjectionPopupIndex(map->projection) : 0;
}

// Not a full inverse of ProjectionPopupIndex. Projection 7 shows as item 4, and item 4 gives 4 + 3
// = 7 back only for a role 2 map; any other map, or null, gets 0. Likewise 1001 shows as item 3,
// which gives 4 for a map of another role.
std::int16_t ProjectionFromPopupIndex(const MapRecord* map, std::int32_t index) {
  const bool reflection = map && map->role == 2;
  switch (index) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return reflection ? 1001 : 4;
    case 4:
    case 5:
    case 6: return reflection ? std::int16_t(index + 3) : 0;
    default: return 0;
  }
}

std::uint32_t MapRecordGetFitFlags(const MapRecord* map) {
  return map ? map->mapFlags & ((1u << kFitHeightBit) | (1u << kFitWidthBit)) : 0;
}

std::int32_t MapRecordFitPopupIndex(const MapRecord* map) {
  const std::uint32_t fit = MapRecordGetFitFlags(map);
  if (fit & (1u << kFitHeightBit)) return 2;
  if (fit & (1u << kFitWidthBit)) return 1;
  return 0;
}

// Both bits are written on each call, so they never end up set together: index 2 sets bit 12 and
// clears 13, index 1 does the reverse, any other index clears both.
void SetFitBitsFromPopupIndex(std::int32_t index, std::uint32_t* flags) {
  Atlas::SetBitField32(flags, kFitHeightBit, index == 2, 1);
  Atlas::SetBitField32(flags, kFitWidthBit, index == 1, 1);
}

// Value 1 sets only bit a, 2 only bit b, and 3 sets both.
void SetTwoBitChoice(std::int32_t value, std::uint32_t* flags, int bitA, int bitB) {
  Atlas::SetBitField32(flags, bitA, std::uint32_t(value) & 1u, 1);
  Atlas::SetBitField32(flags, bitB, value >= 2, 1);
}

bool MapRecordIsCameraProjected(const MapRecord* map) { return map && map->projection == 6; }

bool MapRecordIsFrameMapType(const MapRecord* map) { return map && map->mapType >= 21 && map->mapType <= 23; }

// The out flag is cleared before the first test, so each false answer comes with a false flag. A
// material always reports a second source, while a group is asked.
bool MapRecordHasReferenceChoice(const MapRecord* map, bool* secondSource) {
  if (secondSource) *secondSource = false;
  if (!map || map->role != 1 || MapRecordIsCameraProjected(map)) return false;
  const Element* owner = MapRecordGetOwner(map);
  if (!owner) return false;
  switch (Atlas::ObjectNodeKind(owner)) {
    case kKindGroup:
      if (secondSource) *secondSource = Group_HasSecondSource(owner);
      return true;
    case kKindMaterial:
      if (secondSource) *secondSource = true;
      return true;
    default: return false;
  }
}

namespace {

// A visible camera or group whose views show its textures.
bool OwnerShowsTextures(const Element* owner) {
  if (!owner || !Element_IsVisible(owner)) return false;
  switch (Atlas::ObjectNodeKind(owner)) {
    case kKindCamera: return Camera_Record(owner) && Camera_Record(owner)->cameraFlags & kCameraShowsTextures;
    case kKindGroup: return Group_ShowsTextures(owner);
    default: return false;
  }
}

}  // namespace

// Unlike MapRecordAffectsViews, this needs a loaded display image and does not leave out a
// camera's rotated frame maps.
void MapRecordNotifyDisplay(const MapRecord* map) {
  if (!map || !map->displayTexture || !map->displayTexture->GetImage()) return;
  if (OwnerShowsTextures(map->owner)) Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
}

bool MapRecordAffectsViews(const MapRecord* map) {
  if (!map || !OwnerShowsTextures(map->owner)) return false;
  // A camera's frame maps are drawn in its frame, not in the views.
  return !(Atlas::ObjectNodeKind(map->owner) == kKindCamera && MapRecordIsRotatedFlat(*map));
}

// Stops at the first entry that holds the map. The entry is marked before the geometry refresh, so
// the mark is already there when the group is rebuilt.
void MapRecordNotifyOwner(MapRecord* map) {
  GroupElement* group = map ? Group_Record(map->owner) : nullptr;
  if (!group) return;
  // An entry's map names the group that holds the entry as its owner.
  for (Atlas::ObjectNode* n = group->strengthMaps; n; n = Atlas::ObjectNodeNext(n)) {
    if (Atlas::ObjectNodeKind(n) != kObjectGroupMapEntry) continue;
    auto* entry = static_cast<GroupMapEntry*>(n);
    if (entry->map != map) continue;
    entry->changed = true;
    Element_RefreshGeometry(group);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, kRedrawMask);
    return;
  }
}

bool MapRecordRevealImageFile(const MapRecord* map) {
  return map && Atlas::FS_RevealInExplorer(map->imageFile.Locator());
}

// The type and owner kind are tested before the display service is asked; without an installed
// service the answer is false.
bool MapRecordIsOwnersCurrentMap(const MapRecord* map) {
  if (!MapRecordIsFrameMapType(map) || !map->owner) return false;
  const std::int32_t kind = Atlas::ObjectNodeKind(map->owner);
  if (kind != kKindCamera && kind != kKindLight) return false;
  DisplayedMapServices* displayed = DisplayedMaps::Get();
  return displayed && displayed->DisplayedImageMap(map->owner) == map;
}
