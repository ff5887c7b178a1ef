#pragma once
// Whole 32-bit words of a block shared with another process, little-endian.
// The other side writes single words (turn, command, flags) while this one
// reads, so each word is loaded and stored in one access, never byte by byte.
#include <atomic>
#include <cstdint>

#include "base/byte_order.h"

inline std::uint32_t LoadSharedWord(const unsigned char* p) {
  std::uint32_t raw = std::atomic_ref<const std::uint32_t>(*reinterpret_cast<const std::uint32_t*>(p))
                          .load(std::memory_order_acquire);
  return Atlas::LoadLE32(&raw);
}

inline void StoreSharedWord(unsigned char* p, std::uint32_t v) {
  std::uint32_t raw;
  Atlas::StoreLE32(&raw, v);
  std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(p)).store(raw, std::memory_order_release);
}
