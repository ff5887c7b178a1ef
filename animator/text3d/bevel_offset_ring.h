#pragma once
// The offset copy of a closed point loop for a bevel: every edge shifted
// sideways by a distance, neighbouring shifted edges crossed to find the
// ring's corners, edges the shift turns inside out removed one at a time, and
// the quadrilaterals and triangles that join the ring to the loop.
#include <cstdint>
#include <vector>

#include "animator/text3d/glyph_outline.h"

namespace Glyphar {

class Bvl_ExceptionX {
 public:
  virtual ~Bvl_ExceptionX() = default;
};

// Fewer than three edges are left: the bevel is wider than the contour.
class Bvl_DegenerateBevelX : public Bvl_ExceptionX {};

struct Bvl_OffsetEdge {
  Point a, b;           // the shifted edge
  double tStart = 0;    // on a-b, the crossing with the previous edge
  double tEnd = 0;      // on a-b, the crossing with the next edge
  std::int32_t startIndex = 0;
  std::int32_t endIndex = 0;  // after removals, the end of the run it stands for

  bool InsideOut() const { return tEnd < tStart; }
};

class Bvl_OffsetRing {
 public:
  // A counter-clockwise loop (y up) is shifted inwards, a clockwise one
  // outwards, by |distance|.  The loop must have no zero-length edge.
  Bvl_OffsetRing(const PointList& loop, float distance);

  // Removes the first inside-out edge; false when there is none.  Raises
  // Bvl_DegenerateBevelX when fewer than three edges are left.
  bool CollapseOne();
  // One corner per edge.
  void RingPoints(PointList& ring) const;
  // Appends [c', c, s, s'] per edge (ring corners, then source points), and a
  // fan [c', c', j, j + 1] for every source point a removed edge left.
  void Links(std::vector<std::vector<std::int32_t>>& links) const;

  const std::vector<Bvl_OffsetEdge>& Edges() const { return edges_; }

 private:
  std::vector<Bvl_OffsetEdge> edges_;
  PointList points_;
};

// The loop without consecutive equal points (the closing pair included),
// which have no edge normal.
PointList MergeEqualNeighbours(const PointList& loop);

}  // namespace Glyphar
