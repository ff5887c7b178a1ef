#pragma once
// What kind of map a record is, as its projection and type say, and the
// value set a shader map keeps.
#include <memory>

#include "animator/scene/map_record.h"

// A flat map of the frame types 21 to 23: placed by its offset alone.
bool MapRecordIsRotatedFlat(const MapRecord& map);
// A shader map of type 11 or 18 to 22: projected on a sphere, never offset.
bool MapRecordIsSphericalShader(const MapRecord& map);
// The parameter values of a shader map; null for other maps.
ShaderValueSet* MapRecordGetShader(const MapRecord& map);
// Gives a shader map its values (the old ones go); other maps drop them.
void MapRecordSetShader(MapRecord& map, std::unique_ptr<ShaderValueSet> values);
// The 'cicn' id of the map's row icon in the element dialogs' texture
// lists (750 to 759, by role, projection and layering); 0 for none.
std::int16_t MapRecordGetIconID(const MapRecord* map);
// Types 18 to 22, or 11 on the world element.
bool MapRecordIsEnvironmentMap(const MapRecord& map);
// The bit of mapFlags that a texture list's second check shows: 15 for
// environment maps, 23 for cameras' maps, 7 for all others.
int MapRecordListFlagBit(const MapRecord& map);
