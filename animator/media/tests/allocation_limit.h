#pragma once
// A limit on single allocations for the tests of this program: while a scope
// is alive, a request above the limit fails (std::bad_alloc, or null for the
// non-throwing forms), and the largest request is recorded either way.
#include <cstddef>

class AllocationLimitScope {
 public:
  explicit AllocationLimitScope(std::size_t limit);
  ~AllocationLimitScope();
  AllocationLimitScope(const AllocationLimitScope&) = delete;
  AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

  std::size_t Largest() const;
};
