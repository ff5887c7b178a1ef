#include "animator/channels/curves/tests/support/allocation_failure.h"

#include <cstddef>
#include <new>

namespace {

// -1: no failures; otherwise the number of allocations left to succeed.
int gAllowed = -1;

}  // namespace

FailingAllocations::FailingAllocations(int succeed) { gAllowed = succeed; }
FailingAllocations::~FailingAllocations() { gAllowed = -1; }

// Replaces the program's non-throwing allocation; memory still comes from the
// ordinary operator new, so the ordinary delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gAllowed == 0) return nullptr;
  if (gAllowed > 0) --gAllowed;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
