#pragma once
// Small operations between a map record and the texture dialog's
// controls, and the notices that tell the program a map changed.  None of
// them records undo: the callers do.
#include <cstdint>

#include "animator/scene/map_record.h"
#include "base/fw_rect.h"

void MapRecordGetImageRect(const MapRecord* map, FWRect* out);
void MapRecordSetCropRect(MapRecord* map, const FWRect& rect);

// The projection popups' items: 0 flat (and every code without an item), 1
// cylinder, 2 sphere, 3 cubic (4 and 1001), 4 to 6 projections 7 to 9.
std::int32_t ProjectionPopupIndex(std::int32_t projection);
std::int32_t MapRecordProjectionPopupIndex(const MapRecord* map);
// Item 3 is 1001 for a reflection map (role 2), 4 otherwise; items 4 to 6
// exist only for reflection maps; 0 for any other item.
std::int16_t ProjectionFromPopupIndex(const MapRecord* map, std::int32_t index);

// The fit popup of a flat map: 0 stretch, 1 fit width (bit 13), 2 fit
// height (bit 12, which wins over 13).
std::int32_t MapRecordFitPopupIndex(const MapRecord* map);
void SetFitBitsFromPopupIndex(std::int32_t index, std::uint32_t* flags);
// A three-way choice in two bits: bit a the value's lowest bit, bit b set
// for values of 2 and more.
void SetTwoBitChoice(std::int32_t value, std::uint32_t* flags, int bitA, int bitB);

// Whether the texture dialog offers the map's reference popup; the out
// flag says whether the owner brings a second texture source.
bool MapRecordHasReferenceChoice(const MapRecord* map, bool* secondSource);
// Redraws the views when the map shows in them: a displayed image, a
// visible owner that is a camera showing its textures or a group shown
// textured.
void MapRecordNotifyDisplay(const MapRecord* map);
// Whether a change of the map must redraw the views: a visible owner that
// shows its textures, apart from a camera's rotated frame maps.
bool MapRecordAffectsViews(const MapRecord* map);
// For the map of a group's map entry (object kind 24): marks the entry for
// rebuilding, rebuilds the group's geometry and redraws the scene; nothing
// for any other map.
void MapRecordNotifyOwner(MapRecord* map);
// Opens the folder of the map's image file in the desktop's file manager;
// false for a map without one or when the request cannot be handed over.
bool MapRecordRevealImageFile(const MapRecord* map);
// A frame map that its camera or light shows at present.
bool MapRecordIsOwnersCurrentMap(const MapRecord* map);

// The map record kinds the dialog asks about.
bool MapRecordIsCameraProjected(const MapRecord* map);
bool MapRecordIsFrameMapType(const MapRecord* map);
// Map flag bits 12 and 13.
std::uint32_t MapRecordGetFitFlags(const MapRecord* map);
