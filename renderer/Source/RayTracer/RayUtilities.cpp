// Push position and Fresnel weights.
#include "renderer/Source/RayTracer/RayUtilities.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/GIRayFlags.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

// Computes what secondary rays need at a surface: a shifted start point on smoothed facets,
// Fresnel weights, the reflection filter and ray differentials. Differentials pass from record to
// record: InitRayDifferential starts them at the camera, the reflection, refraction and
// transparency functions write the carried directions, and AcceptRayDifferential in the child
// record intersects these with its own surface. CalcRayTracePosUV12 then turns the resulting
// footprint into texture coordinates. The push position cache holds one facet per thread and must
// be allocated before CalcPushPosition can succeed.
PushPositionCache* thePushPositionCaches = nullptr;

namespace {

// The tail of the attribute record carries, after the four glossy-GI reals,
// the material's reflection filter values; the second of them ('rlff', 0 to
// 2 in the material's panel, 1 by default) is the filter's exponent.
constexpr int kReflectionFilterWord = 93;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Entries count from 1 and `last` is included; a `last` of 0 finds nothing.
bool InVolumeList(const VolumeList& list, const GroupRec* group, std::uint32_t last) {
  for (std::uint32_t i = 1; i <= last; ++i)
    if (list.entry[i].group == group) return true;
  return false;
}

}  // namespace

// The size is written before the allocation, so the caller can report it after a failure. A null
// facet marks an empty entry; the other fields are filled on first use.
bool AllocPushPositionData(std::uint32_t threads, std::uint64_t* size) {
  *size = std::uint64_t(threads) * sizeof(PushPositionCache);
  auto* caches = static_cast<PushPositionCache*>(AllocateMemoryBlock(*size));
  if (!caches) return false;
  for (std::uint32_t t = 0; t < threads; ++t) caches[t].facet = nullptr;
  thePushPositionCaches = caches;
  return true;
}

// Estimates how far the smooth surface implied by the vertex normals rises over the flat facet,
// and moves the point along the normal by an amount derived from it. On false the point is
// unchanged. A negative thread means the calling OpenMP thread.
bool CalcPushPosition(std::int32_t thread, const ShaderVarsRec* s, double* x, double* y, double* z,
                      const double direction[3]) {
  const std::uint32_t k = thread < 0 ? static_cast<std::uint32_t>(omp_get_thread_num()) : std::uint32_t(thread);
  double normal[3] = {s->baseNormal[0], s->baseNormal[1], s->baseNormal[2]};
  const double g = Dot(direction, normal);
  if (g > 0.25 || !thePushPositionCaches || !s->facet) return false;
  PushPositionCache& cache = thePushPositionCaches[k];
  const Facet* facet = s->facet;
  const std::uint32_t n = FacetVertexCount(facet);
  if (n != 3 && n != 4) return false;
  // The key is the facet's address alone. Vertices, turned normals and scale are reused until the
  // thread meets another facet, so vertex positions must not change in between.
  if (cache.facet != facet) {
    cache.facet = facet;
    const double facetNormal[3] = {s->facetNormal[0], s->facetNormal[1], s->facetNormal[2]};
    for (std::uint32_t i = 0; i < n; ++i) {
      cache.vertex[i] = facet->vertex[i];
      CoordNormal(facet->group, facet->vertex[i], cache.normal[i]);
      // Vertex normals are turned to the facet normal's side; otherwise the edge sums below could
      // cancel.
      if (Dot(cache.normal[i], facetNormal) < 0)
        for (double& c : cache.normal[i]) c = -c;
    }
    double sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t j = (i + 1) % n;
      const double* pi = cache.vertex[i]->eyePosition;
      const double* pj = cache.vertex[j]->eyePosition;
      const double C[3] = {(pi[0] - pj[0]) / 2, (pi[1] - pj[1]) / 2, (pi[2] - pj[2]) / 2};
      double m[3] = {cache.normal[i][0] + cache.normal[j][0], cache.normal[i][1] + cache.normal[j][1],
                     cache.normal[i][2] + cache.normal[j][2]};
      const double length = std::sqrt(Dot(m, m));
      if (length > 0)
        for (double& c : m) c /= length;
      const double c = Dot(C, m);
      const double rest[3] = {C[0] - c * m[0], C[1] - c * m[1], C[2] - c * m[2]};
      // This is the height of the arc over the edge's midpoint. For a unit circle with normals 60
      // degrees to either side of the mean, c is 0 and the rest gives 0.75 / (0.5 + 1) = 0.5,
      // which is 1 - cos 60. A flat facet gives 0.
      sum += c + Dot(rest, cache.normal[i]) / (Dot(m, cache.normal[i]) + 1);
    }
    // Twice the mean edge height: three edges of 0.03 give 0.06.
    cache.scale = 2.0 / n * sum;
  }
  const double v = cache.scale;
  // Flat and inward-curved facets end here. The negated test also refuses a NaN, which a plain v <
  // 1e-6 would let through.
  if (!(v >= 1e-6)) return false;
  const double p[3] = {*x, *y, *z};
  std::int32_t tri = 0;
  double wPrev = 0, wLast = 0;
  if (!FacetContainsPoint(facet, p, &tri, &wPrev, &wLast)) return false;
  // Triangles fan out from vertex 0: a tri of 3 picks vertices 0, 2 and 3.
  const std::uint32_t corners[3] = {0, std::uint32_t(tri - 1), std::uint32_t(tri)};
  const double weights[3] = {1 - wPrev - wLast, wPrev, wLast};
  double height = 0;
  for (int i = 0; i < 3; ++i) {
    const double* q = cache.vertex[corners[i]]->eyePosition;
    const double* nv = cache.normal[corners[i]];
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double yv = Dot(normal, d);
    const double rest[3] = {d[0] - yv * normal[0], d[1] - yv * normal[1], d[2] - yv * normal[2]};
    height += weights[i] * (yv + Dot(rest, nv) / (Dot(nv, normal) + 1));
  }
  const double Y = 1 - height / v;
  // Height 0 gives a = 1 and a shift of 2v; a height of v or more gives a = 0.5 and a shift of v,
  // before the fade below.
  double a = std::max(Y, 0.0) * 0.5 + 0.5;
  if (g > -0.1) {
    // Fades the shift out smoothly as the direction turns towards the normal's side, so it does
    // not jump at the 0.25 limit: g = -0.1 keeps all of it, 0.075 half and 0.25 none.
    const double t = 1 - (g + 0.1) / 0.35;
    a *= t * t * (3 - 2 * t);
  }
  const VolumeList& list = s->originVolumes;
  // The last entry is left out of the search: with a count of 3, entries 1 and 2 are tested. A
  // match reverses the side to which the point moves.
  if (list.count > 1 && InVolumeList(list, s->group, std::min(list.count, kMaxVolumes) - 1))
    for (double& c : normal) c = -c;
  *x = p[0] - normal[0] * v * 2 * a;
  *y = p[1] - normal[1] * v * 2 * a;
  *z = p[2] - normal[2] * v * 2 * a;
  return true;
}

// The weights start at 0 and 1, and every early return keeps them: no group, equal indices, a
// group already in the volume list, or no refracted direction.
void CalcFresnelWeights(ShaderVarsRec* s, float* reflected, float* transmitted) {
  *reflected = 0;
  *transmitted = 1;
  if (!s->group) return;
  const double b = s->group->attributes.word[37];
  const double d0 = gRenderScene.background.scale;
  if (b == d0) return;
  const VolumeList& list = s->originVolumes;
  const std::uint32_t count = std::min(list.count, kMaxVolumes);
  if (InVolumeList(list, s->group, count)) return;
  // The index on the ray's side is that of the last volume entered, or the background's when the
  // list is empty.
  const double d = count ? list.entry[count].refractionIndex : d0;
  if (d == b) return;
  const double eta = d / b;
  const double N[3] = {s->normal[0], s->normal[1], s->normal[2]};
  const double I[3] = {-s->view[0], -s->view[1], -s->view[2]};
  double c = Dot(N, I);
  // The squared cosine of the refracted angle by Snell's law. From index 1.5 into 1 at 45 degrees
  // it is 1 - 2.25 x 0.5 = -0.125: no refracted ray exists, and the square root below would be
  // NaN.
  const double k = eta * eta * (c * c - 1) + 1;
  if (k < 0) return;
  c = std::fabs(c);
  double T[3];
  for (int i = 0; i < 3; ++i) T[i] = eta * I[i] + (eta * c - std::sqrt(k)) * N[i];
  const double length = std::sqrt(Dot(T, T));
  if (length > 0)
    for (double& t : T) t /= length;
  const double ct = std::min(std::fabs(Dot(N, T)), 1.0), ci = std::min(c, 1.0);
  const double si = std::sqrt(1 - ci * ci), st = std::sqrt(1 - ct * ct);
  const double E = ct * si + ci * st;
  double F;
  // E is the sine of the sum of both angles. Near head-on it approaches 0 and the quotients would
  // become 0 / 0, so the head-on formula takes over: indices 1 and 1.5 give (0.5 / 2.5) squared,
  // 0.04.
  if (std::fabs(E) < 1e-5) {
    F = (d - b) / (d + b);
    F *= F;
  } else {
    const double G = ct * si - ci * st;
    const double r1 = G / E;
    // The ratio of the tangents of the angles' difference and sum. When the sum is 90 degrees the
    // inner divisor can reach 0; the quotient is then infinite and r2 becomes 0, as it should at
    // that angle.
    const double r2 = (G / (ci * ct + si * st)) / (E / (ci * ct - si * st));
    F = (r1 * r1 + r2 * r2) * 0.5;
  }
  *reflected = static_cast<float>(F);
  *transmitted = static_cast<float>(1 - F);
}

// Applies to records without a parent. One common factor raises the largest channel to the power e
// and keeps the hue: (0.5, 0.25, 0) with e = 2 is scaled by 0.5 to (0.25, 0.125, 0).
void ReflectionFilter(const ShaderVarsRec* s, float colour[3]) {
  if (s->parent || !s->group) return;
  const float e = s->group->attributes.word[kReflectionFilterWord];
  if (e == 1 || !std::isfinite(e)) return;
  const float m = std::max({colour[0], colour[1], colour[2]});
  if (!(m > 0)) return;
  const float f = std::pow(m, e - 1);
  // With an exponent below 1, a tiny maximum can overflow the power; the colour then stays as it
  // is.
  if (!std::isfinite(f)) return;
  for (int k = 0; k < 3; ++k) colour[k] *= f;
}

namespace {

void Normalize(double v[3]) {
  const double l = std::sqrt(Dot(v, v));
  if (l > 0)
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

// The directions to carry: from the camera unless already there.
void EnsureDirections(ShaderVarsRec* s) {
  if (!GIDifferentialsSet && !s->parent) InitRayDifferential(s);
}

void Incoming(const ShaderVarsRec* s, double I[3], double N[3]) {
  for (int k = 0; k < 3; ++k) {
    I[k] = -s->view[k];
    N[k] = s->normal[k];
  }
}

}  // namespace

// Steps one oversampling width back in x and in y on the screen and projects both points onto the
// facet. In eye space the camera is the origin, so the normalized point is also the ray's
// direction.
void InitRayDifferential(ShaderVarsRec* s) {
  if (!s->facet) return;
  double x = s->position[0], y = s->position[1], z = s->position[2];
  PointPerspective(&x, &y, &z);
  const double o = std::max(1, gRenderScene.SubsampleCount);
  const double steps[2][2] = {{x - o, y}, {x, y - o}};
  for (int i = 0; i < 2; ++i) {
    RayDifferential& d = s->differential[i];
    ScreenToFacetPoint(s->facet, &d.point[0], &d.point[1], &d.point[2], steps[i][0], steps[i][1]);
    std::memcpy(d.direction, d.point, sizeof d.direction);
    Normalize(d.direction);
  }
}

void ReflectionRayDifferential(ShaderVarsRec* s, const double reflected[3]) {
  EnsureDirections(s);
  double I[3], N[3], R[3] = {reflected[0], reflected[1], reflected[2]};
  Incoming(s, I, N);
  Normalize(R);
  for (RayDifferential& d : s->differential) {
    const double w[3] = {I[0] - d.direction[0], I[1] - d.direction[1], I[2] - d.direction[2]};
    const double wn = Dot(w, N);
    // Mirrors the neighbour's direction relative to the given R. With N = (0, 0, 1), I = (0, 0,
    // -1) and a neighbour (0.1, 0, -1), w is (-0.1, 0, 0) and the result (0.1, 0, 1). It is not
    // normalized.
    for (int k = 0; k < 3; ++k) d.carried[k] = R[k] - w[k] + 2 * wn * N[k];
  }
}

void RefractionRayDifferential(ShaderVarsRec* s, const double refracted[3], double eta) {
  // With equal indices the ray does not bend, so the directions pass on unchanged.
  if (eta == 1) {
    TransparencyRayDifferential(s);
    return;
  }
  EnsureDirections(s);
  double I[3], N[3], T[3] = {refracted[0], refracted[1], refracted[2]};
  Incoming(s, I, N);
  Normalize(T);
  // First-order change of the normal's share in the refracted direction. Head-on with eta = 2/3 it
  // is 2/3 - 4/9 = 2/9.
  const double C = eta - eta * eta * Dot(I, N) / Dot(N, T);
  for (RayDifferential& d : s->differential) {
    const double w[3] = {I[0] - d.direction[0], I[1] - d.direction[1], I[2] - d.direction[2]};
    const double wn = Dot(w, N);
    for (int k = 0; k < 3; ++k) d.carried[k] = eta * w[k] + T[k] - C * wn * N[k];
  }
}

void TransparencyRayDifferential(ShaderVarsRec* s) {
  EnsureDirections(s);
  for (RayDifferential& d : s->differential) std::memcpy(d.carried, d.direction, sizeof d.carried);
}

// Call it on the child record once its position and normal are set and the parent's carried
// directions are written. Without a parent nothing changes.
void AcceptRayDifferential(ShaderVarsRec* s) {
  const ShaderVarsRec* q = s->parent;
  if (!q) return;
  const double N[3] = {s->normal[0], s->normal[1], s->normal[2]};
  const double h = -Dot(N, s->position);
  const double o = std::max(1, gRenderScene.SubsampleCount);
  // Shrinks the footprint towards the hit point, since the first step spans the whole oversampling
  // width: 4 gives 0.4375, and 1 leaves it whole. `point` stays unscaled because the next bounce
  // starts from it.
  const double f = o == 1 ? 1.0 : 1.75 / o;
  for (int i = 0; i < 2; ++i) {
    RayDifferential& d = s->differential[i];
    std::memcpy(d.direction, q->differential[i].carried, sizeof d.direction);
    const double* start = q->differential[i].point;
    const double t = -(Dot(N, start) + h) / Dot(N, d.direction);
    for (int k = 0; k < 3; ++k) d.point[k] = start[k] + t * d.direction[k];
    for (int k = 0; k < 3; ++k) d.footprint[k] = f == 1 ? d.point[k] : f * d.point[k] + (1 - f) * s->position[k];
  }
}

void CalcRayTracePosUV12(const ShaderVarsRec* s, const double* v0, const double* v1, const double* v2,
                         const float uv0[2], const float uv1[2], const float uv2[2], float out1[2], float out2[2]) {
  std::int32_t axis = 2;
  bool sign = false;
  const double* plane = s->facet ? s->facet->plane : nullptr;
  if (plane) DominantAxis(plane[0], plane[1], plane[2], &axis, &sign);
  // Keeps the two coordinates other than `axis`: 0 keeps y and z, 1 keeps x and z, 2 keeps x and
  // y. Without a facet z is dropped.
  const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
  const double e1[2] = {v1[a] - v0[a], v1[b] - v0[b]}, e2[2] = {v2[a] - v0[a], v2[b] - v0[b]};
  float* outs[2] = {out1, out2};
  for (int i = 0; i < 2; ++i) {
    const double* p = s->differential[i].footprint;
    const double q[2] = {p[a] - v0[a], p[b] - v0[b]};
    double w1, w2;
    // Pivot on the edge component that is not negligible in single precision.
    if (1.0f + static_cast<float>(e1[0]) == 1.0f) {
      // With e1[0] negligible the first equation holds w2 alone; the other branch would divide by
      // e1[0].
      w2 = q[0] / e2[0];
      w1 = (q[1] - w2 * e2[1]) / e1[1];
    } else {
      // For e1 = (2, 0), e2 = (0, 4) and q = (1, 1) this gives w2 = 2 / 8 = 0.25, then w1 = 0.5
      // and w0 = 0.25. Points outside the triangle get negative weights and so extrapolate the
      // coordinates.
      w2 = (q[1] * e1[0] - q[0] * e1[1]) / (e2[1] * e1[0] - e2[0] * e1[1]);
      w1 = (q[0] - w2 * e2[0]) / e1[0];
    }
    const double w0 = 1 - w1 - w2;
    for (int k = 0; k < 2; ++k) outs[i][k] = static_cast<float>(w0 * uv0[k] + w1 * uv1[k] + w2 * uv2[k]);
  }
}
