#include "animator/interchange/fbx/import/fbx_surface_tessellation.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "animator/display/surface/nurbs_surface.h"
#include "animator/display/surface/nurbs_tessellators.h"
#include "animator/display/vertex/vertex_list.h"

using Atlas::FbxSurface;

namespace {

// Samples of one direction at most, and of the whole grid: finer than any
// display shows, and what one group can hold.
constexpr std::int64_t kMaxSamplesAcross = 1025;
constexpr std::int64_t kMaxSamples = std::int64_t(1) << 20;

using Point = std::array<double, 4>;

// Knots with the first `order` at 0 and the last `order` at the span count,
// one apart between: the clamped uniform vector.
std::vector<double> ClampedKnots(int order, int count) {
  std::vector<double> knots;
  for (int i = 0; i < order; ++i) knots.push_back(0);
  for (int i = 1; i <= count - order; ++i) knots.push_back(i);
  for (int i = 0; i < order; ++i) knots.push_back(count - order + 1);
  return knots;
}

// Bezier segments joined end to end: every interior knot of multiplicity
// order - 1.
std::vector<double> BezierKnots(int order, int segments) {
  std::vector<double> knots(std::size_t(order), 0.0);
  for (int s = 1; s < segments; ++s) knots.insert(knots.end(), std::size_t(order - 1), double(s));
  knots.insert(knots.end(), std::size_t(order), double(segments));
  return knots;
}

// The domain [knot order - 1, knot count] moved onto [0, 1], where the grid
// samples it.
void Normalise(std::vector<double>& knots, int order, int count) {
  const double lo = knots[std::size_t(order - 1)], hi = knots[std::size_t(count)];
  for (double& k : knots) k = (k - lo) / (hi - lo);
}

int SpansOf(const std::vector<double>& knots, int order, int count) {
  int spans = 0;
  for (int i = order - 1; i < count; ++i) spans += knots[std::size_t(i + 1)] > knots[std::size_t(i)] ? 1 : 0;
  return std::max(spans, 1);
}

// A cardinal (Catmull-Rom) run of points as the Bezier run through them:
// each inner point's tangent is half its neighbours' difference, the ends'
// the difference to their one neighbour.
std::vector<Point> CardinalToBezier(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  auto tangent = [&](std::size_t i) {
    const Point& a = p[i == 0 ? 0 : i - 1];
    const Point& b = p[i + 1 == n ? i : i + 1];
    const double scale = (i == 0 || i + 1 == n) ? 1.0 : 0.5;
    return Point{(b[0] - a[0]) * scale, (b[1] - a[1]) * scale, (b[2] - a[2]) * scale, 0};
  };
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point t0 = tangent(i), t1 = tangent(i + 1);
    out.push_back(p[i]);
    out.push_back({p[i][0] + t0[0] / 3, p[i][1] + t0[1] / 3, p[i][2] + t0[2] / 3, 1});
    out.push_back({p[i + 1][0] - t1[0] / 3, p[i + 1][1] - t1[1] / 3, p[i + 1][2] - t1[2] / 3, 1});
  }
  out.push_back(p[n - 1]);
  return out;
}

// One direction of a patch: its order and knots; cardinal points are made
// Bezier first.  False when the count cannot be of the kind.
bool PatchDirection(int type, int count, int& order, std::vector<double>& knots) {
  switch (type) {
    case FbxSurface::kLinear:
      order = 2;
      if (count < 2) return false;
      knots = ClampedKnots(order, count);
      return true;
    case FbxSurface::kBSpline:
      order = 4;
      if (count < order) return false;
      for (int i = 0; i < count + order; ++i) knots.push_back(i);
      return true;
    case FbxSurface::kBezierQuadric:
      order = 3;
      if (count < 3 || (count - 1) % 2 != 0) return false;
      knots = BezierKnots(order, (count - 1) / 2);
      return true;
    default:  // Bezier, and cardinal once made Bezier
      order = 4;
      if (count < 4 || (count - 1) % 3 != 0) return false;
      knots = BezierKnots(order, (count - 1) / 3);
      return true;
  }
}

// The cardinal directions of the grid made Bezier: rows along u, then
// columns along v.
void CardinalGrid(const FbxSurface& s, FbxSplinePatch& p) {
  if (s.patchTypeU == FbxSurface::kCardinal && p.countU >= 2) {
    std::vector<Point> out;
    int across = 0;
    for (int v = 0; v < p.countV; ++v) {
      std::vector<Point> row(p.points.begin() + v * p.countU, p.points.begin() + (v + 1) * p.countU);
      const std::vector<Point> bezier = CardinalToBezier(row);
      across = int(bezier.size());
      out.insert(out.end(), bezier.begin(), bezier.end());
    }
    p.points = std::move(out);
    p.countU = across;
  }
  if (s.patchTypeV == FbxSurface::kCardinal && p.countV >= 2) {
    const int across = 3 * (p.countV - 1) + 1;
    std::vector<Point> out(std::size_t(p.countU) * std::size_t(across));
    for (int u = 0; u < p.countU; ++u) {
      std::vector<Point> column;
      for (int v = 0; v < p.countV; ++v) column.push_back(p.points[std::size_t(u + v * p.countU)]);
      const std::vector<Point> bezier = CardinalToBezier(column);
      for (int v = 0; v < across; ++v) out[std::size_t(u + v * p.countU)] = bezier[std::size_t(v)];
    }
    p.points = std::move(out);
    p.countV = across;
  }
}

}  // namespace

bool FBXSurfaceSplinePatch(const FbxSurface& s, FbxSplinePatch& p) {
  p = FbxSplinePatch{};
  p.countU = s.countU;
  p.countV = s.countV;
  const std::size_t count = std::size_t(s.countU) * std::size_t(s.countV);
  if (s.countU < 1 || s.countV < 1 || s.points.size() != 4 * count) return false;
  for (std::size_t i = 0; i < count; ++i)
    p.points.push_back({s.points[4 * i], s.points[4 * i + 1], s.points[4 * i + 2], s.points[4 * i + 3]});
  if (s.patch) {
    CardinalGrid(s, p);
    if (!PatchDirection(s.patchTypeU, p.countU, p.orderU, p.knotsU) ||
        !PatchDirection(s.patchTypeV, p.countV, p.orderV, p.knotsV))
      return false;
  } else {
    p.orderU = s.orderU, p.orderV = s.orderV;
    p.knotsU = s.knotsU, p.knotsV = s.knotsV;
    // The reader checked counts, orders and knots; a surface made otherwise
    // is checked here too.
    if (p.orderU < 2 || p.orderV < 2 || p.countU < p.orderU || p.countV < p.orderV ||
        p.knotsU.size() != std::size_t(p.countU + p.orderU) || p.knotsV.size() != std::size_t(p.countV + p.orderV) ||
        !(p.knotsU[std::size_t(p.countU)] > p.knotsU[std::size_t(p.orderU - 1)]) ||
        !(p.knotsV[std::size_t(p.countV)] > p.knotsV[std::size_t(p.orderV - 1)]))
      return false;
  }
  const std::int64_t u = std::min<std::int64_t>(std::int64_t(SpansOf(p.knotsU, p.orderU, p.countU)) * std::max(s.stepU, 1) + 1,
                                                kMaxSamplesAcross);
  std::int64_t v = std::min<std::int64_t>(std::int64_t(SpansOf(p.knotsV, p.orderV, p.countV)) * std::max(s.stepV, 1) + 1,
                                          kMaxSamplesAcross);
  if (u * v > kMaxSamples) v = std::max<std::int64_t>(2, kMaxSamples / u);
  p.samplesU = int(u), p.samplesV = int(v);
  Normalise(p.knotsU, p.orderU, p.countU);
  Normalise(p.knotsV, p.orderV, p.countV);
  return true;
}

bool FBXTessellateSurface(const FbxSurface& surface, Atlas::KFbxTessellation& out) {
  FbxSplinePatch p;
  if (!FBXSurfaceSplinePatch(surface, p)) return false;
  NURBSurfaceData data;
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, p.orderU - 1, p.countU, 2, p.orderV - 1, p.countV);
  patch->knotsU = p.knotsU;
  patch->knotsV = p.knotsV;
  // The display's grid runs rows along u and columns along v.
  for (int r = 0; r < p.countU; ++r)
    for (int c = 0; c < p.countV; ++c) patch->grid[std::size_t(c + r * p.countV)] = r + c * p.countU;
  auto points = std::make_unique<CVertexListVec<Fxyzw>>(std::int32_t(p.points.size()));
  for (std::size_t i = 0; i < p.points.size(); ++i) points->Set(std::int32_t(i), p.points[i].data());
  data.AddPatch(std::move(patch), std::move(points));
  data.pendingTessellator = std::make_unique<NURBTesselateUniform>(p.samplesU, p.samplesV);
  if (!data.Regenerate() || !data.vertices || !data.polygons || data.polygons->PolygonCount() == 0) return false;
  out = Atlas::KFbxTessellation{};
  const std::int32_t n = data.vertices->Count();
  for (std::int32_t i = 0; i < n; ++i) {
    double v[4], t[4] = {0, 0, 0, 0};
    data.vertices->Get(i, v);
    if (data.textureCoordinates && i < data.textureCoordinates->Count()) data.textureCoordinates->Get(i, t);
    out.points.push_back({v[0], v[1], v[2], 1});
    out.uv.push_back({t[0], t[1]});
  }
  for (std::int32_t q = 0; q < data.polygons->PolygonCount(); ++q) {
    const std::int32_t* indices = data.polygons->IndicesOf(q);
    out.polygons.emplace_back(indices, indices + data.polygons->VertexCountOf(q));
  }
  return true;
}
