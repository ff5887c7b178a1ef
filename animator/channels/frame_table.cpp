// The per-frame value table of a curve.
#include <algorithm>
#include <new>

#include "animator/channels/curve_block.h"
#include "base/counted_alloc.h"

namespace {

// Runs a change of a table; running out of memory surfaces as the program's
// allocation failure, with the table as it was (the vector operations used
// leave it unchanged when they fail).
template <typename F>
void Growing(size_t entries, F change) {
  // The entry count only sizes the exception's byte figure; the change itself decides how much it
  // allocates.
  try {
    change();
  } catch (const std::bad_alloc&) {
    throw Atlas::AllocException(entries * sizeof(FrameEntry));
  }
}

// Binary search, so the entries must be in ascending frame order. Whoever fills a table from
// Curve_FrameTableAlloc has to keep that order, or lookups miss entries.
FrameTable::iterator LowerBound(FrameTable& table, int frame) {
  return std::lower_bound(table.begin(), table.end(), frame,
                          [](const FrameEntry& e, int f) { return e.frame < f; });
}

// The table is owned through a pointer, so a const curve still yields an
// editable entry; the editing callers pass non-const curves.
FrameEntry* Find(const CurveBlock* curve, int frame) {
  if (!curve || !curve->frameTable) return nullptr;
  FrameTable& table = *curve->frameTable;
  auto it = LowerBound(table, frame);
  // The search stops at the first entry not below the frame: among frames 2, 5 and 9, looking for
  // 6 lands on 9, and the comparison turns that into null.
  return it != table.end() && it->frame == frame ? &*it : nullptr;
}

}  // namespace

// Compares instead of subtracting, as a difference of two far-apart frames could overflow an int.
int FrameEntry_Compare(const FrameEntry& a, const FrameEntry& b) {
  return a.frame < b.frame ? -1 : (a.frame > b.frame ? 1 : 0);
}

bool Curve_HasFrameTable(const CurveBlock* curve) { return curve && curve->frameTable; }

int Curve_FrameTableCount(const CurveBlock* curve) {
  return Curve_HasFrameTable(curve) ? int(curve->frameTable->size()) : 0;
}

FrameTable* Curve_FrameTableAlloc(CurveBlock* curve, int n) {
  if (!curve) return nullptr;
  const size_t size = size_t(std::max(n, 0));
  // The new table is complete before it replaces the old one, so a failed allocation leaves the
  // old one in place.
  Growing(size, [&] { curve->frameTable = std::make_unique<FrameTable>(size); });
  return curve->frameTable.get();
}

void Curve_FrameTableEnsure(CurveBlock* curve, int first, int last) {
  if (!curve) return;
  Growing(size_t(Curve_FrameTableCount(curve)) + size_t(std::max(0, last - first + 1)), [&] {
    // A curve without a table gets one here. If last is also below first, that table is empty, yet
    // Curve_HasFrameTable answers true for it.
    auto table = std::make_unique<FrameTable>(FrameTable_FillRange(curve->frameTable.get(), first, last));
    curve->frameTable = std::move(table);
  });
}

void Curve_FrameTableAdd(CurveBlock* curve, const FrameEntry& entry) {
  if (!curve) return;
  Growing(size_t(Curve_FrameTableCount(curve)) + 1, [&] {
    if (!curve->frameTable) curve->frameTable = std::make_unique<FrameTable>();
    FrameTable& table = *curve->frameTable;
    auto it = LowerBound(table, entry.frame);
    // An entry for the same frame is overwritten whole, which keeps each frame in the table once.
    if (it != table.end() && it->frame == entry.frame) *it = entry;
    else table.insert(it, entry);
  });
}

void Curve_FrameTablePut(CurveBlock* curve, int frame, double value) {
  if (!curve) return;
  // A negative frame stands for every existing entry; it never creates a table or adds an entry.
  if (frame < 0) {
    Curve_FrameTableSet(curve, frame, value);
    return;
  }
  // Only the value changes here, so the entry's first field survives; going through
  // Curve_FrameTableAdd would reset it to 0.
  if (FrameEntry* e = Find(curve, frame)) {
    e->value = value;
    return;
  }
  Curve_FrameTableAdd(curve, FrameEntry{0, frame, value});
}

// Unlike Curve_FrameTablePut, this adds nothing: a frame without an entry is ignored.
void Curve_FrameTableSet(CurveBlock* curve, int frame, double value) {
  if (!curve || !curve->frameTable) return;
  if (frame < 0) {
    for (FrameEntry& e : *curve->frameTable) e.value = value;
    return;
  }
  if (FrameEntry* e = Find(curve, frame)) e->value = value;
}

bool Curve_FrameTableGet(const CurveBlock* curve, int frame, double* value) {
  const FrameEntry* e = Find(curve, frame);
  // On a miss the caller's value stays untouched; a null pointer makes the call a plain test for
  // the entry.
  if (e && value) *value = e->value;
  return e != nullptr;
}

int Curve_FrameTableIndex(const CurveBlock* curve, int frame) {
  const FrameEntry* e = Find(curve, frame);
  // Positions count from 1 so that 0 can mean absent: among frames 2, 5 and 9, frame 5 gives 2.
  return e ? int(e - curve->frameTable->data()) + 1 : 0;
}

void Curve_FrameTableRemove(CurveBlock* curve, int frame) { Curve_FrameTableRemoveRange(curve, frame, frame); }

void Curve_FrameTableRemoveRange(CurveBlock* curve, int first, int last) {
  if (!curve || !curve->frameTable) return;
  // A first frame of 0 or less drops the whole table whatever last is, and Curve_FrameTableRemove
  // with such a frame does the same.
  if (first <= 0) {
    curve->frameTable.reset();
    return;
  }
  FrameTable& table = *curve->frameTable;
  table.erase(std::remove_if(table.begin(), table.end(),
                             [&](const FrameEntry& e) { return e.frame >= first && e.frame <= last; }),
              table.end());
  // Removing the last entry frees the table, so Curve_HasFrameTable turns false.
  if (table.empty()) curve->frameTable.reset();
}

int Curve_FrameTableFirst(const CurveBlock* curve) {
  // Testing the count also covers a table that exists but is empty, where front() would be
  // undefined. The 0 answered then can also be a real frame.
  return Curve_FrameTableCount(curve) ? curve->frameTable->front().frame : 0;
}

int Curve_FrameTableLast(const CurveBlock* curve) {
  return Curve_FrameTableCount(curve) ? curve->frameTable->back().frame : 0;
}

void Curve_FreeFrameTable(CurveBlock* curve) {
  if (curve) curve->frameTable.reset();
}

FrameTable FrameTable_FillRange(const FrameTable* table, int first, int last) {
  FrameTable out;
  // Works on a sorted copy, so the caller's table stays as it is and need not be in order.
  FrameTable old = table ? *table : FrameTable();
  std::stable_sort(old.begin(), old.end(),
                   [](const FrameEntry& a, const FrameEntry& b) { return FrameEntry_Compare(a, b) < 0; });
  out.reserve(old.size() + size_t(std::max(0, last - first + 1)));
  auto it = old.begin();
  for (; it != old.end() && it->frame < first; ++it) out.push_back(*it);
  // The wider counter lets the loop end even when last is the largest int.
  for (long long f = first; f <= last; ++f) {
    // Existing entries win and gaps get 0.0: a table with frame 3 at 7.0 and frame 8 at 1.0,
    // filled over 2..4, becomes 2: 0.0, 3: 7.0, 4: 0.0, 8: 1.0.
    if (it != old.end() && it->frame == f) out.push_back(*it++);
    else out.push_back(FrameEntry{0, std::int32_t(f), 0.0});
  }
  for (; it != old.end(); ++it) out.push_back(*it);
  return out;
}
