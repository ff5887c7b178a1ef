#include "renderer/Source/GI/PointGI.h"

#include <cstddef>

PointSizesGI gPointSizes{};

namespace {

constexpr std::uint32_t RoundTo8(std::uint32_t n) { return (n + 7) & ~7u; }

}  // namespace

bool SetDataSize(std::int32_t oversampling, bool glossy) {
  const std::uint32_t o = static_cast<std::uint32_t>(oversampling < 1 ? 1 : oversampling);
  PointSizesGI& s = gPointSizes;
  s.maskBytes = (o * o + 7) / 8;
  s.maskOffset = sizeof(CRPoint) + (glossy ? 3 * sizeof(float) : 0);
  // Records follow each other in a line's blocks: keep their pointers aligned.
  s.point = RoundTo8(s.maskOffset + s.maskBytes);
  s.coverage = RoundTo8(std::uint32_t(offsetof(CAPoint, position)) + s.maskBytes);
  return glossy;
}
