/*
 * Keeps a length and an owned buffer in step: an empty block has length 0 and no buffer. Copies go
 * through the pointer constructor, and copy assignment goes through a temporary and the move
 * assignment.
 */
#include "base/byte_block.h"

#include <cstring>
#include <utility>

namespace Atlas {

ByteBlock::ByteBlock(const void* bytes, std::int32_t length) {
  if (!bytes || length <= 0) return;
  bytes_ = std::make_unique<std::uint8_t[]>(std::size_t(length));
  std::memcpy(bytes_.get(), bytes, std::size_t(length));
  length_ = length;
}

ByteBlock::ByteBlock(const ByteBlock& other) : ByteBlock(other.bytes_.get(), other.length_) {}

ByteBlock& ByteBlock::operator=(const ByteBlock& other) {
  // The temporary is complete before this block changes, so a failed allocation leaves the old
  // contents intact.
  if (this != &other) *this = ByteBlock(other);
  return *this;
}

// Zeroing the source's length matters because its buffer pointer becomes null.
ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : length_(std::exchange(other.length_, 0)), bytes_(std::move(other.bytes_)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  length_ = std::exchange(other.length_, 0);
  bytes_ = std::move(other.bytes_);
  return *this;
}

bool ByteBlock::Matches(const void* bytes, std::int32_t length) const {
  return length_ > 0 && bytes && length == length_ && std::memcmp(bytes_.get(), bytes, std::size_t(length)) == 0;
}

std::int32_t ByteBlockCopyOut(const ByteBlock& block, void* destination) {
  if (block.IsEmpty() || !destination) return 0;
  std::memcpy(destination, block.Bytes(), std::size_t(block.Length()));
  return block.Length();
}

}  // namespace Atlas
