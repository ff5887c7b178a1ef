#pragma once
// Stand-ins for the stages around the render loop that are not built yet:
// the one-bit conversion of the third pass.  They record what the loop
// handed them.
#include <cstdint>

struct ShadeContext;

struct RenderLoopDouble {
  // One-bit conversions of a band (the pixels are left as shaded).
  int monoConversions = 0;
};
extern RenderLoopDouble gLoop;
