#pragma once
// RGBA pixels as the PNG bytes a texture continuation holds.
#include <cstdint>
#include <vector>

#include "animator/interchange/u3d/u3d_result.h"

namespace U3D {

// Rows in the order given, four bytes a pixel; 2 when memory runs out.
Result EncodePng(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>* out);

}  // namespace U3D
