#pragma once
// What a bone acts on: its selection-set list with the set rule, the weight
// maps of groups that scale its motion of their points, and the elements
// skinned to it.  Set entries are numbered from 1, map entries from 0; an
// index out of range reads 0 or null and writes nothing.  The set operations
// take a null effector (reads give the default, writes do nothing).
#include <cstdint>

struct Element;
struct GroupMapEntry;
struct SelectionSet;

constexpr std::uint32_t kEffectorEntryMarked = 0x80000000u;  // marked for removal, in either list
constexpr std::uint32_t kEffectorSetEnabled = 1u;
constexpr std::uint32_t kEffectorMapSwitchedOff = 1u;
// Undo record of the weight-map list (its own transfer).
constexpr std::int32_t kEffectorFieldMapList = 35;

// The set rule: 0 every element but the members of the enabled sets, 1 only
// those members, any other value every element.  Read and written through
// its low 16 bits; the rule compares the whole word.
std::int32_t EffectorGetSetMode(const Element* effector);
void EffectorSetSetMode(Element* effector, std::int32_t mode);
bool EffectorHasSets(const Element* effector);
std::int32_t EffectorSetCount(const Element* effector);
SelectionSet* EffectorSetAt(const Element* effector, std::int32_t n);
void EffectorReplaceSet(Element* effector, std::int32_t n, SelectionSet* set);
std::uint32_t EffectorSetFlagsAt(const Element* effector, std::int32_t n);
void EffectorStoreSetFlags(Element* effector, std::int32_t n, std::uint32_t flags);
// The new count; 0 when the set is listed already or the list cannot grow.
std::int32_t EffectorAddSet(Element* effector, SelectionSet* set);
bool EffectorRemoveSet(Element* effector, const SelectionSet* set);
// Marks entry n (a selected row of the dialog's list) for the purge; false,
// nothing marked, out of range.
bool EffectorMarkSet(Element* effector, std::int32_t n);
// Removes the marked entries, the rest in order; true when one was marked.
bool EffectorSetListPurge(Element* effector);
// The set rule for the element; true for a null effector or element.
bool EffectorAffects(const Element* effector, const Element* element);
// Every effector lets the set go (a set being deleted), each recorded for
// undo first when asked.
void EffectorsForgetSet(const SelectionSet* set, bool recordUndo);

std::int32_t EffectorMapCount(const Element* effector);
GroupMapEntry* EffectorMapAt(const Element* effector, std::int32_t n);
std::uint32_t EffectorMapFlagsAt(const Element* effector, std::int32_t n);
void EffectorMapSetFlagsAt(Element* effector, std::int32_t n, std::uint32_t flags);
bool EffectorMapListContains(const Element* effector, const GroupMapEntry* map);
// The map of the first entry that is switched on and belongs to the group.
GroupMapEntry* EffectorMapForGroup(const Element* effector, const Element* group);
// Appends (flags 0, the map, positions 0) unless the map or a map of the
// same group is listed; the group is the map's owner when none is given.
bool EffectorMapListAdd(Element* effector, GroupMapEntry* map, Element* group = nullptr);
void EffectorMapListRemove(Element* effector, const GroupMapEntry* map);
void EffectorMapListRemoveGroup(Element* effector, const Element* group);
bool EffectorMarkMap(Element* effector, std::int32_t n);
bool EffectorMapListPurge(Element* effector);
// Each entry's places from its map (before saving) and its map from the
// places (after loading: null when the group or the map is gone).
void EffectorMapListStorePositions(Element* effector);
void EffectorMapListResolve(Element* effector);

bool EffectorFindSkinBinding(const Element* effector, const Element* element);
// A binding for the element unless it has one; true when one was made.
bool EffectorAddSkinBinding(Element* effector, Element* element);
bool EffectorRemoveSkinBinding(Element* effector, const Element* element);
// Each binding's element again from its group's stored place among groups.
void EffectorRefreshSkinBindings(Element* effector);
// A group leaving the scene: its maps and its binding leave every effector,
// the bindings recorded for undo first when asked.
void EffectorsForgetGroup(const Element* group, bool recordUndo);
// An element being freed: every effector's map entries and skin bindings
// that name it name none from now on (in place, so the skins' records of
// the other bindings stay valid).
void EffectorsElementDeleted(const Element* element);
