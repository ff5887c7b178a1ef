#pragma once
// The small questions the hand-off, the dialogs and the views ask of a map
// record, and the codes and flag words the renderer is given for it.  Every
// predicate is false for a null record unless its comment says otherwise.
#include <cstdint>
#include <optional>

#include "animator/scene/map_record.h"

struct Element;
struct FWPoint;
class FWString;

// The renderer's channel for a map type (a diffuse map, type 5, drives 10).
std::uint16_t MapRenderClass(std::int16_t mapType);
// The 16-bit type word of the attribute record: a fixed word by type while
// option bit 2 is clear, else the render class with the layer, blend and
// coordinate bits.
std::uint16_t MapRenderWord(const MapRecord& map, const Element* owner);

bool MapIsImageKind(const MapRecord* map);
bool MapRecordHasImageFile(const MapRecord* map);
bool MapRecordHasAltFile(const MapRecord* map);
bool MapImageFileExists(const MapRecord* map);
// 2 a shader map with an image file, 1 another image kind with one, else 0.
std::int32_t MapImageUse(const MapRecord* map);
bool MapIsFlatOnly(const MapRecord* map);           // true for null
bool MapIsOrdinaryProjection(const MapRecord* map);  // true for null
bool MapRecordIsShaderMapOfClass28(const MapRecord* map);
bool MapIsRotatedType(const MapRecord* map);
// An image kind whose file exists and opens; each out given is filled (the
// format as the image engine names it).
bool MapImageInfo(const MapRecord* map, FWPoint* size, std::int16_t* depth, std::int32_t* frameCount,
                  FWString* format = nullptr);
bool MapRecordIsRotatedFlat(const MapRecord* map);
bool MapIsNotRotatedFlat(const MapRecord* map);  // true for null
bool MapWithinLimit(const MapRecord* map, std::int32_t value);
bool MapMatches(const MapRecord* map, std::int16_t mapType, std::optional<std::int32_t> value);
bool MapIsLightType(const MapRecord* map, const Element* owner);
bool MapIsActiveLightType(const MapRecord* map, const Element* owner);
bool MapIsOwnerSpecial(const MapRecord* map, const Element* owner);
bool MapIsCameraEnvironment(const MapRecord* map, const Element* owner);
bool MapIsGeneratedEnvironment(const MapRecord* map);
// A generated environment whose image the hand-off has named.
bool MapHasGeneratedEnvironmentFile(const MapRecord* map);
// The map's display texture holds its image.
bool MapHasDisplayImage(const MapRecord* map);
bool MapHasUsableType(const MapRecord* map);
bool MapIsPlainLayer(const MapRecord* map);
// Whether the image repeats across u and v; both true for null.
void MapTilingFlags(const MapRecord* map, bool* u, bool* v);
bool MapIsAnimated(const MapRecord* map, const Element* owner);
bool MapOwnerTest(const MapRecord* map, const Element* owner);

// 15 a light's map, 23 a camera's, else 7.
std::int32_t MapDisplayKind(const MapRecord* map, const Element* owner);
// Only bit 1.
std::uint32_t MapDefaultFlags();
// The map flags for a map of a class other than 2 that is no camera
// environment, else the default flags.
std::uint32_t MapRenderFlags(const MapRecord* map, const Element* owner);
// A camera environment its camera tracks: its map flags with bit 1 cleared
// and bit 9 set; else MapRenderFlags.
std::uint32_t MapRenderFlagsEx(const MapRecord* map, const Element* owner);
// Bits 2 and 3 from map flags 16 and 17; with either, bits 4 to 7 from 18 to
// 21; bit 8 from map flag 1.
std::uint32_t MapLightFlags(const MapRecord* map, const Element* owner);
