#pragma once

#include <cstdint>

// An axis-aligned extent: the bounds of a model, the region of an effector,
// a texture projection's reference box. Copied by value. The groups
// subsystem owns the operations on it (GroupsServices).
struct RegionBox {
  uint32_t flags = 0;  // bits 0-2: the x, y, z extent is zero
  int32_t kind = -1;   // -1 empty, 0 point, 1 line, 2 plane, 3 volume
  int32_t value = 0;   // 16-bit value given at initialisation
  float corners[8][3] = {};  // corner 0 is the minimum corner
};
