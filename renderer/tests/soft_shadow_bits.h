#pragma once
// FNV-1a hashes of what a soft-shadow point's sampling leaves, for the
// tests that hold the sampler to its bits, and the light frame they share.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/Source/LightRec.h"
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

// Turns the light to shine along +y from the origin (its Z axis +y, its Y
// axis -z), in white.
inline void AimAlongY(LightRec* light) {
  const double m[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) light->matrix[0].m[r][c] = light->matrix[1].m[r][c] = m[r][c];
  light->direction[0] = 0, light->direction[1] = -1, light->direction[2] = 0;
  for (float& c : light->colour) c = 1;
}
