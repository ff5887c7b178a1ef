#pragma once
// Points on polygon surfaces: the point of a mesh polygon nearest to a given
// point, with a normal interpolated from the vertex normals when given.
// Vertex arguments are indices into the vertex list; points are doubles.
#include <cstdint>

#include "animator/display/polygons/polygon_set.h"

// The plane normal through vertices a, b, c; unnormalised when shorter than
// 1e-6.
void TriangleNormal(std::int32_t a, std::int32_t b, std::int32_t c, const VertexList& vertices, double out[3]);
// The foot of the point on the infinite line through a and b.
void ClosestPointOnLine(std::int32_t a, std::int32_t b, const VertexList& vertices, const double point[3],
                        double out[3]);
// The line parameter of the point's projection; true only within 0 to 1.
bool EdgeParameter(const double point[3], std::int32_t a, std::int32_t b, const VertexList& vertices, double* t);
bool PointOnEdge(const double point[3], std::int32_t a, std::int32_t b, const VertexList& vertices,
                 const VertexList* vertexNormals, double outPoint[3], double outNormal[3]);
bool ClosestPointOnEdge(std::int32_t a, std::int32_t b, const VertexList& vertices, const VertexList* vertexNormals,
                        const double point[3], double outPoint[3], double outNormal[3]);
// Barycentric (u, v) in the plane that drops the normal's largest axis;
// true (and stored) when the point lies inside, edges included.
bool TriangleCoordinates(const double point[3], const double normal[3], std::int32_t a, std::int32_t b,
                         std::int32_t c, const VertexList& vertices, double* u, double* v);
bool PointInTriangle(const double point[3], const double normal[3], std::int32_t a, std::int32_t b, std::int32_t c,
                     const VertexList& vertices, const VertexList* vertexNormals, double outPoint[3],
                     double outNormal[3]);
void ProjectOntoPolygon(const PolygonView& polygon, const VertexList& vertices, const double point[3],
                        double out[3]);
bool ClosestPointOnPolygon(const PolygonView& polygon, const VertexList& vertices, const VertexList* vertexNormals,
                           const double point[3], double outPoint[3], double outNormal[3]);
bool PolygonPlaneNormal(const PolygonView& polygon, const VertexList& vertices, double out[3]);
// Mode 1: the point inside the polygon's triangles; other modes: the
// polygon's centre and plane normal.
bool PolygonSurfacePoint(const PolygonView& polygon, const VertexList* vertices, const VertexList* vertexNormals,
                         const double point[3], std::int32_t mode, double outPoint[3], double outNormal[3]);
bool PolygonUsesVertex(const PolygonView& polygon, std::int32_t index);

struct Vec3f {
  // Divides v by its length when that is at least minimum.
  static bool NormalizeIfLonger(float v[3], float minimum);
};
