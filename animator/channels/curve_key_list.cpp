// Building and tearing down a curve's key list.
#include <algorithm>
#include <new>
#include <vector>

#include "animator/channels/curve_block.h"
#include "animator/channels/curve_evaluate.h"

namespace {

// A null `after` puts the key at the head. Only links and firstKey change; the count, current key
// and segment key are the caller's to update.
void LinkAfter(CurveBlock* curve, CurveKey* after, CurveKey* key) {
  if (!after) {
    key->previous = nullptr;
    key->next = curve->firstKey;
    if (curve->firstKey) curve->firstKey->previous = key;
    curve->firstKey = key;
    return;
  }
  key->previous = after;
  key->next = after->next;
  if (after->next) after->next->previous = key;
  after->next = key;
}

// Takes the key out without freeing it and clears its links, so a walk that deletes must fetch the
// next key first.
void Unlink(CurveBlock* curve, CurveKey* key) {
  if (key->previous) key->previous->next = key->next;
  else curve->firstKey = key->next;
  if (key->next) key->next->previous = key->previous;
  key->previous = key->next = nullptr;
}

// The curve's only key becomes its constant, at the given time.
void BecomeConstant(CurveBlock* curve, double time) {
  CurveKey* last = curve->firstKey;
  curve->constant = last->value;
  curve->startTime = curve->endTime = time;
  delete last;
  curve->firstKey = curve->currentKey = curve->segmentKey = nullptr;
  // A curve without keys counts 1, for its constant; firstKey, not the count, tells whether keys
  // exist.
  curve->count = 1;
}

void FreeList(CurveKey* key) {
  while (key) {
    CurveKey* next = key->next;
    delete key;
    key = next;
  }
}

}  // namespace

// On success the curve owns the key; on false it is still the caller's. The start and end times
// are not widened here; Curve_UpdateTimeRange does that.
bool Curve_InsertKey(CurveBlock* curve, CurveKey* key) {
  if (!curve || !key) return false;
  int countBefore = curve->count;
  // A constant first turns into a real key so that its value survives: constant 5 at start time 0
  // plus a key at 10 gives two keys and count 2.
  if (!curve->firstKey) {
    CurveKey* own = Key_Create(curve->constant, curve->startTime, curve->type);
    if (!own) return false;
    curve->firstKey = own;
    curve->count = 1;
  }
  CurveKey* after = nullptr;
  // The <= places a new key behind those already at its time. The walk stops at the first later
  // key, so the list has to be in time order.
  for (CurveKey* k = curve->firstKey; k && k->time <= key->time; k = k->next) after = k;
  LinkAfter(curve, after, key);
  Curve_InsertionTangents(curve->type, countBefore, key->previous, key, key->next);
  curve->count += 1;
  curve->currentKey = key;
  curve->segmentKey = nullptr;
  return true;
}

// Unlike Curve_InsertKey this ignores the constant and the key's time: the first key takes over
// with count 1, later ones go to the tail. Callers keep the time order themselves or run
// Curve_SortKeys.
void Curve_AppendKey(CurveBlock* curve, CurveKey* key) {
  if (!curve || !key) return;
  if (!curve->firstKey) {
    key->previous = key->next = nullptr;
    curve->firstKey = key;
    curve->count = 1;
  } else {
    LinkAfter(curve, KeyList_Last(curve->firstKey), key);
    curve->count += 1;
  }
  curve->currentKey = key;
  curve->segmentKey = nullptr;
}

// A curve left with one key falls back to a constant with that key's value; the `constant`
// argument is used only when a whole list goes by KeyAll, the marks or the selection.
void Curve_DeleteKeys(CurveBlock* curve, int selector, double time, double constant) {
  if (!curve) return;
  if (selector == KeyAll) {
    curve->startTime = curve->endTime = time;
    if (curve->firstKey) {
      curve->constant = constant;
      Curve_FreeKeys(curve);
      // Curve_FreeKeys zeroes both times, so they are set again.
      curve->startTime = curve->endTime = time;
    }
    return;
  }
  if (!curve->firstKey) return;

  if (selector == KeyMarked || selector == KeySelected) {
    std::uint32_t bit = selector == KeyMarked ? KeyMarkedBit : KeySelectedBit;
    for (CurveKey* k = curve->firstKey; k;) {
      CurveKey* next = k->next;
      if (k->flags & bit) {
        Unlink(curve, k);
        delete k;
        curve->count -= 1;
      }
      k = next;
    }
    curve->currentKey = curve->segmentKey = nullptr;
    if (selector == KeySelected) curve->flags &= std::uint16_t(~CurveSelectedBit);
    if (!curve->firstKey) {
      curve->constant = constant;
      curve->startTime = curve->endTime = 0;
      curve->count = 1;
    } else if (!curve->firstKey->next) {
      BecomeConstant(curve, curve->firstKey->time);
    }
    return;
  }

  CurveKey* key = selector == KeyCurrent ? curve->currentKey : (selector > 0 ? Curve_KeyAt(curve, selector) : nullptr);
  if (!key) return;
  // Picks the neighbour while the links are intact, since Unlink clears them.
  if (key == curve->currentKey) curve->currentKey = key->previous ? key->previous : key->next;
  Unlink(curve, key);
  delete key;
  curve->count -= 1;
  curve->segmentKey = nullptr;
  if (curve->firstKey && !curve->firstKey->next) {
    // Deleting the current key leaves the constant at the survivor's time; deleting by number puts
    // it at the caller's time.
    BecomeConstant(curve, selector == KeyCurrent ? curve->firstKey->time : time);
  }
}

// The constant, the flags and the frame table stay; Curve_Reset also drops the table.
void Curve_FreeKeys(CurveBlock* curve) {
  if (!curve) return;
  FreeList(curve->firstKey);
  curve->firstKey = curve->currentKey = curve->segmentKey = nullptr;
  curve->startTime = curve->endTime = 0;
  curve->count = 1;
}

void Curve_Reset(CurveBlock* curve) {
  if (!curve) return;
  Curve_FreeKeys(curve);
  curve->frameTable.reset();
}

int KeyTime_Compare(const CurveKey* a, const CurveKey* b) {
  if (a->time < b->time) return -1;
  if (a->time > b->time) return 1;
  return 0;
}

void Curve_SortKeys(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  bool sorted = true;
  for (CurveKey* k = curve->firstKey; k->next; k = k->next) {
    if (KeyTime_Compare(k, k->next) > 0) {
      sorted = false;
      break;
    }
  }
  // A list already in order returns without its time range being recomputed.
  if (sorted) return;
  std::vector<CurveKey*> keys;
  for (CurveKey* k = curve->firstKey; k; k = k->next) keys.push_back(k);
  // Stable, so keys at one time keep their order.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const CurveKey* a, const CurveKey* b) { return KeyTime_Compare(a, b) < 0; });
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i]->previous = i ? keys[i - 1] : nullptr;
    keys[i]->next = i + 1 < keys.size() ? keys[i + 1] : nullptr;
  }
  curve->firstKey = keys.front();
  curve->segmentKey = nullptr;
  Curve_UpdateTimeRange(curve);
}

// Scans every key, so the list may be unsorted; without keys the times belong to the constant and
// stay.
void Curve_UpdateTimeRange(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  double lo = curve->firstKey->time;
  double hi = lo;
  for (const CurveKey* k = curve->firstKey->next; k; k = k->next) {
    lo = std::min(lo, k->time);
    hi = std::max(hi, k->time);
  }
  curve->startTime = lo;
  curve->endTime = hi;
}

void Curve_CopyFrom(CurveBlock* curve, const CurveBlock* source) {
  if (!curve || !source || curve == source) return;
  // Everything is built aside first, so running out of memory leaves the
  // target as it was.
  CurveKey* head = nullptr;
  CurveKey* tail = nullptr;
  for (const CurveKey* k = source->firstKey; k; k = k->next) {
    CurveKey* copy = Key_Create(0, 0, source->type);
    if (!copy) {
      FreeList(head);
      throw std::bad_alloc();
    }
    Key_CopyFields(k, copy, source->type);
    copy->previous = tail;
    if (tail) tail->next = copy;
    else head = copy;
    tail = copy;
  }
  std::unique_ptr<FrameTable> table;
  try {
    if (source->frameTable) table = std::make_unique<FrameTable>(*source->frameTable);
  } catch (...) {
    FreeList(head);
    throw;
  }
  // The old keys go only now that both copies exist; this also leaves the segment key null.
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
  curve->currentKey = tail;
  curve->count = head ? source->count : 1;
  curve->frameTable = std::move(table);
}

void Curve_CopySelection(const CurveBlock* from, CurveBlock* to) {
  if (!from || !to) return;
  constexpr std::uint32_t keyBits = KeySelectedBit | KeySelected2Bit;
  // Keys are paired by position, so their bits are copied only between equal counts above 1; the
  // curve's own bits are copied regardless.
  if (from->count == to->count && from->count > 1) {
    const CurveKey* a = from->firstKey;
    for (CurveKey* b = to->firstKey; a && b; a = a->next, b = b->next) b->flags = (b->flags & ~keyBits) | (a->flags & keyBits);
  }
  constexpr std::uint16_t curveBits = CurveSelectedBit | CurveSelected2Bit;
  to->flags = std::uint16_t((to->flags & ~curveBits) | (from->flags & curveBits));
}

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
  // Copies are appended behind this key, and stopping at it keeps the loop from reaching them.
  // Keys at 0, 5 and 9 with 5 selected become 0, 5, 9, 5, out of order until Curve_SortKeys runs.
  CurveKey* last = KeyList_Last(curve->firstKey);
  for (CurveKey* k = curve->firstKey; k; k = k->next) {
    if (k->flags & KeySelectedBit) {
      CurveKey* copy = Key_Create(0, 0, curve->type);
      if (copy) {
        Key_CopyFields(k, copy, curve->type);
        Curve_AppendKey(curve, copy);
        // Cleared only once the copy exists, so a key that could not be copied stays selected.
        k->flags &= ~(KeySelectedBit | KeySelected2Bit);
      }
    }
    if (k == last) break;
  }
}
