/*
 * Builds the triangle and quad strips for bevels and sides. A bevel strip samples one curved
 * column per link and stitches neighbouring columns into a closed band. A side strip lays two
 * positions per point, one at each depth, and first gives each point one normal; sharp turns then
 * get a second one. A loop side builds its strips first and only afterwards blends the normals
 * where one strip ends and the next begins, because that step relies on the strips' base corner
 * layout.
 */
#include "animator/text3d/strip_mesh.h"

#include <algorithm>
#include <cmath>

#include "animator/text3d/outline_sampling.h"

namespace Glyphar {

namespace {

// A zero vector (an edge of length 0 in a ring a collapse left) stays zero
// rather than becoming a normal of NaNs.
Bvl_Point Unit(const Bvl_Point& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l == 0) return v;
  return {v.x / l, v.y / l, v.z / l};
}

Bvl_Point Minus(const Bvl_Point& a, const Bvl_Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Bvl_Point CrossProduct(const Bvl_Point& a, const Bvl_Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Near(const Bvl_Point& a, const Bvl_Point& b) {
  return std::fabs(a.x - b.x) < 1e-8 && std::fabs(a.y - b.y) < 1e-8 && std::fabs(a.z - b.z) < 1e-8;
}

// The unit normal on the left of a direction in the plane.
Bvl_Point LeftNormal(const Point& d) { return Unit({-d.y, d.x, 0}); }

// Opposite unit normals cancel to a zero vector here, which Unit leaves at zero.
Bvl_Point UnitMean(const Bvl_Point& a, const Bvl_Point& b) {
  return Unit({(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2});
}

Point Planar(const Bvl_Point& p) { return Point(p.x, p.y); }

}  // namespace

double TurnAngle(const Point& u, const Point& w) {
  // Rounding can push the cosine of parallel directions just past 1, where acos would give NaN,
  // hence the clamp.
  const double c = std::clamp((u.x * w.x + u.y * w.y) / (Length(u) * Length(w)), -1.0, 1.0);
  return std::acos(c) * 57.29577951308232;
}

Bvl_ProfileStrip::Bvl_ProfileStrip(const Bvl_Loop& loop, float depthA, float depthB, bool, double,
                                   std::uint16_t stepCount) {
  Build(loop, depthA, depthB, stepCount, false);
}

Bvl_ProfileStrip::Bvl_ProfileStrip(const Bvl_Loop& loop, float depthA, float depthB, bool, double,
                                   std::uint16_t stepCount, bool profileFlag) {
  Build(loop, depthA, depthB, stepCount, profileFlag);
  if (!profileFlag)
    for (IndexList& face : faces) std::reverse(face.begin(), face.end());
}

void Bvl_ProfileStrip::Build(const Bvl_Loop& loop, float depthA, float depthB, std::uint16_t stepCount,
                             bool profileFlag) {
  const int steps = int(stepCount) + 1;
  const double a = depthA, b = depthB;
  const std::size_t linkCount = loop.links.size();
  positions.clear();
  normals.clear();
  for (const IndexList& link : loop.links) {
    const Point& outline = loop.points[std::size_t(link[3])];
    const Point& ring = loop.points[std::size_t(link[0])];
    const Bvl_Point p0{outline.x, outline.y, a}, p2{ring.x, ring.y, b};
    // The control point decides the bulge: with the flag clear the curve first moves across to the
    // ring and then in depth, with it set the other way round.
    const Bvl_Point c = profileFlag ? Bvl_Point{outline.x, outline.y, b} : Bvl_Point{ring.x, ring.y, a};
    // g is perpendicular to the plane of the profile, so crossing the tangent with it gives a
    // normal within that plane. With the flag clear, outline (0,0), ring (1,0) and depths 0 to 1,
    // g is (0,-1,0), and the normal swings from (0,0,-1) at the outline to (1,0,0) at the ring.
    const Bvl_Point g = CrossProduct(Minus(c, p2), Minus(c, p0));
    const double sign = profileFlag ? -1 : 1;
    for (int k = 0; k <= steps; ++k) {
      const double t = double(k) / steps;
      positions.push_back({BezierQuadratic(t, p0.x, c.x, p2.x), BezierQuadratic(t, p0.y, c.y, p2.y),
                           BezierQuadratic(t, p0.z, c.z, p2.z)});
      // When the control point falls on an end, as when ring and outline coincide, g is zero and
      // gives no direction, so a fixed axis stands in.
      if (Near(p0, c)) {
        normals.push_back({0, sign, 0});
      } else if (Near(p2, c)) {
        normals.push_back({0, 0, sign});
      } else {
        const Bvl_Point d{BezierQuadraticDerivative(t, p0.x, c.x, p2.x), BezierQuadraticDerivative(t, p0.y, c.y, p2.y),
                          BezierQuadraticDerivative(t, p0.z, c.z, p2.z)};
        const Bvl_Point n = Unit(CrossProduct(d, g));
        normals.push_back({sign * n.x, sign * n.y, sign * n.z});
      }
    }
  }
  corners.clear();
  for (std::size_t i = 0; i < positions.size(); ++i) corners.emplace_back(std::int32_t(i), std::int32_t(i));
  faces.clear();
  const auto height = std::int32_t(steps + 1);
  for (std::size_t k = 0; k < linkCount; ++k) {
    const std::int32_t A = std::int32_t(k) * height, B = std::int32_t((k + 1) % linkCount) * height;
    for (std::int32_t i = 0; i < steps; ++i) {
      // Links that share a ring corner make columns that meet at their last sample; a quad there
      // would have two equal points, so a triangle closes the fan.
      if (Near(positions[std::size_t(B + i + 1)], positions[std::size_t(A + i + 1)]))
        faces.push_back({A + i + 1, B + i, A + i});
      else
        faces.push_back({A + i + 1, B + i + 1, B + i, A + i});
    }
  }
}

Mod_SideStrip::Mod_SideStrip(const PointList& q, float depthA, float depthB, bool smooth, double smoothingAngle) {
  const std::size_t m = q.size();
  for (const Point& p : q) {
    positions.push_back({p.x, p.y, double(depthA)});
    positions.push_back({p.x, p.y, double(depthB)});
  }
  // A run of fewer than two points keeps its positions but has no corners or faces, and its
  // baseNormalCount stays 0, which SmoothSeams uses to skip it.
  if (m < 2) return;
  normals.push_back(LeftNormal(Difference(q[1], q[0])));
  for (std::size_t k = 1; k + 1 < m; ++k)
    normals.push_back(UnitMean(LeftNormal(Difference(q[k], q[k - 1])), LeftNormal(Difference(q[k + 1], q[k]))));
  normals.push_back(LeftNormal(Difference(q[m - 1], q[m - 2])));
  baseNormalCount = std::int32_t(m);
  for (std::size_t k = 0; k < m; ++k) {
    corners.emplace_back(std::int32_t(2 * k), std::int32_t(k));
    corners.emplace_back(std::int32_t(2 * k + 1), std::int32_t(k));
  }
  for (std::int32_t k = 0; k + 1 < std::int32_t(m); ++k) faces.push_back({2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2});
  if (!smooth) return;
  std::vector<std::pair<std::int32_t, std::int32_t>> noted;
  for (std::int32_t k = 1; k + 1 < std::int32_t(m); ++k) {
    const auto at = [&](std::int32_t corner) { return Planar(Position(corner)); };
    const Point u = Difference(at(2 * k), at(2 * k - 2)), w = Difference(at(2 * k + 2), at(2 * k));
    if (TurnAngle(u, w) <= smoothingAngle) continue;
    // A sharp point keeps its two corners for the face before it, and two extra corners serve the
    // face after it. For five points, the first crease at k = 1 has K = 5 and D = 10: corners 2
    // and 3 take normal 5, corners 10 and 11 take normal 6, and face 1 becomes {5, 4, 11, 10},
    // with its winding unchanged.
    const auto K = std::int32_t(normals.size());
    normals.push_back(LeftNormal(u));
    normals.push_back(LeftNormal(w));
    corners[std::size_t(2 * k)].second = K;
    corners[std::size_t(2 * k + 1)].second = K;
    const auto D = std::int32_t(corners.size() + noted.size());
    noted.emplace_back(corners[std::size_t(2 * k + 1)].first, K + 1);
    noted.emplace_back(corners[std::size_t(2 * k)].first, K + 1);
    faces[std::size_t(k)] = {2 * k + 3, 2 * k + 2, D + 1, D};
  }
  corners.insert(corners.end(), noted.begin(), noted.end());
}

namespace {

// Relies on a point's two base corners being adjacent: the first match and its successor are the
// two depths of one end point. The old normal stays in the list so that other indices hold.
void UseNormal(Mod_SideStrip& strip, std::int32_t oldNormal, const Bvl_Point& normal) {
  const auto index = std::int32_t(strip.normals.size());
  strip.normals.push_back(normal);
  for (std::size_t c = 0; c < strip.corners.size(); ++c) {
    if (strip.corners[c].second != oldNormal) continue;
    strip.corners[c].second = index;
    if (c + 1 < strip.corners.size()) strip.corners[c + 1].second = index;
    return;
  }
}

Point LastDirection(const Mod_SideStrip& s) {
  const std::int32_t m = s.baseNormalCount;
  return Difference(Planar(s.positions[std::size_t(2 * (m - 1))]), Planar(s.positions[std::size_t(2 * (m - 2))]));
}

Point FirstDirection(const Mod_SideStrip& s) { return Difference(Planar(s.positions[2]), Planar(s.positions[0])); }

}  // namespace

Mod_LoopSide::Mod_LoopSide(const Fnt_FlatContour& contour, float depthA, float depthB, bool smooth,
                           double smoothingAngle) {
  for (const PointList& piece : contour.pieces) items.emplace_back(piece, depthA, depthB, smooth, smoothingAngle);
  SmoothSeams(smooth, smoothingAngle);
}

Mod_LoopSide::Mod_LoopSide(const Bvl_Loop& loop, float depthA, float depthB, bool smooth, double smoothingAngle) {
  PointList ring(loop.points.begin() + loop.offsetStart, loop.points.end());
  // Repeating the first point makes the strip include the closing edge.
  if (!ring.empty()) ring.push_back(ring.front());
  items.emplace_back(ring, depthA, depthB, smooth, smoothingAngle);
  SmoothSeams(smooth, smoothingAngle);
}

void Mod_LoopSide::SmoothSeams(bool smooth, double smoothingAngle) {
  const std::size_t n = items.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The strip before the first is the last, so the loop closes; with a single strip, p and q are
    // the same object and its end is blended with its own start.
    Mod_SideStrip& p = items[(k + n - 1) % n];
    Mod_SideStrip& q = items[k];
    if (p.baseNormalCount < 2 || q.baseNormalCount < 2) continue;
    const Point u = LastDirection(p), w = FirstDirection(q);
    if (smooth && TurnAngle(u, w) > smoothingAngle) continue;
    const Bvl_Point seam = UnitMean(LeftNormal(u), LeftNormal(w));
    UseNormal(p, p.baseNormalCount - 1, seam);
    UseNormal(q, 0, seam);
  }
}

}  // namespace Glyphar
