#pragma once
// The parameter block of the surface test shader: a block of another size
// leaves the defaults.
#include <cstdint>

struct SurfaceShaderParameters {
  std::uint32_t rewrite = 1;  // 0: the surface is left as handed in everywhere
  // Not 0: the shader moves its point to (moved, moved, moved) and answers
  // an opacity of 0.5, so that the background is drawn there.
  float moved = 0;
};
