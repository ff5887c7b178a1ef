/*
 * Holds the unit shapes as constant vertex and face tables and turns their vertices into placed
 * grain vertices. GrainPrimitive picks one shared shape object by number; the caller then runs
 * EmitVertex over its vertices and FaceAt over its faces. EmitVertex reads the unit vertex from
 * the table, places it with PlaceVertex and estimates where the vertex stands at another moment
 * from the neighbouring values. The objects hold no state besides their views of the tables, so
 * one of each serves all grains.
 */
#include "plugins/grains/source/grains_primitives.h"

#include <cmath>
#include <span>

namespace {

struct TableVertex {
  GrainVec position, normal;
};

// The shapes differ only in their tables.
class TDTable : public TDPrimitive {
 public:
  // The spans do not own their data: the tables must outlive the object, which the namespace-level
  // constants do. The accessors do not check the index, so callers stay below VertexCount and
  // FaceCount.
  TDTable(std::span<const TableVertex> vertices, std::span<const GrainFace> faces) : vertices_(vertices), faces_(faces) {}
  GrainVec VertexAt(int index) const override { return vertices_[std::size_t(index)].position; }
  GrainVec NormalAt(int index) const override { return vertices_[std::size_t(index)].normal; }
  int VertexCount() const override { return int(vertices_.size()); }
  int FaceCount() const override { return int(faces_.size()); }
  GrainFace FaceAt(int index) const override { return faces_[std::size_t(index)]; }

 private:
  std::span<const TableVertex> vertices_;
  std::span<const GrainFace> faces_;
};

constexpr GrainFace Q(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) { return {4, {a, b, c, d}}; }
// The -1 only fills the fourth slot; readers must stop at count.
constexpr GrainFace T(std::int32_t a, std::int32_t b, std::int32_t c) { return {3, {a, b, c, -1}}; }

constexpr TableVertex kPlaneVertices[] = {
    {{-0.5, 0, 0}, {0, 0, 1}}, {{0.5, 0, 0}, {0, 0, 1}}, {{0.5, 1, 0}, {0, 0, 1}}, {{-0.5, 1, 0}, {0, 0, 1}}};
constexpr GrainFace kPlaneFaces[] = {Q(0, 1, 2, 3)};

// Each corner is repeated once per face that meets there, because every face needs its own flat
// normal. The top corners meet three faces and the bottom ones two, as there is no bottom face: 4
// * 3 + 4 * 2 = 20.
constexpr TableVertex kCubeVertices[] = {
    {{-0.5, 0, -0.5}, {-1, 0, 0}}, {{-0.5, 0, -0.5}, {0, 0, -1}}, {{-0.5, 0, 0.5}, {-1, 0, 0}},
    {{-0.5, 0, 0.5}, {0, 0, 1}},   {{0.5, 0, 0.5}, {0, 0, 1}},    {{0.5, 0, 0.5}, {1, 0, 0}},
    {{0.5, 0, -0.5}, {1, 0, 0}},   {{0.5, 0, -0.5}, {0, 0, -1}},  {{-0.5, 1, -0.5}, {0, 1, 0}},
    {{-0.5, 1, -0.5}, {-1, 0, 0}}, {{-0.5, 1, -0.5}, {0, 0, -1}}, {{-0.5, 1, 0.5}, {0, 1, 0}},
    {{-0.5, 1, 0.5}, {-1, 0, 0}},  {{-0.5, 1, 0.5}, {0, 0, 1}},   {{0.5, 1, 0.5}, {0, 1, 0}},
    {{0.5, 1, 0.5}, {0, 0, 1}},    {{0.5, 1, 0.5}, {1, 0, 0}},    {{0.5, 1, -0.5}, {0, 1, 0}},
    {{0.5, 1, -0.5}, {1, 0, 0}},   {{0.5, 1, -0.5}, {0, 0, -1}}};
// The order is top, +x, -z, -x, +z, and all corners of a face carry that face's normal. The
// corners run counterclockwise seen from outside in right-handed axes; keep that when editing.
constexpr GrainFace kCubeFaces[] = {Q(8, 11, 14, 17), Q(5, 6, 18, 16), Q(1, 10, 19, 7), Q(0, 2, 12, 9),
                                    Q(3, 4, 15, 13)};

// The bevel takes 0.041 off each edge (0.5 - 0.459). Unlike in the plain cube, faces share
// vertices, so the normals lean between their neighbours: at the foot they stand 22.5 degrees off
// the side, as sine 0.382683 and cosine 0.92388 show.
constexpr TableVertex kRoundedCubeVertices[] = {
    {{-0.459, 0.959, -0.5}, {-0.367001, 0.367001, -0.854763}},
    {{-0.459, 0, -0.5}, {-0.382683, 0, -0.92388}},
    {{-0.5, 0, -0.459}, {-0.92388, 0, -0.382683}},
    {{-0.5, 0.959, -0.459}, {-0.854763, 0.367001, -0.367001}},
    {{0.459, 0.959, -0.5}, {0.367001, 0.367001, -0.854763}},
    {{0.459, 0, -0.5}, {0.382683, 0, -0.92388}},
    {{-0.459, 1, -0.459}, {-0.367001, 0.854763, -0.367001}},
    {{0.459, 1, -0.459}, {0.367001, 0.854763, -0.367001}},
    {{-0.5, 0.959, 0.459}, {-0.854763, 0.367001, 0.367001}},
    {{-0.459, 1, 0.459}, {-0.367001, 0.854763, 0.367001}},
    {{-0.5, 0, 0.459}, {-0.92388, 0, 0.382683}},
    {{-0.459, 0, 0.5}, {-0.382683, 0, 0.92388}},
    {{-0.459, 0.959, 0.5}, {-0.367001, 0.367001, 0.854763}},
    {{0.459, 0.959, 0.5}, {0.367001, 0.367001, 0.854763}},
    {{0.459, 1, 0.459}, {0.367001, 0.854763, 0.367001}},
    {{0.459, 0, 0.5}, {0.382683, 0, 0.92388}},
    {{0.5, 0, 0.459}, {0.92388, 0, 0.382683}},
    {{0.5, 0.959, 0.459}, {0.854763, 0.367001, 0.367001}},
    {{0.5, 0.959, -0.459}, {0.854763, 0.367001, -0.367001}},
    {{0.5, 0, -0.459}, {0.92388, 0, -0.382683}}};
// Thirteen quads make the top, the four sides and the eight bevelled edges; the four triangles
// close the top corners.
constexpr GrainFace kRoundedCubeFaces[] = {
    Q(0, 1, 2, 3),     Q(0, 4, 5, 1),     Q(0, 6, 7, 4),     Q(3, 8, 9, 6),     Q(2, 10, 8, 3),   Q(8, 10, 11, 12),
    Q(9, 12, 13, 14),  Q(11, 15, 13, 12), Q(13, 15, 16, 17), Q(7, 14, 17, 18),  Q(16, 19, 18, 17), Q(4, 18, 19, 5),
    Q(6, 9, 14, 7),    T(4, 7, 18),       T(13, 17, 14),     T(8, 12, 9),       T(0, 3, 6)};

// The hexagon of the cylinders and the cone, as (x, z).
constexpr double kHexX[6] = {-0.25, 0.25, 0.5, 0.25, -0.25, -0.5};
constexpr double kHexZ[6] = {-0.433, -0.433, 0, 0.433, 0.433, 0};
// The normals are the corner directions from the axis, twice the position at radius 0.5.
// Neighbouring sides share them, which lets the shading run round the cylinder.
constexpr double kHexNX[6] = {-0.5, 0.5, 1, 0.5, -0.5, -1};
constexpr double kHexNZ[6] = {-0.866, -0.866, 0, 0.866, 0.866, 0};
// Vertices 0 to 5 are the foot ring, 6 to 11 the top ring with outward normals, and 12 to 17 the
// top ring again with normals pointing up for the cap. The integer division gives the height: 8 is
// corner 2 at 8 / 6 = 1, so (0.5, 1, 0) with normal (1, 0, 0), while 14 is the same point with
// normal (0, 1, 0).
constexpr TableVertex CylinderVertex(int v) {
  if (v < 12) return {{kHexX[v % 6], double(v / 6), kHexZ[v % 6]}, {kHexNX[v % 6], 0, kHexNZ[v % 6]}};
  return {{kHexX[v % 6], 1, kHexZ[v % 6]}, {0, 1, 0}};
}
constexpr TableVertex kCylinderVertices[] = {
    CylinderVertex(0),  CylinderVertex(1),  CylinderVertex(2),  CylinderVertex(3),  CylinderVertex(4),
    CylinderVertex(5),  CylinderVertex(6),  CylinderVertex(7),  CylinderVertex(8),  CylinderVertex(9),
    CylinderVertex(10), CylinderVertex(11), CylinderVertex(12), CylinderVertex(13), CylinderVertex(14),
    CylinderVertex(15), CylinderVertex(16), CylinderVertex(17)};
// Six sides come first; the hexagonal cap takes two quads because a face has at most four corners.
constexpr GrainFace kCylinderFaces[] = {Q(0, 1, 7, 6),   Q(1, 2, 8, 7),     Q(2, 3, 9, 8),    Q(3, 4, 10, 9),
                                        Q(4, 5, 11, 10), Q(5, 0, 6, 11),    Q(12, 13, 14, 15), Q(12, 17, 16, 15)};

constexpr TableVertex kRoundedCylinderVertices[] = {
    {{0.5, 0.954176, 0}, {0.824907, 0.565268, 0}},
    {{0.25, 0.954176, 0.433013}, {0.412454, 0.565268, 0.714391}},
    {{0.25, 0, 0.433013}, {0.5, 0, 0.866025}},
    {{0.5, 0, 0}, {1, 0, 0}},
    {{-0.25, 0.954176, 0.433013}, {-0.412454, 0.565268, 0.714391}},
    {{-0.25, 0, 0.433013}, {-0.5, 0, 0.866025}},
    {{-0.5, 0.954176, 0}, {-0.824907, 0.565268, 0}},
    {{-0.5, 0, 0}, {-1, 0, 0}},
    {{-0.25, 0.954176, -0.433013}, {-0.412454, 0.565268, -0.714391}},
    {{-0.25, 0, -0.433013}, {-0.5, 0, -0.866025}},
    {{0.25, 0.954176, -0.433013}, {0.412454, 0.565268, -0.714391}},
    {{0.25, 0, -0.433013}, {0.5, 0, -0.866025}},
    {{0.201528, 1, 0.349057}, {0.144178, 0.957523, 0.249724}},
    {{0.403056, 1, 0}, {0.288357, 0.957523, 0}},
    {{0.201528, 1, -0.349057}, {0.144178, 0.957523, -0.249724}},
    {{-0.201528, 1, -0.349057}, {-0.144178, 0.957523, -0.249724}},
    {{-0.403056, 1, 0}, {-0.288357, 0.957523, 0}},
    {{-0.201528, 1, 0.349057}, {-0.144178, 0.957523, 0.249724}}};
constexpr GrainFace kRoundedCylinderFaces[] = {
    Q(0, 1, 2, 3),   Q(1, 4, 5, 2),     Q(4, 6, 7, 5),     Q(6, 8, 9, 7),     Q(8, 10, 11, 9),
    Q(0, 3, 11, 10), Q(1, 12, 17, 4),   Q(0, 13, 12, 1),   Q(0, 10, 14, 13),  Q(8, 15, 14, 10),
    Q(6, 16, 15, 8), Q(4, 17, 16, 6),   Q(12, 13, 14, 15), Q(15, 16, 17, 12)};

// The tip is a tiny ring of radius 0.001264 and not a single point, so every side stays a quad and
// each tip vertex can keep the normal of its own direction.
constexpr TableVertex kConeVertices[] = {
    {{0.001264, 1, 0}, {0.663494, 0.748181, 0}},
    {{0.000632, 1, 0.001095}, {0.331747, 0.748181, 0.574603}},
    {{0.25, 0, 0.433013}, {0.44744, 0.446308, 0.774988}},
    {{0.5, 0, 0}, {0.894879, 0.446308, 0}},
    {{-0.000632, 1, 0.001095}, {-0.331747, 0.748181, 0.574603}},
    {{-0.25, 0, 0.433013}, {-0.44744, 0.446308, 0.774988}},
    {{-0.001264, 1, 0}, {-0.663494, 0.748181, 0}},
    {{-0.5, 0, 0}, {-0.894879, 0.446308, 0}},
    {{-0.000632, 1, -0.001095}, {-0.331747, 0.748181, -0.574603}},
    {{-0.25, 0, -0.433013}, {-0.44744, 0.446308, -0.774988}},
    {{0.000632, 1, -0.001095}, {0.331747, 0.748181, -0.574603}},
    {{0.25, 0, -0.433013}, {0.44744, 0.446308, -0.774988}}};
constexpr GrainFace kConeFaces[] = {Q(0, 1, 2, 3), Q(1, 4, 5, 2),   Q(4, 6, 7, 5),
                                    Q(6, 8, 9, 7), Q(8, 10, 11, 9), Q(0, 3, 11, 10)};

class TDPlane : public TDTable {
 public:
  TDPlane() : TDTable(kPlaneVertices, kPlaneFaces) {}
};
class TDCube : public TDTable {
 public:
  TDCube() : TDTable(kCubeVertices, kCubeFaces) {}
};
class TDRoundedCube : public TDTable {
 public:
  TDRoundedCube() : TDTable(kRoundedCubeVertices, kRoundedCubeFaces) {}
};
class TDCyl : public TDTable {
 public:
  TDCyl() : TDTable(kCylinderVertices, kCylinderFaces) {}
};
class TDRoundedCyl : public TDTable {
 public:
  TDRoundedCyl() : TDTable(kRoundedCylinderVertices, kRoundedCylinderFaces) {}
};
class TDCone : public TDTable {
 public:
  TDCone() : TDTable(kConeVertices, kConeFaces) {}
};

double Distance(const GrainVec& a, const GrainVec& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Spacing multiplies the grain's width as well as its centre: u.x = 0.5, width factor 0.8, c.x =
// -2 and spacing 2 give (0.4 - 2) * 2 = -3.2. With c.y = 0, the foot stays at 0 for every value
// and the top stands at value * heightScale.
GrainVec TDPrimitive::PlaceVertex(const GrainVec& c, const GrainVec& u, double value, const GrainFactors& f) const {
  return {(u.x * f.widthFactor + c.x) * f.spacingX, (u.y + c.y) * (value * f.heightScale),
          (u.z * f.depthFactor + c.z) * f.spacingZ};
}

// Moves p along the line from b to a by the distance between p and b. On one axis, a = 2, b = 6
// and p = 5 give a span of 4 and t = 0.25, so the result is 5 - 4 * 0.25 = 4.
GrainVec GrainSecondPosition(const GrainVec& p, const GrainVec& a, const GrainVec& b) {
  const double span = Distance(a, b);
  // Equal placements, as when neither neighbour frame could be sampled, mean no motion and would
  // divide by zero below.
  if (span == 0) return p;
  const double t = Distance(b, p) / span;
  return {p.x + (a.x - b.x) * t, p.y + (a.y - b.y) * t, p.z + (a.z - b.z) * t};
}

GrainVertexOut TDPrimitive::EmitVertex(const GrainVec& centre, int index, double current, double previous, double next,
                                       bool motion, const GrainFactors& f) const {
  const GrainVec u = VertexAt(index);
  GrainVertexOut out;
  out.position = PlaceVertex(centre, u, current, f);
  out.secondPosition = out.position;
  if (motion) {
    // The value moves y alone: the placements before and after differ from
    // this one in y only, so the three-dimensional rule reduces to it.
    const double before = (u.y + centre.y) * (previous * f.heightScale), after = (u.y + centre.y) * (next * f.heightScale);
    const double span = std::fabs(before - after);
    // The heights above repeat the y rule of PlaceVertex, so the two must change together. Foot
    // vertices have before and after both 0 when the centre is at y = 0, and keep their position.
    if (span != 0) out.secondPosition.y += (before - after) * (std::fabs(after - out.position.y) / span);
  }
  out.normal = NormalAt(index);
  out.local = out.position;
  return out;
}

// Each shape is built on the first call and lives until the program ends, so callers may keep the
// reference.
const TDPrimitive& GrainPrimitive(std::int32_t shape) {
  static const TDPlane plane;
  static const TDCube cube;
  static const TDRoundedCube roundedCube;
  static const TDCyl cylinder;
  static const TDRoundedCyl roundedCylinder;
  static const TDCone cone;
  switch (shape) {
    case 1: return cube;
    case 2: return roundedCube;
    case 3: return cylinder;
    case 4: return roundedCylinder;
    case 5: return cone;
    default: return plane;
  }
}
