/*
 * Replaces the global operator new and delete of the program with versions built on malloc and
 * free, so that single requests can be measured and refused. The scope's constructor and
 * destructor only set shared atomics; each form of operator new reads them through Allocate. That
 * state is global, so one scope may be alive at a time and it covers the requests of all threads.
 */
#include "animator/media/tests/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> limit{0};
std::atomic<std::size_t> largest{0};

// Null when the request is refused or memory runs out.
void* Allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once a size at least this large is stored.
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    if (size > limit.load(std::memory_order_relaxed)) return nullptr;
  }
  // malloc(0) may return null, which would look like a failure, so an empty request takes one
  // byte.
  return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

AllocationLimitScope::AllocationLimitScope(std::size_t bytes) {
  limit = bytes;
  largest = 0;
  // Armed last, when the limit and the record already belong to this scope.
  armed = true;
}

AllocationLimitScope::~AllocationLimitScope() { armed = false; }

std::size_t AllocationLimitScope::Largest() const { return largest.load(); }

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
