/*
 * Forwards the key-record operations to the FrameArray templates and maps a frame past a keyed
 * range back into it. Storing or removing may free the block passed in, so callers must go on with
 * the returned pointer.
 */
#include "base/key_array.h"

#include "base/bit_fields.h"

namespace Atlas {

void SetKeyRecord(KeyRecord& record, void* data, std::int32_t frame, double value) {
  record.data = data;
  record.frame = frame;
  record.value = value;
}

void SetKeyValue(KeyRecord& record, double value) { record.value = value; }

std::int32_t KeyArrayCount(const KeyRecord* array) { return FrameArrayCount(array); }

KeyRecord* KeyArrayAlloc(std::int32_t n) { return FrameArrayAlloc<KeyRecord>(n); }

KeyRecord* KeyArrayFree(KeyRecord* array) { return FrameArrayFree(array); }

KeyRecord* KeyArraySet(KeyRecord* array, const KeyRecord& record) { return FrameArraySet(array, record); }

KeyRecord* KeyArrayRemoveRange(KeyRecord* array, std::int32_t lo, std::int32_t hi) {
  return FrameArrayRemoveRange(array, lo, hi);
}

std::int32_t CycleFrame(std::int32_t frame, std::uint32_t flags, std::int32_t first, std::int32_t last,
                        std::int32_t passes) {
  // Widened to 64 bits so that differences of far-apart frames cannot wrap.
  const std::int64_t a = frame, b = first, c = last, d = passes;
  if (!GetBitField32(flags, 31, 1) || a <= c || c < b) return frame;
  const std::int64_t length = c - b + 1;
  const std::int64_t e = a - c - 1;  // frames past the range, from 0
  // A one-frame range must end here: length - 1 is a divisor below.
  if (length == 1) return std::int32_t(e + 2 <= d ? b : a - d + 1);
  const bool skipLast = GetBitField32(flags, 1, 1);
  if (!GetBitField32(flags, 0, 1)) {
    // Range 1..10, 2 passes, bit 1 clear: frame 20 has q 0, r 9 and gives 10; frame 21 has q 1 and
    // runs on as 11.
    const std::int64_t q = e / length, r = e % length;
    if (q + 2 <= d) return std::int32_t(skipLast ? b + e % (length - 1) : b + r);
    return std::int32_t(skipLast ? a - (length - 1) * d - b + c + 1 : a - length * d - b + c + 1);
  }
  const std::int64_t q = e / (length - 1), r = e % (length - 1);
  // Range 1..5 with passes left: frames 6 to 9 give 4, 3, 2, 1 and frame 10 gives 2, so turning
  // frames are not repeated.
  if (q + 2 <= d) return std::int32_t(q % 2 == 0 ? c - r - 1 : b + r + 1);
  return std::int32_t(d % 2 == 0 ? a - length * d + 2 : a - length * d - b + c + 3);
}

}  // namespace Atlas
