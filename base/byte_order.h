#pragma once
// Loading and storing integers and IEEE floats in an explicit byte order.
// Every file format, wire message and shared block of the suite encodes its
// fields through these; no code copies raw memory images of structures.
#include <bit>
#include <cstdint>
#include <cstring>

namespace Atlas {

static_assert(std::endian::native == std::endian::little, "the suite targets little-endian hosts");

inline std::uint16_t LoadBE16(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::uint16_t((b[0] << 8) | b[1]);
}
inline std::uint32_t LoadBE32(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}
inline std::uint64_t LoadBE64(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return (std::uint64_t(LoadBE32(b)) << 32) | LoadBE32(b + 4);
}
inline std::uint16_t LoadLE16(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::uint16_t(b[0] | (b[1] << 8));
}
inline std::uint32_t LoadLE32(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}
inline std::uint64_t LoadLE64(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::uint64_t(LoadLE32(b)) | (std::uint64_t(LoadLE32(b + 4)) << 32);
}

inline void StoreBE16(void* p, std::uint16_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v >> 8);
  b[1] = std::uint8_t(v);
}
inline void StoreBE32(void* p, std::uint32_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v >> 24);
  b[1] = std::uint8_t(v >> 16);
  b[2] = std::uint8_t(v >> 8);
  b[3] = std::uint8_t(v);
}
inline void StoreBE64(void* p, std::uint64_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  StoreBE32(b, std::uint32_t(v >> 32));
  StoreBE32(b + 4, std::uint32_t(v));
}
inline void StoreLE16(void* p, std::uint16_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v);
  b[1] = std::uint8_t(v >> 8);
}
inline void StoreLE32(void* p, std::uint32_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(v >> (8 * i));
}
inline void StoreLE64(void* p, std::uint64_t v) {
  StoreLE32(p, std::uint32_t(v));
  StoreLE32(static_cast<std::uint8_t*>(p) + 4, std::uint32_t(v >> 32));
}

inline float LoadBEFloat(const void* p) { return std::bit_cast<float>(LoadBE32(p)); }
inline double LoadBEDouble(const void* p) { return std::bit_cast<double>(LoadBE64(p)); }
inline void StoreBEFloat(void* p, float v) { StoreBE32(p, std::bit_cast<std::uint32_t>(v)); }
inline void StoreBEDouble(void* p, double v) { StoreBE64(p, std::bit_cast<std::uint64_t>(v)); }

// Reverse the bytes of a value in place (for streams whose order is chosen at run time).
inline std::uint16_t ByteSwap16(std::uint16_t v) { return std::uint16_t((v >> 8) | (v << 8)); }
inline std::uint32_t ByteSwap32(std::uint32_t v) { return __builtin_bswap32(v); }
inline std::uint64_t ByteSwap64(std::uint64_t v) { return __builtin_bswap64(v); }

}  // namespace Atlas

namespace Atlas {

// Reverses the order of n bytes in place (n / 2 swaps).
inline void ReverseBytes(void* bytes, std::size_t n) {
  auto* b = static_cast<std::uint8_t*>(bytes);
  for (std::size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    std::uint8_t t = b[i];
    b[i] = b[j - 1];
    b[j - 1] = t;
  }
}

}  // namespace Atlas
