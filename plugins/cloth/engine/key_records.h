#pragma once
// Six-word key records: the corner records of the mesh write-back are
// ordered by them and compared whole.
#include <cstdint>
#include <cstring>

struct MeshCorner {
  // Vertex index + 1, then the value index + 1 in the normal, texture,
  // colour and blur maps (0 for an absent map), then 0.  Indices, never
  // addresses, so the order is the same in every run.
  std::uint32_t words[6];
};
static_assert(sizeof(MeshCorner) == 24);

inline void ZeroBlock24(void* record) { std::memset(record, 0, 24); }

// -1, 0 or 1 at the first differing word, compared unsigned.
inline int CompareKey6(const void* a, const void* b) {
  const auto* x = static_cast<const std::uint32_t*>(a);
  const auto* y = static_cast<const std::uint32_t*>(b);
  for (int i = 0; i < 6; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}
