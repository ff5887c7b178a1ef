// Building and tearing down a curve's key list.
#include <algorithm>
#include <new>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "base/counted_alloc.h"

namespace {

// Links key after `after`, or at the head for none.
void LinkAfter(CurveBlock* curve, CurveKey* after, CurveKey* key) {
  if (after) {
    Atlas::ObjectNodeInsertAfter(after, key);
    return;
  }
  // The object list links only after a node; a new head is linked here.
  key->previous = nullptr;
  // The old head becomes the new key's successor before `firstKey` is overwritten; in the other
  // order the rest of the list would be lost.
  key->next = curve->firstKey;
  if (curve->firstKey) curve->firstKey->previous = key;
  curve->firstKey = key;
}

// The unlink call hands back the head to keep, which differs from the old one when the first key
// goes. The key is not freed, and the count, current key and index are left to the caller.
void Unlink(CurveBlock* curve, CurveKey* key) {
  curve->firstKey = static_cast<CurveKey*>(Atlas::ObjectNodeUnlink(curve->firstKey, key));
}

void FreeList(CurveKey* key) {
  while (key) {
    // The successor is read before the delete, since the links lie in the key itself.
    CurveKey* next = NextKey(key);
    delete key;
    key = next;
  }
}

}  // namespace

// On true the curve owns the key; on false the caller still does. A constant curve first turns its
// constant into a key at its start time, so inserting one key gives it two. The start and end
// times are not updated here.
bool Curve_InsertKey(CurveBlock* curve, CurveKey* key) {
  if (!curve || !key) return false;
  // Taken before the constant becomes a key: a constant curve counts as 1, which tells the tangent
  // code to set the lone neighbour's tangents as well.
  int countBefore = curve->count;
  if (!curve->firstKey) {
    CurveKey* own = Key_Create(curve->constant, curve->startTime, curve->type);
    if (!own) return false;
    curve->firstKey = own;
    curve->count = 1;
    Curve_ForgetSegment(curve);
  }
  // After the last key of the key's time or earlier: a binary search of the
  // time-ordered index, and the index kept (at the end, as keying frame
  // after frame inserts, in constant time).
  std::vector<CurveKey*>& keys = const_cast<std::vector<CurveKey*>&>(Curve_KeyIndex(curve));
  // Equal times go after the keys already there: with keys at 0, 2, 2 and 5, a new key at 2 lands
  // just before the 5. The list must be in time order for the search to hold.
  const auto at = std::upper_bound(keys.begin(), keys.end(), key->time,
                                   [](double t, const CurveKey* k) { return t < k->time; });
  // Read before the insertion below, which invalidates the iterator. Null means the key becomes
  // the new head.
  CurveKey* after = at == keys.begin() ? nullptr : *(at - 1);
  try {
    keys.insert(at, key);
  } catch (const std::bad_alloc&) {
    // Running out of memory costs only the index, which is built again from the list when next
    // asked for; the key is still linked.
    Curve_ForgetSegment(curve);
  }
  LinkAfter(curve, after, key);
  // The key must be linked by now, because its neighbours are read through its own links.
  Curve_InsertionTangents(curve->type, countBefore, PreviousKey(key), key, NextKey(key));
  // This brings the count level with the index, whose size is checked against it.
  curve->count += 1;
  curve->currentKey = key;
  curve->segmentKey = nullptr;
  curve->segmentIndex = -1;
  return true;
}

// Returns the keys in list order, rebuilding the index only when it is empty, its size differs
// from the count or its head differs. A reordering behind the same head passes these checks, so
// code that relinks keys has to clear the index itself.
const std::vector<CurveKey*>& Curve_KeyIndex(const CurveBlock* curve) {
  std::vector<CurveKey*>& keys = curve->keyIndex;
  if (!curve->firstKey) {
    keys.clear();
    return keys;
  }
  if (keys.empty() || keys.size() != std::size_t(curve->count) || keys.front() != curve->firstKey) {
    keys.clear();
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) keys.push_back(k);
    curve->segmentIndex = -1;
  }
  return keys;
}

// Links at the end whatever the key's time, and computes neither tangents nor the time range.
// Unlike an insertion, it does not turn the constant of a keyless curve into a key.
void Curve_AppendKey(CurveBlock* curve, CurveKey* key) {
  if (!curve || !key) return;
  if (!curve->firstKey) {
    Atlas::ObjectNodeClearLinks(key);
    curve->firstKey = key;
    curve->count = 1;
  } else {
    // Loaders append key after key: the current key is then the last one.
    CurveKey* last = curve->currentKey && !curve->currentKey->next ? curve->currentKey : KeyList_Last(curve->firstKey);
    LinkAfter(curve, last, key);
    curve->count += 1;
  }
  curve->currentKey = key;
  Curve_ForgetSegment(curve);
}

void Curve_DeleteKeys(CurveBlock* curve, int selector, double time, double constant) {
  if (!curve) return;
  // With no keys only the range moves and the old constant stays; the `constant` argument counts
  // only when keys were there to delete.
  if (selector == KeyAll) {
    curve->startTime = curve->endTime = time;
    if (curve->firstKey) {
      curve->constant = constant;
      Curve_FreeKeys(curve);
      // Set again because freeing the keys zeroes the range.
      curve->startTime = curve->endTime = time;
    }
    return;
  }
  if (!curve->firstKey) return;

  if (selector == KeyMarked || selector == KeySelected) {
    std::uint32_t bit = selector == KeyMarked ? KeyMarkedBit : KeySelectedBit;
    for (CurveKey* k = curve->firstKey; k;) {
      CurveKey* next = NextKey(k);
      if (k->flags & bit) {
        Unlink(curve, k);
        delete k;
        curve->count -= 1;
      }
      k = next;
    }
    // The current key may be among those deleted.
    curve->currentKey = nullptr;
    Curve_ForgetSegment(curve);
    if (selector == KeySelected) curve->flags &= std::uint16_t(~CurveSelectedBit);
    if (!curve->firstKey) {
      curve->constant = constant;
      curve->startTime = curve->endTime = 0;
      curve->count = 1;
    } else {
      // A single survivor becomes the constant: of values 1, 4 and 9 with the first two marked,
      // the curve keeps 9, not the argument.
      Curve_SettleSingleKey(curve);
    }
    return;
  }

  CurveKey* key = selector == KeyCurrent ? curve->currentKey : (selector > 0 ? Curve_KeyAt(curve, selector) : nullptr);
  if (!key) return;
  // The neighbours have to be read while the key is still linked; the earlier one is preferred.
  if (key == curve->currentKey) curve->currentKey = PreviousKey(key) ? PreviousKey(key) : NextKey(key);
  Unlink(curve, key);
  delete key;
  curve->count -= 1;
  Curve_ForgetSegment(curve);
  // Through a key number the range of the constant left takes the given time.
  if (Curve_SettleSingleKey(curve) && selector != KeyCurrent) curve->startTime = curve->endTime = time;
}

// Turns a curve with exactly one key into a constant of that key's value and time, and returns
// true only then. A keyless curve has a count of 1, not 0.
bool Curve_SettleSingleKey(CurveBlock* curve) {
  if (!curve || !curve->firstKey || NextKey(curve->firstKey)) return false;
  CurveKey* last = curve->firstKey;
  curve->constant = last->value;
  curve->startTime = curve->endTime = last->time;
  delete last;
  curve->firstKey = curve->currentKey = nullptr;
  Curve_ForgetSegment(curve);
  curve->count = 1;
  return true;
}

// Needed whenever keys are freed or relinked, since the cached segment and the index hold plain
// pointers to them.
void Curve_ForgetSegment(CurveBlock* curve) {
  curve->segmentKey = nullptr;
  curve->segmentIndex = -1;
  curve->keyIndex.clear();
}

void Curve_FreeKeys(CurveBlock* curve) {
  if (!curve) return;
  FreeList(curve->firstKey);
  curve->firstKey = curve->currentKey = nullptr;
  Curve_ForgetSegment(curve);
  curve->startTime = curve->endTime = 0;
  curve->count = 1;
}

void Curve_Reset(CurveBlock* curve) {
  if (!curve) return;
  Curve_FreeKeys(curve);
  curve->frameTable.reset();
}

// Comparing instead of subtracting keeps small gaps: a difference of 0.25 cut to 16 bits would
// read as equal.
std::int16_t KeyTime_Compare(const Atlas::ObjectNode* a, const Atlas::ObjectNode* b) {
  double ta = static_cast<const CurveKey*>(a)->time;
  double tb = static_cast<const CurveKey*>(b)->time;
  return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

void Curve_SortKeys(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  Atlas::ObjectNode* head = curve->firstKey;
  if (!Atlas::SortNodeList(&head, KeyTime_Compare)) return;
  curve->firstKey = static_cast<CurveKey*>(head);
  // The head and count can survive a sort unchanged, so the index would not notice the new order.
  Curve_ForgetSegment(curve);
  Curve_UpdateTimeRange(curve);
}

// Scans every key and so works in any order; the ordered variant reads just the two ends and
// relies on time order.
void Curve_UpdateTimeRange(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  double lo = curve->firstKey->time;
  double hi = lo;
  for (const CurveKey* k = NextKey(curve->firstKey); k; k = NextKey(k)) {
    lo = std::min(lo, k->time);
    hi = std::max(hi, k->time);
  }
  curve->startTime = lo;
  curve->endTime = hi;
}

void Curve_UpdateOrderedTimeRange(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  curve->startTime = keys.front()->time;
  curve->endTime = keys.back()->time;
}

void Curve_CopyFrom(CurveBlock* curve, const CurveBlock* source) {
  if (!curve || !source || curve == source) return;
  // Everything is built aside first, so running out of memory leaves the
  // target as it was.
  CurveKey* head = nullptr;
  CurveKey* tail = nullptr;
  for (const CurveKey* k = source->firstKey; k; k = NextKey(k)) {
    CurveKey* copy = Key_Create(0, 0, source->type);
    if (!copy) {
      FreeList(head);
      throw Atlas::AllocException(sizeof(CurveKey));
    }
    Key_CopyFields(k, copy, source->type);
    if (tail) Atlas::ObjectNodeInsertAfter(tail, copy);
    else head = copy;
    tail = copy;
  }
  std::unique_ptr<FrameTable> table;
  try {
    if (source->frameTable) table = std::make_unique<FrameTable>(*source->frameTable);
  } catch (const std::bad_alloc&) {
    FreeList(head);
    throw Atlas::AllocException(sizeof(FrameTable));
  } catch (...) {
    FreeList(head);
    throw;
  }
  // From here on nothing is allocated, so the target changes completely or not at all.
  Curve_Reset(curve);
  curve->type = source->type;
  curve->unit = source->unit;
  curve->flags = source->flags;
  curve->constant = source->constant;
  curve->startTime = source->startTime;
  curve->endTime = source->endTime;
  curve->before = source->before;
  curve->after = source->after;
  curve->firstKey = head;
  // The last copy becomes current, whichever key was current in the source, so appending can go on
  // without a walk.
  curve->currentKey = tail;
  curve->count = head ? source->count : 1;
  curve->frameTable = std::move(table);
}

void Curve_CopySelection(const CurveBlock* from, CurveBlock* to) {
  if (!from || !to) return;
  constexpr std::uint32_t keyBits = KeySelectedBit | KeySelected2Bit;
  // Keys are paired by position, not by time, and only when the counts agree. The curve's own
  // selection bits are copied in either case.
  if (from->count == to->count && from->count > 1) {
    const CurveKey* a = from->firstKey;
    for (CurveKey* b = to->firstKey; a && b; a = NextKey(a), b = NextKey(b)) b->flags = (b->flags & ~keyBits) | (a->flags & keyBits);
  }
  constexpr std::uint16_t curveBits = CurveSelectedBit | CurveSelected2Bit;
  to->flags = std::uint16_t((to->flags & ~curveBits) | (from->flags & curveBits));
}

// Copies go to the end with their originals' times and take over the selection, so the list may
// need sorting before any search by time. A keyless curve becomes two equal keys, the second
// selected.
void Curve_DuplicateSelected(CurveBlock* curve) {
  if (!curve) return;
  if (!curve->firstKey) {
    CurveKey* a = Key_Create(curve->constant, curve->startTime, curve->type);
    CurveKey* b = Key_Create(curve->constant, curve->startTime, curve->type);
    if (!a || !b) {
      delete a;
      delete b;
      return;
    }
    Curve_AppendKey(curve, a);
    b->flags |= KeySelectedBit;
    if (curve->flags & CurveSelected2Bit) b->flags |= KeySelected2Bit;
    else b->flags &= ~KeySelected2Bit;
    Curve_AppendKey(curve, b);
    return;
  }
  // Noted before any copy is appended: the copies are selected too, and without this stop the loop
  // would go on copying them.
  CurveKey* last = KeyList_Last(curve->firstKey);
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    if (k->flags & KeySelectedBit) {
      CurveKey* copy = Key_Create(0, 0, curve->type);
      if (copy) {
        Key_CopyFields(k, copy, curve->type);
        Curve_AppendKey(curve, copy);
        k->flags &= ~(KeySelectedBit | KeySelected2Bit);
      }
    }
    if (k == last) break;
  }
}
