/*
 * Locates points on polygons of one to four vertices in two stages: a point is first projected
 * onto the vertex, line or plane, then accepted only if it falls within the edge or triangle. A
 * projection that lands outside is rejected rather than moved to the border. Quads are tested as
 * two triangles sharing the diagonal from vertex 0 to vertex 2. The parameters found by the inside
 * test double as weights for blending vertex normals, and the blended normals are not normalised.
 */
#include "animator/display/polygons/polygon_surface.h"

#include <cmath>

namespace {

void At(const VertexList& list, std::int32_t i, double out[3]) {
  double v[4];
  list.Get(i, v);
  out[0] = v[0], out[1] = v[1], out[2] = v[2];
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Copy(const double in[3], double out[3]) { out[0] = in[0], out[1] = in[1], out[2] = in[2]; }

}  // namespace

// Uses the same vertex order as PolygonNormal but neither enlarges short edges nor substitutes a
// default. Perpendicular edges of length 1e-4 yield a vector of length 1e-8, which is returned as
// it is.
void TriangleNormal(std::int32_t a, std::int32_t b, std::int32_t c, const VertexList& vertices, double out[3]) {
  double pa[3], pb[3], pc[3];
  At(vertices, a, pa), At(vertices, b, pb), At(vertices, c, pc);
  const double e1[3] = {pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
  const double e2[3] = {pa[0] - pc[0], pa[1] - pc[1], pa[2] - pc[2]};
  out[0] = e1[1] * e2[2] - e1[2] * e2[1];
  out[1] = e1[2] * e2[0] - e1[0] * e2[2];
  out[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const double length = std::sqrt(Dot(out, out));
  if (length >= 1e-6)
    for (int k = 0; k < 3; ++k) out[k] /= length;
}

// The foot may lie beyond either end: for a = (0,0,0), b = (2,0,0) and point (3,1,0), t is 6 / 4 =
// 1.5 and the result is (3,0,0). When both vertices coincide the answer is a.
void ClosestPointOnLine(std::int32_t a, std::int32_t b, const VertexList& vertices, const double point[3],
                        double out[3]) {
  double pa[3], pb[3];
  At(vertices, a, pa), At(vertices, b, pb);
  const double d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  const double length2 = Dot(d, d);
  if (!(length2 > 0)) return Copy(pa, out);
  const double w[3] = {point[0] - pa[0], point[1] - pa[1], point[2] - pa[2]};
  const double t = Dot(d, w) / length2;
  for (int k = 0; k < 3; ++k) out[k] = pa[k] + t * d[k];
}

// Coinciding vertices answer false here, although ClosestPointOnLine still yields a point for
// them. t is written only on success.
bool EdgeParameter(const double point[3], std::int32_t a, std::int32_t b, const VertexList& vertices, double* t) {
  double pa[3], pb[3];
  At(vertices, a, pa), At(vertices, b, pb);
  const double d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
  const double length2 = Dot(d, d);
  if (!(length2 > 0)) return false;
  const double w[3] = {point[0] - pa[0], point[1] - pa[1], point[2] - pa[2]};
  const double s = Dot(d, w) / length2;
  if (s < 0 || s > 1) return false;
  *t = s;
  return true;
}

// The distance from the line is not tested and the point is copied out as given, so callers should
// pass one already on the line. Without vertex normals outNormal is left untouched.
bool PointOnEdge(const double point[3], std::int32_t a, std::int32_t b, const VertexList& vertices,
                 const VertexList* vertexNormals, double outPoint[3], double outNormal[3]) {
  double t;
  if (!EdgeParameter(point, a, b, vertices, &t)) return false;
  Copy(point, outPoint);
  if (vertexNormals) {
    double na[3], nb[3];
    At(*vertexNormals, a, na), At(*vertexNormals, b, nb);
    // t runs from a to b, so t = 0 gives the normal of a and t = 1 that of b.
    for (int k = 0; k < 3; ++k) outNormal[k] = t * nb[k] + (1 - t) * na[k];
  }
  return true;
}

bool ClosestPointOnEdge(std::int32_t a, std::int32_t b, const VertexList& vertices, const VertexList* vertexNormals,
                        const double point[3], double outPoint[3], double outNormal[3]) {
  double foot[3];
  ClosestPointOnLine(a, b, vertices, point, foot);
  return PointOnEdge(foot, a, b, vertices, vertexNormals, outPoint, outNormal);
}

// u is the weight of b, v that of c, and a takes the remaining 1 - u - v. Height above the plane
// is not checked.
bool TriangleCoordinates(const double point[3], const double normal[3], std::int32_t a, std::int32_t b,
                         std::int32_t c, const VertexList& vertices, double* u, double* v) {
  const double ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
  // Dropping the largest axis keeps the flattened triangle as large as possible; dropping a zero
  // one would collapse it to a line.
  const int drop = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
  const int i = drop == 0 ? 1 : 0, j = drop == 2 ? 1 : 2;
  double pa[3], pb[3], pc[3];
  At(vertices, a, pa), At(vertices, b, pb), At(vertices, c, pc);
  const double e1i = pb[i] - pa[i], e1j = pb[j] - pa[j], e2i = pc[i] - pa[i], e2j = pc[j] - pa[j];
  const double wi = point[i] - pa[i], wj = point[j] - pa[j];
  const double det = e1i * e2j - e1j * e2i;
  if (det == 0) return false;
  // With normal (0,0,1), triangle (0,0), (4,0), (0,4) and point (1,2), det is 16, su is 4 / 16 =
  // 0.25 and sv is 8 / 16 = 0.5, so the point is inside. Both quotients share the sign of det, so
  // the vertex order does not matter.
  const double su = (wi * e2j - wj * e2i) / det, sv = (e1i * wj - e1j * wi) / det;
  if (su < 0 || sv < 0 || su + sv > 1) return false;
  *u = su, *v = sv;
  return true;
}

// The normal argument only selects the axis to drop; the normal written out comes from the vertex
// normals or, failing those, from the triangle itself. outNormal may be null only when no vertex
// normals are given.
bool PointInTriangle(const double point[3], const double normal[3], std::int32_t a, std::int32_t b, std::int32_t c,
                     const VertexList& vertices, const VertexList* vertexNormals, double outPoint[3],
                     double outNormal[3]) {
  double u, v;
  if (!TriangleCoordinates(point, normal, a, b, c, vertices, &u, &v)) return false;
  Copy(point, outPoint);
  if (vertexNormals) {
    double na[3], nb[3], nc[3];
    At(*vertexNormals, a, na), At(*vertexNormals, b, nb), At(*vertexNormals, c, nc);
    for (int k = 0; k < 3; ++k) outNormal[k] = (1 - u - v) * na[k] + u * nb[k] + v * nc[k];
  } else if (outNormal) {
    TriangleNormal(a, b, c, vertices, outNormal);
  }
  return true;
}

// Three or four vertices need a stored normal of unit length, because d is used as the distance to
// the plane. With normal (0,0,1), vertex 0 at z = 2 and the point at z = 5, d is 3 and the result
// lies at z = 2. Other counts above four, or zero, return the point itself.
void ProjectOntoPolygon(const PolygonView& polygon, const VertexList& vertices, const double point[3],
                        double out[3]) {
  const std::int32_t* c = polygon.indices;
  switch (polygon.vertexCount) {
    case 1: At(vertices, c[0], out); return;
    case 2: ClosestPointOnLine(c[0], c[1], vertices, point, out); return;
    case 3:
    case 4: {
      double p0[3];
      At(vertices, c[0], p0);
      const double n[3] = {polygon.normal->x, polygon.normal->y, polygon.normal->z};
      const double w[3] = {point[0] - p0[0], point[1] - p0[1], point[2] - p0[2]};
      const double d = Dot(w, n);
      for (int k = 0; k < 3; ++k) out[k] = point[k] - d * n[k];
      return;
    }
    default: Copy(point, out); return;
  }
}

// A single vertex always succeeds and leaves outNormal unwritten. False means the projection
// missed the polygon.
bool ClosestPointOnPolygon(const PolygonView& polygon, const VertexList& vertices, const VertexList* vertexNormals,
                           const double point[3], double outPoint[3], double outNormal[3]) {
  double projected[3];
  ProjectOntoPolygon(polygon, vertices, point, projected);
  const std::int32_t* c = polygon.indices;
  const double n[3] = {polygon.normal ? polygon.normal->x : 0.0, polygon.normal ? polygon.normal->y : 0.0,
                       polygon.normal ? polygon.normal->z : 1.0};
  switch (polygon.vertexCount) {
    case 1: Copy(projected, outPoint); return true;
    case 2: return PointOnEdge(projected, c[0], c[1], vertices, vertexNormals, outPoint, outNormal);
    case 3: return PointInTriangle(projected, n, c[0], c[1], c[2], vertices, vertexNormals, outPoint, outNormal);
    case 4:
      // The second triangle is tried only if the first rejects the point, so a point on the shared
      // diagonal takes its normal from the first.
      return PointInTriangle(projected, n, c[0], c[1], c[2], vertices, vertexNormals, outPoint, outNormal) ||
             PointInTriangle(projected, n, c[0], c[2], c[3], vertices, vertexNormals, outPoint, outNormal);
    default: return false;
  }
}

// Works from the first three vertices, ignoring the stored normal. With fewer than three, out
// still receives (0, 0, 1) although the answer is false.
bool PolygonPlaneNormal(const PolygonView& polygon, const VertexList& vertices, double out[3]) {
  if (polygon.vertexCount >= 3) {
    TriangleNormal(polygon.indices[0], polygon.indices[1], polygon.indices[2], vertices, out);
    return true;
  }
  out[0] = 0, out[1] = 0, out[2] = 1;
  return false;
}

bool PolygonSurfacePoint(const PolygonView& polygon, const VertexList* vertices, const VertexList* vertexNormals,
                         const double point[3], std::int32_t mode, double outPoint[3], double outNormal[3]) {
  if (!vertices) return false;
  const std::int32_t* c = polygon.indices;
  if (mode == 1) {
    if (polygon.vertexCount < 3) return false;
    double n[3];
    // Without vertex normals the plane normal is written to outNormal before the inside test, so
    // it is set even when the answer is false.
    if (vertexNormals)
      n[0] = polygon.normal->x, n[1] = polygon.normal->y, n[2] = polygon.normal->z;
    else
      PolygonPlaneNormal(polygon, *vertices, n), Copy(n, outNormal);
    // The point is tested as given, with no projection onto the plane first.
    if (polygon.vertexCount == 4)
      return PointInTriangle(point, n, c[0], c[1], c[2], *vertices, vertexNormals, outPoint, outNormal) ||
             PointInTriangle(point, n, c[0], c[2], c[3], *vertices, vertexNormals, outPoint, outNormal);
    return PointInTriangle(point, n, c[0], c[1], c[2], *vertices, vertexNormals, outPoint, outNormal);
  }
  // From here on point and vertexNormals play no part. A polygon without vertices still answers
  // true, with its centre at the origin.
  double sum[3] = {0, 0, 0};
  for (std::int32_t i = 0; i < polygon.vertexCount; ++i) {
    double p[3];
    At(*vertices, c[i], p);
    for (int k = 0; k < 3; ++k) sum[k] += p[k];
  }
  for (int k = 0; k < 3; ++k) outPoint[k] = polygon.vertexCount > 0 ? sum[k] / polygon.vertexCount : 0;
  if (polygon.vertexCount >= 3)
    TriangleNormal(c[0], c[1], c[2], *vertices, outNormal);
  else
    outNormal[0] = 0, outNormal[1] = 0, outNormal[2] = 1;
  return true;
}

bool PolygonUsesVertex(const PolygonView& polygon, std::int32_t index) {
  for (std::int32_t i = 0; i < polygon.vertexCount; ++i)
    if (polygon.indices[i] == index) return true;
  return false;
}

// minimum should be above zero, or a zero vector would pass and be divided by its length. With
// minimum 1, (0, 3, 4) becomes (0, 0.6, 0.8). The negated comparison also turns away a NaN length,
// and a rejected v is unchanged.
bool Vec3f::NormalizeIfLonger(float v[3], float minimum) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length >= minimum)) return false;
  for (int k = 0; k < 3; ++k) v[k] /= length;
  return true;
}
