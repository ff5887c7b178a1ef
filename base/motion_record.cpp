/*
 * Turns a scene frame into a step of a sequence. SequenceStep reduces the record to a 0-based
 * first step and a length within the steps there are; SequenceIndex scales the frame, clamps it
 * and folds what runs past the end.
 */
#include "base/motion_record.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Atlas {

std::int32_t SequenceIndex(double frame, std::int32_t first, std::int32_t count, double rate, std::int16_t endMode) {
  if (count < 1) return first;
  const double raw = std::floor(frame * rate + first);
  // NaN and negative values give 0, values past the integer range its largest.
  std::int64_t s = 0;
  // Tested before the cast, since casting a double outside the target's range is undefined.
  if (raw >= double(std::numeric_limits<std::int32_t>::max()))
    s = std::numeric_limits<std::int32_t>::max();
  else if (raw > 0)
    s = std::int64_t(raw);
  const std::int64_t first64 = first;
  const std::int64_t count64 = count;
  if (s < first64 + count64) return std::int32_t(s);
  switch (endMode) {
    case 1: {
      // A single step would make the period 0, and the remainder below would divide by it.
      if (count64 == 1) return first;
      // With first 0 and count 4 the period is 6: s = 4 gives e = 4 and step 8 - 4 - 2 = 2, and s
      // = 6 gives step 0 again.
      const std::int64_t period = 2 * count64 - 2;
      const std::int64_t e = ((s - first64) % period + period) % period;
      return std::int32_t(e < count64 ? first64 + e : 2 * count64 + first64 - e - 2);
    }
    case 2:
      return std::int32_t(first64 + count64 - 1);
    default:
      return std::int32_t(first64 + ((s - first64) % count64 + count64) % count64);
  }
}

std::int32_t SequenceStep(const MotionRecord* record, std::int32_t frame) {
  if (!record || record->total <= 1) return 0;
  const std::int32_t count =
      record->countLimit > 0 && record->countLimit <= record->total ? record->countLimit : record->total;
  // With total 10 and start 4, 7 steps remain; a countLimit of 5 then gives length 5 and first 3.
  const std::int64_t available = std::int64_t(record->total) - record->start + 1;
  const std::int32_t length = std::int32_t(available < count ? available : count);
  // A damaged record's first step can be the smallest integer, with no step before it.
  const std::int64_t first = std::max<std::int64_t>(std::int64_t(record->start) - 1, std::numeric_limits<std::int32_t>::min());
  return SequenceIndex(frame, std::int32_t(first), length, record->rate, record->endMode);
}

}  // namespace Atlas
