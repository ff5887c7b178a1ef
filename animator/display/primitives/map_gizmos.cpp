/*
 * Builds the meshes of four projection shapes and moves their vertices when a dimension changes.
 * Constructors lay down the polygon indices once; the setters compare new dimensions with the
 * stored floats, return if nothing changed, and otherwise rewrite the vertices in place and
 * refresh the bounds. Vertex numbering is therefore shared knowledge between a constructor and its
 * rewriting method. The cylinder and sphere also recompute normals while rewriting, so their
 * polygons must exist first, whereas the box and rectangle keep fixed normals.
 */
#include "animator/display/primitives/map_gizmos.h"

#include <algorithm>
#include <cmath>

#include "animator/display/primitives/primitive_shapes.h"

using namespace shape_detail;

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

// A sweep above a full turn draws the full turn.
double AngleStep(double sweep) { return sweep > 360 ? 18.0 : sweep / 20.0; }

// The normalised sum of the polygon's vertices; a sum shorter than the
// floor is kept as it is.
void SumNormal(DisplayPrimitive& p, std::int32_t polygon, double floor) {
  // The cylinder and sphere sit round the origin, so the sum of a face's corners points outwards
  // through its middle. For a cylinder side between 0 and 18 degrees the two heights cancel and
  // the normal lies at 9 degrees.
  double sum[3] = {0, 0, 0};
  const std::int32_t* indices = p.polygons->IndicesOf(polygon);
  for (std::int32_t k = 0; k < p.polygons->VertexCountOf(polygon); ++k) {
    double v[4];
    p.vertices->Get(indices[k], v);
    for (int a = 0; a < 3; ++a) sum[a] += v[a];
  }
  const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  // With a floor of 0 the second test still keeps a zero sum from being divided.
  const double scale = length >= floor && length > 0 ? 1.0 / length : 1.0;
  SetNormal(p.polygons.get(), polygon, sum[0] * scale, sum[1] * scale, sum[2] * scale);
}

// Edges are derived from the polygons, so this has to follow the last polygon added.
void Finish(DisplayPrimitive& p) {
  if (p.polygons) p.edges = PolygonSetBuildEdges(*p.polygons);
}

}  // namespace

// Box.

DisplayPMapCube::DisplayPMapCube(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // Vertex 0 is the middle of the -z face and 1 to 4 its corners; 5 to 24 hold the other five
  // faces, four unshared corners each.
  vertices = NewList(25);
  size[0] = size[1] = size[2] = 0;  // so the defaults are written
  SetBox(1, 1, 1, 0, 0, 0);
  polygons = std::make_unique<PolygonSet>();
  const std::int32_t fan[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
  for (const auto& t : fan) {
    PolygonSetAddPolygon(polygons.get(), t[0], t[1], t[2], -1);
    SetNormal(polygons.get(), polygons->PolygonCount() - 1, 0, 0, -1);
  }
  // Row f belongs to the face starting at vertex 5 + 4 * f, so this order has to match the blocks
  // SetBox writes: +z, +y, -y, +x, -x.
  const double normals[5][3] = {{0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (std::int32_t f = 0; f < 5; ++f) {
    const std::int32_t b = 5 + 4 * f;
    PolygonSetAddPolygon(polygons.get(), b, b + 1, b + 2, b + 3);
    SetNormal(polygons.get(), polygons->PolygonCount() - 1, normals[f][0], normals[f][1], normals[f][2]);
  }
  Finish(*this);
}

void DisplayPMapCube::SetBox(double sx, double sy, double sz, double cx, double cy, double cz) {
  // The arguments are narrowed first because size holds floats; a double such as 0.1 would
  // otherwise differ from its stored value on every call.
  if (float(sx) == size[0] && float(sy) == size[1] && float(sz) == size[2]) return;
  size[0] = float(sx), size[1] = float(sy), size[2] = float(sz);
  const double a = sx / 2, b = sy / 2, c = sz / 2;
  VertexList* v = vertices.get();
  // Signs for the two axes that lie in a face; the third is held at plus or minus its half size.
  // With size 2, 4, 6 about the origin, vertex 5 is (1, 2, 3) and vertex 10 is (-1, 2, 3).
  const double corner[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  Put(v, 0, cx, cy, cz - c);
  for (std::int32_t k = 0; k < 4; ++k) {
    const double s = corner[k][0], t = corner[k][1];
    Put(v, 1 + k, cx + s * a, cy + t * b, cz - c);
    Put(v, 5 + k, cx + s * a, cy + t * b, cz + c);
    Put(v, 9 + k, cx + s * a, cy + b, cz + t * c);
    Put(v, 13 + k, cx + s * a, cy - b, cz + t * c);
    Put(v, 17 + k, cx + a, cy + s * b, cz + t * c);
    Put(v, 21 + k, cx - a, cy + s * b, cz + t * c);
  }
  Bounds(*this);
}

// Cylinder.

DisplayPMapCylinder::DisplayPMapCylinder(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // Vertices 0 and 1 are the axis ends, 2 to 5 the rim corners of the two cut walls. Then come
  // four rings of 21: side top from 6, side bottom from 27, top cap from 48, bottom cap from 69.
  // Caps and side keep separate copies of the same points.
  vertices = NewList(90);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t i = 0; i < 20; ++i) PolygonSetAddPolygon(polygons.get(), 6 + i, 7 + i, 28 + i, 27 + i);
  for (std::int32_t i = 0; i < 20; ++i) PolygonSetAddPolygon(polygons.get(), 0, 49 + i, 48 + i, -1);
  for (std::int32_t i = 0; i < 20; ++i) PolygonSetAddPolygon(polygons.get(), 1, 70 + i, 69 + i, -1);
  PolygonSetAddPolygon(polygons.get(), 2, 0, 1, 4);
  PolygonSetAddPolygon(polygons.get(), 3, 0, 1, 5);
  // Rewrite sets normals on polygons 0 to 61, so it can't run before they are all added.
  Rewrite();
  Finish(*this);
}

void DisplayPMapCylinder::SetGeometry(double r, double s, double h) {
  if (float(r) == radius && float(s) == sweep && float(h) == height) return;
  radius = float(r), sweep = float(s), height = float(h);
  Rewrite();
}

void DisplayPMapCylinder::Rewrite() {
  const double r = radius, h = height, s = sweep;
  // A sweep of 90 gives steps of 4.5 degrees; one of 400 gives steps of 18 and ends at 360.
  const double step = AngleStep(s), end = s > 360 ? 360.0 : s;
  VertexList* v = vertices.get();
  auto ring = [&](std::int32_t i, double angle, double y) {
    Put(v, i, -r * std::sin(angle * kRadians), y, r * std::cos(angle * kRadians));
  };
  Put(v, 0, 0, h / 2, 0);
  Put(v, 1, 0, -h / 2, 0);
  ring(2, 0, h / 2), ring(4, 0, -h / 2);
  ring(3, end, h / 2), ring(5, end, -h / 2);
  for (std::int32_t j = 0; j <= 20; ++j) {
    const double angle = j * step;
    ring(6 + j, angle, h / 2);
    ring(27 + j, angle, -h / 2);
    ring(48 + j, angle, h / 2);
    ring(69 + j, angle, -h / 2);
  }
  for (std::int32_t q = 0; q < 20; ++q) SumNormal(*this, q, 0);
  for (std::int32_t q = 20; q < 40; ++q) SetNormal(polygons.get(), q, 0, 1, 0);
  for (std::int32_t q = 40; q < 60; ++q) SetNormal(polygons.get(), q, 0, -1, 0);
  // The first wall lies in the plane x = 0 and the body starts towards -x, so +x faces out of it.
  SetNormal(polygons.get(), 60, 1, 0, 0);
  // The direction a quarter turn past the last wall, facing away from the body. For a sweep of 90
  // that wall runs along -x and the normal comes out as (0, 0, -1).
  const double u = -(s + 90) * kRadians;
  SetNormal(polygons.get(), 61, std::sin(u), 0, std::cos(u));
  Bounds(*this);
}

// Rectangle.

DisplayPMapFlat::DisplayPMapFlat(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(4);
  width = height = 0;  // so the defaults are written
  SetSize(1, 1);
  polygons = std::make_unique<PolygonSet>();
  PolygonSetAddPolygon(polygons.get(), 0, 1, 2, 3);
  SetNormal(polygons.get(), 0, 0, 0, 1);
  // The four borders as two-vertex lines over the same vertices, so SetSize moves them too; the
  // last joins 3 back to 0.
  sides_ = std::make_unique<PolygonSet>();
  for (std::int32_t k = 0; k < 4; ++k) PolygonSetAddPolygon(sides_.get(), k, (k + 1) % 4, -1, -1);
  Finish(*this);
}

void DisplayPMapFlat::SetSize(double w, double h) {
  if (float(w) == width && float(h) == height) return;
  width = float(w), height = float(h);
  Put(vertices.get(), 0, w / 2, h / 2, 0);
  Put(vertices.get(), 1, -w / 2, h / 2, 0);
  Put(vertices.get(), 2, -w / 2, -h / 2, 0);
  Put(vertices.get(), 3, w / 2, -h / 2, 0);
  Bounds(*this);
}

std::int32_t DisplayPMapFlat::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer,
                                           const Atlas::Matrix4* transform, const FWPoint& point) {
  // The borders are picked as lines first: a click just outside one counts.
  polygons.swap(sides_);
  std::int32_t side = 0;
  try {
    side = PickUnculled(*this, view, drawer, transform, point);
  } catch (...) {
    // The rectangle has to be back in place however the pick ends, since drawing and later picks
    // use polygons.
    polygons.swap(sides_);
    throw;
  }
  polygons.swap(sides_);
  if (side > 0) return 1;
  return DisplayPrimitive::HitTestPoint(view, drawer, transform, point);
}

// Sphere.

DisplayPMapSphere::DisplayPMapSphere(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // Eleven rows of latitude with 21 points each, so point j of row i is 21 * i + j.
  vertices = NewList(231);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t i = 0; i < 10; ++i)
    for (std::int32_t j = 0; j < 20; ++j)
      PolygonSetAddPolygon(polygons.get(), 21 * i + j, 21 * i + j + 1, 21 * (i + 1) + j + 1, 21 * (i + 1) + j);
  Rewrite();
  Finish(*this);
}

void DisplayPMapSphere::SetGeometry(double r, double longitude, double latitude, double shift, double extent) {
  if (float(r) == radius && float(longitude) == longitudeSweep && float(latitude) == latitudeSweep &&
      float(shift) == latitudeShift && float(extent) == latitudeExtent)
    return;
  radius = float(r), longitudeSweep = float(longitude), latitudeSweep = float(latitude);
  latitudeShift = float(shift), latitudeExtent = float(extent);
  Rewrite();
}

void DisplayPMapSphere::Rewrite() {
  const double R = radius;
  // The shift moves the band by a fraction of its sweep, and an extent of exactly 180 stands for
  // the whole sweep. Sweep 90, shift 30 and extent 180 give -15 to 75.
  double start = double(latitudeSweep) * latitudeShift / 90.0 - latitudeSweep / 2.0;
  const double extent = latitudeExtent == 180.0f ? double(latitudeSweep) : double(latitudeExtent);
  double end = start + extent;
  // Clamping comes after end is derived, so cutting the start does not drag the end along. Sweep
  // 180 with shift 45 runs from 0 to 180 and is cut to 0 to 90, in steps of 9.
  start = std::clamp(start, -90.0, 90.0);
  end = std::clamp(end, -90.0, 90.0);
  const double latitudeStep = (end - start) / 10.0;
  const double longitudeStep = AngleStep(longitudeSweep);
  for (std::int32_t i = 0; i <= 10; ++i) {
    const double p = (start + i * latitudeStep) * kRadians;
    for (std::int32_t j = 0; j <= 20; ++j) {
      const double l = j * longitudeStep * kRadians;
      // Positive latitudes go towards -y.
      Put(vertices.get(), 21 * i + j, -R * std::cos(p) * std::sin(l), -R * std::sin(p), R * std::cos(p) * std::cos(l));
    }
  }
  // The floor leaves the tiny sums of a sphere shrunk almost to nothing undivided.
  for (std::int32_t q = 0; q < polygons->PolygonCount(); ++q) SumNormal(*this, q, 1e-6);
  Bounds(*this);
}
