/*
 * Keeps the selection sets in one linked list headed by g_head and moves elements between them and
 * the global selection. A set enters the list through SelectionSet_AddToList,
 * SelectionSet_PushFront or SelectionSet_ReplaceList, and unlinking it does not free it. Entries
 * hold plain element pointers, so SelectionSets_RemoveElement has to run before an element dies.
 * Entry and set numbers are 1-based, with 0 for "not found". The PairVector functions at the end
 * work on lists their callers own and touch the global list nowhere.
 */
#include "animator/scene/selection_set.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "animator/channels/channel.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/feedback/busy_cursor_services.h"
#include "base/fw_string.h"
#include "base/platform_text.h"
#include "framework/platform_utilities.h"
#include "base/value_stack.h"

namespace {

SelectionSet* g_head = nullptr;
// SelectionSets_NewFromSelection passes this to SelectionSet_SortList, which ignores values other
// than 1 and 2, so with 0 a new set stays at the end.
int32_t g_listRule = 0;

SelectionSet* NextSet(const SelectionSet* set) { return static_cast<SelectionSet*>(Atlas::ObjectNodeNext(set)); }

// With three entries, 1 to 3 pass and 0 and 4 fail; callers may then index entries[n - 1].
bool ValidEntry(const SelectionSet* set, int32_t n) {
  return set && n >= 1 && n <= static_cast<int32_t>(set->entries.size());
}

// The first byte holds the length and no terminator is written, so readers must go by name[0]. A
// 300-byte name with a two-byte character at offsets 254 and 255 is stored as 254 bytes.
void StoreName(SelectionSet* set, const FWString& name) {
  // A longer name is cut before the character that would not fit whole.
  const uint32_t n = name.Length() <= 255 ? name.Length() : FWCharStart(name.CString(), 255);
  set->name[0] = static_cast<uint8_t>(n);
  std::memcpy(set->name + 1, name.Data(), n);
}

std::string SetName(const SelectionSet* set) {
  return std::string(reinterpret_cast<const char*>(set->name + 1), set->name[0]);
}

// Reduces the result before narrowing it: a plain cast of 65536 to int16_t would give 0 and read
// as equal.
int16_t Sign(int v) { return static_cast<int16_t>(v < 0 ? -1 : (v > 0 ? 1 : 0)); }

// Names in the user's collation order.
int16_t CollateNames(const Element* a, const Element* b) {
  FWDynamicString na, nb;
  Element_GetName(a, na);
  Element_GetName(b, nb);
  return Sign(FWCollate(na.Data(), na.Length(), nb.Data(), nb.Length()));
}

using EntryCompare = int16_t (*)(const SelectionSetEntry&, const SelectionSetEntry&);

}  // namespace

// The new set is in no list yet; the caller owns it until it is linked or freed.
SelectionSet* SelectionSet_Create(const FWString* name) {
  auto* set = new SelectionSet;
  Atlas::ObjectNodeInit(set, kKindSelectionSet, 0);
  Atlas::ObjectNodeNewID(set);
  if (name) {
    StoreName(set, *name);
  } else {
    FWStr<255> text;
    text.SetFromStringList(kKindNameList, kDefaultSetNameItem);
    StoreName(set, text);
  }
  return set;
}

void SelectionSet_Free(SelectionSet* set) { delete set; }

SelectionSet* SelectionSet_ListHead() { return g_head; }

// A null neighbour means append. In an empty list the neighbour is ignored and the set becomes the
// head.
SelectionSet* SelectionSet_AddToList(SelectionSet* after, SelectionSet* set) {
  if (!g_head) {
    Atlas::ObjectNodeClearLinks(set);
    g_head = set;
    return set;
  }
  if (!after) after = static_cast<SelectionSet*>(Atlas::ObjectNodeLast(g_head));
  Atlas::ObjectNodeInsertAfter(after, set);
  return set;
}

// The old links are cleared first so that the new head has no previous node.
void SelectionSet_PushFront(SelectionSet* set) {
  if (!set) return;
  Atlas::ObjectNodeClearLinks(set);
  if (g_head) {
    set->next = g_head;
    g_head->previous = set;
  }
  g_head = set;
}

// Frees nothing: the caller takes over the old chain and must put it back or free it.
SelectionSet* SelectionSet_ReplaceList(SelectionSet* head) {
  SelectionSet* old = g_head;
  g_head = head;
  return old;
}

// Unlinking can change the head, hence the assignment. The set itself stays allocated and now
// belongs to the caller.
void SelectionSet_RemoveFromList(SelectionSet* set) {
  if (!set) return;
  g_head = static_cast<SelectionSet*>(Atlas::ObjectNodeUnlink(g_head, set));
}

SelectionSet* SelectionSet_AtIndex(int32_t n) {
  if (n < 1) return nullptr;
  return static_cast<SelectionSet*>(Atlas::ObjectNodeAt(g_head, n));
}

int32_t SelectionSet_ListCount() { return g_head ? Atlas::ObjectNodeCount(g_head) : 0; }

void SelectionSet_FreeAll() {
  while (g_head) {
    // The successor is read while the node still exists, and the light set record is dropped
    // before the set's memory goes.
    SelectionSet* next = NextSet(g_head);
    ForgetIBLLightSet(g_head, false);
    SelectionSet_Free(g_head);
    g_head = next;
  }
}

void NamedEntry_GetName(const SelectionSet* set, FWString& out) {
  if (!set) {
    out.Set("");
    return;
  }
  out.Set(set->name + 1, set->name[0]);
}

void SelectionSet_SetName(SelectionSet* set, const FWString& name) {
  if (set) StoreName(set, name);
}

int32_t SelectionSet_Count(const SelectionSet* set) { return set ? static_cast<int32_t>(set->entries.size()) : 0; }

Element* SelectionSet_At(const SelectionSet* set, int32_t n) {
  return ValidEntry(set, n) ? set->entries[n - 1].element : nullptr;
}

// Entries with flags of 0 or below are passed over, so an element held only by such an entry
// answers 0.
int32_t SelectionSet_IndexOf(const SelectionSet* set, const Element* element) {
  if (!set) return 0;
  for (size_t i = 0; i < set->entries.size(); ++i)
    if (set->entries[i].flags > 0 && set->entries[i].element == element) return static_cast<int32_t>(i + 1);
  return 0;
}

int32_t SelectionSet_EntryFlagsAt(const SelectionSet* set, int32_t n) {
  return ValidEntry(set, n) ? set->entries[n - 1].flags : 0;
}

void SelectionSet_SetEntryFlagsAt(SelectionSet* set, int32_t n, int32_t flags) {
  if (ValidEntry(set, n)) set->entries[n - 1].flags = flags;
}

void SelectionSet_Reserve(SelectionSet* set, int32_t count) {
  if (set && count > 0) set->entries.reserve(static_cast<size_t>(count));
}

// Appends without looking for a duplicate and lets std::bad_alloc through, unlike
// SelectionSet_AddElementOnce.
void SelectionSet_AppendEntry(SelectionSet* set, Element* element, int32_t kind, int32_t flags) {
  if (set) set->entries.push_back({flags, kind, element});
}

// The duplicate test sees live entries only, so an element whose entry is no longer live gets a
// second one. False means a null set, a duplicate or exhausted memory.
bool SelectionSet_AddElementOnce(SelectionSet* set, Element* element, int32_t kind, int32_t flags) {
  if (!set || SelectionSet_IndexOf(set, element) != 0) return false;
  try {
    set->entries.push_back({flags, kind, element});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool SelectionSet_AddElement(SelectionSet* set, Element* element) {
  return SelectionSet_AddElementOnce(set, element, element ? element->kind : 0, 1);
}

void SelectionSet_AddSelection(SelectionSet* set) {
  bool added = false;
  // The call stands left of the || on purpose: the other way round, the first success would
  // short-circuit and the remaining elements would not be added. Sorting waits until all are in.
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    added = SelectionSet_AddElement(set, n->element) || added;
  if (added) SelectionSet_Sort(set);
}

void SelectionSet_RemoveEntryAt(SelectionSet* set, int32_t n) {
  if (ValidEntry(set, n)) set->entries.erase(set->entries.begin() + (n - 1));
}

void SelectionSets_RemoveElement(Element* element) {
  // Entries that are not live name the element too (an element may be added
  // again beside one), and selecting a set applies every entry: none may
  // outlive the element.
  const auto holds = [element](const SelectionSetEntry& entry) { return entry.element == element; };
  for (SelectionSet* set = g_head; set; set = NextSet(set)) {
    if (std::none_of(set->entries.begin(), set->entries.end(), holds)) continue;
    // Erasing comes before sorting because the comparison reads names through the element
    // pointers.
    std::erase_if(set->entries, holds);
    SelectionSet_Sort(set);
  }
}

int16_t SelectionSetEntry_CompareName(const SelectionSetEntry& a, const SelectionSetEntry& b) {
  return CollateNames(a.element, b.element);
}

// Compares the kinds stored in the entries, not the elements' present kinds. Names decide only
// between entries of the same kind.
int16_t SelectionSetEntry_CompareKindThenName(const SelectionSetEntry& a, const SelectionSetEntry& b) {
  if (a.kind != b.kind) {
    const int32_t oa = Element_KindOrder(a.kind);
    const int32_t ob = Element_KindOrder(b.kind);
    if (oa != ob) return oa < ob ? -1 : 1;
    // Kinds of the same display order (kinds the table lacks all share the
    // largest order) go by kind code, so that the order is a total one.
    return a.kind < b.kind ? -1 : 1;
  }
  return CollateNames(a.element, b.element);
}

// Answers 0 on every path, so the result does not tell whether the order changed.
int32_t SelectionSet_Sort(SelectionSet* set) {
  if (!set || set->sortRule == 0 || set->entries.empty()) return 0;
  const EntryCompare compare =
      set->sortRule == 2 ? SelectionSetEntry_CompareName : SelectionSetEntry_CompareKindThenName;
  // Checking neighbours first spares a set already in order the copy and the sort.
  bool inOrder = true;
  for (size_t i = 1; i < set->entries.size() && inOrder; ++i)
    inOrder = compare(set->entries[i - 1], set->entries[i]) <= 0;
  if (inOrder) return 0;
  // Works on a copy and swaps it in at the end, so running out of memory leaves the entries in
  // their old order. Equal entries keep their relative order.
  try {
    std::vector<SelectionSetEntry> copy = set->entries;
    std::stable_sort(copy.begin(), copy.end(),
                     [compare](const SelectionSetEntry& a, const SelectionSetEntry& b) { return compare(a, b) < 0; });
    set->entries.swap(copy);
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

int32_t SelectionSet_GetOption(const SelectionSet* set) { return set ? set->sortRule : 0; }

// Stores the rule only; the entries stay as they are until SelectionSet_Sort runs.
void SelectionSet_SetOption(SelectionSet* set, int32_t rule) {
  if (set) set->sortRule = rule;
}

bool SelectionSet_SortList(int32_t rule) {
  if (!g_head || (rule != 1 && rule != 2)) return false;
  // Greater: belongs after in the rule's order.
  auto greater = [rule](const SelectionSet* a, const SelectionSet* b) {
    const std::string na = SetName(a), nb = SetName(b);
    const int c = FWCollate(na.data(), uint32_t(na.size()), nb.data(), uint32_t(nb.size()));
    return rule == 1 ? c < 0 : c > 0;
  };
  bool inOrder = true;
  for (SelectionSet* s = g_head; s && NextSet(s) && inOrder; s = NextSet(s)) inOrder = !greater(s, NextSet(s));
  if (inOrder) return false;
  // Insertion sort: each set goes before the first set greater than it, so
  // sets with equal names keep their order.
  std::vector<SelectionSet*> sorted;
  for (SelectionSet* s = g_head; s; s = NextSet(s)) {
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](SelectionSet* t) { return greater(t, s); });
    sorted.insert(at, s);
  }
  // Relinking may clear the nodes' links because the vector already holds every set.
  g_head = nullptr;
  SelectionSet* last = nullptr;
  for (SelectionSet* s : sorted) {
    Atlas::ObjectNodeClearLinks(s);
    if (last)
      Atlas::ObjectNodeInsertAfter(last, s);
    else
      g_head = s;
    last = s;
  }
  return true;
}

// Mode 1 empties the selection even when the set is null. Entries are applied whatever their
// flags. The closing change posts go out in every case, also when nothing changed.
void SelectionSet_Select(SelectionSet* set, int32_t mode) {
  BusyCursorScope cursor(20);
  if (mode == 1) Selection_Clear();
  if (set) {
    for (const SelectionSetEntry& entry : set->entries) {
      cursor.Animate();
      Element* e = entry.element;
      if (!e) continue;
      if (mode == 1)
        Selection_Add(e);
      else if (mode == 2)
        Selection_Remove(e);
      else if (mode == 3) {
        if (Element_IsSelected(e))
          Selection_Remove(e);
        else
          Selection_Add(e);
      }
    }
  }
  Element_PostChange(kChangeRedrawViewsRetained, nullptr, 0x7fffff00);
  Element_PostChange(kChangeLayout23, ChangeNumber(1), 0x7fffff00);
  Element_PostChange(kChangeLayoutSelection, ChangeNumber(2), 0x7fffff00);
  // Names the first selected element after the change, or null when the selection is empty.
  SelectionNode* first = Selection_Head();
  Element_PostChange(kChangeShowInEditor, first ? first->element : nullptr, 0x7ffff0ff);
}

// Adds up the meshes of groups that are visible and whose channel 1000 reads true; other elements
// add nothing. Without the owner services the sum is 0.
int32_t SelectionSet_CountPolygons(const SelectionSet* set) {
  if (!set) return 0;
  SceneOwnerServices* owners = SceneOwners::Get();
  int32_t sum = 0;
  for (const SelectionSetEntry& entry : set->entries) {
    Element* e = entry.element;
    if (!e || e->kind != kKindGroup || !Element_IsVisible(e)) continue;
    // Starts at 0 so that a read that stores no value counts as off.
    uint8_t on = 0;
    Element_GetChannelValue(e, 1000, nullptr, ValueTypeTruth, &on);
    if (on == 0) continue;
    if (GroupDisplayMesh* mesh = Element_GetGroupModel(e); mesh && owners)
      sum += owners->MeshGetPolygonSetSize(mesh);
  }
  return sum;
}

// Follows the chain from the given set to its end, so a set in mid-list brings its successors
// along.
void SelectionSets_RecordCreation(SelectionSet* first) {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  for (SelectionSet* s = first; s; s = NextSet(s)) undo->Undo_RecordCreation(s);
}

void SelectionSets_RecordUndoForElements(const Atlas::ValueStack& elements) {
  UndoServices* undo = Undo::Get();
  if (!undo || !undo->Undo_IsRecording()) return;
  // Indexing every entry by element once avoids a walk through all sets for each element on the
  // stack. Entries that are not live count as well, since deleting an element erases them too.
  std::multimap<const Element*, SelectionSet*> holders;
  for (SelectionSet* s = g_head; s; s = NextSet(s))
    for (const SelectionSetEntry& entry : s->entries) holders.emplace(entry.element, s);
  // Holds each set once: two elements of the same set lead to a single undo record.
  std::set<SelectionSet*> result;  // pointer order: the sets' addresses
  // TopIndex is itself a valid index, hence the <=.
  for (int32_t i = 0; i <= elements.TopIndex(); ++i) {
    const auto* e = reinterpret_cast<const Element*>(elements.At(i));
    auto [from, to] = holders.equal_range(e);
    for (auto it = from; it != to; ++it) result.insert(it->second);
  }
  for (SelectionSet* s : result) undo->Undo_RecordSubObjectData(s);
}

// Dialog kSelectionSetsDialogId is not in this list; SelectionSets_NewFromSelection posts its
// refresh separately.
void SelectionSets_Changed() {
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(145), 0x7fffffff);
  for (intptr_t dialog : {400, 401, 425, 408, 403, 431, 422, 436})
    Element_PostChange(kChangeRefreshDialog, ChangeNumber(dialog), 0x7fffffff);
}

int32_t SelectionSets_ListRule() { return g_listRule; }
void SelectionSets_SetListRule(int32_t rule) { g_listRule = rule; }

SelectionSet* SelectionSets_NewFromSelection(const FWString& name) {
  SelectionSet* set = nullptr;
  try {
    set = SelectionSet_Create(&name);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  SelectionSet_AddToList(nullptr, set);
  if (UndoServices* undo = Undo::Get()) {
    // Opens a step only when none is being recorded; otherwise the creation joins the caller's
    // step, which must stay open.
    const bool open = !undo->Undo_IsRecording();
    if (open) undo->Undo_BeginStep();
    undo->Undo_RecordCreation(set);
    if (open) undo->Undo_EndStep();
  }
  // A new set has sort rule 0, so its entries keep the order of the selection. An empty selection
  // gives an empty set.
  SelectionSet_AddSelection(set);
  SelectionSet_SortList(g_listRule);
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(kSelectionSetsDialogId), 0x7fffffff);
  SelectionSets_Changed();
  return set;
}

// Item 4 gives set 1; item 3 and below give an index under 1, hence null and no action. Alt wins
// when both keys are down.
void SelectionSets_MenuApply(int32_t item, bool alt, bool shift) {
  SelectionSet* set = SelectionSet_AtIndex(item - 3);
  if (!set) return;
  SelectionSet_Select(set, alt ? 2 : (shift ? 3 : 1));
}

void SelectionSets_MenuApply(int32_t item) {
  // Without a window system the keys are not queried and the set replaces the selection.
  const bool keys = FWHasWindowSystem();
  SelectionSets_MenuApply(item, keys && FWIsKeyDown(FWKey::kAlt) != 0, keys && FWIsKeyDown(FWKey::kShift) != 0);
}

// ---------------------------------------------------------------------------
// Set lists

namespace {
bool ValidPair(const PairVector* v, int32_t n) { return v && n >= 1 && n <= static_cast<int32_t>(v->size()); }
}  // namespace

int32_t PairVector_Count(const PairVector* v) { return v ? static_cast<int32_t>(v->size()) : 0; }

// Answers the new pair's 1-based position, or 0 for a null list, an object already present or
// exhausted memory. The new pair starts switched on.
int32_t PairVector_AddUnique(PairVector* v, void* object) {
  if (!v || PairVector_Find(v, object, nullptr)) return 0;
  try {
    v->push_back({1, object});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return static_cast<int32_t>(v->size());
}

void* PairVector_ValueAt(const PairVector* v, int32_t n) { return ValidPair(v, n) ? (*v)[n - 1].object : nullptr; }

// Does not check for duplicates, unlike PairVector_AddUnique.
void PairVector_SetValueAt(PairVector* v, int32_t n, void* object) {
  if (ValidPair(v, n)) (*v)[n - 1].object = object;
}

uint32_t PairVector_FlagsAt(const PairVector* v, int32_t n) { return ValidPair(v, n) ? (*v)[n - 1].flags : 0; }

void PairVector_SetFlagsAt(PairVector* v, int32_t n, uint32_t flags) {
  if (ValidPair(v, n)) (*v)[n - 1].flags = flags;
}

// The position is written only on success; pass null to ask about presence alone.
bool PairVector_Find(const PairVector* v, const void* object, int32_t* n) {
  if (!v) return false;
  for (size_t i = 0; i < v->size(); ++i) {
    if ((*v)[i].object != object) continue;
    if (n) *n = static_cast<int32_t>(i + 1);
    return true;
  }
  return false;
}

// Later pairs move down by one, so a loop that removes by number should run from the end.
bool PairVector_RemoveAt(PairVector* v, int32_t n) {
  if (!ValidPair(v, n)) return false;
  v->erase(v->begin() + (n - 1));
  return true;
}

bool PairVector_Clear(PairVector* v) {
  if (v) v->clear();
  return true;
}

// Only bit 31 counts: flags 0x80000001 go although the set is on, flags 0 stay. True means at
// least one pair was removed.
bool PairVector_RemoveMarked(PairVector* v) {
  if (!v) return false;
  const auto marked = [](const PairVectorEntry& e) { return (e.flags & 0x80000000u) != 0; };
  if (std::none_of(v->begin(), v->end(), marked)) return false;
  v->erase(std::remove_if(v->begin(), v->end(), marked), v->end());
  return true;
}

// Casts each switched-on object to a SelectionSet, so the list must hold nothing else. Sets that
// are off are skipped, and so are entries that are not live.
bool PairVector_AnyOnSetContains(const PairVector* v, const Element* element) {
  if (!v) return false;
  for (const PairVectorEntry& e : *v)
    if ((e.flags & 1) && SelectionSet_IndexOf(static_cast<const SelectionSet*>(e.object), element) != 0) return true;
  return false;
}
