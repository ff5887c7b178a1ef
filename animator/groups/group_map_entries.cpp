#include "animator/groups/group_map_entries.h"

#include <algorithm>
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
