// Map projections: texel coordinates and tangent directions of points in a
// map's frame, and the per-vertex mapping of a facet.
#include "renderer/Source/MapPositions.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/MapShading.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/services/math/Matrix.h"

namespace {

// The angle above the equator of (x, y, z) at distance r.  Rounding may put
// y / r just past 1, where asin has no value.
float Latitude(float y, float r) { return r > 0 ? std::asin(std::clamp(y / r, -1.0f, 1.0f)) : 0.0f; }

// (a, b, c) of the projection for the point, and whether u runs against a.
struct Projected {
  float a, b, c;
  bool mirrored;
};

// The results a, b and c lead to u, v and w. The cylinder and sphere codes measure their angle
// about the y axis from -z: (1, 0, -1) gives atan2(1, 1), about 0.785, and a cylinder radius of
// 1.414. The angle jumps from pi to -pi at +z, the seam that MapVertices has to notice.
Projected Project(std::int32_t code, float x, float y, float z) {
  switch (code) {
    case 2:
    case 10: return {std::atan2(x, -z), y, std::sqrt(x * x + z * z), false};
    case 3:
    case 11: {
      const float r = std::sqrt(x * x + y * y + z * z);
      return {std::atan2(x, -z), Latitude(y, r), r, false};
    }
    case 5:
    case 6: {
      // Holding the depth at a positive near distance keeps points at or behind the eye from a
      // division by zero or a change of sign.
      const float zs = float(std::max(double(z), gRenderScene.camera.nearDistance));
      return {x / zs, y / zs, zs, false};
    }
    case kFaceMinusZ: return {x, y, z, true};
    case kFacePlusY: return {x, z, y, true};
    case kFaceMinusY: return {x, z, y, false};
    case kFacePlusX: return {z, y, x, true};
    case kFaceMinusX: return {z, y, x, false};
    default: return {x, y, z, false};  // 0, 1, 4, the +z face and the environment projections
  }
}

void Axis(const float frame[9], int k, float sign, float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = sign * frame[3 * k + i];
}

}  // namespace

// Works in place on a point already in the map's frame. With offsetU 100, scaleU 50 and a = 0.5, u
// is 125, or 75 on a mirrored face.
void TexturePos(const TextureMapRec* map, std::int32_t code, float* x, float* y, float* z) {
  const Projected p = Project(code, *x, *y, *z);
  *x = p.mirrored ? map->offsetU - map->scaleU * p.a : map->offsetU + map->scaleU * p.a;
  *y = map->offsetV + map->scaleV * p.b;
  *z = map->offsetW + map->scaleW * p.c;
}

void DisplacementPos(const TextureMapRec* map, std::int32_t code, const float frame[9], float* x, float* y, float* z,
                     float direction[3]) {
  // The point is kept because x, y and z are overwritten with map coordinates before the direction
  // is worked out from it.
  const float px = *x, py = *y, pz = *z;
  Projected p = Project(code, px, py, pz);
  // On these faces u runs opposite to TexturePos. The test compares codes as a range, so it
  // depends on the order of the face constants; renumbering them could change which faces are
  // turned.
  if (code >= kFaceMinusZ && code <= kFaceMinusX) p.mirrored = !p.mirrored;
  *x = p.mirrored ? map->offsetU - map->scaleU * p.a : map->offsetU + map->scaleU * p.a;
  *y = map->offsetV + map->scaleV * p.b;
  *z = map->offsetW + map->scaleW * p.c;
  const float theta = std::atan2(px, -pz), s = std::sin(theta), k = std::cos(theta);
  float w[3] = {0, 0, -1};  // weights of the three axes
  switch (code) {
    case kFacePlusZ: w[2] = 1; break;
    case kFaceMinusX: w[2] = 0, w[0] = -1; break;
    case kFacePlusX: w[2] = 0, w[0] = 1; break;
    case kFaceMinusY: w[2] = 0, w[1] = -1; break;
    case kFacePlusY: w[2] = 0, w[1] = 1; break;
    case 2:
    case 10: w[0] = s, w[2] = -k; break;
    case 3:
    case 11: {
      const float r = std::sqrt(px * px + py * py + pz * pz);
      const float g = r > 0 ? std::clamp(py / r, -1.0f, 1.0f) : 0, c = std::cos(Latitude(py, r));
      // These weights are the point divided by r, the outward normal of the sphere: (3, 4, 0)
      // gives r = 5, c = 0.6 and the weights (0.6, 0.8, 0).
      w[0] = c * s, w[1] = g, w[2] = -c * k;
      break;
    }
    default: break;  // the planar codes and the -z face move against axis 2
  }
  for (int i = 0; i < 3; ++i) direction[i] = w[0] * frame[i] + w[1] * frame[3 + i] + w[2] * frame[6 + i];
}

void BumpPos(const TextureMapRec* map, std::int32_t code, const float frame[9], float* x, float* y, float* z,
             float tangentU[3], float tangentV[3]) {
  const float px = *x, py = *y, pz = *z;
  TexturePos(map, code, x, y, z);
  // The u tangent follows rising u, while the v tangent runs against rising v: with a positive
  // scaleV, v rises along axis 1 and sv is -1. A scale of zero counts as positive.
  const float su = map->scaleU < 0 ? -1.0f : 1.0f, sv = map->scaleV < 0 ? 1.0f : -1.0f;
  if (code == 2 || code == 10 || code == 3 || code == 11) {
    const float theta = std::atan2(px, -pz), s = std::sin(theta), k = std::cos(theta);
    if (code == 2 || code == 10) {
      for (int i = 0; i < 3; ++i) tangentU[i] = su * (k * frame[i] + s * frame[6 + i]);
      Axis(frame, 1, sv, tangentV);
      return;
    }
    const float r = std::sqrt(px * px + py * py + pz * pz);
    const float g = r > 0 ? py / r : 0, phi = Latitude(py, r), cphi = std::cos(phi);
    for (int i = 0; i < 3; ++i) {
      tangentU[i] = su * (k * frame[i] - sv * s * frame[6 + i]);
      // With su = 1 and sv = -1 this is the unit direction of falling latitude; on the equator,
      // where g = 0 and cphi = 1, it is axis 1 reversed.
      tangentV[i] = su * s * g * frame[i] + sv * cphi * frame[3 + i] + su * sv * k * g * frame[6 + i];
    }
    return;
  }
  // The planar codes: u along axis 0 (z and y faces) or 2 (x faces), v along
  // axis 1 (z and x faces) or 2 (y faces).
  const bool xFace = code == kFacePlusX || code == kFaceMinusX, yFace = code == kFacePlusY || code == kFaceMinusY;
  // Must name the same faces that Project marks as mirrored, or the tangent would run against u.
  const bool mirrored = code == kFaceMinusZ || code == kFacePlusY || code == kFacePlusX;
  Axis(frame, xFace ? 2 : 0, mirrored ? -su : su, tangentU);
  Axis(frame, yFace ? 2 : 1, map->scaleV >= 0 ? -1.0f : 1.0f, tangentV);
}

void MapEyeFrame(const TextureMapRec* map, const float* pointFrame, float frame[9]) {
  if (!pointFrame) {
    std::copy(map->eyeAxes, map->eyeAxes + 9, frame);
    return;
  }
  RMatrix3 m, point, toEye;
  std::copy(map->modelAxes, map->modelAxes + 9, &m.m[0][0]);
  std::copy(pointFrame, pointFrame + 9, &point.m[0][0]);
  std::copy(map->modelToEye, map->modelToEye + 9, &toEye.m[0][0]);
  // The products do not commute, so the order matters: the map's model axes, then the point's
  // frame, then model to eye.
  AppendRMatrix3(&m, &point);
  AppendRMatrix3(&m, &toEye);
  std::copy(&m.m[0][0], &m.m[0][0] + 9, frame);
}

// Turns the normal into the map's frame and compares its components. Projection 4 takes the face
// of the largest one, and the 0.001 settles near ties for Z first, then X: (0.7, 0.1, -0.7) gives
// kFaceMinusZ. Other projections keep their own code unless Y exceeds both others by more than
// 0.001; then they get a y face as well.
std::int32_t FindTextureAxis(const TextureMapRec* map, double x, double y, double z) {
  const float* N = map->normalTransform;
  const double X = x * N[0] + y * N[3] + z * N[6], Y = x * N[1] + y * N[4] + z * N[7], Z = x * N[2] + y * N[5] + z * N[8];
  const auto projection = static_cast<std::int32_t>(map->projection);
  if (std::fabs(Z) + 0.001 >= std::fabs(Y)) {
    if (projection != 4) return projection;
    if (std::fabs(Z) + 0.001 >= std::fabs(X)) return Z < 0 ? kFaceMinusZ : kFacePlusZ;
    return X < 0 ? kFaceMinusX : kFacePlusX;
  }
  if (std::fabs(X) + 0.001 >= std::fabs(Y)) {
    if (projection != 4) return projection;
    return X < 0 ? kFaceMinusX : kFacePlusX;
  }
  return Y < 0 ? kFaceMinusY : kFacePlusY;
}

// The unit cross product of the edges 0 to 1 and 1 to 2, so only the first three vertices count.
// Points (0, 0, 0), (1, 0, 0), (1, 1, 0) give (0, 0, 1). Without area the result is the zero
// vector, which TextureFrontSide never takes as facing front.
void TextureNormal(const double x[3], const double y[3], const double z[3], double* nx, double* ny, double* nz,
                   bool flip) {
  const double ax = x[1] - x[0], ay = y[1] - y[0], az = z[1] - z[0];
  const double bx = x[2] - x[1], by = y[2] - y[1], bz = z[2] - z[1];
  double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double scale = length > 0 ? (flip ? -1 : 1) / length : 0;
  *nx = n[0] * scale, *ny = n[1] * scale, *nz = n[2] * scale;
}

bool TextureFrontSide(const float axis[3], const double x[3], const double y[3], const double z[3], bool flip) {
  double n[3];
  TextureNormal(x, y, z, &n[0], &n[1], &n[2], flip);
  return n[0] * axis[0] + n[1] * axis[1] + n[2] * axis[2] > 0.0001;
}

namespace {

// The vertices carried into the map's frame, in place.
void ToMapFrame(const TextureMapRec* map, std::int32_t count, double x[], double y[], double z[]) {
  const float* t = map->transform;
  for (std::int32_t i = 0; i < count; ++i) {
    const double px = x[i], py = y[i], pz = z[i];
    x[i] = px * t[0] + py * t[4] + pz * t[8] + t[12];
    y[i] = px * t[1] + py * t[5] + pz * t[9] + t[13];
    z[i] = px * t[2] + py * t[6] + pz * t[10] + t[14];
  }
}

// The per-vertex map coordinates of the frame points through map(i, u, v,
// w); kept (bit kMapTwoTangents) when the projection needs no seam test or
// their mean agrees with the projection of the centroid.
template <class MapVertex>
void MapVertices(TextureMapRec* map, std::int32_t code, std::int32_t count, double x[], double y[], double z[],
                 MapThreadState& state, MapVertex mapVertex) {
  // Room for four vertices, so count must not exceed 4; the mean below also needs it to be at
  // least 1.
  double u[4], v[4], w[4];
  double cx = 0, cy = 0, cz = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    float a = float(x[i]), b = float(y[i]), c = float(z[i]);
    cx += x[i], cy += y[i], cz += z[i];
    mapVertex(i, &a, &b, &c);
    u[i] = a, v[i] = b, w[i] = c;
  }
  bool keep = (map->flags & kMapPerVertex) != 0;
  if (!keep) {
    float a = float(cx / count), b = float(cy / count), c = float(cz / count);
    TexturePos(map, code, &a, &b, &c);
    double mu = 0, mv = 0, mw = 0;
    for (std::int32_t i = 0; i < count; ++i) mu += u[i], mv += v[i], mw += w[i];
    // Across the seam the mean goes wrong: with scaleU 100 and offsetU 0, angles 3 and -3 give u =
    // 300 and -300, mean 0, while the centroid maps to about 314 in size. A facet over which the
    // projection bends too much fails as well.
    keep = std::fabs(mu / count - a) <= 0.25 && std::fabs(mv / count - b) <= 0.25 && std::fabs(mw / count - c) <= 0.25;
  }
  if (!keep) {
    // The points stay in the map's frame here, and the cleared bit is what tells them from
    // finished map coordinates.
    state.flags &= ~kMapTwoTangents;
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) x[i] = u[i], y[i] = v[i], z[i] = w[i];
  state.flags |= kMapTwoTangents;
}

// Whether a facet whose coordinates were kept lies wholly off a map that
// does not repeat in some axis.
void TestCover(const TextureMapRec* map, std::int32_t count, const double x[], const double y[],
               MapThreadState& state) {
  state.flags |= kMapCoversFacet;
  // Without kept coordinates x and y are not texels and cannot be held against the image size, so
  // the facet counts as covered.
  if (!(state.flags & kMapTwoTangents)) return;
  auto off = [count](const double c[], float size) {
    bool allAbove = true, allBelow = true;
    for (std::int32_t i = 0; i < count; ++i) {
      allAbove = allAbove && c[i] >= size;
      allBelow = allBelow && c[i] < 0;
    }
    return allAbove || allBelow;
  };
  // With useWidth 512, u values of 520, 600 and 530 are off the map, but -5 and 600 are not, since
  // the facet may cross it.
  if ((map->buffer.repeatU == 0 && off(x, map->buffer.useWidth)) ||
      (map->buffer.repeatV == 0 && off(y, map->buffer.useHeight)))
    state.flags &= ~kMapCoversFacet;
}

}  // namespace

void CalcTexturePoints(TextureMapRec* map, std::int32_t code, std::int32_t count, double x[], double y[], double z[],
                       std::uint32_t thread) {
  MapThreadState& state = map->threadStates[thread];
  ToMapFrame(map, count, x, y, z);
  // In these cases the points are left in the map's frame, without projection to map coordinates.
  if ((map->flags & kMapFalloff) || (map->source != 0 && code == 6)) {
    state.flags &= ~kMapTwoTangents;
  } else {
    MapVertices(map, code, count, x, y, z, state,
                [map, code](std::int32_t, float* a, float* b, float* c) { TexturePos(map, code, a, b, c); });
  }
  TestCover(map, count, x, y, state);
}

namespace {

// Whether the facet's first three points span no area: texture coordinates
// that are all equal give a bump no slope and no tangent frame.
bool NoExtent(const double x[], const double y[], const double z[]) {
  const double ax = x[1] - x[0], ay = y[1] - y[0], az = z[1] - z[0];
  const double bx = x[2] - x[0], by = y[2] - y[0], bz = z[2] - z[0];
  const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  // Compares the squared length, so the limit is 1e-10 on the length itself. Written as a negated
  // test so that NaN also counts as no extent.
  return !(cx * cx + cy * cy + cz * cz > 1e-20);
}

}  // namespace

void CalcBumpPoints(TextureMapRec* map, std::int32_t code, std::int32_t count, const float frames[][9], double x[],
                    double y[], double z[], float tangents[][6], std::uint32_t thread) {
  MapThreadState& state = map->threadStates[thread];
  // Tested on the points as they came in, before ToMapFrame changes them. On this way out the
  // points, the tangents and kMapTwoTangents are left untouched.
  if (count >= 3 && NoExtent(x, y, z)) {
    state.flags &= ~kMapCoversFacet;
    return;
  }
  ToMapFrame(map, count, x, y, z);
  // Each vertex has its own frame, and its six floats take the u tangent first, then the v
  // tangent. They are written even if MapVertices then rejects the coordinates.
  MapVertices(map, code, count, x, y, z, state, [&](std::int32_t i, float* a, float* b, float* c) {
    BumpPos(map, code, frames[i], a, b, c, &tangents[i][0], &tangents[i][3]);
  });
  TestCover(map, count, x, y, state);
}
