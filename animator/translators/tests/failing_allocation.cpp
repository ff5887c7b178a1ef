/*
 * Replaces the program's global operator new and delete so that a test can make one chosen
 * allocation fail. A FailingAllocation object sets a shared countdown, every form of new draws on
 * it through Allocate, and the object's destructor disarms it. With 2 as the argument, two
 * allocations succeed and the third fails.
 */
#include "animator/translators/tests/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

// -1: no failure armed; otherwise the allocations left to succeed.
int gAllowed = -1;

void* Allocate(std::size_t size) {
  if (gAllowed == 0) {
    // Disarming before the failure lets the code that handles it allocate again.
    gAllowed = -1;
    return nullptr;
  }
  if (gAllowed > 0) --gAllowed;
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

FailingAllocation::FailingAllocation(int succeed) { gAllowed = succeed; }
FailingAllocation::~FailingAllocation() { gAllowed = -1; }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
