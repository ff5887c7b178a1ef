/*
 * Builds the vertex lists and polygons of handles and icons, which the base class then draws,
 * picks and measures; the three circles are sent to the drawer directly. Vertex numbers are fixed
 * by the constructors, so the index arithmetic in a Rewrite and in the polygon loops must change
 * together. Where a new size can tilt a facet, the setter recomputes the normals; the ring and the
 * capsule keep those of the constructor. Draw and pick overrides may change the transform, the
 * mesh or a flag around the base call, and whatever they change on the object is put back before
 * they return.
 */
#include "animator/display/primitives/handle_shapes.h"

#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/region.h"

using namespace shape_detail;

namespace {

// Compares exactly, so even a tiny change gets through to the mesh. NaN never equals itself and so
// does not stop a rewrite.
bool Same(double a, double b) { return a == b; }

void FlipPolygon(PolygonSet* set, std::int32_t i) {
  PolygonSet::FlipPolygon(set->IndicesOf(i), set->VertexCountOf(i), &set->attributes[std::size_t(i)],
                          &set->normals[std::size_t(i)]);
}

void RecomputeNormals(PolygonSet* set, const VertexList* list) {
  if (set && list) set->ComputeNormals(*list, nullptr);
}

// A mesh swapped into a primitive's base fields for one call.
struct SwapMesh {
  // The vertex normals are moved out as well, because they belong to the mesh being put aside; the
  // base class starts the call with none.
  SwapMesh(DisplayPrimitive& p, std::unique_ptr<VertexList>& list, std::unique_ptr<PolygonSet>& set)
      : p_(p), list_(list), set_(set), normals_(std::move(p.vertexNormals)) {
    p_.vertices.swap(list_);
    p_.polygons.swap(set_);
  }
  // Runs on every way out of the caller's scope. Vertex normals made during the call belong to the
  // swapped-in mesh and are dropped by the last assignment.
  ~SwapMesh() {
    p_.vertices.swap(list_);
    p_.polygons.swap(set_);
    p_.vertexNormals = std::move(normals_);
  }
  DisplayPrimitive& p_;
  // References to the owner's own pointers: during the call the plain mesh is parked in the fields
  // that normally hold the other one.
  std::unique_ptr<VertexList>& list_;
  std::unique_ptr<PolygonSet>& set_;
  std::unique_ptr<VertexList> normals_;
};

}  // namespace

// Pointer.

DisplayPPointer::DisplayPPointer(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, true) {
  // Index 0 is the cap centre, 1 to 10 the cap rim, 11 to 20 the same rim again for the sides, and
  // 21 the tip. The shaded list has ten tips, 21 to 30, one for each side, which makes 31.
  vertices = NewList(22);
  shadedVertices = NewList(31);
  // Positions come first, since BuildPolygons passes the vertex lists on to get its normals.
  Rewrite();
  BuildPolygons();
  if (polygons) edges = PolygonSetBuildEdges(*polygons);
}

// The tip stays at the origin and the cap goes to d; Shifted later moves the whole head by the
// offset. With offset 5 and length 1, d is -1, so the cap lands at 4 and the tip at 5. With offset
// -5 they land at -4 and -5, so the head points away from the origin either way.
void DisplayPPointer::Rewrite() {
  const double d = offset > 0 ? -length : length;
  // The radius is a quarter of the length without its sign: length -4 still gives radius 1.
  const double r = std::fabs(length) / 4;
  for (VertexList* list : {vertices.get(), shadedVertices.get()}) {
    if (!list) continue;
    PutAcross(list, 0, axis, 0, 0, d);
    for (std::int32_t k = 0; k < 10; ++k) {
      const double a = 36.0 * k * kDegrees;
      PutAcross(list, 1 + k, axis, r * std::sin(a), r * std::cos(a), d);
      PutAcross(list, 11 + k, axis, r * std::sin(a), r * std::cos(a), d);
    }
    for (std::int32_t i = 21; i < list->Count(); ++i) Put(list, i, 0, 0, 0);
  }
  Bounds(*this);
}

// Makes both sets afresh, each with ten cap triangles (polygons 0 to 9) followed by ten sides (10
// to 19). The corner order depends on the axis and on the sign of the offset, so a setter that
// changes either must come through here.
void DisplayPPointer::BuildPolygons() {
  polygons = std::make_unique<PolygonSet>();
  shadedPolygons = std::make_unique<PolygonSet>();
  for (PolygonSet* set : {polygons.get(), shadedPolygons.get()}) {
    const bool shaded = set == shadedPolygons.get();
    const VertexList* list = shaded ? shadedVertices.get() : vertices.get();
    for (std::int32_t k = 1; k <= 9; ++k) AddWithNormal(set, 0, k, k + 1, -1, list);
    AddWithNormal(set, 0, 10, 1, -1, list);
    // Side k takes its own tip, 21 + k, in the shaded set and the common tip 21 in the plain one.
    // The line after the loop closes the circle from 20 back to 11.
    for (std::int32_t k = 0; k <= 8; ++k) AddWithNormal(set, 11 + k, 12 + k, shaded ? 21 + k : 21, -1, list);
    AddWithNormal(set, 20, 11, shaded ? 30 : 21, -1, list);
    for (std::int32_t i = 0; i < 10; ++i)
      if (axis != 2) FlipPolygon(set, i);
    for (std::int32_t i = 10; i < 20; ++i)
      if (axis == 2 || offset < 0) FlipPolygon(set, i);
  }
}

// Enough when only positions moved and the corner order stands. The leading :: reaches the free
// helper, which this method's name would otherwise hide.
void DisplayPPointer::RecomputeNormals() {
  ::RecomputeNormals(polygons.get(), vertices.get());
  ::RecomputeNormals(shadedPolygons.get(), shadedVertices.get());
}

void DisplayPPointer::SetOffsetAndAxis(double offset_, std::int32_t axis_) {
  if (Same(offset_, offset) && axis_ == axis) return;
  // An axis outside 0 to 2 leaves the shape as it was; Shifted uses the axis as an index into
  // three values.
  if (axis_ < 0 || axis_ > 2) return;
  offset = offset_, axis = axis_;
  Rewrite();
  BuildPolygons();
}

void DisplayPPointer::SetGeometry(double offset_, double length_, std::int32_t axis_) {
  if (Same(offset_, offset) && Same(length_, length) && axis_ == axis) return;
  if (axis_ < 0 || axis_ > 2) return;
  // A new length alone leaves the corner order as it is, so the polygons can stay and just their
  // normals are renewed.
  const bool rebuild = axis_ != axis || !Same(offset_, offset);
  offset = offset_, length = length_, axis = axis_;
  Rewrite();
  if (rebuild)
    BuildPolygons();
  else
    RecomputeNormals();
}

void DisplayPPointer::SetLength(double length_) {
  if (Same(length_, length)) return;
  length = length_;
  Rewrite();
  RecomputeNormals();
}

// Returns either the caller's pointer, which may be null, or scratch, so scratch must outlive
// every use of the result. The callers keep it on their own stack for the length of the base call.
const Atlas::Matrix4* DisplayPPointer::Shifted(const Atlas::Matrix4* transform, Atlas::Matrix4* scratch) const {
  if (offset == 0) return transform;
  *scratch = transform ? *transform : Atlas::Matrix4();
  double t[3] = {0, 0, 0};
  t[axis] = offset;
  scratch->Translate(t[0], t[1], t[2]);
  return scratch;
}

bool DisplayPPointer::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                           const std::uint8_t colour[4]) {
  Atlas::Matrix4 m;
  const Atlas::Matrix4* t = Shifted(transform, &m);
  // Modes 7 to 9 draw the mesh with separate tips; the other modes, and picking in every mode, use
  // the plain one.
  if (drawMode < 7 || drawMode > 9) return DisplayPrimitive::Draw(view, drawer, t, colour);
  SwapMesh swap(*this, shadedVertices, shadedPolygons);
  return DisplayPrimitive::Draw(view, drawer, t, colour);
}

bool DisplayPPointer::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                     const FWRect& rect) {
  Atlas::Matrix4 m;
  return DisplayPrimitive::IntersectsRect(view, drawer, Shifted(transform, &m), rect);
}

std::int32_t DisplayPPointer::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer,
                                           const Atlas::Matrix4* transform, const FWPoint& point) {
  Atlas::Matrix4 m;
  return DisplayPrimitive::HitTestPoint(view, drawer, Shifted(transform, &m), point);
}

// Pyramid.

DisplayPPyramid::DisplayPPyramid(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(12);
  polygons = std::make_unique<PolygonSet>();
  // Each side owns three vertices and shares none with its neighbours. There is no polygon across
  // the base.
  for (std::int32_t k = 0; k < 4; ++k) PolygonSetAddPolygon(polygons.get(), 3 * k, 3 * k + 1, 3 * k + 2, -1);
  edges = PolygonSetBuildEdges(*polygons);
  // Must follow the polygons, because Rewrite also fills in their normals and the helper skips a
  // missing set.
  Rewrite();
}

void DisplayPPyramid::Rewrite() {
  // The first corner is repeated at the end so that side 3 can read c[k + 1] without wrapping. The
  // apex is the origin and the base lies at z = depth.
  const double c[5][2] = {{-width / 2, -height / 2}, {width / 2, -height / 2}, {width / 2, height / 2},
                          {-width / 2, height / 2},  {-width / 2, -height / 2}};
  for (std::int32_t k = 0; k < 4; ++k) {
    Put(vertices.get(), 3 * k, 0, 0, 0);
    Put(vertices.get(), 3 * k + 1, c[k][0], c[k][1], depth);
    Put(vertices.get(), 3 * k + 2, c[k + 1][0], c[k + 1][1], depth);
  }
  RecomputeNormals(polygons.get(), vertices.get());
  Bounds(*this);
}

void DisplayPPyramid::SetSize(double d, double h, double w) {
  if (Same(d, depth) && Same(h, height) && Same(w, width)) return;
  depth = d, height = h, width = w;
  Rewrite();
}

// Ring.

DisplayPRing::DisplayPRing(std::uint32_t drawMode_, std::int32_t axis_) : DisplayPrimitive(drawMode_, true), axis(axis_) {
  vertices = NewList(160);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  // Vertex k of a circle, wrapped: c(0, 40) is 0 again, which closes each band of 40 quads without
  // a special case.
  auto c = [](int circle, std::int32_t k) { return 40 * circle + (k % 40); };
  // The four loops make the inner wall, the outer wall, and the flat faces between circles 0 and 2
  // and between 1 and 3. The walls run round in opposite orders, since one faces the hole and the
  // other faces outward.
  for (std::int32_t k = 0; k < 40; ++k) AddWithNormal(polygons.get(), c(0, k + 1), c(1, k + 1), c(1, k), c(0, k), vertices.get());
  for (std::int32_t k = 0; k < 40; ++k) AddWithNormal(polygons.get(), c(2, k), c(3, k), c(3, k + 1), c(2, k + 1), vertices.get());
  for (std::int32_t k = 0; k < 40; ++k) AddWithNormal(polygons.get(), c(0, k), c(2, k), c(2, k + 1), c(0, k + 1), vertices.get());
  for (std::int32_t k = 0; k < 40; ++k) AddWithNormal(polygons.get(), c(1, k + 1), c(3, k + 1), c(3, k), c(1, k), vertices.get());
  edges = PolygonSetBuildEdges(*polygons);
}

void DisplayPRing::Rewrite() {
  // The indices are the same for all axes, so swapping the two sides for axis 1 reverses the
  // winding of that ring.
  const double t = axis == 1 ? halfThickness : -halfThickness;  // C0 and C2 side
  const double radii[4] = {inner, inner, outer, outer};
  const double along[4] = {t, -t, t, -t};
  for (int circle = 0; circle < 4; ++circle)
    for (std::int32_t k = 0; k < 40; ++k) {
      const double a = 9.0 * k * kDegrees;
      PutAcross(vertices.get(), 40 * circle + k, axis, radii[circle] * std::sin(a), radii[circle] * std::cos(a),
                along[circle]);
    }
  Bounds(*this);
}

void DisplayPRing::SetGeometry(double inner_, double outer_, double half) {
  if (Same(inner_, inner) && Same(outer_, outer) && Same(half, halfThickness)) return;
  inner = inner_, outer = outer_, halfThickness = half;
  // The normals are kept: with positive sizes and inner below outer, the walls stay radial and the
  // flat faces stay square to the axis, whatever the numbers.
  Rewrite();
}

bool DisplayPRing::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                  const FWRect& rect) {
  // The flag belongs to the object and may hold either value, so it is saved here and put back
  // after the base call.
  const bool cull = cullWhenPicking;
  cullWhenPicking = true;
  const bool met = DisplayPrimitive::IntersectsRect(view, drawer, transform, rect);
  cullWhenPicking = cull;
  return met;
}

std::int32_t DisplayPRing::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                        const FWPoint& point) {
  const bool cull = cullWhenPicking;
  cullWhenPicking = true;
  const std::int32_t hit = DisplayPrimitive::HitTestPoint(view, drawer, transform, point);
  cullWhenPicking = cull;
  return hit;
}

// Segment.

DisplayPSegment::DisplayPSegment(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(2);
  polygons = std::make_unique<PolygonSet>();
  // A polygon of two corners; -1 marks the unused places, as it does for the fourth corner of a
  // triangle.
  PolygonSetAddPolygon(polygons.get(), 0, 1, -1, -1);
  Put(vertices.get(), 0, ends[0], ends[1], ends[2]);
  Put(vertices.get(), 1, ends[3], ends[4], ends[5]);
  Bounds(*this);
}

void DisplayPSegment::SetEnds(double sx, double sy, double sz, double ex, double ey, double ez) {
  const double v[6] = {sx, sy, sz, ex, ey, ez};
  if (std::equal(v, v + 6, ends)) return;
  std::copy(v, v + 6, ends);
  Put(vertices.get(), 0, sx, sy, sz);
  Put(vertices.get(), 1, ex, ey, ez);
  Bounds(*this);
}

bool DisplayPSegment::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                     const FWRect& rect) {
  // A line has no front or back, so picking goes through the helper that does not cull.
  return RectUnculled(*this, view, drawer, transform, rect);
}

std::int32_t DisplayPSegment::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer,
                                           const Atlas::Matrix4* transform, const FWPoint& point) {
  // Reduces the helper's result to 1 for a hit and 0 for anything not positive.
  return PickUnculled(*this, view, drawer, transform, point) > 0 ? 1 : 0;
}

// Sphere.

DisplayPSphere::DisplayPSphere(std::uint32_t drawMode_) : DisplayPSphere(drawMode_, 20) {}

// The lower limits protect the divisions in Rewrite, by N - 1 for the columns and by L for the
// rows. A count of 20 gives 21 rows of 20 vertices, 420 in all.
DisplayPSphere::DisplayPSphere(std::uint32_t drawMode_, std::int32_t count)
    : CentredPrimitive(drawMode_, true), longitudes(count < 2 ? 2 : count), latitudes(count < 1 ? 1 : count) {
  screenSize = 5.0f;
  const std::int32_t N = longitudes, L = latitudes;
  vertices = NewList((L + 1) * N);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  // Row i starts at b = i * N and is joined to the row after it; the last quad of each row leads
  // back to column 0.
  for (std::int32_t i = 0; i < L; ++i) {
    const std::int32_t b = i * N;
    for (std::int32_t j = 0; j <= N - 2; ++j) PolygonSetAddPolygon(polygons.get(), b + j, b + j + 1, b + N + j + 1, b + N + j);
    PolygonSetAddPolygon(polygons.get(), b + N - 1, b, b + N, b + 2 * N - 1);
  }
  // On a ball about the origin the centroid itself points outward, so it serves as the normal. A
  // cross product would give nothing for the closing quads, whose corners coincide in pairs.
  for (std::int32_t q = 0; q < polygons->PolygonCount(); ++q) {
    float c[3];
    polygons->Centroid(q, *vertices, c);
    SetNormal(polygons.get(), q, 2.0 * c[0], 2.0 * c[1], 2.0 * c[2]);
  }
  edges = PolygonSetBuildEdges(*polygons);
}

void DisplayPSphere::Rewrite() {
  const double r = size / 2.0;
  const std::int32_t N = longitudes, L = latitudes;
  for (std::int32_t i = 0; i <= L; ++i) {
    // Row 0 is at -90 degrees, and the minus sign on y below puts it at the +y pole; row L ends at
    // the -y pole.
    const double p = (-90.0 + i * 180.0 / L) * kDegrees;
    for (std::int32_t j = 0; j < N; ++j) {
      // Dividing by N - 1 puts the last column at 360 degrees, on top of the first. With N = 20
      // the columns stand 360 / 19, about 18.9 degrees, apart.
      const double q = (j * 360.0 / (N - 1)) * kDegrees;
      Put(vertices.get(), i * N + j, -r * std::cos(p) * std::sin(q), -r * std::sin(p), r * std::cos(p) * std::cos(q));
    }
  }
  Bounds(*this);
}

void DisplayPSphere::SetDiameter(double d) { Resize(d); }

void DisplayPSphere::SetCenterAndDiameter(double x, double y, double z, double d) { MoveAndResize(x, y, z, d); }

// Spike.

DisplayPSpike::DisplayPSpike(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  vertices = NewList(12);
  polygons = std::make_unique<PolygonSet>();
  for (std::int32_t k = 0; k < 4; ++k) PolygonSetAddPolygon(polygons.get(), 3 * k, 3 * k + 1, 3 * k + 2, -1);
  edges = PolygonSetBuildEdges(*polygons);
  // Length 1 with start 1 leaves nothing to show, so a new spike is hidden and its vertices are
  // unwritten until a later call gives it a visible shape.
  SetShape(0, 0, 1, 1, 1);
}

namespace {

// v turned by the rotation that takes +z onto the unit direction u; the
// half turn about x when u is -z.
void TurnFromZ(double v[3], const double u[3]) {
  // Along z the axis of rotation would be 0 / 0, so both directions are handled before the
  // division.
  if (u[0] == 0 && u[1] == 0) {
    if (u[2] < 0) v[1] = -v[1], v[2] = -v[2];
    return;
  }
  // Rodrigues about k = z x u / |z x u| by the angle between them.
  const double s = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  const double k[3] = {-u[1] / s, u[0] / s, 0};
  // As u has unit length, its z is the cosine of the angle and s the sine. For u = (1, 0, 0), k is
  // (0, 1, 0) and a tip at (0, 0, L) goes to (L, 0, 0).
  const double c = u[2];
  // Both products are finished before the loop below, which overwrites v one component at a time.
  const double kxv[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
  const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  for (int i = 0; i < 3; ++i) v[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
}

}  // namespace

// The length of the direction is the distance from the origin to the tip, and s is where the base
// begins. Direction (0, 3, 4) has length 5: start 2 gives a spike from 2 to 5, while start 5 hides
// it.
void DisplayPSpike::SetShape(double dx, double dy, double dz, double w, double s) {
  direction[0] = dx, direction[1] = dy, direction[2] = dz, width = w, start = s;
  const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
  // With a start of zero or more this also catches a zero direction before the division by L. The
  // old mesh and bounds remain, so the overrides below must check visible before using them.
  if (s >= L) {
    visible = false;
    return;
  }
  const double u[3] = {dx / L, dy / L, dz / L};
  const double corners[5][2] = {{w / 2, 0}, {0, w / 2}, {-w / 2, 0}, {0, -w / 2}, {w / 2, 0}};
  for (std::int32_t k = 0; k < 4; ++k) {
    // Each side is laid out along +z, tip first and then two neighbouring base corners, and turned
    // into place point by point.
    double p[3][3] = {{0, 0, L}, {corners[k][0], corners[k][1], s}, {corners[k + 1][0], corners[k + 1][1], s}};
    for (int i = 0; i < 3; ++i) {
      TurnFromZ(p[i], u);
      Put(vertices.get(), 3 * k + i, p[i][0], p[i][1], p[i][2]);
    }
  }
  RecomputeNormals(polygons.get(), vertices.get());
  // The box follows the spike, so an extent holds the whole arrow.
  Bounds(*this);
  visible = true;
}

bool DisplayPSpike::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                         const std::uint8_t colour[4]) {
  // A hidden spike reports success, since having nothing to draw is not a failure; the pick
  // methods report a miss.
  return visible ? DisplayPrimitive::Draw(view, drawer, transform, colour) : true;
}

bool DisplayPSpike::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                   const FWRect& rect) {
  return visible && DisplayPrimitive::IntersectsRect(view, drawer, transform, rect);
}

std::int32_t DisplayPSpike::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                         const FWPoint& point) {
  return visible ? DisplayPrimitive::HitTestPoint(view, drawer, transform, point) : 0;
}

void DisplayPSpike::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) {
  if (visible) DisplayPrimitive::AddToExtent(view, unused, transform, extent);
}

// Tent.

DisplayPTent::DisplayPTent(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // The apex and four quarters of ten rim points. Each quarter includes both of its ends, so its
  // last point lies on the first of the next: indices 10 and 11 are both at 90 degrees.
  vertices = NewList(41);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  // Nine triangles to a quarter, 36 in all. No triangle bridges two quarters, and the doubled rim
  // points leave no gap there.
  for (std::int32_t m = 0; m < 4; ++m)
    for (std::int32_t j = 0; j <= 8; ++j)
      AddWithNormal(polygons.get(), 0, 10 * m + 1 + j, 10 * m + 2 + j, -1, vertices.get());
  edges = PolygonSetBuildEdges(*polygons);
}

void DisplayPTent::Rewrite() {
  Put(vertices.get(), 0, 0, 0, 0);
  for (std::int32_t m = 0; m < 4; ++m)
    for (std::int32_t j = 0; j < 10; ++j) {
      const double a = (90.0 * m + 10.0 * j) * kDegrees;
      Put(vertices.get(), 1 + 10 * m + j, radius * std::sin(a), radius * std::cos(a), distance);
    }
  Bounds(*this);
}

void DisplayPTent::SetSize(double d, double r) {
  if (Same(d, distance) && Same(r, radius)) return;
  distance = d, radius = r;
  Rewrite();
  // Distance and radius together set the slope of the sides, so the normals must follow them.
  RecomputeNormals(polygons.get(), vertices.get());
}

// Three circles.

DisplayPTriLobe::DisplayPTriLobe(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  circleA = NewList(34);
  circleB = NewList(17);
  Rewrite();
}

void DisplayPTriLobe::Rewrite() {
  // Seventeen points at 22.5 degrees end at 360, so each circle repeats its first point and closes
  // itself.
  for (std::int32_t k = 0; k < 17; ++k) {
    const double a = 22.5 * k * kDegrees, s = radius * std::sin(a), c = radius * std::cos(a);
    PutAcross(circleA.get(), k, 0, s, c, 0);
    PutAcross(circleA.get(), 17 + k, 1, s, c, 0);
    PutAcross(circleB.get(), k, 2, s, c, 0);
  }
  // The circles live outside the base vertex list, so the box is put together by hand from both
  // lists.
  float aMin[3], aMax[3], bMin[3], bMax[3];
  PrimitiveBounds(circleA.get(), aMin, aMax);
  PrimitiveBounds(circleB.get(), bMin, bMax);
  for (int i = 0; i < 3; ++i) boundsMin[i] = std::min(aMin[i], bMin[i]), boundsMax[i] = std::max(aMax[i], bMax[i]);
}

void DisplayPTriLobe::SetRadius(double r) {
  if (Same(r, radius) || !circleA || !circleB) return;
  radius = r;
  Rewrite();
}

bool DisplayPTriLobe::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                           const std::uint8_t colour[4]) {
  Engine3D::TriD_Engine* engine = drawer->engine;
  // Stands ahead of the SetCullMode call below and lives until the method returns, on the failing
  // path too.
  CullModeGuard cull(engine);
  // Without a transform the engine keeps the model matrix it already has. Otherwise a copy is
  // scaled, which leaves the caller's matrix alone.
  if (transform) {
    Atlas::Matrix4 m = *transform;
    ApplyScreenSize(*view, &m);
    engine->SetModelMatrix(MatrixToEngine(m), 0);
  }
  engine->SetCullMode(0);
  engine->SetMaterialEnabled(false);
  Engine3D::Fcolor c;
  // Byte 0 of the colour is not read and the alpha is fixed at 1. A byte of 51 becomes 0.2.
  c.Set(colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f, 1.0f);
  engine->SetColor(c);
  for (VertexList* list : {circleA.get(), circleB.get()}) {
    drawer->Reset();
    drawer->vertices = list;
    if (!drawer->Draw(2000)) return false;
  }
  return true;
}

// Capsule.

DisplayPVolume::DisplayPVolume(std::uint32_t drawMode_) : DisplayPrimitive(drawMode_, false) {
  // Two poles, 0 and 201, and twenty rings of ten: 1 to 100 for the lower cap and 101 to 200 for
  // the upper one.
  vertices = NewList(202);
  Rewrite();
  polygons = std::make_unique<PolygonSet>();
  PolygonSet* set = polygons.get();
  const VertexList* list = vertices.get();
  for (std::int32_t k = 1; k <= 9; ++k) AddWithNormal(set, 0, k, k + 1, -1, list);
  AddWithNormal(set, 0, 10, 1, -1, list);
  // Joins ten successive rings with nine bands, starting from the ring at first. The second call
  // in the loop closes a band from its tenth point back to its first.
  auto bands = [&](std::int32_t first) {
    for (std::int32_t a = first; a <= first + 80; a += 10) {
      for (std::int32_t i = 0; i <= 8; ++i) AddWithNormal(set, a + i, a + 10 + i, a + 11 + i, a + 1 + i, list);
      AddWithNormal(set, a + 9, a + 19, a + 10, a, list);
    }
  };
  bands(1);
  // The straight wall, between the last lower ring (91 to 100) and the first upper ring (101 to
  // 110).
  for (std::int32_t j = 0; j <= 8; ++j) AddWithNormal(set, 91 + j, 101 + j, 102 + j, 92 + j, list);
  AddWithNormal(set, 100, 110, 101, 91, list);
  bands(101);
  // Counts down so that the top fan winds the same way as the bottom fan when both are seen from
  // outside.
  for (std::int32_t n = 200; n >= 192; --n) AddWithNormal(set, 201, n, n - 1, -1, list);
  AddWithNormal(set, 201, 191, 200, -1, list);
  edges = PolygonSetBuildEdges(*polygons);
}

void DisplayPVolume::Rewrite() {
  const double r = radius, L = length;
  Put(vertices.get(), 0, 0, 0, -r);
  for (std::int32_t k = 1; k <= 10; ++k)
    for (std::int32_t n = 0; n < 10; ++n) {
      // The lower rings open from 9 to 90 degrees and the upper ones close from 90 to 9. Radius
      // 0.5 and length 10 put the widest rings at z = 0 and z = 10 and the poles at -0.5 and 10.5.
      const double b = 9.0 * k * kDegrees, e = (90.0 - 9.0 * (k - 1)) * kDegrees, c = 36.0 * n * kDegrees;
      Put(vertices.get(), 1 + 10 * (k - 1) + n, r * std::sin(b) * std::cos(c), r * std::sin(b) * std::sin(c),
          -r * std::cos(b));
      Put(vertices.get(), 101 + 10 * (k - 1) + n, r * std::sin(e) * std::cos(c), r * std::sin(e) * std::sin(c),
          L + r * std::cos(e));
    }
  Put(vertices.get(), 201, 0, 0, L + r);
  Bounds(*this);
}

void DisplayPVolume::SetShape(double r, double L) {
  r = r < 0 ? 0 : r;
  L = L < 0 ? 0 : L;
  if (Same(r, radius) && Same(L, length)) return;
  radius = r, length = L;
  // No facet turns here: the radius scales the caps evenly and the length just stretches the wall,
  // so the constructor's normals still hold.
  Rewrite();
}

template <class Op>
auto DisplayPVolume::Across(ViewRecord* view, const Atlas::Matrix4* transform, Op op) {
  if (!screenSized || !transform) return op(transform);
  const float f = ScreenSizeFactor(*view, *transform, screenSize, screenAnchor[0], screenAnchor[1], screenAnchor[2]);
  Atlas::Matrix4 m = *transform;
  // With f = 2 a capsule of radius 0.5 becomes 1 wide on each side of its axis, while its extent
  // along z stays the same.
  m.Scale(f, f, 1);
  // Keeps the base class from applying its own screen scaling on top of this one while op runs.
  screenSized = false;
  struct Restore {
    bool& flag;
    // Setting true is a full restore, because this point is reached only when the flag was true on
    // entry.
    ~Restore() { flag = true; }
  } restore{screenSized};
  return op(&m);
}

bool DisplayPVolume::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                          const std::uint8_t colour[4]) {
  return Across(view, transform,
                [&](const Atlas::Matrix4* t) { return DisplayPrimitive::Draw(view, drawer, t, colour); });
}

bool DisplayPVolume::IntersectsRect(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                    const FWRect& rect) {
  return Across(view, transform,
                [&](const Atlas::Matrix4* t) { return DisplayPrimitive::IntersectsRect(view, drawer, t, rect); });
}

std::int32_t DisplayPVolume::HitTestPoint(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                                          const FWPoint& point) {
  return Across(view, transform,
                [&](const Atlas::Matrix4* t) { return DisplayPrimitive::HitTestPoint(view, drawer, t, point); });
}

void DisplayPVolume::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) {
  Across(view, transform, [&](const Atlas::Matrix4* t) {
    DisplayPrimitive::AddToExtent(view, unused, t, extent);
    return 0;
  });
}
