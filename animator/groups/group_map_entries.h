#pragma once
// The life of a group's map entries (group_map_entry.h): copies for a new
// owner, freeing, and sizing a strength map to a new vertex count.
#include <cstdint>

#include "animator/scene/group_map_entry.h"
#include "base/fw_string.h"

struct Element;

// Copies name, kind, value, colour and the data block; a texture map entry
// gets a new default map record that copies the source's and is marked
// changed (its bytes are recomputed from the map); the owner is the
// target's group.
void GroupMapEntryCopy(const GroupMapEntry& source, GroupMapEntry* target, Element* owner);
// A copy of every entry for the new owner, in order; null for an empty list.
Atlas::ObjectNode* CopyGroupMapList(Atlas::ObjectNode* first, Element* owner);
void FreeGroupMapEntry(Atlas::ObjectNode* entry);
void FreeGroupMapEntryList(Atlas::ObjectNode* first);
// Nothing when the count is unchanged.  A strength map (kind 1) keeps its
// first bytes and fills the new ones with 255; a texture map entry is sized
// and marked changed.  A negative count counts as 0.
void GroupMapEntryResize(Atlas::ObjectNode* entry, std::int32_t vertexCount);

// Kind 0 with count bytes, not initialised; null when allocation fails.
GroupMapEntry* NewGroupMapEntryWithBytes(Element* owner, std::uint32_t colour, std::int32_t value, std::int32_t count);
// A strength map (kind 1) of count bytes, not initialised.
GroupMapEntry* NewStrengthMap(Element* owner, const FWString& name, std::uint32_t colour, std::int32_t value,
                              std::int32_t count);
// Ownership of the record passes; kind 2 with a record, 1 without; dirty.
void GroupMapEntrySetMapRecord(GroupMapEntry* entry, MapRecord* map);
// Only an image map (kind 2) becomes dirty.
void GroupMapEntryMarkDirty(GroupMapEntry* entry);
std::int32_t GroupMapEntryKind(const GroupMapEntry* entry);
void GroupMapEntryGetName(const GroupMapEntry* entry, FWString& out);
void GroupMapEntrySetName(GroupMapEntry* entry, const FWString& name);
std::uint8_t* GroupMapEntryBytes(GroupMapEntry* entry);
std::int32_t GroupMapEntryCount(const GroupMapEntry* entry);
bool GroupMapEntryIsEnabled(const GroupMapEntry* entry);
void GroupMapEntrySetEnabled(GroupMapEntry* entry, bool on);
std::uint32_t GroupMapEntryGetColour(const GroupMapEntry* entry);
void GroupMapEntrySetColour(GroupMapEntry* entry, std::uint32_t colour);
// Every byte: 0 below 0, 255 above 1, else int(v x 255).
void GroupMapEntryFill(GroupMapEntry* entry, float v);
// Every byte b becomes 255 - b.
void GroupMapEntryInvert(GroupMapEntry* entry);

// An image map's bytes from its image: each vertex (or its point in the
// group's coordinate set the map places itself by) projected into the
// map's crop, the pixel's grey taken (inverted with the map's flag bit 7);
// a vertex the map's wrap modes leave outside the image is white.  Nothing
// without an image file or bytes, and an unreadable image leaves the bytes.
void GroupMapEntryFromImage(GroupMapEntry* entry, MapRecord* map);
// A dirty image map is recomputed, then the owner's deformation and its
// skin's weights brought up to date.
void GroupMapEntryUpdate(GroupMapEntry* entry);

// Brings a texture coordinate into 0 to 1 by a map's wrap mode (1 clamp,
// 2 repeat, 3 mirror); false only for a value outside with mode 0.
bool WrapTextureCoordinate(float* value, std::int32_t mode);
