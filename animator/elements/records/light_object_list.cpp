/*
 * Keeps a light's list of selection sets and decides from it whether an element is lit. Callers
 * address entries by position, which At turns into a vector index. Operations that add, remove or
 * assign entries refresh inUse, and LightObjectList_Applies reads that flag before it looks at
 * sets or mode. The list only points at its sets and frees none of them.
 */
#include "animator/elements/records/light_object_list.h"

#include <algorithm>

#include "animator/scene/selection_set.h"

namespace {

// Counts entries whatever their flags, so a list with only inactive sets is still in use. In mode
// 1 such a list lights nothing, while an empty one lights everything.
void Recount(LightObjectList* list) { list->inUse = list->entries.empty() ? 0 : 1; }

// Position 3 of a three-entry list is entries[2]; 0 and 4 give null. The pointer holds only until
// the vector next changes.
LightObjectEntry* At(LightObjectList* list, std::int32_t n) {
  if (!list || n < 1 || std::size_t(n) > list->entries.size()) return nullptr;
  return &list->entries[std::size_t(n - 1)];
}

const LightObjectEntry* At(const LightObjectList* list, std::int32_t n) {
  return At(const_cast<LightObjectList*>(list), n);
}

}  // namespace

void LightObjectList_Init(LightObjectList* list) {
  if (!list) return;
  list->entries.clear();
  list->mode = 0;
  list->inUse = 0;
}

std::uint16_t LightObjectList_GetMode(const LightObjectList* list) { return list ? list->mode : 1; }

std::uint16_t LightObjectList_SetMode(LightObjectList* list, std::uint32_t mode) {
  if (!list) return 0;
  const std::uint16_t previous = list->mode;
  // Only the low 16 bits are kept: 0x10001 is stored as mode 1.
  list->mode = std::uint16_t(mode & 0xFFFFu);
  return previous;
}

bool LightObjectList_InUse(const LightObjectList* list) { return list && list->inUse; }

std::int32_t LightObjectList_Count(const LightObjectList* list) {
  return list ? std::int32_t(list->entries.size()) : 0;
}

void LightObjectList_Clear(LightObjectList* list) {
  if (!list) return;
  list->entries.clear();
  Recount(list);
}

SelectionSet* LightObjectList_SelectionSetAt(const LightObjectList* list, std::int32_t n) {
  const LightObjectEntry* e = At(list, n);
  return e ? e->set : nullptr;
}

void LightObjectList_ReplaceSelectionSet(LightObjectList* list, std::int32_t n, SelectionSet* set) {
  if (LightObjectEntry* e = At(list, n)) e->set = set;
}

std::uint32_t LightObjectList_FlagsAt(const LightObjectList* list, std::int32_t n) {
  const LightObjectEntry* e = At(list, n);
  return e ? e->flags : 0;
}

void LightObjectList_StoreFlags(LightObjectList* list, std::int32_t n, std::uint32_t flags) {
  if (LightObjectEntry* e = At(list, n)) e->flags = flags;
}

// The count returned is also the new entry's position, and 0 can't be mistaken for one.
std::int32_t LightObjectList_Add(LightObjectList* list, SelectionSet* set) {
  if (!list) return 0;
  for (const LightObjectEntry& e : list->entries)
    if (e.set == set) return 0;
  list->entries.push_back({kObjectEntryActive, set});
  Recount(list);
  return std::int32_t(list->entries.size());
}

bool LightObjectList_Remove(LightObjectList* list, SelectionSet* set) {
  if (!list) return false;
  auto it = std::find_if(list->entries.begin(), list->entries.end(),
                         [set](const LightObjectEntry& e) { return e.set == set; });
  // Only the first match goes. Add keeps sets unique, but ReplaceSelectionSet and AssignEntries
  // store what they are given.
  if (it == list->entries.end()) return false;
  list->entries.erase(it);
  Recount(list);
  return true;
}

bool LightObjectList_RemoveMarked(LightObjectList* list) {
  if (!list) return false;
  const auto marked = [](const LightObjectEntry& e) { return (e.flags & kObjectEntryMarked) != 0; };
  if (std::none_of(list->entries.begin(), list->entries.end(), marked)) return false;
  // Positions shift only here, so several entries can be marked by position beforehand. Marking 2
  // and 3 of four leaves the old fourth at position 2.
  std::erase_if(list->entries, marked);
  Recount(list);
  return true;
}

bool LightObjectList_Applies(const LightObjectList* list, const Element* element) {
  if (!list || !list->inUse) return true;
  bool listed = false;
  for (const LightObjectEntry& e : list->entries)
    if ((e.flags & kObjectEntryActive) && e.set && SelectionSet_IndexOf(e.set, element) > 0) {
      listed = true;
      break;
    }
  switch (list->mode) {
    case 0: return !listed;
    case 1: return listed;
    default: return true;
  }
}

void LightObjectList_CopyEntries(const LightObjectList* list, std::vector<LightObjectEntry>* out) {
  if (list && out) *out = list->entries;
}

// The mode stays as it was, since CopyEntries and this carry entries alone.
void LightObjectList_AssignEntries(LightObjectList* list, const std::vector<LightObjectEntry>& entries) {
  if (!list) return;
  list->entries = entries;
  Recount(list);
}

void LightObjectList_Copy(const LightObjectList* source, LightObjectList* target) {
  if (!source || !target || source == target) return;
  target->entries = source->entries;
  target->mode = source->mode;
  target->inUse = source->inUse;
}
