#pragma once
// The layout window's channel filter as the kinds' channel tables take it:
// a kind's 64-bit set as the bytes of a table mask, and back.
#include <array>
#include <cstdint>
#include <iterator>

#include "animator/layout/layout_model.h"

// The kind's set in the filter, null for a kind it has none of.
inline std::uint64_t* LayoutFilter_SetOf(LayoutChannelFilter& filter, std::int32_t kind) {
  for (std::size_t i = 0; i < std::size(kLayoutFilterKinds); ++i)
    if (kLayoutFilterKinds[i] == kind) return &filter.sets[i];
  return nullptr;
}

// The tables' masks are bytes, bit b in byte b / 8: byte k holds bits 8k to
// 8k + 7 of the 64-bit set, whatever the machine's byte order.
inline std::array<std::uint8_t, 8> LayoutFilter_Bytes(std::uint64_t set) {
  std::array<std::uint8_t, 8> bytes{};
  for (int k = 0; k < 8; ++k) bytes[std::size_t(k)] = std::uint8_t(set >> (8 * k));
  return bytes;
}

inline std::uint64_t LayoutFilter_FromBytes(const std::array<std::uint8_t, 8>& bytes) {
  std::uint64_t set = 0;
  for (int k = 0; k < 8; ++k) set |= std::uint64_t(bytes[std::size_t(k)]) << (8 * k);
  return set;
}
