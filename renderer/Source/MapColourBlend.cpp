/*
 * Composites one colour over another in place, capping the incoming alpha at 1; a NaN alpha fails
 * the test and changes nothing.
 */
#include "renderer/Source/MapColourBlend.h"

#include <algorithm>

void BlendMapColour(float colour[4], const float result[4], std::uint32_t flags) {
  const float a = std::min(result[0], 1.0f);
  if (!(a > 0)) return;
  float c[3] = {result[1], result[2], result[3]};
  if (flags & 0x1000) c[0] = c[1] = c[2] = 0.299f * result[1] + 0.587f * result[2] + 0.114f * result[3];
  for (int k = 0; k < 3; ++k) colour[k + 1] = a * c[k] + (1 - a) * colour[k + 1];
  colour[0] = a + (1 - a) * colour[0];
}
