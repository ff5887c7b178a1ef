#pragma once
// Failures of the base library's containers.  Each carries a number only;
// the code that catches one chooses the user's text.
#include <cstdint>

namespace Atlas {

template <typename Tag>
class NumberedException {
 public:
  explicit NumberedException(std::int32_t code) : code_(code) {}
  virtual ~NumberedException() = default;
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

// Record pool: 1 could not be created, 2 could not grow while handing out a
// record, 3 compacting or resizing the records failed.
using PoolException = NumberedException<struct PoolExceptionTag>;
// Change-message queue: 1 the queue could not grow.
using QueueException = NumberedException<struct QueueExceptionTag>;
// Value stack: 1 a push could not grow the stack, 2 pop from an empty stack,
// 4 index out of range, 5 exchanging two blocks failed.
using StackException = NumberedException<struct StackExceptionTag>;

}  // namespace Atlas
