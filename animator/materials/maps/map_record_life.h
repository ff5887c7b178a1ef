#pragma once
// Texture map records: making, initialising, copying and freeing them, their
// owner, whether they carry image files, and the image frame shown at a
// scene frame.
#include <cstdint>

#include "animator/scene/map_record.h"

struct Element;

// Every field at its value when created, for the role, projection, type
// and channel use given; the origin is the placement vector, or zero.  The
// repeat modes are the preferences' and the display texture a new one.
void MapRecordInitialise(MapRecord& map, Element* owner, std::int16_t role, std::int16_t projection,
                         std::int16_t mapType, std::int16_t channelUse, const double* placement);
MapRecord* MapRecordCreate(Element* owner, std::int16_t role, std::int16_t projection, std::int16_t mapType,
                                  std::int16_t channelUse, const double* placement);
// A blank record (role 0, projection 0) that a copy or a read then fills.
MapRecord* MapRecordCreateDefault(Element* owner);

// Copies the contents, not the identity: the list links, owner, list marks,
// legacy kind, pending import and the hand-off's caches stay the
// destination's.  Channel ids go along only when asked.
void MapRecordCopyInto(const MapRecord& source, MapRecord& target, const double* placement,
                       bool copyChannels);
// Nothing when either record is null.
void MapRecordCopy(const MapRecord* source, MapRecord* target, const double* placement,
                   bool copyChannels);

void MapRecordFree(MapRecord* map);
// Gives a map the sub-records its undo record carries, when it lacks them
// (made by the map part services, when installed).
void MapRecordPrepareForUndo(MapRecord& map);
// Frees the whole list from `first` on; answers null.
Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* first);

Element* MapRecordGetOwner(const MapRecord* map);
std::int32_t MapRecordGetAlignment(const MapRecord* map);
// The frame total of the map's sequence: the count the user entered, else
// the image file's (0 when it cannot be read).
void MapRecordUpdateFrameCount(MapRecord* map);
// Roles 1 and 4, and role 2 other than projections 4 and 5, carry image
// files and rectangles.
bool MapRecordHasImageFiles(const MapRecord& map);
// How the scene statistics count the map: 0 not at all (role 3, role 2
// with projection 4 or 5, or no file), 2 a shader map, 1 an image map.
std::int32_t MapRecord_StatClass(const MapRecord& map);

// The 0-based image frame for a scene frame; 1 for a null record.
std::int32_t MapRecordFrameAt(const MapRecord* map, std::int32_t sceneFrame);
// The same with the frame total given (the frames a reader found) in place
// of the record's.
std::int32_t MapRecordFrameAtTotal(const MapRecord* map, std::int32_t sceneFrame, std::int32_t total);

// Writes the repeat modes into the option bits (horizontal 15, 10, 4;
// vertical 14, 9, 3); a mode outside 0 to 3 leaves its bits.
std::uint32_t MapRecordRepeatFlags(std::uint32_t options, std::int16_t repeatH, std::int16_t repeatV);

