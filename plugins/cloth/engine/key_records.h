#pragma once
// Six-word key records: the corner records of the mesh write-back are
// ordered by them and compared whole.
#include <cstdint>

#include "plugins/cloth/collision/key6.h"

struct MeshCorner {
  // Vertex index + 1, then the value index + 1 in the normal, texture,
  // colour and blur maps (0 for an absent map), then 0.  Indices, never
  // addresses, so the order is the same in every run.
  std::uint32_t words[6];
};
static_assert(sizeof(MeshCorner) == 24);
