/*
 * Keeps one process-wide version query, which callers can swap, and turns a codec's spatial
 * quality into a percentage.
 */
#include "base/movie/mov_session.h"

#include <algorithm>
#include <cmath>

namespace Atlas {

namespace {

bool OwnVersion(std::uint32_t* answer) {
  *answer = kMov_LayerVersion;
  return true;
}

Mov_VersionQuery gQuery = OwnVersion;

}  // namespace

bool Mov_AskVersion(std::uint32_t* answer) { return gQuery(answer); }

void Mov_SetVersionQuery(Mov_VersionQuery query) { gQuery = query ? query : OwnVersion; }

std::int32_t Mov_QualityPercent(std::int32_t spatialQuality) {
  // 512 gives exactly 50; 0 would round to 0 and is raised to 1.
  const auto quality = std::int32_t(std::lround(double(spatialQuality) * 100.0 / 1024.0));
  return std::clamp(quality, 1, 100);
}

}  // namespace Atlas
