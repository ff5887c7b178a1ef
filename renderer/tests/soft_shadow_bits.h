#pragma once
// FNV-1a hashes of what a soft-shadow point's sampling leaves, for the
// tests that hold the sampler to its bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/SoftShadowPoint.h"

// FNV-1a, continued over n more bytes.
inline std::uint32_t BytesHash(std::uint32_t h, const void* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const std::uint8_t*>(bytes)[i]) * 16777619u;
  return h;
}

// The diffuse and second sums of the record: each one's count, colour and
// direction.
inline std::uint32_t SumsHash(std::uint32_t h, const CLightSoftShadowRec& r) {
  for (const SoftShadowAccum* a : {&r.mAccDiffuse, &r.mAccSecond}) {
    h = BytesHash(h, &a->count, sizeof a->count);
    h = BytesHash(h, a->colour, sizeof a->colour);
    h = BytesHash(h, a->direction, sizeof a->direction);
  }
  return h;
}

// The widths of lanes the processor has, widest first, for the tests that
// hold every width to the same bits (their fixtures put the widest back).
inline std::vector<CellLaneWidth> CellLaneWidths() {
  std::vector<CellLaneWidth> widths;
  for (const CellLaneWidth w : {CellLaneWidth::k8, CellLaneWidth::k4, CellLaneWidth::k2})
    if (w <= WidestCellLanes()) widths.push_back(w);
  return widths;
}
