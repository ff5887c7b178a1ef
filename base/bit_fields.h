#pragma once
// Bit fields inside 8-, 16- and 32-bit flag words, named by their first
// (lowest) bit and their width.  A width of 1 or less names the single bit
// `first`; a field that would run past bit 31 ends at bit 31.  Field values
// are right-aligned.
//
// Note the two argument orders, kept from the call sites across the program:
// value forms take (value, first, width[, bits]); pointer forms take
// (pointer, first, bits, width).
#include <cstdint>

namespace Atlas {

// The word with the field replaced.  For a single bit only a value of exactly
// 1 sets it; any other value (2 included) clears it.
constexpr std::uint32_t SetBitField(std::uint32_t word, int first, int width, std::uint32_t bits) {
  if (first < 0 || first > 31) return word;
  if (width <= 1) {
    const std::uint32_t bit = std::uint32_t(1) << first;
    return bits == 1 ? (word | bit) : (word & ~bit);
  }
  int last = first + width - 1;
  if (last > 31) last = 31;
  const int count = last - first + 1;
  const std::uint32_t mask = (count == 32 ? ~std::uint32_t(0) : ((std::uint32_t(1) << count) - 1)) << first;
  return (word & ~mask) | ((bits << first) & mask);
}

// The field's value, right-aligned; a single bit gives 0 or 1.
constexpr std::uint32_t GetBitField(std::uint32_t word, int first, int width) {
  if (first < 0 || first > 31) return 0;
  if (width <= 1) return (word >> first) & 1u;
  int last = first + width - 1;
  if (last > 31) last = 31;
  const int count = last - first + 1;
  const std::uint32_t mask = count == 32 ? ~std::uint32_t(0) : ((std::uint32_t(1) << count) - 1);
  return (word >> first) & mask;
}

inline std::uint8_t SetBitField8(std::uint8_t* word, int first, std::uint32_t bits, int width) {
  *word = std::uint8_t(SetBitField(*word, first, width, bits));
  return *word;
}
inline std::uint16_t SetBitField16(std::uint16_t* word, int first, std::uint32_t bits, int width) {
  *word = std::uint16_t(SetBitField(*word, first, width, bits));
  return *word;
}
inline std::uint32_t SetBitField32(std::uint32_t* word, int first, std::uint32_t bits, int width) {
  *word = SetBitField(*word, first, width, bits);
  return *word;
}

constexpr std::uint8_t GetBitField8(std::uint8_t word, int first, int width) {
  return std::uint8_t(GetBitField(word, first, width));
}
constexpr std::uint16_t GetBitField16(std::uint16_t word, int first, int width) {
  return std::uint16_t(GetBitField(word, first, width));
}
constexpr std::uint32_t GetBitField32(std::uint32_t word, int first, int width) {
  return GetBitField(word, first, width);
}

}  // namespace Atlas
