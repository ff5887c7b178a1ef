/*
 * Copies, fills and reverses raw bytes, and sorts records of any size in place. The sort keeps a
 * heap whose largest record is first, and moves that record behind the shrinking heap until
 * everything is in order. Records are swapped byte by byte, so they must tolerate being moved that
 * way.
 */
#include "renderer/services/memory/ByteUtils.h"

#include <cstring>

#include "base/byte_order.h"

void CopySmallBlockForwards(const void* source, void* destination, std::uint64_t n) {
  const auto* s = static_cast<const unsigned char*>(source);
  auto* d = static_cast<unsigned char*>(destination);
  // Units of 4 or 2 bytes, each moved through a register, so a destination
  // below an overlapping source reads every unit before it is overwritten.
  std::uint64_t unit = n % 4 == 0 ? 4 : n % 2 == 0 ? 2 : 1;
  for (std::uint64_t i = 0; i < n; i += unit) {
    // Source and destination units may overlap each other, which a direct memcpy does not allow.
    unsigned char tmp[4];
    std::memcpy(tmp, s + i, unit);
    std::memcpy(d + i, tmp, unit);
  }
}

void ZeroMem(void* address, std::uint64_t n) { std::memset(address, 0, n); }

void FillMem(void* address, std::uint64_t n, std::uint32_t value) {
  unsigned char pattern[4];
  std::memcpy(pattern, &value, 4);
  auto* d = static_cast<unsigned char*>(address);
  // A length that is no multiple of 4 ends inside the pattern: 6 bytes take pattern bytes 0, 1, 2,
  // 3, 0, 1.
  for (std::uint64_t i = 0; i < n; ++i) d[i] = pattern[i % 4];
}

void ReverseField(void* address, std::int32_t n) {
  // The test also stops negative lengths, which would become huge as size_t.
  if (n > 1) Atlas::ReverseBytes(address, std::size_t(n));
}

namespace {

struct HeapSort {
  unsigned char* base;
  std::uint64_t size;
  int (*compare)(const void*, const void*);

  unsigned char* At(std::uint64_t i) const { return base + (i - 1) * size; }  // 1-based
  bool Less(std::uint64_t a, std::uint64_t b) const { return compare(At(a), At(b)) < 0; }
  void Swap(std::uint64_t a, std::uint64_t b) const {
    unsigned char* x = At(a);
    unsigned char* y = At(b);
    for (std::uint64_t k = 0; k < size; ++k) {
      unsigned char t = x[k];
      x[k] = y[k];
      y[k] = t;
    }
  }
  // Needs both subtrees of i to be heaps within 1..ir already. The larger child, at 2i or 2i + 1,
  // moves up until the record is no smaller than its children.
  void SiftDown(std::uint64_t i, std::uint64_t ir) const {
    std::uint64_t j = 2 * i;
    while (j <= ir) {
      if (j < ir && Less(j, j + 1)) ++j;
      if (!Less(i, j)) break;
      Swap(i, j);
      i = j;
      j = 2 * j;
    }
  }
};

}  // namespace

void qsort_ii(void* base, std::uint64_t count, std::uint64_t size, int (*compare)(const void*, const void*)) {
  // A single record would take ir from 1 to 0, past the exit test below.
  if (count < 2) return;
  HeapSort h{static_cast<unsigned char*>(base), size, compare};
  // Records after count / 2 have no children, so building starts there and works back to the root.
  for (std::uint64_t l = count / 2; l >= 1; --l) h.SiftDown(l, count);
  for (std::uint64_t ir = count;;) {
    h.Swap(1, ir);
    if (--ir == 1) break;
    h.SiftDown(1, ir);
  }
}
