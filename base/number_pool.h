#pragma once
// Hands out the lowest unused number of the sequence first, first + step, ...
#include <cstdint>
#include <vector>

namespace Atlas {

struct NumberPool {
  NumberPool(std::int32_t first_, std::int32_t step_) : first(first_), step(step_) {}

  // Sorts the numbers in use, then answers the first number of the sequence
  // that is missing: the last used number + step when none is.
  std::int32_t NextFree();

  std::int32_t first;
  std::int32_t step;
  std::vector<std::int32_t> inUse;  // filled by the owner, any order
};

}  // namespace Atlas
