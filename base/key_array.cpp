#include "base/key_array.h"

#include <cstring>

#include "base/bit_fields.h"
#include "base/counted_alloc.h"

namespace Atlas {

void SetKeyRecord(KeyRecord& record, void* data, std::int32_t frame, double value) {
  record.data = data;
  record.frame = frame;
  record.value = value;
}

void SetKeyValue(KeyRecord& record, double value) { record.value = value; }

std::int32_t KeyArrayCount(const KeyRecord* array) { return std::int32_t(SizeWithHeader(array) / sizeof(KeyRecord)); }

KeyRecord* KeyArrayAlloc(std::int32_t n) {
  return static_cast<KeyRecord*>(AllocWithHeader(std::size_t(n < 0 ? 0 : n) * sizeof(KeyRecord)));
}

KeyRecord* KeyArrayFree(KeyRecord* array) { return static_cast<KeyRecord*>(FreeWithHeader(array)); }

KeyRecord* KeyArraySet(KeyRecord* array, const KeyRecord& record) {
  if (!array) {
    array = KeyArrayAlloc(1);
    array[0] = record;
    return array;
  }
  const std::int32_t count = KeyArrayCount(array);
  // Keys usually sit one per frame from the first: try that slot first.
  const std::int64_t d = count > 0 ? std::int64_t(record.frame) - array[0].frame : -1;
  if (d >= 0 && d < count && array[d].frame == record.frame) {
    array[d] = record;
    return array;
  }
  std::int32_t at = 0;
  while (at < count && array[at].frame < record.frame) ++at;
  if (at < count && array[at].frame == record.frame) {
    array[at] = record;
    return array;
  }
  array = static_cast<KeyRecord*>(ReallocWithHeader(array, std::size_t(count + 1) * sizeof(KeyRecord)));
  std::memmove(array + at + 1, array + at, std::size_t(count - at) * sizeof(KeyRecord));
  array[at] = record;
  return array;
}

KeyRecord* KeyArrayRemoveRange(KeyRecord* array, std::int32_t lo, std::int32_t hi) {
  const std::int32_t count = KeyArrayCount(array);
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (array[i].frame < lo || array[i].frame > hi) ++kept;
  if (kept == count) return array;
  KeyRecord* result = nullptr;
  if (kept > 0) {
    result = KeyArrayAlloc(kept);
    std::int32_t j = 0;
    for (std::int32_t i = 0; i < count; ++i)
      if (array[i].frame < lo || array[i].frame > hi) result[j++] = array[i];
  }
  KeyArrayFree(array);
  return result;
}

std::int32_t CycleFrame(std::int32_t frame, std::uint32_t flags, std::int32_t first, std::int32_t last,
                        std::int32_t passes) {
  const std::int64_t a = frame, b = first, c = last, d = passes;
  if (!GetBitField32(flags, 31, 1) || a <= c || c < b) return frame;
  const std::int64_t length = c - b + 1;
  const std::int64_t e = a - c - 1;  // frames past the range, from 0
  if (length == 1) return std::int32_t(e + 2 <= d ? b : a - d + 1);
  const bool skipLast = GetBitField32(flags, 1, 1);
  if (!GetBitField32(flags, 0, 1)) {
    const std::int64_t q = e / length, r = e % length;
    if (q + 2 <= d) return std::int32_t(skipLast ? b + e % (length - 1) : b + r);
    return std::int32_t(skipLast ? a - (length - 1) * d - b + c + 1 : a - length * d - b + c + 1);
  }
  const std::int64_t q = e / (length - 1), r = e % (length - 1);
  if (q + 2 <= d) return std::int32_t(q % 2 == 0 ? c - r - 1 : b + r + 1);
  return std::int32_t(d % 2 == 0 ? a - length * d + 2 : a - length * d - b + c + 3);
}

}  // namespace Atlas
