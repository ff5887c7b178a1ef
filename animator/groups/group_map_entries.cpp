#include "animator/groups/group_map_entries.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/scene/materials_services.h"
#include "animator/scene/element.h"

namespace {

constexpr std::int32_t kStrengthEntry = 1;
constexpr std::int32_t kTextureEntry = 2;

GroupMapEntry* EntryOf(Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectGroupMapEntry ? static_cast<GroupMapEntry*>(node) : nullptr;
}

void FreeMapRecord(GroupMapEntry* entry) {
  if (!entry->map) return;
  Materials::Require("materials").MapRecordListFree(entry->map);
  entry->map = nullptr;
}

}  // namespace

void GroupMapEntryCopy(const GroupMapEntry& source, GroupMapEntry* target, Element* owner) {
  FreeMapRecord(target);
  target->entryKind = source.entryKind;
  target->name = source.name;
  target->value = source.value;
  target->colour = source.colour;
  target->data = source.data;
  target->changed = source.changed;
  target->flags = source.flags;
  if (source.entryKind != kTextureEntry || !source.map) return;
  MaterialsServices& materials = Materials::Require("materials");
  auto* map = static_cast<MapRecord*>(materials.MapRecordCreateDefault(owner));
  if (!map) return;
  target->map = map;
  materials.MapRecordCopy(source.map, map);
  target->changed = true;
}

Atlas::ObjectNode* CopyGroupMapList(Atlas::ObjectNode* first, Element* owner) {
  GroupMapEntry* head = nullptr;
  GroupMapEntry* tail = nullptr;
  try {
    for (Atlas::ObjectNode* node = first; node; node = Atlas::ObjectNodeNext(node)) {
      const GroupMapEntry* source = EntryOf(node);
      if (!source) continue;
      std::unique_ptr<GroupMapEntry> copy(NewGroupMapEntry(owner));
      GroupMapEntryCopy(*source, copy.get(), owner);
      GroupMapEntry* entry = copy.release();
      if (tail)
        Atlas::ObjectNodeInsertAfter(tail, entry);
      else
        head = entry;
      tail = entry;
    }
  } catch (...) {
    FreeGroupMapEntryList(head);
    throw;
  }
  return head;
}

void FreeGroupMapEntry(Atlas::ObjectNode* node) {
  GroupMapEntry* entry = EntryOf(node);
  if (!entry) return;
  FreeMapRecord(entry);
  delete entry;
}

void FreeGroupMapEntryList(Atlas::ObjectNode* first) {
  for (Atlas::ObjectNode* node = first; node;) {
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(node);
    FreeGroupMapEntry(node);
    node = next;
  }
}

void GroupMapEntryResize(Atlas::ObjectNode* node, std::int32_t vertexCount) {
  GroupMapEntry* entry = EntryOf(node);
  if (!entry) return;
  const std::size_t count = std::size_t(std::max(vertexCount, 0));
  if (entry->data.size() == count) return;
  if (entry->entryKind == kStrengthEntry) {
    entry->data.resize(count, 255);
    return;
  }
  entry->data.assign(count, 0);
  entry->changed = true;
}

GroupMapEntry* NewGroupMapEntryWithBytes(Element* owner, std::uint32_t colour, std::int32_t value,
                                         std::int32_t count) {
  std::unique_ptr<GroupMapEntry> entry(NewGroupMapEntry(owner));
  entry->colour = colour;
  entry->value = value;
  entry->data.resize(std::size_t(std::max(count, 0)));
  return entry.release();
}

GroupMapEntry* NewStrengthMap(Element* owner, const FWString& name, std::uint32_t colour, std::int32_t value,
                              std::int32_t count) {
  GroupMapEntry* entry = NewGroupMapEntryWithBytes(owner, colour, value, count);
  entry->entryKind = kStrengthEntry;
  entry->name = name;
  return entry;
}

void GroupMapEntrySetMapRecord(GroupMapEntry* entry, MapRecord* map) {
  if (!entry) return;
  if (entry->map != map) FreeMapRecord(entry);
  entry->map = map;
  entry->changed = true;
  entry->entryKind = map ? kTextureEntry : kStrengthEntry;
}

void GroupMapEntryMarkDirty(GroupMapEntry* entry) {
  if (entry && entry->entryKind == kTextureEntry) entry->changed = true;
}

std::int32_t GroupMapEntryKind(const GroupMapEntry* entry) { return entry ? entry->entryKind : 0; }

void GroupMapEntryGetName(const GroupMapEntry* entry, FWString& out) {
  if (entry) out = entry->name;
}

void GroupMapEntrySetName(GroupMapEntry* entry, const FWString& name) {
  if (entry) entry->name = name;
}

std::uint8_t* GroupMapEntryBytes(GroupMapEntry* entry) {
  return entry && !entry->data.empty() ? entry->data.data() : nullptr;
}

std::int32_t GroupMapEntryCount(const GroupMapEntry* entry) { return entry ? std::int32_t(entry->data.size()) : 0; }

bool GroupMapEntryIsEnabled(const GroupMapEntry* entry) { return entry && (entry->flags & 1u); }

void GroupMapEntrySetEnabled(GroupMapEntry* entry, bool on) {
  if (entry) entry->flags = on ? entry->flags | 1u : entry->flags & ~1u;
}

std::uint32_t GroupMapEntryGetColour(const GroupMapEntry* entry) { return entry ? entry->colour : 0; }

void GroupMapEntrySetColour(GroupMapEntry* entry, std::uint32_t colour) {
  if (entry) entry->colour = colour;
}

void GroupMapEntryFill(GroupMapEntry* entry, float v) {
  if (!entry) return;
  // A value that is no number fills nothing rather than an undefined byte.
  if (std::isnan(v)) return;
  const std::uint8_t b = v < 0 ? 0 : v > 1 ? 255 : std::uint8_t(int(v * 255.0f));
  std::fill(entry->data.begin(), entry->data.end(), b);
}

void GroupMapEntryInvert(GroupMapEntry* entry) {
  if (!entry) return;
  for (std::uint8_t& b : entry->data) b = std::uint8_t(255 - b);
}

bool WrapTextureCoordinate(float* value, std::int32_t mode) {
  float v = *value;
  if (v >= 0 && v <= 1) return true;
  if (!std::isfinite(v)) return false;  // no mode brings it into range
  switch (mode) {
    case 0: return false;
    case 1: *value = v < 0 ? 0.0f : 1.0f; return true;
    case 2: {
      float f = v - std::trunc(v);
      if (f < 0) f += 1;
      *value = f;
      return true;
    }
    case 3: {
      const float whole = std::trunc(v);
      float f = v - whole;
      if (f < 0) f += 1;
      const bool odd = std::fmod(std::fabs(whole), 2.0f) == 1.0f;
      if ((v > 0 && odd) || (v <= 0 && !odd)) f = 1 - f;
      *value = f;
      return true;
    }
    default: return true;
  }
}
