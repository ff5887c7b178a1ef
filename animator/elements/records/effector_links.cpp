/*
 * Keeps the three lists of an effector's record: selection sets, strength maps and skin bindings.
 * The public calls pass the element through one kind check, so anything but an effector gets a
 * neutral answer and no change. Maps and bindings hold plain pointers while in use and places in
 * the scene for storing; the store, resolve and refresh calls go between the two. Entries can be
 * removed at once, or marked by number and purged together. The scene-wide calls at the end take a
 * group or deleted element out of every effector.
 */
#include "animator/elements/records/effector_links.h"

#include <algorithm>
#include <new>
#include <vector>

#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "base/object_list.h"

namespace {

// The gate for the whole file: null and elements of other kinds give null, so the cast is made
// only on effectors.
EffectorElement* Record(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindEffector ? static_cast<EffectorElement*>(e) : nullptr;
}
const EffectorElement* Record(const Element* e) { return Record(const_cast<Element*>(e)); }

using SetEntry = SelectionSetPairs::Entry;

// Set entries from 1, map entries from 0.
SetEntry* SetEntryAt(const Element* effector, std::int32_t n) {
  // Const is dropped so one helper serves both readers and writers; the readers only look at the
  // entry.
  auto* r = const_cast<EffectorElement*>(Record(effector));
  // With three sets, 1 to 3 are valid and 3 reaches entries[2]. The pointer returned lasts only
  // until the list grows or shrinks.
  if (!r || n < 1 || n > std::int32_t(r->sets.entries.size())) return nullptr;
  return &r->sets.entries[std::size_t(n - 1)];
}
EffectorMapEntry* MapEntryAt(const Element* effector, std::int32_t n) {
  auto* r = const_cast<EffectorElement*>(Record(effector));
  if (!r || n < 0 || n >= std::int32_t(r->mapList.size())) return nullptr;
  return &r->mapList[std::size_t(n)];
}

bool Marked(std::uint32_t flags) { return (flags & kEffectorEntryMarked) != 0; }

// Takes out all marked entries in one pass, keeping the order of the rest. The flags come through
// a callable because sets keep them in a signed value and maps in a field of their own.
template <class T, class Flags>
bool PurgeMarked(std::vector<T>& list, Flags flags) {
  const auto marked = [&](const T& e) { return Marked(flags(e)); };
  if (std::none_of(list.begin(), list.end(), marked)) return false;
  std::erase_if(list, marked);
  return true;
}

// The group named in the entry wins over the map's owner. Without one the map itself is read, so
// it must still exist.
Element* GroupOf(const EffectorMapEntry& e) {
  if (e.group) return e.group;
  return e.map ? static_cast<Element*>(e.map->owner) : nullptr;
}

// Counts from 1 along the group's chain: the second map gives 2. 0 means the map is not there.
std::int32_t MapPositionInGroup(const Element* group, const GroupMapEntry* map) {
  const GroupElement* g = Group_Record(group);
  std::int32_t n = 1;
  for (Atlas::ObjectNode* m = g ? g->strengthMaps : nullptr; m; m = Atlas::ObjectNodeNext(m), ++n)
    if (m == map) return n;
  return 0;
}

// The reverse of MapPositionInGroup. Counting starts at 1, so a stored 0 matches no map and gives
// null.
GroupMapEntry* MapAtPosition(Element* group, std::int32_t position) {
  GroupElement* g = Group_Record(group);
  std::int32_t n = 1;
  for (Atlas::ObjectNode* m = g ? g->strengthMaps : nullptr; m; m = Atlas::ObjectNodeNext(m), ++n)
    if (n == position) return static_cast<GroupMapEntry*>(m);
  return nullptr;
}

}  // namespace

std::int32_t EffectorGetSetMode(const Element* effector) {
  const EffectorElement* r = Record(effector);
  // Only the low 16 bits are the mode, read as signed: 0xFFFF comes back as -1.
  return r ? std::int32_t(std::int16_t(r->sets.mode & 0xFFFF)) : 1;
}

// The upper half of the word is kept: 0x00050001 set to mode 0 becomes 0x00050000.
void EffectorSetSetMode(Element* effector, std::int32_t mode) {
  if (EffectorElement* r = Record(effector))
    r->sets.mode = std::int32_t((std::uint32_t(r->sets.mode) & 0xFFFF0000u) | (std::uint32_t(mode) & 0xFFFFu));
}

bool EffectorHasSets(const Element* effector) { return EffectorSetCount(effector) > 0; }

std::int32_t EffectorSetCount(const Element* effector) {
  const EffectorElement* r = Record(effector);
  return r ? std::int32_t(r->sets.entries.size()) : 0;
}

SelectionSet* EffectorSetAt(const Element* effector, std::int32_t n) {
  const SetEntry* e = SetEntryAt(effector, n);
  return e ? e->set : nullptr;
}

// Only the pointer changes; the entry keeps its place and its flags.
void EffectorReplaceSet(Element* effector, std::int32_t n, SelectionSet* set) {
  if (SetEntry* e = SetEntryAt(effector, n)) e->set = set;
}

std::uint32_t EffectorSetFlagsAt(const Element* effector, std::int32_t n) {
  const SetEntry* e = SetEntryAt(effector, n);
  return e ? std::uint32_t(e->value) : 0;
}

void EffectorStoreSetFlags(Element* effector, std::int32_t n, std::uint32_t flags) {
  if (SetEntry* e = SetEntryAt(effector, n)) e->value = std::int32_t(flags);
}

// Gives the new entry's number, counted from 1 as SetEntryAt expects, so a third set returns 3. 0
// means nothing was added: no effector, a set already listed, or no memory.
std::int32_t EffectorAddSet(Element* effector, SelectionSet* set) {
  EffectorElement* r = Record(effector);
  if (!r) return 0;
  auto& entries = r->sets.entries;
  if (std::any_of(entries.begin(), entries.end(), [&](const SetEntry& e) { return e.set == set; })) return 0;
  try {
    entries.push_back({set, std::int32_t(kEffectorSetEnabled)});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return std::int32_t(entries.size());
}

bool EffectorRemoveSet(Element* effector, const SelectionSet* set) {
  EffectorElement* r = Record(effector);
  return r && std::erase_if(r->sets.entries, [&](const SetEntry& e) { return e.set == set; }) > 0;
}

// Marking leaves the numbers alone until EffectorSetListPurge. To drop sets 2 and 4, mark both and
// purge; removing 2 outright would turn 4 into 3.
bool EffectorMarkSet(Element* effector, std::int32_t n) {
  SetEntry* e = SetEntryAt(effector, n);
  if (e) e->value = std::int32_t(std::uint32_t(e->value) | kEffectorEntryMarked);
  return e != nullptr;
}

bool EffectorSetListPurge(Element* effector) {
  EffectorElement* r = Record(effector);
  return r && PurgeMarked(r->sets.entries, [](const SetEntry& e) { return std::uint32_t(e.value); });
}

bool EffectorAffects(const Element* effector, const Element* element) {
  const EffectorElement* r = Record(effector);
  // With no effector or no element there is nothing to restrict, so the answer is yes.
  if (!r || !element) return true;
  // Switched-off and empty entries do not count as membership. With no enabled set holding the
  // element, mode 0 therefore affects it and mode 1 does not.
  const bool member = std::any_of(r->sets.entries.begin(), r->sets.entries.end(), [&](const SetEntry& e) {
    return (std::uint32_t(e.value) & kEffectorSetEnabled) && e.set && SelectionSet_IndexOf(e.set, element) > 0;
  });
  switch (r->sets.mode) {
    case 0: return !member;
    case 1: return member;
    default: return true;
  }
}

void EffectorsForgetSet(const SelectionSet* set, bool recordUndo) {
  constexpr std::int32_t kSetListField = 30;
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  for (Element* e = Element_FirstOfKind(kKindEffector); set && e; e = Element_NextOfKind(e)) {
    auto& entries = Record(e)->sets.entries;
    // Effectors without the set are passed over before the undo call, so only those about to
    // change are recorded.
    if (std::none_of(entries.begin(), entries.end(), [&](const SetEntry& x) { return x.set == set; })) continue;
    // Has to come before the removal, or the record would hold the list without the set.
    if (undo) undo->Undo_RecordObjectField(e, kSetListField);
    EffectorRemoveSet(e, set);
  }
}

std::int32_t EffectorMapCount(const Element* effector) {
  const EffectorElement* r = Record(effector);
  return r ? std::int32_t(r->mapList.size()) : 0;
}

GroupMapEntry* EffectorMapAt(const Element* effector, std::int32_t n) {
  const EffectorMapEntry* e = MapEntryAt(effector, n);
  return e ? e->map : nullptr;
}

std::uint32_t EffectorMapFlagsAt(const Element* effector, std::int32_t n) {
  const EffectorMapEntry* e = MapEntryAt(effector, n);
  return e ? e->flags : 0;
}

void EffectorMapSetFlagsAt(Element* effector, std::int32_t n, std::uint32_t flags) {
  if (EffectorMapEntry* e = MapEntryAt(effector, n)) e->flags = flags;
}

bool EffectorMapListContains(const Element* effector, const GroupMapEntry* map) {
  const EffectorElement* r = Record(effector);
  return r && map &&
         std::any_of(r->mapList.begin(), r->mapList.end(), [&](const EffectorMapEntry& e) { return e.map == map; });
}

// The first usable entry wins. Entries emptied by EffectorsElementDeleted have no map and are
// skipped, as are switched-off ones.
GroupMapEntry* EffectorMapForGroup(const Element* effector, const Element* group) {
  const EffectorElement* r = Record(effector);
  if (!r || !group) return nullptr;
  for (const EffectorMapEntry& e : r->mapList)
    if (!(e.flags & kEffectorMapSwitchedOff) && e.map && GroupOf(e) == group) return e.map;
  return nullptr;
}

// Keeps the rule of one map per group: a second map of a group already listed is refused even if
// the first is switched off. The places start at 0 and are worked out by
// EffectorMapListStorePositions.
bool EffectorMapListAdd(Element* effector, GroupMapEntry* map, Element* group) {
  EffectorElement* r = Record(effector);
  if (!r || !map) return false;
  if (!group) group = static_cast<Element*>(map->owner);
  for (const EffectorMapEntry& e : r->mapList)
    if (e.map == map || (group && GroupOf(e) == group)) return false;
  try {
    r->mapList.push_back({0, group, map, 0, 0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void EffectorMapListRemove(Element* effector, const GroupMapEntry* map) {
  if (EffectorElement* r = Record(effector))
    std::erase_if(r->mapList, [&](const EffectorMapEntry& e) { return e.map == map; });
}

// Also takes entries that name no group but whose map belongs to this one.
void EffectorMapListRemoveGroup(Element* effector, const Element* group) {
  if (EffectorElement* r = Record(effector); r && group)
    std::erase_if(r->mapList, [&](const EffectorMapEntry& e) { return GroupOf(e) == group; });
}

bool EffectorMarkMap(Element* effector, std::int32_t n) {
  EffectorMapEntry* e = MapEntryAt(effector, n);
  if (e) e->flags |= kEffectorEntryMarked;
  return e != nullptr;
}

bool EffectorMapListPurge(Element* effector) {
  EffectorElement* r = Record(effector);
  return r && PurgeMarked(r->mapList, [](const EffectorMapEntry& e) { return e.flags; });
}

void EffectorMapListStorePositions(Element* effector) {
  EffectorElement* r = Record(effector);
  if (!r) return;
  for (EffectorMapEntry& e : r->mapList) {
    // A group deleted from the scene is kept here, maybe freed with its
    // maps: its entry is stored as naming none.
    const Element* group = e.group ? Element_IfInScene(e.group) : nullptr;
    if (!e.group && e.map) group = Element_IfInScene(static_cast<Element*>(e.map->owner));
    // Places count from 1 and 0 means none: the second map of the third group is stored as 3 and
    // 2.
    e.groupPosition = group ? Element_IndexInKind(group) : 0;
    e.mapPosition = group ? MapPositionInGroup(group, e.map) : 0;
  }
}

// Turns stored places back into pointers, so the groups and their maps must already be in the
// scene in the order they were stored. Whatever the entries pointed to before is overwritten.
void EffectorMapListResolve(Element* effector) {
  EffectorElement* r = Record(effector);
  if (!r) return;
  for (EffectorMapEntry& e : r->mapList) {
    e.map = nullptr;
    e.group = e.groupPosition > 0 ? Element_NthOfKind(kKindGroup, e.groupPosition) : nullptr;
    if (e.group) e.map = MapAtPosition(e.group, e.mapPosition);
    // A group left without its map would still count as taken in EffectorMapListAdd and block a
    // new map for it. The entry itself stays, naming nothing.
    if (!e.map) e.group = nullptr;
  }
}

bool EffectorFindSkinBinding(const Element* effector, const Element* element) {
  const EffectorElement* r = Record(effector);
  return r && element && std::any_of(r->skinBindings.begin(), r->skinBindings.end(),
                                     [&](const SkinBinding& b) { return b.bound == element; });
}

bool EffectorAddSkinBinding(Element* effector, Element* element) {
  EffectorElement* r = Record(effector);
  if (!r || !element || EffectorFindSkinBinding(effector, element)) return false;
  SkinBinding binding;
  binding.bound = element;
  // The place is noted at binding time because EffectorRefreshSkinBindings finds the element again
  // by it alone.
  binding.groupPosition = Element_IndexInKind(element);
  try {
    r->skinBindings.push_back(std::move(binding));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool EffectorRemoveSkinBinding(Element* effector, const Element* element) {
  EffectorElement* r = Record(effector);
  return r && element && std::erase_if(r->skinBindings, [&](const SkinBinding& b) { return b.bound == element; }) > 0;
}

void EffectorRefreshSkinBindings(Element* effector) {
  EffectorElement* r = Record(effector);
  if (!r) return;
  // The old pointer is not consulted: a binding with place 0, or a place no group holds, ends up
  // bound to nothing but stays in the list.
  for (SkinBinding& b : r->skinBindings)
    b.bound = b.groupPosition > 0 ? Element_NthOfKind(kKindGroup, b.groupPosition) : nullptr;
}

void EffectorsForgetGroup(const Element* group, bool recordUndo) {
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  for (Element* e = Element_FirstOfKind(kKindEffector); group && e; e = Element_NextOfKind(e)) {
    // Recorded while the group still stands at its place, which the
    // record keeps and Undo resolves again once the group is back.
    const auto& maps = Record(e)->mapList;
    // Asks through GroupOf, the same test the removal uses, so an effector is recorded exactly
    // when its map list is about to lose an entry.
    if (undo && std::any_of(maps.begin(), maps.end(), [&](const EffectorMapEntry& m) { return GroupOf(m) == group; }))
      undo->Undo_RecordObjectField(e, kEffectorFieldMapList);
    EffectorMapListRemoveGroup(e, group);
    // The skin has its own record, taken before the binding goes, and only for effectors that have
    // one to this group.
    if (recordUndo && EffectorFindSkinBinding(e, group)) Undo_RecordSkin(e);
    EffectorRemoveSkinBinding(e, group);
  }
}

// Unlike EffectorsForgetGroup, this empties entries rather than erasing them, so the lists keep
// their length and numbering, and it records no undo. An entry without a named group is matched
// through its map's owner, so the deleted group's maps must still be readable.
void EffectorsElementDeleted(const Element* element) {
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e)) {
    EffectorElement* r = Record(e);
    if (!r || e == element) continue;
    for (EffectorMapEntry& m : r->mapList)
      if (GroupOf(m) == element) {
        m.group = nullptr;
        m.map = nullptr;
      }
    for (SkinBinding& b : r->skinBindings)
      if (b.bound == element) {
        b.bound = nullptr;
        // Without this a refresh would bind whichever group now holds the place: once group 2 of 4
        // is gone, the former third is second.
        b.groupPosition = 0;
      }
  }
}
