#pragma once
// The life of a group's map entries (group_map_entry.h): copies for a new
// owner, freeing, and sizing a strength map to a new vertex count.
#include <cstdint>

#include "animator/scene/group_map_entry.h"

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
