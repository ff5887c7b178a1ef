#pragma once
// A region box under a world matrix, projected into a view, against a
// selection rectangle: mode 0 when they meet, 1 when it lies inside.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/math/matrix4.h"

struct RegionBox;
struct ViewRecord;

bool RegionInWindowRect(ViewRecord* view, const Atlas::Matrix4& world, const RegionBox& region, const FWRect& rect,
                        std::int32_t mode);
// The product of the extents of the region moved by the matrix.
double RegionVolumeUnder(const RegionBox& region, const Atlas::Matrix4& matrix);
