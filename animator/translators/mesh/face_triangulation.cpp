/*
 * Turns one polygon in space into triangles over its corner numbers. TriangulateFace finds a plane
 * through the corners, projects them onto it, makes the outline run counter-clockwise, separates
 * holes from the outer loop and hands the result to TriangulatePolygon. Triangles come back in the
 * caller's numbering and winding, and points the triangulation added are mapped back into space.
 * Polygons without a usable plane, or for which no triangles come back, get simple substitutes.
 * OutlineClean2D stands apart from that path and tidies a two-dimensional outline in place.
 */
#include "animator/translators/mesh/face_triangulation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A length or a coordinate difference below this counts as none.
constexpr double kLength = 0.00001;
constexpr double kTurn = 0.000001;
constexpr double kCleanUp = 1e-9;

using D3 = std::array<double, 3>;

D3 Sub(const MeshPoint3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
D3 SubP(const MeshPoint3& a, const MeshPoint3& b) {
  // Converted before subtracting, so that the difference of two floats is not rounded to float
  // first.
  return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 Cross(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Len(const D3& a) { return std::sqrt(Dot(a, a)); }
D3 Scale(const D3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// Twice the signed area of the three points, positive for a left turn: (0,0), (1,0), (1,1) gives
// 1.
double Turn(const TriangulationPoint& prev, const TriangulationPoint& cur, const TriangulationPoint& next) {
  return (cur.x - prev.x) * (next.y - prev.y) - (cur.y - prev.y) * (next.x - prev.x);
}

// A corner with the largest x lies on the outer boundary and cannot be a notch, so the turn there
// tells which way the outline runs. The first one wins a tie.
int MaxXIndex2D(const std::vector<TriangulationPoint>& points) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(points.size()); ++i)
    if (points[i].x > points[best].x) best = i;
  return best;
}

bool Coincide(const TriangulationPoint& a, const TriangulationPoint& b) {
  return std::fabs(a.x - b.x) < kLength && std::fabs(a.y - b.y) < kLength;
}

// Five corners give (0,1,2), (0,2,3), (0,3,4); fewer than three give nothing.
void Fan(int n, std::vector<FaceTriangle>& triangles) {
  for (int i = 2; i < n; ++i) triangles.push_back({0, i - 1, i});
}

}  // namespace

// Builds the frame from the first corner that differs from corner 0 and from a normal summed over
// the later corners. Returns false, with the frame untouched, when the corners coincide, lie on
// one line or have cross products that cancel out.
bool FacePlane(const std::vector<MeshPoint3>& points, FaceFrame& frame) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;
  int k = 1;
  D3 u{};
  for (; k < n; ++k) {
    u = SubP(points[0], points[k]);
    if (Len(u) >= kLength) break;
  }
  if (k >= n) return false;
  u = Scale(u, 1.0 / Len(u));
  const D3 origin{points[k][0], points[k][1], points[k][2]};
  D3 normal{0, 0, 0};
  for (int j = k + 1; j < n; ++j) {
    const D3 d = Sub(points[j], origin);
    const double l = Len(d);
    if (l < kLength) continue;
    const D3 c = Cross(u, Scale(d, 1.0 / l));
    // Summing lets every later corner have its say, so that a collinear or slightly bent start
    // does not decide the plane alone.
    normal = {normal[0] + c[0], normal[1] + c[1], normal[2] + c[2]};
  }
  const double nl = Len(normal);
  if (nl < kLength) return false;
  D3 v = Cross(Scale(normal, 1.0 / nl), u);
  v = Scale(v, 1.0 / Len(v));
  frame.origin = origin;
  frame.u = u;
  frame.v = v;
  frame.w = Cross(u, v);
  return true;
}

// Distance from the plane is dropped, so a bent polygon is flattened.
void FaceProjectTo2D(const std::vector<MeshPoint3>& points, const FaceFrame& frame, TriangulationInput& polygon) {
  polygon.points.clear();
  for (const MeshPoint3& p : points) {
    const D3 d = Sub(p, frame.origin);
    polygon.points.push_back({static_cast<float>(Dot(d, frame.u)), static_cast<float>(Dot(d, frame.v))});
  }
}

bool FaceIsClockwise2D(const TriangulationInput& polygon) {
  const auto& p = polygon.points;
  const int n = static_cast<int>(p.size());
  if (n < 2) return false;
  const int a = MaxXIndex2D(p);
  // Starts at the corner with the largest x and steps past nearly straight corners; the first
  // clear turn decides. With no clear turn the answer is false.
  for (int i = 0; i < n; ++i) {
    const double t = Turn(p[(a + i - 1 + n) % n], p[(a + i) % n], p[(a + i + 1) % n]);
    if (t > kTurn) return false;
    if (t < -kTurn) return true;
  }
  return false;
}

bool FaceIsZeroArea2D(const TriangulationInput& polygon) {
  const auto& p = polygon.points;
  const int n = static_cast<int>(p.size());
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const TriangulationPoint& prev = p[(i + n - 1) % n];
    const TriangulationPoint& cur = p[i];
    const TriangulationPoint& next = p[(i + 1) % n];
    // Adds the cross product of the two edges at each corner. A unit square gives 1 four times, 4
    // in all; points on one line give 0.
    sum += (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
  }
  return std::fabs(sum) < 0.00001;
}

// A keyhole outline runs along a bridge to a hole, around it and back along the same bridge, so
// the ends of the bridge appear twice. Finds such pairs and cuts the run between them out as a
// hole.
void FaceBuildLoops(TriangulationInput& polygon) {
  const int n = static_cast<int>(polygon.points.size());
  if (n == 0) return;
  const int a = MaxXIndex2D(polygon.points);
  std::vector<TriangulationPoint> rotated(n);
  // Rotated to start at an outer corner, so that the run between the two visits to a bridge is the
  // hole and not the outside.
  for (int i = 0; i < n; ++i) rotated[i] = polygon.points[(a + i) % n];
  // The outer loop, in rotated numbering, is 0..n-1.
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Sorting by x brings coincident points close together, so the scan below can stop once x
  // differs by more than the tolerance.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    if (rotated[x].x != rotated[y].x) return rotated[x].x < rotated[y].x;
    return rotated[x].y < rotated[y].y;
  });
  std::vector<std::pair<int, int>> bridges;
  for (int i = 0; i + 1 < n; ++i) {
    const TriangulationPoint& pi = rotated[order[i]];
    for (int j = i + 1; j < n && rotated[order[j]].x - pi.x <= kLength; ++j) {
      if (std::fabs(rotated[order[j]].y - pi.y) >= kLength) continue;
      const int p = std::min(order[i], order[j]), q = std::max(order[i], order[j]);
      // Both ends of the bridge must repeat. With p = 3 and q = 9, points 4 and 8 must coincide
      // too; 4..8 becomes the hole, and 3 and 9 stay outside.
      if (q - p > 2 && p + n - q > 2 && Coincide(rotated[p + 1], rotated[q - 1])) bridges.push_back({p, q});
      break;
    }
  }
  std::sort(bridges.begin(), bridges.end());
  std::vector<int> outer(n);
  std::iota(outer.begin(), outer.end(), 0);
  std::vector<std::vector<int>> holes;
  for (int b = static_cast<int>(bridges.size()) - 1; b >= 0; --b) {
    // Positions in the outer loop as it stands: later bridges are cut
    // already, and they lie after this one, so positions up to q hold.
    const auto [p, q] = bridges[b];
    const auto pos = [&](int entry) {
      return static_cast<int>(std::find(outer.begin(), outer.end(), entry) - outer.begin());
    };
    const int pp = pos(p), pq = pos(q);
    // An end already cut out with another hole is not found and gives the list's size; such a
    // bridge, or one with fewer than two points left between its ends, is passed over.
    if (pp >= static_cast<int>(outer.size()) || pq >= static_cast<int>(outer.size()) || pq - pp < 3) continue;
    holes.emplace_back(outer.begin() + pp + 1, outer.begin() + pq);
    outer.erase(outer.begin() + pp + 1, outer.begin() + pq);
  }
  polygon.outer.clear();
  // Undoes the rotation: with n = 10 and a = 7, entry 5 is corner 2.
  for (int k : outer) polygon.outer.push_back((k + a) % n);
  polygon.holes.clear();
  // Holes were cut from the last bridge to the first; walking backwards restores ascending order.
  for (auto it = holes.rbegin(); it != holes.rend(); ++it) {
    std::vector<std::int32_t> hole;
    for (int k : *it) hole.push_back((k + a) % n);
    polygon.holes.push_back(hole);
  }
}

void TriangulateFace(std::vector<MeshPoint3>& points, std::vector<FaceTriangle>& triangles) {
  triangles.clear();
  const int n = static_cast<int>(points.size());
  if (n < 3) return;
  FaceFrame frame;
  if (!FacePlane(points, frame)) {
    Fan(n, triangles);
    return;
  }
  TriangulationInput polygon;
  FaceProjectTo2D(points, frame, polygon);
  const bool reversed = FaceIsClockwise2D(polygon);
  // Must come before FaceBuildLoops, whose loops are indices into these points. The square (0,0),
  // (1,0), (1,1), (0,1) in the xy plane projects to (1,0), (0,0), (0,1), (1,1), which runs
  // clockwise and is reversed here.
  if (reversed) ReversePolygonOrder(polygon.points);
  FaceBuildLoops(polygon);
  TriangulationOutput output;
  TriangulatePolygon(polygon, output, false);
  if (output.triangles.empty()) {
    if (FaceIsZeroArea2D(polygon)) {
      // Gives n - 2 triangles without area, as many as a fan would have; five corners give
      // (0,1,0), (0,2,0), (0,3,0).
      for (int j = 1; j <= n - 2; ++j) triangles.push_back({0, j, 0});
    } else {
      Fan(n, triangles);
    }
    return;
  }
  // The first n output points are the corners the caller already has; only those after them are
  // new.
  for (std::size_t i = n; i < output.points.size(); ++i) {
    const TriangulationPoint& q = output.points[i];
    const D3 p{frame.origin[0] + q.x * frame.u[0] + q.y * frame.v[0],
               frame.origin[1] + q.x * frame.u[1] + q.y * frame.v[1],
               frame.origin[2] + q.x * frame.u[2] + q.y * frame.v[2]};
    points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  // The triangulator winds every triangle counter-clockwise in the plane;
  // an outline that ran clockwise there gets its triangles turned back, so
  // that they face the way the polygon faced.
  for (FaceTriangle t : output.triangles) {
    if (reversed) {
      for (std::int32_t& k : t)
        if (k < n) k = n - 1 - k;
      std::swap(t[1], t[2]);
    }
    triangles.push_back(t);
  }
}

void OutlineClean2D(std::vector<TriangulationPoint>& points) {
  if (points.size() < 2) return;
  if (Coincide(points.back(), points.front())) points.pop_back();
  std::vector<TriangulationPoint> kept{points.front()};
  const std::size_t n = points.size();
  for (std::size_t i = 1; i < n; ++i) {
    const TriangulationPoint& p = points[i];
    const TriangulationPoint& s = points[(i + 1) % n];
    const TriangulationPoint& k = kept.back();
    // Measured from the last kept point, so a run of collinear points shrinks step by step. A
    // duplicate of that point gives 0 and goes as well. The first point is kept without a test.
    const double cross = (p.x - k.x) * (s.y - p.y) - (p.y - k.y) * (s.x - p.x);
    if (std::fabs(cross) >= kCleanUp) kept.push_back(p);
  }
  points = std::move(kept);
  const int m = static_cast<int>(points.size());
  if (m < 3) return;
  const int a = MaxXIndex2D(points);
  if (Turn(points[(a + m - 1) % m], points[a], points[(a + 1) % m]) <= 0) ReversePolygonOrder(points);
}

void ReversePolygonOrder(std::vector<TriangulationPoint>& points) { std::reverse(points.begin(), points.end()); }

void ReversePointOrder12(std::vector<MeshPoint3>& points) { std::reverse(points.begin(), points.end()); }
