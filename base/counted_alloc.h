#pragma once
// The counted allocator: blocks that remember their own length, stored just
// in front of the memory handed out.  The key arrays and other plain-memory
// containers of the program are built on it.
#include <cstddef>

namespace Atlas {

// Thrown when a counted block cannot be allocated; carries the size asked for.
class AllocException {
 public:
  explicit AllocException(std::size_t size) : size_(size) {}
  virtual ~AllocException() = default;
  std::size_t Size() const { return size_; }

 private:
  std::size_t size_;
};

// Memory for `length` bytes (not cleared), aligned for any scalar type.
// Throws AllocException.
void* AllocWithHeader(std::size_t length);
// Frees a counted block (null is ignored); returns null.
void* FreeWithHeader(void* block);
// The stored length; 0 for null.
std::size_t SizeWithHeader(const void* block);
// Null for null; the same block when the length is unchanged; otherwise a new
// block with the first min(old, new) bytes, the old one freed.  Throws
// AllocException leaving the old block intact.
void* ReallocWithHeader(void* block, std::size_t length);
// The amount of memory the programs plan with.
std::size_t AvailableMemory();

}  // namespace Atlas
