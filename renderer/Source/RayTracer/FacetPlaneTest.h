#pragma once
// The first stage of a ray's facet test, which the test on the facet itself
// and the test on a leaf's facet array share: inline, as it runs on every
// facet of every leaf a ray visits.
#include <cmath>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayPool.h"

// Where the ray meets the facet's plane: from its facing side (the group's
// culling), inside its parameter window and, with a leaf, inside the leaf's
// box; false otherwise.
inline bool RayPlaneHit(const RayRecord* ray, const BSPLeaf* leaf, const double n[4], const GroupRec* group,
                        bool flipped, double* hitT, double p[3]) {
  const double* o = ray->origin;
  const double* d = ray->direction;
  const double nd = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
  if (!(std::fabs(nd) > 1e-10)) return false;
  const std::int32_t side = group->cullSide;
  if (side != 0) {
    const bool back = flipped ? nd < 0 : nd > 0;
    if (side == 1 ? back : !back) return false;
  }
  const double t = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2] + n[3]) / nd;
  if (!(t > 1e-6 && t < ray->hitWindowHigh)) return false;
  p[0] = o[0] + t * d[0];
  p[1] = o[1] + t * d[1];
  p[2] = o[2] + t * d[2];
  if (leaf) {
    for (int k = 0; k < 3; ++k)
      if (!(p[k] >= leaf->boxMin[k] && p[k] <= leaf->boxMax[k])) return false;
  }
  *hitT = t;
  return true;
}
