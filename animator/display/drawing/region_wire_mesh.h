#pragma once
// A wire mesh of a region's box: its corners and the points that cut each
// edge into equal segments, with a line list of index pairs, so that a
// deformer moving the points bends the edges and not only the corners.
#include <cstdint>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/region_box.h"

// Replaces `lines` and `points`: a volume gives 12 edges, a plane 4, a line
// 1, each of `segments` lines; a point gives one point and no line; an empty
// region nothing.  False, both emptied, for a segment count below 1.
bool RegionBuildWireMesh(const RegionBox& region, std::int32_t segments, std::vector<std::int32_t>* lines,
                         VertexList* points);
