#pragma once
// The first stage of a ray's facet test, which the test on the facet itself
// and the test on a leaf copy's records share: inline, as it runs on every
// facet of every leaf a ray visits.
#include <emmintrin.h>

#include <cmath>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayPool.h"

// The facing side (the group's culling) of a plane whose normal has the
// part `nd` along the ray.
inline bool PlaneFacesRay(double nd, const GroupRec* group, bool flipped) {
  if (!(std::fabs(nd) > 1e-10)) return false;
  const std::int32_t side = group->cullSide;
  if (side != 0) {
    const bool back = flipped ? nd < 0 : nd > 0;
    if (side == 1 ? back : !back) return false;
  }
  return true;
}

// The point at the ray's parameter `t`, inside its parameter window and,
// with a leaf, inside the leaf's box.
inline bool RayPointInWindow(const RayRecord* ray, const BSPLeaf* leaf, double t, double p[3]) {
  if (!(t > 1e-6 && t < ray->hitWindowHigh)) return false;
  const double* o = ray->origin;
  const double* d = ray->direction;
  p[0] = o[0] + t * d[0];
  p[1] = o[1] + t * d[1];
  p[2] = o[2] + t * d[2];
  if (leaf) {
    for (int k = 0; k < 3; ++k)
      if (!(p[k] >= leaf->boxMin[k] && p[k] <= leaf->boxMax[k])) return false;
  }
  return true;
}

// The plane's normal along the ray, and the ray's parameter at the plane.
inline double PlaneAlongRay(const RayRecord* ray, const double n[4]) {
  const double* d = ray->direction;
  return n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
}
inline double RayPlaneParameter(const RayRecord* ray, const double n[4], double nd) {
  const double* o = ray->origin;
  return -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2] + n[3]) / nd;
}

// PlaneAlongRay and RayPlaneParameter of two planes in one step, each lane
// with the scalar operations in their order (the build contracts no
// multiply-add), so that the bits are the same.
inline void TwoPlanesAlongRay(const RayRecord* ray, const double a[4], const double b[4], double nd[2], double t[2]) {
  const double* o = ray->origin;
  const double* d = ray->direction;
  const __m128d n0 = _mm_set_pd(b[0], a[0]), n1 = _mm_set_pd(b[1], a[1]);
  const __m128d n2 = _mm_set_pd(b[2], a[2]), n3 = _mm_set_pd(b[3], a[3]);
  const __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(n0, _mm_set1_pd(d[0])), _mm_mul_pd(n1, _mm_set1_pd(d[1]))),
                                   _mm_mul_pd(n2, _mm_set1_pd(d[2])));
  const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(n0, _mm_set1_pd(o[0])), _mm_mul_pd(n1, _mm_set1_pd(o[1]))),
                                            _mm_mul_pd(n2, _mm_set1_pd(o[2]))),
                                 n3);
  _mm_storeu_pd(nd, along);
  _mm_storeu_pd(t, _mm_div_pd(_mm_xor_pd(dot, _mm_set1_pd(-0.0)), along));
}

// Where the ray meets the facet's plane: from its facing side, inside its
// parameter window and, with a leaf, inside the leaf's box; false otherwise.
inline bool RayPlaneHit(const RayRecord* ray, const BSPLeaf* leaf, const double n[4], const GroupRec* group,
                        bool flipped, double* hitT, double p[3]) {
  const double nd = PlaneAlongRay(ray, n);
  if (!PlaneFacesRay(nd, group, flipped)) return false;
  const double t = RayPlaneParameter(ray, n, nd);
  if (!RayPointInWindow(ray, leaf, t, p)) return false;
  *hitT = t;
  return true;
}
