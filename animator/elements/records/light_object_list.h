#pragma once
// The selection sets a light (or a lighting stage) leaves out or alone
// lights.  Each entry carries a flag word: bit 0 active, bit 31 marked for
// removal.  Mode 0 leaves out the elements of the active sets, mode 1 lights
// only them, any other mode lights everything.  Every operation takes a null
// list and then answers the neutral value noted with it.
#include <cstdint>
#include <vector>

struct Element;
struct SelectionSet;

struct LightObjectEntry {
  std::uint32_t flags = 1;
  SelectionSet* set = nullptr;
  bool operator==(const LightObjectEntry&) const = default;
};

struct LightObjectList {
  std::vector<LightObjectEntry> entries;
  std::uint16_t mode = 0;
  std::uint8_t inUse = 0;  // recomputed by every operation that changes the entries
};

constexpr std::uint32_t kObjectEntryActive = 1u << 0;
constexpr std::uint32_t kObjectEntryMarked = 1u << 31;

void LightObjectList_Init(LightObjectList* list);
std::uint16_t LightObjectList_GetMode(const LightObjectList* list);                 // null: 1
std::uint16_t LightObjectList_SetMode(LightObjectList* list, std::uint32_t mode);  // the previous mode; null: 0
bool LightObjectList_InUse(const LightObjectList* list);
std::int32_t LightObjectList_Count(const LightObjectList* list);
void LightObjectList_Clear(LightObjectList* list);
// Positions count from 1; out-of-range positions answer null or 0 and
// change nothing.
SelectionSet* LightObjectList_SelectionSetAt(const LightObjectList* list, std::int32_t n);
void LightObjectList_ReplaceSelectionSet(LightObjectList* list, std::int32_t n, SelectionSet* set);
std::uint32_t LightObjectList_FlagsAt(const LightObjectList* list, std::int32_t n);
void LightObjectList_StoreFlags(LightObjectList* list, std::int32_t n, std::uint32_t flags);
// Appends an active entry for a set not listed yet: the new count, else 0.
std::int32_t LightObjectList_Add(LightObjectList* list, SelectionSet* set);
bool LightObjectList_Remove(LightObjectList* list, SelectionSet* set);
// Removes the entries marked with bit 31; false when none was marked.
bool LightObjectList_RemoveMarked(LightObjectList* list);
// Whether the owner of the list lights the element (null list: true).
bool LightObjectList_Applies(const LightObjectList* list, const Element* element);
void LightObjectList_CopyEntries(const LightObjectList* list, std::vector<LightObjectEntry>* out);
void LightObjectList_AssignEntries(LightObjectList* list, const std::vector<LightObjectEntry>& entries);
void LightObjectList_Copy(const LightObjectList* source, LightObjectList* target);
