/*
 * Keeps one on/off bit per item for sheet-values cells, packed into pool records that a cell
 * reaches through the handle in its state. The calls that take a cell go through CellSet, which
 * turns a wrong cell type, a handle of 0 or less or a missing record into an empty view, and they
 * answer that with nothing, false or 0. Allocating and resizing widen the pool's records first and
 * take pointers into them only afterwards.
 */
#include "animator/channels/frame_marks.h"

#include <cstring>

#include "animator/channels/layout_grid.h"

namespace {

constexpr std::int32_t kHeaderBytes = 8;  // count, then the creation word

// Rounds up to whole 32-bit words: 32 items take one word, 33 take two, so RecordBytesFor(33) is 8
// + 4 * 2 = 16 bytes.
std::int32_t WordsFor(std::int32_t items) { return items <= 0 ? 0 : (items + 31) / 32; }
std::int32_t RecordBytesFor(std::int32_t items) { return kHeaderBytes + 4 * WordsFor(items); }

struct SetView {
  std::int32_t* count = nullptr;
  std::uint32_t* words = nullptr;
  explicit operator bool() const { return count != nullptr; }
};

// The pointers aim straight into the pool's storage, so a view must be fetched again after a call
// that can resize the records.
SetView View(FrameMarkPool* pool, std::int32_t handle) {
  auto* bytes = static_cast<unsigned char*>(pool ? Atlas::RecordPool_Record(pool, handle) : nullptr);
  if (!bytes) return {};
  return {reinterpret_cast<std::int32_t*>(bytes), reinterpret_cast<std::uint32_t*>(bytes + kHeaderBytes)};
}

SetView CellSet(FrameMarkPool* pool, const LayoutCell* cell) {
  if (!cell || cell->Type() != kCellSheetValues || cell->state <= 0) return {};
  return View(pool, cell->state);
}

void GrowRecords(FrameMarkPool* pool, std::int32_t items) {
  // Records only grow here; a smaller item count keeps the present size, so larger sets in the
  // same pool keep their room.
  if (RecordBytesFor(items) > pool->recordSize) Atlas::RecordPool_Resize(pool, RecordBytesFor(items));
}

}  // namespace

FrameMarkPool* FrameMarks_Create() { return Atlas::RecordPool_Create(RecordBytesFor(64)); }

FrameMarkPool* FrameMarks_Destroy(FrameMarkPool* pool) { return Atlas::RecordPool_Destroy(pool); }

std::int32_t FrameMarks_Alloc(FrameMarkPool* pool, std::int32_t itemCount) {
  if (itemCount < 0) itemCount = 0;
  GrowRecords(pool, itemCount);
  const std::int32_t handle = Atlas::RecordPool_Alloc(pool);
  SetView set = View(pool, handle);
  // Clears the whole record and not just this set's words, so no earlier bits are left in the room
  // a later growth takes in.
  std::memset(set.count, 0, std::size_t(pool->recordSize));
  *set.count = itemCount;
  set.count[1] = 1;
  return handle;
}

void FrameMarks_Free(FrameMarkPool* pool, std::int32_t handle) {
  if (pool && handle > 0) Atlas::RecordPool_Free(pool, handle);
}

void FrameMarks_Set(FrameMarkPool* pool, const LayoutCell* cell, std::int32_t item, bool on) {
  SetView set = CellSet(pool, cell);
  if (!set || item < 1 || item > *set.count) return;
  const std::uint32_t bit = 1u << ((item - 1) % 32);
  // Item 33 lands in word 1, bit 0.
  std::uint32_t& word = set.words[(item - 1) / 32];
  word = on ? (word | bit) : (word & ~bit);
}

void FrameMarks_SetAll(FrameMarkPool* pool, const LayoutCell* cell, bool on) {
  SetView set = CellSet(pool, cell);
  if (!set) return;
  const std::int32_t n = *set.count;
  // With 40 items both words are filled and the last is then cut to 0xFF. A multiple of 32 must
  // skip the cut, since its mask would be 0.
  for (std::int32_t w = 0; w < WordsFor(n); ++w) set.words[w] = on ? ~0u : 0u;
  // Bits past the count stay clear, so a later growth starts with them off.
  if (on && n % 32) set.words[WordsFor(n) - 1] = (1u << (n % 32)) - 1;
}

bool FrameMarks_Test(FrameMarkPool* pool, const LayoutCell* cell, std::int32_t item) {
  SetView set = CellSet(pool, cell);
  if (!set || item < 1 || item > *set.count) return false;
  return (set.words[(item - 1) / 32] >> ((item - 1) % 32)) & 1u;
}

std::int32_t FrameMarks_Count(FrameMarkPool* pool, const LayoutCell* cell) {
  SetView set = CellSet(pool, cell);
  return set ? *set.count : 0;
}

bool FrameMarks_Any(FrameMarkPool* pool, const LayoutCell* cell) {
  SetView set = CellSet(pool, cell);
  if (!set) return false;
  for (std::int32_t w = 0; w < WordsFor(*set.count); ++w)
    if (set.words[w]) return true;
  return false;
}

bool LayoutPool_ResizeFrameMarks(FrameMarkPool* pool, std::int32_t itemCount) {
  if (!pool) return false;
  if (itemCount < 0) itemCount = 0;
  GrowRecords(pool, itemCount);
  bool changed = false;
  for (std::int32_t handle = 1; handle <= std::int32_t(pool->handles.size()); ++handle) {
    SetView set = View(pool, handle);
    // Handles without a record are passed over.
    if (!set) continue;
    const std::int32_t oldCount = *set.count;
    const std::int32_t oldWords = WordsFor(oldCount), newWords = WordsFor(itemCount);
    if (newWords > oldWords) {
      for (std::int32_t w = oldWords; w < newWords; ++w) set.words[w] = 0;
      // A remainder means the old count was above 0, so the index of the old last word is valid.
      if (oldCount % 32) set.words[oldWords - 1] &= (1u << (oldCount % 32)) - 1;
    }
    if (newWords != oldWords) changed = true;
    *set.count = itemCount;
  }
  // Going from 60 to 64 items stays at two words and answers false, although the counts were
  // rewritten; 64 to 65 answers true.
  return changed;
}
