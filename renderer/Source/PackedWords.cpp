// Packing unit values into the bytes of the frame buffers.
#include "renderer/Source/PackedWords.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/RenderScene.h"

std::int32_t To12Bit(float c) {
  // NaN and values below 0 would index the gamma table out of range.
  if (!(c > 0)) return 0;
  return static_cast<std::int32_t>(std::lround(std::min(c, 1.0f) * 4080.0f));
}

std::int32_t Gamma12(std::int32_t value) {
  const GammaTables& g = gRenderScene.gamma;
  if (!g.outputOn || !g.outputReduction) return value;
  return g.outputReduction[std::clamp(value, 0, 4096)];
}

std::uint32_t NextDither(std::uint32_t* seed) {
  if (!gRenderScene.randomDither) return 8;
  *seed = *seed * 1103515245u + 12345u;
  return *seed >> 28;
}

std::uint32_t PackTransmission(const float t[3], std::uint32_t* seed) {
  const std::uint32_t d = NextDither(seed);
  const std::uint8_t b[4] = {255, DitherByte(To12Bit(t[0]), d), DitherByte(To12Bit(t[1]), d),
                             DitherByte(To12Bit(t[2]), d)};
  return PackedWord(b);
}
