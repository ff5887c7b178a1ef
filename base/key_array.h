#pragma once
// Sorted arrays of frame-keyed records in one counted block (counted_alloc.h),
// edited in place, and the frame cycling that maps a frame beyond the end of a
// keyed range back into it.
//
// The FrameArray templates are the one implementation of such arrays: the key
// arrays below and the curves' per-frame value tables are both made of them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/counted_alloc.h"

namespace Atlas {

// A Record is trivially copyable and has a 32-bit signed `frame`, unique
// within its array; the array is sorted by ascending frame.  Null is an
// empty array.
template <class Record>
std::int32_t FrameArrayCount(const Record* array) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return std::int32_t(SizeWithHeader(array) / sizeof(Record));
}

// A block for n records (not cleared).  Throws AllocException.
template <class Record>
Record* FrameArrayAlloc(std::int32_t n) {
  return static_cast<Record*>(AllocWithHeader(std::size_t(n < 0 ? 0 : n) * sizeof(Record)));
}

template <class Record>
Record* FrameArrayFree(Record* array) {
  return static_cast<Record*>(FreeWithHeader(array));
}

// A copy of the array (null for null).  Throws AllocException.
template <class Record>
Record* FrameArrayCopy(const Record* array) {
  if (!array) return nullptr;
  const std::int32_t count = FrameArrayCount(array);
  Record* copy = FrameArrayAlloc<Record>(count);
  if (count > 0) std::memcpy(copy, array, std::size_t(count) * sizeof(Record));
  return copy;
}

// The index of the record with the frame, or of the first record with a
// larger frame (the count when there is none).
template <class Record>
std::int32_t FrameArraySlot(const Record* array, std::int32_t frame) {
  const std::int32_t count = FrameArrayCount(array);
  if (count == 0) return 0;
  // Records usually sit one per frame from the first: try that slot first.
  const std::int64_t direct = std::int64_t(frame) - array[0].frame;
  if (direct >= 0 && direct < count && array[direct].frame == frame) return std::int32_t(direct);
  const Record* at = std::lower_bound(array, array + count, frame,
                                      [](const Record& r, std::int32_t f) { return r.frame < f; });
  return std::int32_t(at - array);
}

// The record of the frame, or null.
template <class Record>
Record* FrameArrayFind(Record* array, std::int32_t frame) {
  const std::int32_t i = FrameArraySlot(array, frame);
  return i < FrameArrayCount(array) && array[i].frame == frame ? array + i : nullptr;
}

// Stores the record, replacing the one with its frame or inserting it in
// order; returns the (possibly moved) array.  Throws AllocException, leaving
// the array as it was.
template <class Record>
Record* FrameArraySet(Record* array, const Record& record) {
  const std::int32_t count = FrameArrayCount(array);
  const std::int32_t at = FrameArraySlot(array, record.frame);
  if (at < count && array[at].frame == record.frame) {
    array[at] = record;
    return array;
  }
  Record* grown = FrameArrayAlloc<Record>(count + 1);
  if (at > 0) std::memcpy(grown, array, std::size_t(at) * sizeof(Record));
  grown[at] = record;
  if (count > at) std::memcpy(grown + at + 1, array + at, std::size_t(count - at) * sizeof(Record));
  FrameArrayFree(array);
  return grown;
}

// The array without the records whose frame lies in lo .. hi (exactly those:
// a range reaching below the first frame removes nothing more); null when
// none is left.  Throws AllocException, leaving the array as it was.
template <class Record>
Record* FrameArrayRemoveRange(Record* array, std::int32_t lo, std::int32_t hi) {
  const std::int32_t count = FrameArrayCount(array);
  const auto inRange = [lo, hi](const Record& r) { return r.frame >= lo && r.frame <= hi; };
  const std::int32_t removed = std::int32_t(std::count_if(array, array + count, inRange));
  if (removed == 0) return array;
  Record* result = nullptr;
  if (removed < count) {
    result = FrameArrayAlloc<Record>(count - removed);
    std::remove_copy_if(array, array + count, result, inRange);
  }
  FrameArrayFree(array);
  return result;
}

struct KeyRecord {
  void* data;          // the key's extra data; null when not used
  std::int32_t frame;  // the sort key, unique within an array
  double value;
};

// An array is a KeyRecord* from KeyArrayAlloc: a FrameArray of key records.

void SetKeyRecord(KeyRecord& record, void* data, std::int32_t frame, double value);
void SetKeyValue(KeyRecord& record, double value);
std::int32_t KeyArrayCount(const KeyRecord* array);
// A block for n records (not cleared).  Throws AllocException.
KeyRecord* KeyArrayAlloc(std::int32_t n);
// Frees the array; returns null.
KeyRecord* KeyArrayFree(KeyRecord* array);
// FrameArraySet and FrameArrayRemoveRange of key records.
KeyRecord* KeyArraySet(KeyRecord* array, const KeyRecord& record);
KeyRecord* KeyArrayRemoveRange(KeyRecord* array, std::int32_t lo, std::int32_t hi);

// Cycle flags: bit 31 cycling is on; bit 0 back-and-forth; bit 1 repeat over
// L - 1 frames (the last frame of the range, equal to the first, is skipped).
inline constexpr std::uint32_t kCycleOn = 0x80000000u;
inline constexpr std::uint32_t kCycleBackAndForth = 0x1u;
inline constexpr std::uint32_t kCycleSkipLast = 0x2u;
// Callers that want no limit on the passes give this.
inline constexpr std::int32_t kUnlimitedPasses = 2147483647;

// The frame to evaluate for `frame` past the range first .. last, repeating
// for the given number of passes (the range itself counts as the first).
std::int32_t CycleFrame(std::int32_t frame, std::uint32_t flags, std::int32_t first, std::int32_t last,
                        std::int32_t passes);

}  // namespace Atlas
