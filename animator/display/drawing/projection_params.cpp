/*
 * Turns points into texture coordinates according to a projection's kind. Set loads the kind,
 * matrix and parameters; both coordinate methods then go through one template, which takes the
 * point into projection space and applies the kind's formula. The cubic kind also needs a face
 * number, so CubeFace has to run first, as ComputeProjectionCoordinates does once per polygon
 * before visiting its vertices. ProjectionUV skips the matrix and expects a point already in
 * projection space.
 */
#include "animator/display/drawing/projection_params.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Latitude from the south pole (0) to the north pole (1); the centre
// itself, which has none, counts as the equator.
double Latitude(double x, double y, double z) {
  // hypot: the squares of a point far out overflow to infinity.
  const double r = std::hypot(x, y, z);
  if (!(r > 0)) return 0.5;
  // The clamp keeps a ratio that rounding has pushed just past 1 inside asin's domain, where it
  // would otherwise give NaN.
  return (std::asin(std::clamp(y / r, -1.0, 1.0)) / (kPi / 2) + 1.0) * 0.5;
}

template <class T>
void Coordinates(const ProjectionParams& p, std::int32_t face, T& x, T& y, T& z) {
  double px = x, py = y, pz = z;
  p.TransformPoint(px, py, pz);
  const double p1 = p.uScale, p2 = p.vScale, p3 = p.vOffset;
  double u, v, w;
  switch (p.kind) {
    case 2:
      u = ProjectionLongitude(px, pz) * p1;
      // Scales about the equator, then shifts: latitude 0.5 maps to 0.5 + p3 whatever p2 is, and
      // with p2 2 and p3 0 latitude 0.75 maps to 1.0.
      v = p2 * Latitude(px, py, pz) + p3 - (p2 - 1) * 0.5;
      w = z;
      break;
    case 3:
      u = ProjectionLongitude(px, pz) * p1;
      v = p2 * py + 0.5;
      w = z;
      break;
    case 4:
      // Each face puts its own axis into w and maps the other two; the odd faces negate the u
      // axis. A face outside 1 to 5, 0 included, is treated as face 6.
      switch (face) {
        case 1: u = 0.5 - p1 * pz, v = p2 * py + 0.5, w = p3 * px; break;
        case 2: u = p1 * pz + 0.5, v = p2 * py + 0.5, w = p3 * px; break;
        case 3: u = 0.5 - p1 * px, v = p2 * pz + 0.5, w = p3 * py; break;
        case 4: u = p1 * px + 0.5, v = p2 * pz + 0.5, w = p3 * py; break;
        case 5: u = 0.5 - p1 * px, v = p2 * py + 0.5, w = p3 * pz; break;
        default: u = p1 * px + 0.5, v = p2 * py + 0.5, w = p3 * pz; break;
      }
      break;
    case 5:
      // Only points with positive pz are divided, so pz 0 never reaches the division. With p1 1,
      // px 1 and pz 4, u is 0.75.
      if (pz > 0) {
        u = p1 * px / pz + 0.5;
        v = p2 * p1 * py / pz + 0.5;
        w = 1;
      } else {
        u = v = w = 0;  // behind the camera
      }
      break;
    default:
      u = px * p1 + 0.5;
      v = py * p2 + 0.5;
      w = pz * p3;
      break;
  }
  x = T(u), y = T(v), z = T(w);
}

}  // namespace

double ProjectionLongitude(double x, double z) { return (std::atan2(x, -z) / kPi + 1.0) * 0.5; }

// vOffset shifts v for the spherical kind alone; the flat and cubic kinds use it to scale w.
void ProjectionParams::Set(std::int32_t kind_, const Atlas::Matrix4& matrix_, float p1, float p2, float p3) {
  kind = kind_, matrix = matrix_;
  uScale = p1, vScale = p2, vOffset = p3;
}

void ProjectionParams::Set(const TextureProjection& projection) {
  Set(projection.kind, projection.matrix, projection.parameters[0], projection.parameters[1],
      projection.parameters[2]);
}

void ProjectionParams::TransformPoint(double& x, double& y, double& z) const {
  const auto& m = matrix.m;
  const double tx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
  const double ty = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
  const double tz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
  x = tx, y = ty, z = tz;
}

std::int32_t ProjectionParams::CubeFace(const float normal[3], bool keepSign) const {
  const auto& m = matrix.m;
  float x = normal[0] * float(m[0][0]) + normal[1] * float(m[1][0]) + normal[2] * float(m[2][0]);
  float y = normal[0] * float(m[0][1]) + normal[1] * float(m[1][1]) + normal[2] * float(m[2][1]);
  float z = normal[0] * float(m[0][2]) + normal[1] * float(m[1][2]) + normal[2] * float(m[2][2]);
  if (!keepSign) x = -x, y = -y, z = -z;
  const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  // Ties go to z first, then x, then y. Normal (0, 0, 1) under the identity gives face 6 with
  // keepSign and face 5 without.
  if (ay <= az) {
    if (ax <= az) return z < 0 ? 5 : 6;
    return x < 0 ? 2 : 1;
  }
  if (ax >= ay) return x < 0 ? 2 : 1;
  return y < 0 ? 4 : 3;
}

std::int32_t ProjectionBoxFace(const ProjectionParams& params, const double normal[3], bool keepSign) {
  const float n[3] = {float(normal[0]), float(normal[1]), float(normal[2])};
  return params.CubeFace(n, keepSign);
}

void ProjectionParams::TextureCoordinates(std::int32_t face, double& x, double& y, double& z) const {
  Coordinates(*this, face, x, y, z);
}

void ProjectionParams::TextureCoordinatesFloat(std::int32_t face, float& x, float& y, float& z) const {
  Coordinates(*this, face, x, y, z);
}

void ProjectionUV(const ProjectionParams& params, const double point[3], float out[3]) {
  const double x = point[0], y = point[1], z = point[2];
  out[0] = float(x), out[1] = float(y), out[2] = float(z);
  if (params.kind != 2 && params.kind != 3) return;
  out[0] = float(ProjectionLongitude(x, z));
  if (params.kind == 2) out[1] = float(Latitude(x, y, z));
}

void ComputeProjectionCoordinates(const TextureProjection& projection, const PolygonView& polygon,
                                  const VertexList& source, const ProjectionParams& params, VertexList* coordinates) {
  const std::int32_t n = polygon.vertexCount;
  if (n <= 0 || !polygon.indices) return;
  const std::int32_t highest = *std::max_element(polygon.indices, polygon.indices + n);
  // The indices address the coordinate list directly, so it must reach the highest one; a highest
  // index of 7 needs 8 elements.
  if (coordinates->Count() <= highest) coordinates->Resize(highest + 1);
  std::int32_t face = 0;
  // The face test reads projection.kind but the mapping reads params.kind, so params must have
  // been set from the same projection.
  if (projection.kind == 4 && polygon.normal) {
    const float normal[3] = {polygon.normal->x, polygon.normal->y, polygon.normal->z};
    face = params.CubeFace(normal, false);
  }
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t c = polygon.indices[k];
    double p[4];
    source.Get(c, p);
    params.TextureCoordinates(face, p[0], p[1], p[2]);
    coordinates->Set(c, p);
  }
}
