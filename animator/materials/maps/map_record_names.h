#pragma once
// The names of maps: the display name of a map type by role and projection,
// and a map's one-line description for titles, folder names and messages.
#include <cstdint>

#include "base/fw_string.h"

struct MapRecord;

// The entry of the map-name list that names the type.
std::int16_t MapTypeNameEntry(std::int16_t mapType, std::int16_t role, std::int16_t projection);
void MapTypeName(FWString& out, std::int16_t mapType, std::int16_t role, std::int16_t projection);
// The same from a record; the unknown type's name for none.
void MapRecordTypeName(FWString& out, const MapRecord* map);
// "type: file" for a map that carries image files and names one, else the
// type name alone (each through the list's two patterns).
void MapRecordDescribe(FWString& out, const MapRecord* map);
