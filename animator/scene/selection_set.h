#pragma once
// Selection sets: named, ordered collections of elements the user keeps with
// the project, their global list, sorting and membership, and the set lists
// (PairVector) other records keep with an on flag per set.
#include <cstdint>
#include <vector>

#include "base/object_list.h"

class FWString;
struct Element;
namespace Atlas {
class ValueStack;
}

constexpr uint16_t kKindSelectionSet = 15;
// String list 30009 item 9: the name of a set made without one.
constexpr int16_t kDefaultSetNameItem = 9;

struct SelectionSetEntry {
  int32_t flags = 1;  // above 0: live; bit 1: marked for removal by the dialog
  int32_t kind = 0;   // the element's kind when it was added
  Element* element = nullptr;
};

struct SelectionSet : Atlas::ObjectNode {
  uint8_t name[256] = {};  // length byte and up to 255 characters
  uint32_t flags = 0;      // bit 0: chosen for deletion in the dialog
  std::vector<SelectionSetEntry> entries;
  int32_t sortRule = 0;    // 0 as added, 2 by name, any other by kind then name
};

// Sets: creation (null name: the default name; throws on exhausted memory)
// and freeing (null accepted).
SelectionSet* SelectionSet_Create(const FWString* name);
void SelectionSet_Free(SelectionSet* set);
// The list of sets.
SelectionSet* SelectionSet_ListHead();
SelectionSet* SelectionSet_AddToList(SelectionSet* after, SelectionSet* set);
void SelectionSet_PushFront(SelectionSet* set);
void SelectionSet_RemoveFromList(SelectionSet* set);
// Makes the chain the list and answers the old one (a merge sets the open
// project's sets aside while another file's are read).
SelectionSet* SelectionSet_ReplaceList(SelectionSet* head);
SelectionSet* SelectionSet_AtIndex(int32_t n);  // 1-based; null outside
int32_t SelectionSet_ListCount();
void SelectionSet_FreeAll();

void NamedEntry_GetName(const SelectionSet* set, FWString& out);
void SelectionSet_SetName(SelectionSet* set, const FWString& name);

// Entries, 1-based; numbers outside the entries are ignored or answer 0/null.
int32_t SelectionSet_Count(const SelectionSet* set);
Element* SelectionSet_At(const SelectionSet* set, int32_t n);
int32_t SelectionSet_IndexOf(const SelectionSet* set, const Element* element);
int32_t SelectionSet_EntryFlagsAt(const SelectionSet* set, int32_t n);
void SelectionSet_SetEntryFlagsAt(SelectionSet* set, int32_t n, int32_t flags);
void SelectionSet_Reserve(SelectionSet* set, int32_t count);
void SelectionSet_AppendEntry(SelectionSet* set, Element* element, int32_t kind, int32_t flags);
bool SelectionSet_AddElementOnce(SelectionSet* set, Element* element, int32_t kind, int32_t flags);
bool SelectionSet_AddElement(SelectionSet* set, Element* element);
void SelectionSet_AddSelection(SelectionSet* set);
void SelectionSet_RemoveEntryAt(SelectionSet* set, int32_t n);
// Drops the element from every set that holds it (before it is deleted).
void SelectionSets_RemoveElement(Element* element);

// Sorting: a set by its rule; the list by rule 1 (names descending) or 2
// (ascending), true when the order changed.
int32_t SelectionSet_Sort(SelectionSet* set);
int32_t SelectionSet_GetOption(const SelectionSet* set);
void SelectionSet_SetOption(SelectionSet* set, int32_t rule);
bool SelectionSet_SortList(int32_t rule);
// -1, 0 or 1.
int16_t SelectionSetEntry_CompareName(const SelectionSetEntry& a, const SelectionSetEntry& b);
int16_t SelectionSetEntry_CompareKindThenName(const SelectionSetEntry& a, const SelectionSetEntry& b);

// Applies the set to the selection: 1 replace, 2 deselect, 3 toggle.
void SelectionSet_Select(SelectionSet* set, int32_t mode);
int32_t SelectionSet_CountPolygons(const SelectionSet* set);

// Undo and notification.
void SelectionSets_RecordCreation(SelectionSet* first);
void SelectionSets_RecordUndoForElements(const Atlas::ValueStack& elements);
void SelectionSets_Changed();
// The list's sort rule (0 keep, 1 descending, 2 ascending by name).
int32_t SelectionSets_ListRule();
void SelectionSets_SetListRule(int32_t rule);
// Menu 145, item 2: a new set from the selection, named by the user's
// answer; null when the set could not be made.
SelectionSet* SelectionSets_NewFromSelection(const FWString& name);
// Menu 145, item 4 and later: applies set (item - 3); Alt deselects, Shift
// toggles, else the set replaces the selection.
void SelectionSets_MenuApply(int32_t item, bool alt, bool shift);
// The same with Alt and Shift read from the keyboard.
void SelectionSets_MenuApply(int32_t item);

// A set list: (flags, object) pairs held by value; bit 0 of the flags: the
// set is on; bit 31: marked for removal.
struct PairVectorEntry {
  uint32_t flags = 1;
  void* object = nullptr;
};
using PairVector = std::vector<PairVectorEntry>;

int32_t PairVector_Count(const PairVector* v);
int32_t PairVector_AddUnique(PairVector* v, void* object);
void* PairVector_ValueAt(const PairVector* v, int32_t n);
void PairVector_SetValueAt(PairVector* v, int32_t n, void* object);
uint32_t PairVector_FlagsAt(const PairVector* v, int32_t n);
void PairVector_SetFlagsAt(PairVector* v, int32_t n, uint32_t flags);
bool PairVector_Find(const PairVector* v, const void* object, int32_t* n);
bool PairVector_RemoveAt(PairVector* v, int32_t n);
bool PairVector_Clear(PairVector* v);
bool PairVector_RemoveMarked(PairVector* v);
bool PairVector_AnyOnSetContains(const PairVector* v, const Element* element);
