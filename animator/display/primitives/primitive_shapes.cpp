/*
 * Provides the vertex and polygon helpers for the display shapes and the shapes themselves. A
 * shape writes its vertices in Rewrite, links them by fixed index in its constructor, and inherits
 * drawing and picking from DisplayPrimitive. Setters skip the work when nothing changes, then call
 * Rewrite, which ends by refreshing the bounds. Whether Rewrite comes before or after the polygons
 * in a constructor matters: it goes first where normals are computed from positions there, and
 * last where Rewrite sets the normals itself. Centred shapes keep their mesh round the origin and
 * add the centre through the matrix.
 */
#include "animator/display/primitives/primitive_shapes.h"

#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/region.h"

using namespace shape_detail;

namespace shape_detail {

std::unique_ptr<VertexList> NewList(std::int32_t count) { return std::make_unique<CVertexListVec<Fxyzw>>(count); }

// The fourth component is fixed at 1, and a null list is ignored.
void Put(VertexList* list, std::int32_t i, double x, double y, double z) {
  if (!list) return;
  const double v[4] = {x, y, z, 1.0};
  list->Set(i, v);
}

// Puts along on the chosen axis and a, b on the other two in ascending order; an axis other than 0
// or 1 is taken as z. Axis 1 with a = 2, b = 3, along = 5 gives (2, 5, 3).
void PutAcross(VertexList* list, std::int32_t i, std::int32_t axis, double a, double b, double along) {
  switch (axis) {
    case 0: Put(list, i, along, a, b); break;
    case 1: Put(list, i, a, along, b); break;
    default: Put(list, i, a, b, along); break;
  }
}

// The stored bounds do not follow the vertices by themselves, so a rewrite has to end with this.
void Bounds(DisplayPrimitive& p) { PrimitiveBounds(p.vertices.get(), p.boundsMin, p.boundsMax); }

void SetNormal(PolygonSet* set, std::int32_t polygon, double x, double y, double z) {
  const float n[3] = {float(x), float(y), float(z)};
  set->SetNormal(polygon, n);
}

// With a list the normal is worked out from the positions in it, so those must be written
// beforehand; without one no normal is given.
void AddWithNormal(PolygonSet* set, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                   const VertexList* list) {
  if (list)
    PolygonSetAddPolygonWithNormal(set, a, b, c, d, *list);
  else
    PolygonSetAddPolygon(set, a, b, c, d);
}

// Runs the base pick with culling switched off, then puts the shape's own setting back. The
// qualified call goes past overrides, so an overriding HitTestPoint can use this without calling
// itself.
std::int32_t PickUnculled(DisplayPrimitive& p, ViewRecord* view, GeometryDrawer* drawer,
                          const Atlas::Matrix4* transform, const FWPoint& point) {
  const bool cull = p.cullWhenPicking;
  p.cullWhenPicking = false;
  const std::int32_t hit = p.DisplayPrimitive::HitTestPoint(view, drawer, transform, point);
  p.cullWhenPicking = cull;
  return hit;
}

// The rectangle counterpart of PickUnculled, with the same qualified call.
bool RectUnculled(DisplayPrimitive& p, ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                  const FWRect& rect) {
  const bool cull = p.cullWhenPicking;
  p.cullWhenPicking = false;
  const bool met = p.DisplayPrimitive::IntersectsRect(view, drawer, transform, rect);
  p.cullWhenPicking = cull;
  return met;
}

}  // namespace shape_detail

namespace {

bool Same(double a, double b) { return a == b; }

void BuildEdges(DisplayPrimitive& p) {
  if (p.polygons) p.edges = PolygonSetBuildEdges(*p.polygons);
}

// Every polygon's normal is its centroid over the radius (the spheres).
void CentroidNormals(DisplayPrimitive& p, double radius) {
  if (!p.vertices || !p.polygons) return;
  for (std::int32_t i = 0; i < p.polygons->PolygonCount(); ++i) {
    float c[3];
    p.polygons->Centroid(i, *p.vertices, c);
    // A zero radius would divide by zero; the centroid is then used unscaled.
    const double r = radius == 0 ? 1 : radius;
    SetNormal(p.polygons.get(), i, c[0] / r, c[1] / r, c[2] / r);
  }
}

}  // namespace

// Centred shapes.

const Atlas::Matrix4* CentredPrimitive::Centred(const Atlas::Matrix4* transform, Atlas::Matrix4* scratch) const {
  // A centre at the origin hands back the caller's pointer, which may be null. Otherwise the
  // result points into scratch, so scratch has to live until the call using it returns.
  if (centre[0] == 0 && centre[1] == 0 && centre[2] == 0) return transform;
  *scratch = transform ? *transform : Atlas::Matrix4();
  scratch->Translate(centre[0], centre[1], centre[2]);
  return scratch;
}

bool CentredPrimitive::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const std::uint8_t colour[4]) {
  Atlas::Matrix4 m;
  // The stored mesh knows nothing of the centre; drawing, picking and extents each have to go
  // through Centred to agree on where the shape is.
  return DisplayPrimitive::Draw(view, drawer, Centred(transform, &m), colour);
}

bool CentredPrimitive::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                      const FWRect& rect) {
  Atlas::Matrix4 m;
  return DisplayPrimitive::IntersectsRect(view, drawer, Centred(transform, &m), rect);
}

std::int32_t CentredPrimitive::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer,
                                            const Atlas::Matrix4* transform, const FWPoint& point) {
  Atlas::Matrix4 m;
  return DisplayPrimitive::HitTestPoint(view, drawer, Centred(transform, &m), point);
}

void CentredPrimitive::Resize(double s) {
  // Compared as floats, since that is how size is stored; an equal size saves rewriting the mesh.
  if (float(s) == size) return;
  size = float(s);
  Rewrite();
}

// The centre needs no rewrite because it is applied with the matrix, so it is set even when Resize
// finds nothing to do.
void CentredPrimitive::MoveAndResize(double x, double y, double z, double s) {
  centre[0] = float(x), centre[1] = float(y), centre[2] = float(z);
  Resize(s);
}

void CentredPrimitive::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform,
                                   RegionBox* extent) {
  // Where the shape is drawn and picked: a handle's balls at the ends of its
  // arms count there, not at its origin.
  Atlas::Matrix4 m;
  DisplayPrimitive::AddToExtent(view, unused, Centred(transform, &m), extent);
}

// Coin.

DisplayPCoin::DisplayPCoin(std::uint32_t drawMode_, std::int32_t axis_, bool flat_)
    : DisplayPrimitive(drawMode_, true), flat(flat_), axis(axis_) {
  // A flat coin is one row of 60 points joined by 59 lines. Otherwise two rows are joined by 59
  // quads, with point k of the second row at 60 + k.
  const std::int32_t n = flat ? 60 : 120;
  vertices = NewList(n);
  // The loop below reads positions to get its normals, so they are written first.
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t k = 0; k < 59; ++k) {
    double a[4], b[4];
    if (flat) {
      PolygonSetAddPolygon(polygons.get(), k, k + 1, -1, -1);
      vertices->Get(k, a);
      vertices->Get(k + 1, b);
      // The direction from the origin to the middle of the segment, which points outwards along
      // the radius.
      double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
      const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
      if (len > 0) SetNormal(polygons.get(), k, m[0] / len, m[1] / len, m[2] / len);
    } else {
      const std::int32_t q[4] = {k, 60 + k, 61 + k, k + 1};
      PolygonSetAddPolygon(polygons.get(), q[0], q[1], q[2], q[3]);
      double m[3] = {0, 0, 0};
      for (std::int32_t i : q) {
        vertices->Get(i, a);
        for (int c = 0; c < 3; ++c) m[c] += a[c] / 4;
      }
      const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
      // Very short sums are stored as they are, since dividing by them would blow up rounding
      // noise.
      if (len >= 1e-5) SetNormal(polygons.get(), k, m[0] / len, m[1] / len, m[2] / len);
      else SetNormal(polygons.get(), k, m[0], m[1], m[2]);
    }
  }
  BuildEdges(*this);
}

void DisplayPCoin::Rewrite() {
  if (vertices) {
    // Laying sine and cosine on x and z for axis 1 mirrors the order used for the other axes.
    // Flipping the sign swaps the rows and keeps the quads wound the same way round. The rows end
    // up twice the thickness apart.
    const double t = axis == 1 ? thickness : -thickness;
    for (std::int32_t k = 0; k < 60; ++k) {
      // Dividing by 59 puts the first point on the start angle and the last on start plus sweep.
      // With a sweep of 360 the last lands on the first, so the ring closes without a joining
      // polygon.
      const double a = (startAngle + k * sweepAngle / 59) * kDegrees;
      const double s = radius * std::sin(a), c = radius * std::cos(a);
      PutAcross(vertices.get(), k, axis, s, c, flat ? 0 : t);
      if (!flat) PutAcross(vertices.get(), 60 + k, axis, s, c, -t);
    }
  }
  Bounds(*this);
}

void DisplayPCoin::SetRadiusAndThickness(double r, double t) { SetGeometry(r, t, startAngle, sweepAngle); }

void DisplayPCoin::SetRadius(double r) { SetGeometry(r, thickness, startAngle, sweepAngle); }

// The single place where the coin's dimensions change; the shorter setters pass the current values
// for the rest.
void DisplayPCoin::SetGeometry(double r, double t, double start, double sweep) {
  if (Same(r, radius) && Same(t, thickness) && Same(start, startAngle) && Same(sweep, sweepAngle)) return;
  radius = r, thickness = t, startAngle = start, sweepAngle = sweep;
  Rewrite();
}

// Cone.

DisplayPCone::DisplayPCone(std::uint32_t drawMode_, bool flipped) : DisplayPrimitive(drawMode_, true) {
  // Vertex 0 is the base centre, 1 to 10 the rim for the base, 11 to 20 the same rim for the
  // sides, and 21 the tip. The shaded list has ten tips, 21 to 30, so that each side face has a
  // tip vertex of its own.
  vertices = NewList(22);
  shadedVertices = NewList(31);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  shadedPolygons = std::make_unique<PolygonSet>();
  // Both sets get the same faces in the same order, base 0 to 9 and sides 10 to 19, and differ
  // only in which tip a side uses. The triangles after each loop close the ring from the tenth rim
  // point to the first.
  for (PolygonSet* set : {polygons.get(), shadedPolygons.get()}) {
    const VertexList* list = set == polygons.get() ? vertices.get() : shadedVertices.get();
    for (std::int32_t k = 1; k <= 9; ++k) AddWithNormal(set, 0, k, k + 1, -1, list);
    AddWithNormal(set, 0, 10, 1, -1, list);
    const bool shaded = set == shadedPolygons.get();
    for (std::int32_t k = 1; k <= 9; ++k) AddWithNormal(set, 10 + k, 11 + k, shaded ? 20 + k : 21, -1, list);
    AddWithNormal(set, 20, 11, shaded ? 30 : 21, -1, list);
    if (flipped) set->FlipAll();
  }
  BuildEdges(*this);
}

void DisplayPCone::Rewrite() {
  // A negative length turns the tip the other way but keeps the radius positive. With start 2,
  // length 8 gives radius 2 and a tip at 10; length -8 gives the same radius and a tip at -6.
  const double r = std::fabs(length) / 4;
  for (VertexList* list : {vertices.get(), shadedVertices.get()}) {
    if (!list) continue;
    PutAcross(list, 0, axis, 0, 0, start);
    for (std::int32_t k = 0; k < 10; ++k) {
      const double a = 36.0 * k * kDegrees;
      PutAcross(list, 1 + k, axis, r * std::sin(a), r * std::cos(a), start);
      PutAcross(list, 11 + k, axis, r * std::sin(a), r * std::cos(a), start);
    }
    // Running to the end of the list covers the single tip of one list and the ten of the other.
    for (std::int32_t i = 21; i < list->Count(); ++i) PutAcross(list, i, axis, 0, 0, start + length);
  }
  Bounds(*this);
}

void DisplayPCone::SetGeometry(double start_, double length_, std::int32_t axis_) {
  if (Same(start_, start) && Same(length_, length) && axis_ == axis) return;
  // Tested before anything is stored, so a bad axis leaves the old cone whole.
  if (axis_ < 0 || axis_ > 2) return;
  start = start_, length = length_, axis = axis_;
  Rewrite();
  // The faces tilt with axis and direction, so normals are taken again from the new positions, in
  // both meshes.
  if (polygons && vertices) polygons->ComputeNormals(*vertices, nullptr);
  if (shadedPolygons && shadedVertices) shadedPolygons->ComputeNormals(*shadedVertices, nullptr);
}

bool DisplayPCone::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                        const std::uint8_t colour[4]) {
  // Modes 7 to 9 draw the mesh with a tip per side; the others keep the shared tip.
  if (drawMode < 7 || drawMode > 9) return DisplayPrimitive::Draw(view, drawer, transform, colour);
  vertices.swap(shadedVertices);
  polygons.swap(shadedPolygons);
  // These normals go with the plain vertex list, so they are set aside while the longer shaded
  // list stands in its place.
  std::unique_ptr<VertexList> normals = std::move(vertexNormals);
  // The destructor swaps everything back after the base draw, even if that throws. It refers to
  // normals, which is declared earlier and so outlives it.
  struct Restore {
    DisplayPCone* cone;
    std::unique_ptr<VertexList>& normals;
    ~Restore() {
      cone->vertices.swap(cone->shadedVertices);
      cone->polygons.swap(cone->shadedPolygons);
      cone->vertexNormals = std::move(normals);
    }
  } restore{this, normals};
  return DisplayPrimitive::Draw(view, drawer, transform, colour);
}

// Cross.

DisplayPCross::DisplayPCross(std::uint32_t drawMode_) : CentredPrimitive(drawMode_, true) {
  screenSize = 5.0f;
  vertices = NewList(6);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t k = 0; k < 3; ++k) {
    PolygonSetAddPolygon(polygons.get(), 2 * k, 2 * k + 1, -1, -1);
    // Lines have no face, so their normals are set to zero.
    SetNormal(polygons.get(), k, 0, 0, 0);
  }
  BuildEdges(*this);
}

void DisplayPCross::Rewrite() {
  const double h = size / 2.0;
  // Consecutive pairs are the ends of one arm, in the order z, y, x, matching the indices 2 * k
  // and 2 * k + 1.
  const double p[6][3] = {{0, 0, -h}, {0, 0, h}, {0, -h, 0}, {0, h, 0}, {-h, 0, 0}, {h, 0, 0}};
  for (std::int32_t i = 0; i < 6; ++i) Put(vertices.get(), i, p[i][0], p[i][1], p[i][2]);
  Bounds(*this);
}

void DisplayPCross::SetSize(double s) { Resize(s); }

void DisplayPCross::SetCenterAndSize(double x, double y, double z, double s) { MoveAndResize(x, y, z, s); }

// Cube.

namespace {

// The six faces +z, -z, +x, -x, +y, -y, counter-clockwise seen from outside.
constexpr int kCubeCorners[6][4][3] = {
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
};

}  // namespace

DisplayPCube::DisplayPCube(std::uint32_t drawMode_) : CentredPrimitive(drawMode_, true) {
  screenSize = 5.0f;
  // Four corners for each of six faces; sharing them would leave eight vertices with no room for a
  // normal per face.
  vertices = NewList(24);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  // The normals come from the corners just written. Scaling the cube by a positive factor keeps
  // their directions, so Resize does not need to renew them.
  for (std::int32_t f = 0; f < 6; ++f) AddWithNormal(polygons.get(), 4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3, vertices.get());
  BuildEdges(*this);
}

void DisplayPCube::Rewrite() {
  const double h = size / 2.0;
  for (std::int32_t f = 0; f < 6; ++f)
    for (std::int32_t c = 0; c < 4; ++c)
      Put(vertices.get(), 4 * f + c, h * kCubeCorners[f][c][0], h * kCubeCorners[f][c][1], h * kCubeCorners[f][c][2]);
  Bounds(*this);
}

void DisplayPCube::SetSize(double s) { Resize(s); }

// Leaves the mesh alone, which makes it cheap to use one cube as a marker at many places.
void DisplayPCube::SetCenter(double x, double y, double z) {
  centre[0] = float(x), centre[1] = float(y), centre[2] = float(z);
}

void DisplayPCube::SetCenterAndSize(double x, double y, double z, double s) { MoveAndResize(x, y, z, s); }

// Disk and fence.

DisplayPDisk::DisplayPDisk(std::uint32_t drawMode_) : DisplayPDisk(drawMode_, true) {
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t k = 1; k <= 40; ++k) PolygonSetAddPolygon(polygons.get(), 0, k, k == 40 ? 1 : k + 1, -1);
  Rewrite();
  BuildEdges(*this);
}

// Without a centre there are 40 rim points and no polygons, and the positions are written here
// since the fence's constructor adds nothing further.
DisplayPDisk::DisplayPDisk(std::uint32_t drawMode_, bool withCentre) : DisplayPrimitive(drawMode_, false), withCentre_(withCentre) {
  vertices = NewList(withCentre ? 41 : 40);
  if (!withCentre) Rewrite();
}

DisplayPFence::DisplayPFence(std::uint32_t drawMode_) : DisplayPDisk(drawMode_, false) {}

void DisplayPDisk::Rewrite() {
  // An unknown orientation keeps the earlier vertices and bounds.
  if (orientation < 0 || orientation > 2) return;
  auto place = [this](std::int32_t i, double a, double b) {
    // a: the first circle coordinate, b: the second, as each orientation lays them.
    switch (orientation) {
      // Orientation 0 lies in xy at z = offset, 1 in yz at x = offset, and 2 in xz at y = offset.
      case 0: Put(vertices.get(), i, a, b, offset); break;
      case 1: Put(vertices.get(), i, offset, b, a); break;
      default: Put(vertices.get(), i, b, offset, a); break;
    }
  };
  const std::int32_t first = withCentre_ ? 1 : 0;
  if (withCentre_) place(0, 0, 0);
  for (std::int32_t k = 0; k < 40; ++k) {
    // With 39 steps the last point falls back on the first, so the ring closes by position; k = 13
    // is at 120 degrees.
    const double angle = k * (360.0 / 39) * kDegrees;
    place(first + k, radius * std::sin(angle), radius * std::cos(angle));
  }
  // The faces look along the disk's own axis, so disks across x or y shade
  // as faces, not edge-on.
  if (polygons) {
    const double n[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (std::int32_t i = 0; i < polygons->PolygonCount(); ++i)
      SetNormal(polygons.get(), i, n[orientation][0], n[orientation][1], n[orientation][2]);
  }
  Bounds(*this);
}

void DisplayPDisk::SetGeometry(double offset_, double radius_, std::int32_t orientation_) {
  if (Same(offset_, offset) && Same(radius_, radius) && orientation_ == orientation) return;
  // Refused before any member changes, so the disk keeps a consistent shape.
  if (orientation_ < 0 || orientation_ > 2) return;
  offset = offset_, radius = radius_, orientation = orientation_;
  SetAnchorOnAxis(float(offset), 2);
  Rewrite();
}

void DisplayPDisk::SetOffsetAndRadius(double offset_, double radius_) { SetGeometry(offset_, radius_, orientation); }

// Dome.

DisplayPDome::DisplayPDome(std::uint32_t drawMode_, std::int32_t orientation_)
    : DisplayPrimitive(drawMode_, false), orientation(orientation_) {
  // Four quarters of 11 by 11 points. Neighbouring quarters repeat the points of their common
  // border, so each can be indexed on its own from 121 * q.
  vertices = NewList(484);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t q = 0; q < 4; ++q) {
    const std::int32_t b = 121 * q;
    for (std::int32_t i = 0; i < 10; ++i)
      for (std::int32_t j = 0; j < 10; ++j)
        PolygonSetAddPolygon(polygons.get(), b + 11 * i + j, b + 11 * i + j + 1, b + 11 * (i + 1) + j + 1,
                             b + 11 * (i + 1) + j);
  }
  SetAnchorOnAxis(float(radius), 2);
  // Follows the polygons, as Rewrite ends by setting their normals.
  Rewrite();
  BuildEdges(*this);
}

void DisplayPDome::Rewrite() {
  if (orientation >= 0 && orientation <= 2) {
    for (std::int32_t q = 0; q < 4; ++q)
      for (std::int32_t i = 0; i <= 10; ++i)
        for (std::int32_t j = 0; j <= 10; ++j) {
          // p runs from 0 to extent in ten steps and l through one quarter in steps of 9 degrees.
          // Orientation 0 measures p from the rim towards -y, while 1 and 2 measure it from the
          // pole at +y or +z. An extent of 90 gives a half sphere in all three, but 45 leaves a
          // band at the rim in the first and a cap round the pole in the others.
          const double p = i * extent / 10 * kDegrees, l = (90.0 * q + 9.0 * j) * kDegrees;
          const double R = radius;
          const std::int32_t v = 121 * q + 11 * i + j;
          if (orientation == 0)
            Put(vertices.get(), v, R * std::cos(p) * std::cos(l), -R * std::sin(p), R * std::cos(p) * std::sin(l));
          else if (orientation == 1)
            Put(vertices.get(), v, R * std::sin(p) * std::cos(l), R * std::cos(p), -R * std::sin(p) * std::sin(l));
          else
            Put(vertices.get(), v, R * std::sin(p) * std::sin(l), -R * std::sin(p) * std::cos(l), R * std::cos(p));
        }
  }
  Bounds(*this);
  CentroidNormals(*this, radius);
}

void DisplayPDome::SetGeometry(double radius_, double extent_) {
  if (Same(radius_, radius) && Same(extent_, extent)) return;
  radius = radius_, extent = extent_;
  SetAnchorOnAxis(float(radius), 2);
  Rewrite();
}

// Fills both outputs with objects the caller owns; on false they are left as they were.
bool DisplayPDome::CopyMesh(std::unique_ptr<VertexList>* outVertices, std::unique_ptr<PolygonSet>* outPolygons) {
  if (!vertices) return false;
  *outVertices = vertices->Clone();
  *outPolygons = std::make_unique<PolygonSet>();
  PolygonSetAppend(outPolygons->get(), polygons.get());
  return true;
}

// Ellipse.

DisplayPEllipse::DisplayPEllipse(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {}

// Drops the old mesh and starts an empty polygon set for the arcs. The reserve fits three full
// arcs of 25 points.
void DisplayPEllipse::Reset() {
  vertices.reset();
  vertexNormals.reset();
  polygons.reset();
  edges.reset();
  points.clear();
  points.reserve(75);
  polygons = std::make_unique<PolygonSet>();
}

void DisplayPEllipse::AddArc(const double c[3], const double r[3], double from, double to) {
  // Aims at 24 segments for a full turn and rounds a part segment up: a full turn gives 24 and a
  // half turn 12. At least one is kept, which also keeps the division by n valid.
  std::int32_t n = std::int32_t((to - from) / (2 * M_PI) * 24 + 0.99);
  if (n < 1) n = 1;
  for (std::int32_t i = 0; i <= n; ++i) {
    const double a = from + i * (to - from) / n;
    double p[3] = {c[0] + r[0], c[1] + r[1], c[2] + r[2]};
    auto turn = [&](int first, int second) {
      p[first] = c[first] + r[first] * std::cos(a);
      p[second] = c[second] + r[second] * std::sin(a);
    };
    // The zero radius tells which plane the arc lies in. With radii (4, 0, 2) the arc turns in x
    // and z while y stays at the centre.
    if (r[0] == 0)
      turn(1, 2);
    else if (r[1] == 0)
      turn(0, 2);
    else
      turn(0, 1);
    points.push_back({float(p[0]), float(p[1]), float(p[2])});
    // An arc's first point is not linked backwards, so separate arcs stay unconnected.
    if (i > 0) {
      const std::int32_t last = std::int32_t(points.size()) - 1;
      PolygonSetAddPolygon(polygons.get(), last - 1, last, -1, -1);
    }
  }
}

void DisplayPEllipse::Finish() {
  if (!polygons) return;
  PolygonSetCompact(polygons.get());
  // The vertex count is known only once the arcs are in, so the list is made here. Points keep
  // their order, as the polygons already refer to them by index.
  vertices = NewList(std::int32_t(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) Put(vertices.get(), std::int32_t(i), points[i].x, points[i].y, points[i].z);
  points.clear();
  BuildEdges(*this);
  Bounds(*this);
}

void DisplayPEllipse::SetEllipsoid(const double c[3], const double r[3]) {
  Reset();
  // One ellipse per coordinate plane, with the zero marking the axis across it for AddArc.
  const double xy[3] = {r[0], r[1], 0}, xz[3] = {r[0], 0, r[2]}, yz[3] = {0, r[1], r[2]};
  AddArc(c, xy, 0, 2 * M_PI);
  AddArc(c, xz, 0, 2 * M_PI);
  AddArc(c, yz, 0, 2 * M_PI);
  Finish();
}

void DisplayPEllipse::SetHalfEllipsoid(const double c[3], const double r[3]) {
  Reset();
  const double xy[3] = {r[0], r[1], 0}, xz[3] = {r[0], 0, r[2]}, yz[3] = {0, r[1], r[2]};
  AddArc(c, xy, 0, 2 * M_PI);
  // Half a turn has a sine of zero or more, so with a positive z radius these two arcs stay on the
  // +z side of the full ellipse.
  AddArc(c, xz, 0, M_PI);
  AddArc(c, yz, 0, M_PI);
  Finish();
}

// Box.

namespace {

// Corner signs by face in the order +z, -z, +x, +y, -x, -y; kExtentNormals has to keep the same
// row order.
constexpr int kExtentCorners[6][4][3] = {
    {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},     {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},
    {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
};
// Fixed rather than computed, so they hold even when a box with a zero side squashes some faces to
// nothing.
constexpr double kExtentNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};

}  // namespace

DisplayPExtent::DisplayPExtent(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(24);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t f = 0; f < 6; ++f) {
    PolygonSetAddPolygon(polygons.get(), 4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3);
    SetNormal(polygons.get(), f, kExtentNormals[f][0], kExtentNormals[f][1], kExtentNormals[f][2]);
  }
  Rewrite();
  BuildEdges(*this);
}

// Centre and size both go into the vertices, so moving the box rewrites it, unlike the centred
// shapes.
void DisplayPExtent::Rewrite() {
  for (std::int32_t f = 0; f < 6; ++f)
    for (std::int32_t c = 0; c < 4; ++c) {
      const int* s = kExtentCorners[f][c];
      Put(vertices.get(), 4 * f + c, boxCentre[0] + boxSize[0] * s[0] / 2.0, boxCentre[1] + boxSize[1] * s[1] / 2.0,
          boxCentre[2] + boxSize[2] * s[2] / 2.0);
    }
  Bounds(*this);
}

void DisplayPExtent::SetBox(double cx, double cy, double cz, double sx, double sy, double sz) {
  // Narrowed up front so that the comparison is float against float.
  const float v[6] = {float(cx), float(cy), float(cz), float(sx), float(sy), float(sz)};
  if (v[0] == boxCentre[0] && v[1] == boxCentre[1] && v[2] == boxCentre[2] && v[3] == boxSize[0] &&
      v[4] == boxSize[1] && v[5] == boxSize[2])
    return;
  for (int i = 0; i < 3; ++i) boxCentre[i] = v[i], boxSize[i] = v[3 + i];
  Rewrite();
}

std::int32_t DisplayPExtent::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                          const FWPoint& point) {
  // The first axis of zero size, tried in the order x, y, z; -1 means the box has volume and goes
  // straight to the base pick.
  const int flatAxis = boxSize[0] == 0 ? 0 : boxSize[1] == 0 ? 1 : boxSize[2] == 0 ? 2 : -1;
  if (flatAxis >= 0) {
    // The rectangle's four sides, one two-vertex line each, in the plane of
    // the flat axis.
    const int a = flatAxis == 0 ? 1 : 0, b = flatAxis == 2 ? 1 : 2;
    // A temporary shape that takes over the screen sizing and anchor, so that the lines are picked
    // at the size and place of the box.
    DisplayPrimitive outline(drawMode, false);
    outline.screenSized = screenSized;
    outline.screenSize = screenSize;
    std::copy(screenAnchor, screenAnchor + 3, outline.screenAnchor);
    outline.vertices = NewList(4);
    const int signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::int32_t i = 0; i < 4; ++i) {
      double p[3] = {boxCentre[0], boxCentre[1], boxCentre[2]};
      // Centre 1 and size 4 on this axis give the ends -1 and 3.
      p[a] += boxSize[a] * signs[i][0] / 2.0;
      p[b] += boxSize[b] * signs[i][1] / 2.0;
      Put(outline.vertices.get(), i, p[0], p[1], p[2]);
    }
    for (std::int32_t side = 0; side < 4; ++side) {
      // A new set for each side means only that side can be hit; the first hit settles the answer.
      outline.polygons = std::make_unique<PolygonSet>();
      PolygonSetAddPolygon(outline.polygons.get(), side, (side + 1) % 4, -1, -1);
      if (outline.DisplayPrimitive::HitTestPoint(view, drawer, transform, point) > 0) return 1;
    }
  }
  // Reached when no border was hit or the box isn't flat; the faces themselves are then tested.
  return DisplayPrimitive::HitTestPoint(view, drawer, transform, point);
}

// Point.

DisplayPPoint::DisplayPPoint(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(1);
  Put(vertices.get(), 0, 0, 0, 0);
  polygons = std::make_unique<PolygonSet>();
  // A polygon of one vertex; the -1 entries mark unused places.
  PolygonSetAddPolygon(polygons.get(), 0, -1, -1, -1);
  Bounds(*this);
}

// Globe.

DisplayPGlobe::DisplayPGlobe(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // Eight patches of 6 by 7 points, each starting at 42 * patch, with border points repeated
  // between neighbours.
  vertices = NewList(336);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t patch = 0; patch < 8; ++patch) {
    const std::int32_t b = 42 * patch;
    for (std::int32_t i = 0; i < 5; ++i)
      for (std::int32_t j = 0; j < 6; ++j)
        PolygonSetAddPolygon(polygons.get(), b + 7 * i + j, b + 7 * i + j + 1, b + 7 * (i + 1) + j + 1,
                             b + 7 * (i + 1) + j);
  }
  Rewrite();
  // Needs the positions from Rewrite. Centroids scale with the radius, so these normals still hold
  // when SetRadius goes from one positive radius to another.
  CentroidNormals(*this, radius);
  BuildEdges(*this);
}

void DisplayPGlobe::Rewrite() {
  for (std::int32_t patch = 0; patch < 8; ++patch) {
    // Patches 0 to 3 run from the +z pole to the equator and 4 to 7 from there to the -z pole,
    // each covering a quarter turn. Patch 5 starts at 90 degrees in both angles.
    const double P = patch < 4 ? 0 : 90, Q = 90.0 * (patch % 4);
    for (std::int32_t i = 0; i < 6; ++i)
      for (std::int32_t j = 0; j < 7; ++j) {
        const double p = (P + 18.0 * i) * kDegrees, l = (Q + 15.0 * j) * kDegrees;
        Put(vertices.get(), 42 * patch + 7 * i + j, radius * std::sin(p) * std::sin(l),
            -radius * std::sin(p) * std::cos(l), radius * std::cos(p));
      }
  }
  Bounds(*this);
}

void DisplayPGlobe::SetRadius(double r) {
  if (Same(r, radius)) return;
  radius = r;
  Rewrite();
}

// Line.

DisplayPLine::DisplayPLine(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(2);
  polygons = std::make_unique<PolygonSet>();
  PolygonSetAddPolygon(polygons.get(), 0, 1, -1, -1);
  // Cleared so that the call below finds a change and writes the end point.
  length = 0;
  SetLength(1, 2);
}

void DisplayPLine::SetLength(double length_, std::int32_t axis_) {
  if (Same(length_, length) && axis_ == axis) return;
  length = length_, axis = axis_;
  boundsMin[0] = boundsMin[1] = boundsMin[2] = 0;
  boundsMax[0] = boundsMax[1] = boundsMax[2] = 0;
  if (axis < 0 || axis > 2) return;
  // Set directly instead of through Bounds, then put in order by the loop below. Length -3 on axis
  // 1 first gives a maximum of -3, which becomes a minimum of -3 and a maximum of 0.
  boundsMax[axis] = float(length);
  double p[3] = {0, 0, 0};
  p[axis] = length;
  Put(vertices.get(), 1, p[0], p[1], p[2]);
  // A negative length lies below the origin.
  for (int i = 0; i < 3; ++i)
    if (boundsMax[i] < 0) boundsMin[i] = boundsMax[i], boundsMax[i] = 0;
}

bool DisplayPLine::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                  const FWRect& rect) {
  // A line has no front or back, so it is tested without culling.
  return RectUnculled(*this, view, drawer, transform, rect);
}

std::int32_t DisplayPLine::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                        const FWPoint& point) {
  // Reduces the base's positive answer to 1 and anything else to 0.
  return PickUnculled(*this, view, drawer, transform, point) > 0 ? 1 : 0;
}
