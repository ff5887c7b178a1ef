#pragma once
// The four 64 x 64 tables of the material preview ball, computed at build
// time by the resource compiler from the ball's geometry:
//
//   resource 'ALPH' 0 { sphere }
//
// Entry x·64 + y belongs to column x, row y.  The ball is a sphere of radius
// 28 around pixel (31, 31), seen from the front and lit from the upper left
// front.  'ALPH': coverage 0..255 of each pixel (16 samples); 'MRRR': the
// brightness of a sky-over-ground environment seen in the ball; 'NORM': the
// facing ratio (the normal's z) as 0..16384; 'HILI': the highlight base, the
// cosine between the normal and the half vector, as 0..32766.  The 16-bit
// tables are big-endian.
#include <cstdint>
#include <vector>

#include "base/files/resource_source.h"
#include "base/fourcc.h"

inline constexpr int kShadeTableSide = 64;
inline constexpr int kShadeTableEntries = kShadeTableSide * kShadeTableSide;
inline constexpr Atlas::FourCC kShadeCoverageType = Atlas::MakeFourCC("ALPH");
inline constexpr Atlas::FourCC kShadeMirrorType = Atlas::MakeFourCC("MRRR");
inline constexpr Atlas::FourCC kShadeEdgeType = Atlas::MakeFourCC("NORM");
inline constexpr Atlas::FourCC kShadeHighlightType = Atlas::MakeFourCC("HILI");

// The table's bytes; empty for another type.
std::vector<std::uint8_t> ShadeTableBytes(Atlas::FourCC type);

void RegisterShadeTableEncoders(Atlas::ResourceEncoderRegistry& registry);
