#pragma once
// The settings rules of a texture map that its readers rely on: the state
// of a new map of a requested kind, the values a projection starts with,
// the usage type of older maps and their repeat modes from the flag word.
#include <cstdint>

namespace Atlas {
struct ObjectNode;
}
struct MapRecord;

// A new map of the requested kind (1 to 4, or the camera kind, which makes
// a texture map with the pyramid projection): usage type 0, three
// channels, zero origin, the flag word defaults and the projection's
// defaults.  Whatever the map held before is reset.
void MapRecordCreate(MapRecord& map, std::int32_t requestedKind);
// The defaults of the map's projection code (codes[0]).
void MapRecordSetProjectionDefaults(MapRecord& map);
// Map type and channel use from the legacy kind (low byte the code, high
// byte the channel variant) through the two tables of older codes; answers
// the high byte's table value when that byte is neither 1 nor 2.
std::int16_t MapRecordTypeFromLegacy(MapRecord& map);
// Only for a map of type 0: the type from the legacy kind, else 5.
void MapRecordFixLegacyType(MapRecord& map);
// A new projection code with the parameters that projection starts from:
// a cylinder or sphere takes the radius given; between cylinder and sphere
// the radius and angle stay; leaving either resets the sizes to 1.
void MapRecordSetProjection(MapRecord& map, std::int16_t projection, double value);
// Repeat modes from the first flag word: 3 with bits 15 and 10 (U) or 14
// and 9 (V), 2 with bit 15 or 14 alone, else 1 with bit 4 or 3, else 0.
void MapRecordDeriveRepeatModes(MapRecord& map);
// How many 'spec' values the map's channel binding holds: none unless it
// is a texture or reflection map; four for the sphere, one for the
// environment projections, three for the others.
std::int32_t MapSpecValueCount(const MapRecord& map);

// Where a map stands in its owner's list: by kind (1: 300, 2: 200, 3: 100)
// plus a rank by usage type; maps of other kinds and types rank 0.
std::int32_t MapSortKey(const MapRecord& map);
// The order of Atlas::ListInsertOrdered by that key: a map goes before the
// first map whose key is not below its own.
std::int16_t MapSortCompare(const Atlas::ObjectNode* a, const Atlas::ObjectNode* b);
