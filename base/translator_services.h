#pragma once
// Two small functions of the model translators that the base library and the
// framework share: the point order of mesh import and the conversion of the
// framework's modifier word into the host API's modifier set.
#include <cstdint>

// Three-way order of two points of three floats: the same pointer gives 0,
// otherwise ascending on x, then y, then z.
int MeshPointsCompare(const float* a, const float* b);

// Host-API modifier bits: 1 Shift (0x0200), 2 and 16 the context modifier
// (0x1000), 4 Control (0x0100), 8 Alt (0x0800); other bits are ignored.
std::uint32_t PlatformModifierFlags(std::uint16_t modifiers);
