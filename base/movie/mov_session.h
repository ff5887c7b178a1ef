#pragma once
// The movie library's stand-in for the system's media layer: a session with
// a version answer in the layout of the system's version query (the version
// in the high 16 bits).  Tests replace the query.
#include <cstdint>

namespace Atlas {

// The library's own answer: version 7.1.
inline constexpr std::uint32_t kMov_LayerVersion = 0x07108000u;

// Answers the version, or false when the layer is not there.
using Mov_VersionQuery = bool (*)(std::uint32_t* answer);
bool Mov_AskVersion(std::uint32_t* answer);
// Null puts the library's own query back.
void Mov_SetVersionQuery(Mov_VersionQuery query);

// Quality 1..100 of a spatial quality 0..1024 (codecNormalQuality 512).
std::int32_t Mov_QualityPercent(std::int32_t spatialQuality);

}  // namespace Atlas
