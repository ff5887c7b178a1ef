#pragma once
// While one lives, the allocation after the given number of successful ones
// raises std::bad_alloc, once.
class FailingAllocation {
 public:
  explicit FailingAllocation(int succeed);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
};
