// The per-frame value table of a curve.
#include <algorithm>
#include <new>
#include <utility>

#include "animator/channels/curves/curve_block.h"
#include "base/key_array.h"

// Keeps a curve's optional table of per-frame values, as an owning wrapper round a raw entry array
// and free functions working through the curve. A curve without a table holds a null pointer, and
// the functions accept that as well as a null curve. Lookups go through one helper, while adding
// and removing hand the array to the base library and store the pointer it returns. Entry pointers
// therefore must not be kept across such a change.
FrameTable::FrameTable(std::size_t n) {
  if (n > std::size_t(INT32_MAX)) throw Atlas::AllocException(n * sizeof(FrameEntry));
  entries_ = Atlas::FrameArrayAlloc<FrameEntry>(std::int32_t(n));
  std::fill(entries_, entries_ + n, FrameEntry{});
}

FrameTable::FrameTable(const FrameTable& other) : entries_(Atlas::FrameArrayCopy(other.entries_)) {}

FrameTable::FrameTable(FrameTable&& other) noexcept : entries_(std::exchange(other.entries_, nullptr)) {}

// Taking the argument by value makes the copy before the body runs, so a failed copy leaves this
// table untouched; the old array is freed with the parameter.
FrameTable& FrameTable::operator=(FrameTable other) noexcept {
  std::swap(entries_, other.entries_);
  return *this;
}

FrameTable::~FrameTable() { Atlas::FrameArrayFree(entries_); }

std::size_t FrameTable::size() const { return std::size_t(Atlas::FrameArrayCount(entries_)); }

FrameEntry* FrameTable::Find(std::int32_t frame) const { return Atlas::FrameArrayFind(entries_, frame); }

void FrameTable::Set(const FrameEntry& entry) { entries_ = Atlas::FrameArraySet(entries_, entry); }

void FrameTable::RemoveRange(std::int32_t first, std::int32_t last) {
  entries_ = Atlas::FrameArrayRemoveRange(entries_, first, last);
}

namespace {

// Making the table's own record can fail too; it fails as the program's
// allocation failure, like the table's growth.
std::unique_ptr<FrameTable> NewTable(FrameTable table) {
  try {
    return std::make_unique<FrameTable>(std::move(table));
  } catch (const std::bad_alloc&) {
    throw Atlas::AllocException(sizeof(FrameTable));
  }
}

FrameEntry* Find(const CurveBlock* curve, int frame) {
  return curve && curve->frameTable ? curve->frameTable->Find(frame) : nullptr;
}

}  // namespace

// Comparing instead of subtracting keeps frames of opposite sign and large size from overflowing.
int FrameEntry_Compare(const FrameEntry& a, const FrameEntry& b) {
  return a.frame < b.frame ? -1 : (a.frame > b.frame ? 1 : 0);
}

bool Curve_HasFrameTable(const CurveBlock* curve) { return curve && curve->frameTable; }

int Curve_FrameTableCount(const CurveBlock* curve) {
  return Curve_HasFrameTable(curve) ? int(curve->frameTable->size()) : 0;
}

FrameTable* Curve_FrameTableAlloc(CurveBlock* curve, int n) {
  if (!curve) return nullptr;
  // A negative count becomes 0 here, since cast to size_t it would turn huge and throw. The old
  // table is released only once the new one exists.
  curve->frameTable = NewTable(FrameTable(std::size_t(std::max(n, 0))));
  return curve->frameTable.get();
}

void Curve_FrameTableEnsure(CurveBlock* curve, int first, int last) {
  if (!curve) return;
  curve->frameTable = NewTable(FrameTable_FillRange(curve->frameTable.get(), first, last));
}

void Curve_FrameTableAdd(CurveBlock* curve, const FrameEntry& entry) {
  if (!curve) return;
  if (!curve->frameTable) {
    // The entry goes in before the table is attached, so a throw leaves the curve without a table
    // rather than with an empty one.
    std::unique_ptr<FrameTable> table = NewTable(FrameTable());
    table->Set(entry);
    curve->frameTable = std::move(table);
    return;
  }
  curve->frameTable->Set(entry);
}

void Curve_FrameTablePut(CurveBlock* curve, int frame, double value) {
  if (!curve) return;
  // A negative frame means every existing entry, so it never creates one.
  if (frame < 0) {
    Curve_FrameTableSet(curve, frame, value);
    return;
  }
  if (FrameEntry* e = Find(curve, frame)) {
    e->value = value;
    return;
  }
  Curve_FrameTableAdd(curve, FrameEntry{0, frame, value});
}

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
  if (e && value) *value = e->value;
  return e != nullptr;
}

int Curve_FrameTableIndex(const CurveBlock* curve, int frame) {
  const FrameEntry* e = Find(curve, frame);
  // Positions count from 1, leaving 0 for "not found": with entries at frames 3, 5 and 9, frame 5
  // gives 2.
  return e ? int(e - curve->frameTable->data()) + 1 : 0;
}

void Curve_FrameTableRemove(CurveBlock* curve, int frame) { Curve_FrameTableRemoveRange(curve, frame, frame); }

void Curve_FrameTableRemoveRange(CurveBlock* curve, int first, int last) {
  if (!curve || !curve->frameTable) return;
  curve->frameTable->RemoveRange(first, last);
  // Dropping an emptied table makes Curve_HasFrameTable false again.
  if (curve->frameTable->empty()) curve->frameTable.reset();
}

int Curve_FrameTableFirst(const CurveBlock* curve) {
  // Tests the count, not the pointer, because Curve_FrameTableAlloc with 0 leaves a table that has
  // no front entry.
  return Curve_FrameTableCount(curve) ? curve->frameTable->front().frame : 0;
}

int Curve_FrameTableLast(const CurveBlock* curve) {
  return Curve_FrameTableCount(curve) ? curve->frameTable->back().frame : 0;
}

void Curve_FreeFrameTable(CurveBlock* curve) {
  if (curve) curve->frameTable.reset();
}

// Merges the table, which must be in ascending frame order, with a zero-valued entry for each
// absent frame of first..last. Frames 2, 5, 9 filled over 4..6 reserve 3 + 3 entries but use 5: 2,
// 4, 5, 6, 9. A reversed range gives a plain copy.
FrameTable FrameTable_FillRange(const FrameTable* table, int first, int last) {
  const std::size_t old = table ? table->size() : 0;
  const std::size_t missing = last >= first ? std::size_t(std::int64_t(last) - first + 1) : 0;
  FrameTable out(old + missing);
  FrameEntry* put = out.begin();
  const FrameEntry* it = table ? table->begin() : nullptr;
  const FrameEntry* end = table ? table->end() : nullptr;
  for (; it != end && it->frame < first; ++it) *put++ = *it;
  // The 64-bit counter lets the loop end when last is INT32_MAX.
  for (std::int64_t f = first; f <= last; ++f) {
    if (it != end && it->frame == f) *put++ = *it++;
    else *put++ = FrameEntry{0, std::int32_t(f), 0.0};
  }
  for (; it != end; ++it) *put++ = *it;
  // Existing frames inside the range made room for no new entry.
  const std::size_t used = std::size_t(put - out.begin());
  // size() is the array's own count, so unused entries at the tail would pass for real ones; the
  // result is copied to an exact length.
  if (used == out.size()) return out;
  FrameTable exact(used);
  std::copy(out.begin(), out.begin() + std::ptrdiff_t(used), exact.begin());
  return exact;
}
