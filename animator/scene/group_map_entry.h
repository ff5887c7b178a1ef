#pragma once
// A group's map entries (object kind 24, the group's strength maps): a
// named entry (kind 1) or a texture map (kind 2), a colour, a value and a
// data block.
#include <cstdint>
#include <vector>

#include "animator/scene/map_record.h"
#include "base/fw_string.h"

constexpr std::uint16_t kObjectGroupMapEntry = 24;

struct GroupMapEntry : Atlas::ObjectNode {
  Atlas::ObjectNode* owner = nullptr;  // the group whose vertices the bytes belong to
  std::int32_t entryKind = 0;
  FWStr<255> name;                    // kind 1
  MapRecord* map = nullptr;    // kind 2, owned
  std::uint32_t colour = 0;           // packed, highest byte first
  std::int32_t value = 0;
  std::vector<std::uint8_t> data;
  bool changed = false;
  std::uint32_t flags = 1;  // bit 0 enabled; bit 31 marked while an operation walks the list
};

inline GroupMapEntry* NewGroupMapEntry(Atlas::ObjectNode* group) {
  auto* entry = new GroupMapEntry;
  entry->owner = group;
  entry->value = 1;
  Atlas::ObjectNodeInit(entry, kObjectGroupMapEntry, 1);
  Atlas::ObjectNodeNewID(entry);
  return entry;
}
// Whole lists are freed by the groups services (FreeGroupMapEntryList).
