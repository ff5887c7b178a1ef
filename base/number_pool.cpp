/*
 * Finds the first gap in a number sequence by sorting the used numbers and moving a candidate past
 * each match.
 */
#include "base/number_pool.h"

#include <algorithm>

namespace Atlas {

std::int32_t NumberPool::NextFree() {
  std::sort(inUse.begin(), inUse.end());
  std::int64_t candidate = first;
  // Repeats are passed over: with first 1 and step 1, the numbers 1, 1, 2, 4 move the candidate to
  // 3, and the 4 ends the search.
  for (std::int32_t n : inUse) {
    if (n == candidate)
      candidate += step;
    else if (n > candidate && step > 0)
      break;  // candidate is missing
  }
  return std::int32_t(candidate);
}

}  // namespace Atlas
