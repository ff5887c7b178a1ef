/*
 * Builds a wire drawing of a region's box in two passes: first the corners that exist, then the
 * edges between them, cut into segments. The first pass records where each corner landed in the
 * point list, and the second joins corners through those numbers, so edges that meet share a
 * point.
 */
#include "animator/display/drawing/region_wire_mesh.h"

#include "animator/display/drawing/region.h"

bool RegionBuildWireMesh(const RegionBox& region, std::int32_t segments, std::vector<std::int32_t>* lines,
                         VertexList* points) {
  lines->clear();
  points->Resize(0);
  if (segments < 1) return false;
  if (region.kind < 0) return true;
  double lo[3], hi[3];
  RegionGetOrigin(region, lo);
  RegionGetFarCorner(region, hi);
  // Corner c takes the far value on axis k when bit k of c is set; an axis
  // without extent keeps only its one value, so no corner repeats.
  bool extent[3];
  for (int k = 0; k < 3; ++k) extent[k] = hi[k] != lo[k];
  std::int32_t cornerIndex[8];
  for (int c = 0; c < 8; ++c) {
    cornerIndex[c] = -1;
    bool valid = true;
    for (int k = 0; k < 3; ++k)
      if ((c >> k & 1) && !extent[k]) valid = false;
    if (!valid) continue;
    const double p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
    cornerIndex[c] = points->Count();
    points->PushBack(p);
  }
  for (int c = 0; c < 8; ++c) {
    if (cornerIndex[c] < 0) continue;
    for (int k = 0; k < 3; ++k) {
      // Setting a clear bit leads from an edge's low corner to its high one, so each edge is met
      // once.
      const int d = c | 1 << k;
      if (d == c || cornerIndex[d] < 0) continue;
      std::int32_t previous = cornerIndex[c];
      for (std::int32_t s = 1; s <= segments; ++s) {
        // The last step ends on the existing corner: a volume in 2 segments has 8 + 12 points and
        // 24 lines.
        std::int32_t next = cornerIndex[d];
        if (s < segments) {
          double p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
          p[k] = lo[k] + (hi[k] - lo[k]) * double(s) / double(segments);
          next = points->Count();
          points->PushBack(p);
        }
        lines->push_back(previous);
        lines->push_back(next);
        previous = next;
      }
    }
  }
  return true;
}
