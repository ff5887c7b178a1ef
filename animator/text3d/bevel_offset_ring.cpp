/*
 * Builds a bevel loop by merging equal neighbours, shifting each edge sideways and crossing it
 * with its neighbours, then dropping inside-out edges until none is left. What remains gives the
 * ring's corners and the links back to the source points. The corners are appended behind the
 * source points in one list, so a finished loop can serve as the source of another offset. A bevel
 * too wide for its contour ends in an exception instead of a loop.
 */
#include "animator/text3d/bevel_offset_ring.h"

#include <cmath>

namespace Glyphar {

namespace {

// Positive when w turns counter-clockwise from u (y up), and zero when they are parallel.
double Cross(const Point& u, const Point& w) { return u.x * w.y - u.y * w.x; }

// The parameter of m along the edge, on its longer extent.
double ParameterOf(const Bvl_OffsetEdge& e, const Point& m) {
  const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
  // Dividing by the longer extent avoids a near-zero divisor on upright or level edges.
  return std::fabs(dx) > std::fabs(dy) ? (m.x - e.a.x) / dx : (m.y - e.a.y) / dy;
}

// Sets p.tEnd and q.tStart where p meets the edge q after it.
void CrossEdges(Bvl_OffsetEdge& p, Bvl_OffsetEdge& q) {
  const Point dp = Difference(p.b, p.a), dq = Difference(q.b, q.a);
  const double cross = Cross(dp, dq);
  if (std::fabs(cross) >= 1e-8) {
    // Solves p.a + t * dp = q.a + u * dq. With p from (0,0) to (4,0) and q from (3,-1) to (3,3),
    // cross is 16, so t = 12/16 = 0.75 and u = 4/16 = 0.25, both at (3,0).
    const Point aa = Difference(q.a, p.a);
    p.tEnd = Cross(aa, dq) / cross;
    q.tStart = Cross(aa, dp) / cross;
    return;
  }
  // For parallel edges the midpoint of the gap between them is tested: if it lies on p's line, the
  // edges are collinear and meet there.
  const Point m((p.b.x + q.a.x) / 2, (p.b.y + q.a.y) / 2);
  if (std::fabs(Cross(dp, Difference(m, p.a))) >= 1e-8) {
    // Parallel, side by side: p is left inside out, to be removed.
    p.tEnd = p.tStart - 1;
    q.tStart = 0;
    return;
  }
  p.tEnd = ParameterOf(p, m);
  q.tStart = ParameterOf(q, m);
}

}  // namespace

// A loop whose points are all equal shrinks to one point, and an empty loop stays empty.
PointList MergeEqualNeighbours(const PointList& loop) {
  PointList out;
  for (const Point& p : loop)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

Bvl_OffsetRing::Bvl_OffsetRing(const PointList& loop, float distance) : points_(loop) {
  const std::size_t n = points_.size();
  // Fewer than three points make no ring; the first collapse step says so.
  if (n < 3) return;
  const double size = std::fabs(double(distance));
  edges_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Point& from = points_[k];
    const Point& to = points_[(k + 1) % n];
    const Point e = Difference(to, from);
    // The normal is scaled to the distance by dividing by the edge's length, which is why a
    // zero-length edge is not allowed.
    const Point v = Scale(Perpendicular(e, false), size / Length(e));
    Bvl_OffsetEdge& edge = edges_[k];
    edge.a = Point(from.x + v.x, from.y + v.y);
    edge.b = Point(to.x + v.x, to.y + v.y);
    edge.startIndex = std::int32_t(k);
    edge.endIndex = std::int32_t((k + 1) % n);
  }
  // The closing pair goes first so that edge 0 has its tStart before the loop sets its tEnd, which
  // the side-by-side case derives from tStart.
  CrossEdges(edges_[n - 1], edges_[0]);
  for (std::size_t k = 1; k < n; ++k) CrossEdges(edges_[k - 1], edges_[k]);
}

bool Bvl_OffsetRing::CollapseOne() {
  if (edges_.size() < 3) throw Bvl_DegenerateBevelX();
  std::size_t k = 0;
  while (k < edges_.size() && !edges_[k].InsideOut()) ++k;
  if (k == edges_.size()) return false;
  const std::size_t m = edges_.size();
  Bvl_OffsetEdge& prev = edges_[(k + m - 1) % m];
  Bvl_OffsetEdge& next = edges_[(k + 1) % m];
  // Crossing the neighbours anew can turn one of them inside out in its turn, so callers repeat
  // until false comes back. Both references must be used before the erase, which shifts the edges.
  CrossEdges(prev, next);
  // The previous edge takes over the removed edge's source points: if edge 0-1 precedes the
  // removed 1-2, it now ends at 2.
  prev.endIndex = edges_[k].endIndex;
  edges_.erase(edges_.begin() + std::ptrdiff_t(k));
  return true;
}

void Bvl_OffsetRing::RingPoints(PointList& ring) const {
  ring.clear();
  for (const Bvl_OffsetEdge& e : edges_)
    ring.push_back(Point(e.a.x + e.tStart * (e.b.x - e.a.x), e.a.y + e.tStart * (e.b.y - e.a.y)));
}

void Bvl_OffsetRing::Links(std::vector<std::vector<std::int32_t>>& links) const {
  const auto m = std::int32_t(edges_.size()), n = std::int32_t(points_.size());
  std::int32_t c = 0;
  for (const Bvl_OffsetEdge& e : edges_) {
    const std::int32_t next = c == m - 1 ? 0 : c + 1;
    const std::int32_t s = e.startIndex, s1 = (s + 1) % n;
    links.push_back({next, c, s, s1});
    // Repeating the corner makes the quadrilateral a triangle. With five points and four edges,
    // edge 1 running from point 1 to 3 gives [2,1,1,2] and then [2,2,2,3].
    for (std::int32_t j = s1; j != e.endIndex; j = (j + 1) % n) links.push_back({next, next, j, (j + 1) % n});
    c = next;
  }
}

namespace {

Bvl_Loop BevelLoopOver(const PointList& own, float distance) {
  Bvl_Loop loop;
  loop.points = MergeEqualNeighbours(own);
  loop.offsetStart = std::int32_t(loop.points.size());
  Bvl_OffsetRing ring(loop.points, distance);
  while (ring.CollapseOne()) {
  }
  PointList corners;
  ring.RingPoints(corners);
  ring.Links(loop.links);
  // Only the first two entries are ring corners, and those sit behind the source points: with four
  // source points, [1,0,0,1] becomes [5,4,0,1].
  for (auto& link : loop.links) {
    link[0] += loop.offsetStart;
    link[1] += loop.offsetStart;
  }
  loop.points.insert(loop.points.end(), corners.begin(), corners.end());
  return loop;
}

}  // namespace

Bvl_Loop MakeBevelLoop(const Fnt_FlatContour& contour, float distance) {
  return BevelLoopOver(ContourPoints(contour), distance);
}

// The earlier loop's ring, from offsetStart on, is the source here, so the bevel carries on from
// where that one ended.
Bvl_Loop MakeBevelLoop(const Bvl_Loop& loop, float distance) {
  return BevelLoopOver(PointList(loop.points.begin() + loop.offsetStart, loop.points.end()), distance);
}

}  // namespace Glyphar
