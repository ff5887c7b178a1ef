#pragma once
// What the shape builders share: points, the axis placement, the scratch
// slots, the stick and ball emitters, and the builders themselves.
#include <cmath>
#include <cstdint>

#include "plugins/shapes/source/shape_state.h"

inline constexpr double kDegrees = 0.017453292519943295;

struct P3 {
  double x, y, z;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }

// A point on an axis (0 X, 1 Y, 2 Z) at axial z whose other two
// coordinates, in the order (Y, Z), (X, Z) or (X, Y), are a and b.
inline P3 AxisPoint(int axis, double z, double a, double b) {
  switch (axis) {
    case 0: return {z, a, b};
    case 1: return {a, z, b};
    default: return {a, b, z};
  }
}
inline P3 Polar(int axis, double z, double r, double degrees) {
  return AxisPoint(axis, z, r * std::cos(degrees * kDegrees), r * std::sin(degrees * kDegrees));
}

// Slot (ring, column) of the scratch table.
inline std::int32_t& Slot(int ring, int column) {
  return gShape.work->scratch[ring + column * Params().rowStride];
}

inline std::int32_t Vertex(std::uint32_t colour, P3 p, P3 n) {
  return ShapeAddVertex(colour, p.x, p.y, p.z, n.x, n.y, n.z);
}
inline std::int32_t VertexUV(std::uint32_t colour, P3 p, P3 n, double u, double v) {
  return ShapeAddVertexUV(colour, p.x, p.y, p.z, n.x, n.y, n.z, u, v);
}
// A quad or a triangle, in the given order or reversed (same first corner).
void Quad(std::uint32_t colour, bool reversed, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
void Triangle(std::uint32_t colour, bool reversed, std::int32_t a, std::int32_t b, std::int32_t c);

inline std::uint32_t FaceColour() { return ColourWord(Params().faceColor); }

void EmitStick(P3 p0, P3 p1);
void EmitBall(P3 p, P3 d);
void SetRowStride(int kind);
// The scratch entries the kind and the ball and stick divisions need (64
// bits: a damaged record may ask for more than any table can hold).
std::int64_t ComputeScratchCount(const ShapeParams& p);
std::int32_t ShapeKindNames();
std::uint32_t IntPower(std::uint32_t base, std::uint32_t exponent);
const char* ShapeKindName(const ShapeParams& p);

// Flat shapes.
void BuildPlaneFaces(double width, double height, int columns, int rows, int orientation, double offset, bool plus,
                     bool uv);
void BuildCubeFaces(double sx, double sy, double sz, int dx, int dy, int dz, bool uv);
void BuildPlaneInteriorBallsSticks(double width, double height, int columns, int rows, int orientation, double offset,
                                   bool plus);
void BuildPlaneBorderBallsSticks(double width, double height, int columns, int rows, int orientation, double offset,
                                 bool plus);
void BuildCubeBallsSticks(double sx, double sy, double sz, int dx, int dy, int dz);

// Round shapes.
void BuildDiscFaces(double radius, int rings, int segments, int axis, double offset, bool plus, bool uv);
void BuildDiscBalls(double radius, int rings, int segments, int axis, double offset, bool rim, bool plus);
void BuildDiscSticks(double radius, int rings, int segments, int axis, double offset, bool rim);
void BuildCylinderFaces(double height, double radius, int axis, int caps, int lat, int lon);
void BuildCylinderFacesUV(double height, double radius, int axis, int caps, int lat, int lon, bool inside,
                          bool capsuleRange, bool reversed);
void BuildCylinderBalls(double height, double radius, int axis, int caps, int lat, int lon);
void BuildCylinderSticks(double height, double radius, int axis, int caps, int lat, int lon);
void BuildAnnulusFaces(double inner, double outer, int rings, int segments, int axis, double offset, bool plus, bool uv);
void BuildAnnulusBalls(double inner, double outer, int rings, int segments, int axis, double offset, bool edges,
                       bool plus);
void BuildAnnulusSticks(double inner, double outer, int rings, int segments, int axis, double offset, bool edges);
void BuildTubeFaces(double height, double inner, double outer, int axis, int lat, int lon, bool uv);
void BuildTubeBalls(double height, double inner, double outer, int axis, int lat, int lon);
void BuildTubeSticks(double height, double inner, double outer, int axis, int lat, int lon);
void BuildConeFaces(double height, double radius, int orientation, bool base, int lat, int lon, bool uv);
void BuildConeBalls(double height, double radius, int orientation, bool base, int lat, int lon);
void BuildConeSticks(double height, double radius, int orientation, bool base, int lat, int lon);
struct SphereArgs {
  double radius, offset, capAngle;
  bool hemisphere;
  int orientation;
  bool closed;
  int lat, lon;
  bool capsule;
};
void BuildSphereFaces(const SphereArgs& a);
void BuildSphereFacesUV(const SphereArgs& a);
void BuildSphereBalls(const SphereArgs& a);
void BuildSphereSticks(const SphereArgs& a);
void BuildTorusFaces(double ring, double section, int axis, int n, int m, bool uv);
void BuildTorusBalls(double ring, double section, int axis, int n, int m);
void BuildTorusSticks(double ring, double section, int axis, int n, int m);
void BuildCapsule(double length, double radius, int axis, int ends, int lat, int lon);

// The rock of the current settings; its midpoint table's entries.
void BuildRock();
std::uint32_t RockTableCapacity(int levels);

struct SuperEllipseArgs {
  double scale, power1, power2;
  int axis;
  bool half, flatBase;
  int lat, lon;
};
void BuildSuperEllipseFaces(const SuperEllipseArgs& a);
void BuildSuperEllipseBalls(const SuperEllipseArgs& a);
void BuildSuperEllipseSticks(const SuperEllipseArgs& a);

// The Newell teapot at the scale, each patch on an n x n grid.
void BuildTeapot(double scale, int n);

// The geodesic sphere of the frequency, class (1, 2) and base solid (1
// icosahedron, 2 octahedron, 3 tetrahedron).
void BuildGeodesic(int frequency, int cls, int polyhedron, bool fullSphere, bool buckyball, double eccentricity);

// Polyhedron n ('objc' 1001 + n of "Gandry.rsc"): 0, or 6 without the file
// or the resource; its text read within its size.
std::int32_t LoadPolyhedronResource(int index, double scale, bool sticks, bool balls, bool faces);
void ReadPolyhedronText(const char* text, std::size_t size, double scale, bool sticks, bool balls, bool faces);
