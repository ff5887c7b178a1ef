#pragma once
// Sorted arrays of key records in one counted block (counted_alloc.h), edited
// in place, and the frame cycling that maps a frame beyond the end of a keyed
// range back into it.
#include <cstdint>

namespace Atlas {

struct KeyRecord {
  void* data;          // the key's extra data; null when not used
  std::int32_t frame;  // the sort key, unique within an array
  double value;
};

// An array is a KeyRecord* from KeyArrayAlloc, sorted by ascending frame;
// null is an empty array.

void SetKeyRecord(KeyRecord& record, void* data, std::int32_t frame, double value);
void SetKeyValue(KeyRecord& record, double value);
std::int32_t KeyArrayCount(const KeyRecord* array);
// A block for n records (not cleared).  Throws AllocException.
KeyRecord* KeyArrayAlloc(std::int32_t n);
// Frees the array; returns null.
KeyRecord* KeyArrayFree(KeyRecord* array);
// Stores the record, replacing the one with its frame or inserting it in
// order; returns the (possibly moved) array.  Throws AllocException, leaving
// the array as it was.
KeyRecord* KeyArraySet(KeyRecord* array, const KeyRecord& record);
// The array without the records whose frame lies in lo .. hi; null when none
// is left.  Throws AllocException, leaving the array as it was.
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
