/*
 * Puts a header holding the caller's length in front of each malloc'd block, so that freeing,
 * measuring and resizing find the block's start and size from the pointer alone.
 */
#include "base/counted_alloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Atlas {

namespace {

// The header keeps the caller's memory aligned like malloc's.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(std::size_t));

unsigned char* HeaderOf(const void* block) {
  return static_cast<unsigned char*>(const_cast<void*>(block)) - kHeaderSize;
}

}  // namespace

void* AllocWithHeader(std::size_t length) {
  // Without this test kHeaderSize + length could wrap round to a small number, and malloc would
  // succeed with too little room.
  if (length > std::size_t(-1) - kHeaderSize) throw AllocException(length);
  auto* header = static_cast<unsigned char*>(std::malloc(kHeaderSize + length));
  if (!header) throw AllocException(length);
  std::memcpy(header, &length, sizeof length);
  return header + kHeaderSize;
}

void* FreeWithHeader(void* block) {
  if (block) std::free(HeaderOf(block));
  return nullptr;
}

std::size_t SizeWithHeader(const void* block) {
  if (!block) return 0;
  std::size_t length;
  std::memcpy(&length, HeaderOf(block), sizeof length);
  return length;
}

void* ReallocWithHeader(void* block, std::size_t length) {
  if (!block) return nullptr;
  const std::size_t old = SizeWithHeader(block);
  if (old == length) return block;
  void* fresh = AllocWithHeader(length);
  // Growing from 8 to 20 bytes copies 8 and leaves the last 12 unset; shrinking from 20 to 8
  // copies 8.
  std::memcpy(fresh, block, std::min(old, length));
  FreeWithHeader(block);
  return fresh;
}

std::size_t AvailableMemory() { return 268435456; }

}  // namespace Atlas
