// Push position and Fresnel weights.
#include "renderer/Source/RayTracer/RayUtilities.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"

PushPositionCache* thePushPositionCaches = nullptr;

namespace {

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool InVolumeList(const VolumeList& list, const GroupRec* group, std::uint32_t last) {
  for (std::uint32_t i = 1; i <= last; ++i)
    if (list.entry[i].group == group) return true;
  return false;
}

}  // namespace

bool AllocPushPositionData(std::uint32_t threads, std::uint64_t* size) {
  *size = std::uint64_t(threads) * sizeof(PushPositionCache);
  auto* caches = static_cast<PushPositionCache*>(AllocateMemoryBlock(*size));
  if (!caches) return false;
  for (std::uint32_t t = 0; t < threads; ++t) caches[t].facet = nullptr;
  thePushPositionCaches = caches;
  return true;
}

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
  if (cache.facet != facet) {
    cache.facet = facet;
    const double facetNormal[3] = {s->facetNormal[0], s->facetNormal[1], s->facetNormal[2]};
    for (std::uint32_t i = 0; i < n; ++i) {
      cache.vertex[i] = facet->vertex[i];
      CoordNormal(facet->group, facet->vertex[i], cache.normal[i]);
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
      sum += c + Dot(rest, cache.normal[i]) / (Dot(m, cache.normal[i]) + 1);
    }
    cache.scale = 2.0 / n * sum;
  }
  const double v = cache.scale;
  if (!(v >= 1e-6)) return false;
  const double p[3] = {*x, *y, *z};
  std::int32_t tri = 0;
  double wPrev = 0, wLast = 0;
  if (!FacetContainsPoint(facet, p, &tri, &wPrev, &wLast)) return false;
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
  double a = std::max(Y, 0.0) * 0.5 + 0.5;
  if (g > -0.1) {
    const double t = 1 - (g + 0.1) / 0.35;
    a *= t * t * (3 - 2 * t);
  }
  const VolumeList& list = s->originVolumes;
  if (list.count > 1 && InVolumeList(list, s->group, std::min(list.count, kMaxVolumes) - 1))
    for (double& c : normal) c = -c;
  *x = p[0] - normal[0] * v * 2 * a;
  *y = p[1] - normal[1] * v * 2 * a;
  *z = p[2] - normal[2] * v * 2 * a;
  return true;
}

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
  const double d = count ? list.entry[count].refractionIndex : d0;
  if (d == b) return;
  const double eta = d / b;
  const double N[3] = {s->normal[0], s->normal[1], s->normal[2]};
  const double I[3] = {-s->view[0], -s->view[1], -s->view[2]};
  double c = Dot(N, I);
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
  if (std::fabs(E) < 1e-5) {
    F = (d - b) / (d + b);
    F *= F;
  } else {
    const double G = ct * si - ci * st;
    const double r1 = G / E;
    const double r2 = (G / (ci * ct + si * st)) / (E / (ci * ct - si * st));
    F = (r1 * r1 + r2 * r2) * 0.5;
  }
  *reflected = static_cast<float>(F);
  *transmitted = static_cast<float>(1 - F);
}
