// Receiver planes: the depth plane of the facet being drawn in each light's
// shadow map, so that plane tests compare texels with the facet itself.
#include <cmath>

#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/ShadowState.h"

namespace {

// Lights whose flags carry this bit are passed over by SetupFacetShadows, which leaves their
// stored planes as they were.
constexpr std::uint32_t kNoReceiverPlanes = 0x20000000;

// A facet corner in shadow-map terms. The depth is z for a parallel light and -1/z for a
// perspective one; both grow with distance from the light, so the smallest depth is the nearest
// corner.
struct PlaneVertex {
  double u, v, depth;
};

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void SetPlane(double plane[3], double a, double b, double c) {
  plane[0] = a;
  plane[1] = b;
  plane[2] = c;
}

}  // namespace

// Writes the plane as depth = plane[0] * u + plane[1] * v + plane[2]. Too few corners, or none at
// or beyond the near plane, give a constant -1e20; a facet seen edge-on from the light gives a
// constant 1e20.
void ReceiverPlane(const LightShadowState* st, const double lightPosition[3], std::int32_t count,
                   const double corners[][3], bool twoSided, double plane[3]) {
  bool behind = false;
  if (twoSided && count >= 3) {
    double e1[3], e2[3], n[3], toLight[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = corners[1][k] - corners[0][k];
      e2[k] = corners[2][k] - corners[1][k];
      toLight[k] = lightPosition[k] - corners[1][k];
    }
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double a = Dot(n, toLight), b = Dot(n, corners[1]);
    // With n the facet's normal, this is true when the light and the origin of the corners' space
    // lie on opposite sides of the facet. For a facet in z = 5 with n = (0, 0, 1) and a light at z
    // = 8, a is 3 and b is 5, so it is behind.
    behind = (a < 0) == (b < 0);
  }
  const double* m = st->matrix;
  double p[4][3];
  const std::int32_t n = count < 4 ? count : 4;
  for (std::int32_t i = 0; i < n; ++i) {
    const double* c = corners[i];
    p[i][0] = c[0] * m[0] + c[1] * m[4] + c[2] * m[8] + m[12];
    p[i][1] = c[0] * m[1] + c[1] * m[5] + c[2] * m[9] + m[13];
    p[i][2] = c[0] * m[2] + c[1] * m[6] + c[2] * m[10] + m[14];
  }
  const double near = st->near;
  std::int32_t front = -1, inFront = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (p[i][2] >= near) {
      if (front < 0) front = i;
      ++inFront;
    }
  if (front < 0 || n < 3) {
    SetPlane(plane, 0, 0, -1e20);
    return;
  }
  double used[4][3];
  std::int32_t usedCount = 0;
  if (inFront >= 3) {
    // Three corners fix a plane, but the behind case also looks for the corner of least depth, so
    // it takes the fourth too.
    const std::int32_t want = behind ? 4 : 3;
    for (std::int32_t i = 0; i < n && usedCount < want; ++i)
      if (p[i][2] >= near) {
        for (int k = 0; k < 3; ++k) used[usedCount][k] = p[i][k];
        ++usedCount;
      }
  } else {
    // The first vertex in front and the next two around the polygon, those
    // behind the near plane moved along their edge to it.
    const double* f = p[front];
    for (int k = 0; k < 3; ++k) used[0][k] = f[k];
    usedCount = 1;
    for (std::int32_t step = 1; step <= 2; ++step) {
      const double* q = p[(front + step) % n];
      double* out = used[usedCount++];
      if (q[2] >= near) {
        for (int k = 0; k < 3; ++k) out[k] = q[k];
      } else {
        // f is at or beyond the near plane and q before it, so the divisor is never zero. With
        // near = 1, f at z = 3 and q at z = -1, t is 0.5.
        const double t = (near - f[2]) / (q[2] - f[2]);
        out[0] = f[0] + (q[0] - f[0]) * t;
        out[1] = f[1] + (q[1] - f[1]) * t;
        out[2] = near;
      }
    }
  }
  PlaneVertex v[4];
  for (std::int32_t i = 0; i < usedCount; ++i) {
    const double* q = used[i];
    if (st->perspective) {
      // After the perspective divide -1/z, unlike z itself, is linear in u and v across a flat
      // facet, which the plane equation needs.
      v[i] = {st->centre[0] + q[0] / q[2], st->centre[1] + q[1] / q[2], -1 / q[2]};
    } else {
      v[i] = {q[0], q[1], q[2]};
    }
  }
  const PlaneVertex &F = v[0], &H = v[1], &G = v[2];
  const double Z = (H.u - F.u) * (G.v - H.v) - (H.v - F.v) * (G.u - H.u);
  // Z is twice the signed area of the projected triangle and the divisor below; the negated test
  // also catches a NaN.
  if (!(std::fabs(Z) >= 1e-9)) {
    SetPlane(plane, 0, 0, 1e20);
    return;
  }
  const double pd = H.depth - F.depth, qd = G.depth - H.depth;
  const double A = qd * (H.v - F.v) - pd * (G.v - H.v);
  const double Bv = pd * (G.u - H.u) - qd * (H.u - F.u);
  double a = -A / Z, b = -Bv / Z;
  PlaneVertex R = F;
  if (behind) {
    a = A / Z;
    b = Bv / Z;
    for (std::int32_t i = 1; i < usedCount; ++i)
      if (v[i].depth < R.depth) R = v[i];
  }
  // Lowers the plane by its largest change over one unit step in both u and v. With slopes 0.5 and
  // -0.25 through depth 5 at (10, 20), the constant is 4.25 and the plane gives 4.25 there, 0.75
  // less than the corner.
  SetPlane(plane, a, b, R.depth - std::fabs(a) - std::fabs(b) - a * R.u - b * R.v);
}

void SetupFacetShadows(std::int32_t count, const double corners[][3], bool twoSided, std::uint32_t thread) {
  const RenderScene& s = gRenderScene;
  for (LightRec* list : {s.lights, s.separateLights})
    for (LightRec* l = list; l; l = l->next) {
      if (!l->shadow || !l->shadow->state || (l->flags & kNoReceiverPlanes)) continue;
      LightShadowState* st = l->shadow->state;
      // Each thread writes only its own plane, so threads can set up different facets at once; a
      // thread number the light has no state for is skipped.
      if (thread >= static_cast<std::uint32_t>(st->threadCount)) continue;
      ReceiverPlane(st, l->position, count, corners, twoSided, st->threadStates[thread].plane);
    }
}
