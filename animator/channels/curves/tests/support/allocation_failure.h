#pragma once
// Makes the non-throwing operator new fail, as when memory runs out, for the
// tests of what survives such a failure.
class FailingAllocations {
 public:
  // The allocations after the first `succeed` ones fail until destruction.
  explicit FailingAllocations(int succeed);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};
