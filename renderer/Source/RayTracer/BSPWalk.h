#pragma once
// The front-to-back walk of the frame's BSP tree that nearest-hit rays and
// shadow rays share.
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"

// Walks the tree along the ray from 0 to `maximum`, front to back, handing
// each non-empty leaf to `visit` until it answers true; false when the walk
// ends or the ray misses the scene box.
template <class Visit>
bool WalkBSP(RayRecord* ray, double maximum, Visit&& visit) {
  const RayTracerFrame& f = theRayFrame;
  double tmin = 0, tmax = maximum;
  if (!RayBoxIntersect(ray->origin, ray->direction, f.sceneBoxMin, f.sceneBoxMax, &tmin, &tmax)) return false;
  if (!f.traversalStacks) return false;
  TraversalEntry* stack = f.traversalStacks[ray->shade.threadIndex];
  std::uint32_t top = 0;
  std::uintptr_t ref = f.bspRoot;
  for (;;) {
    while (ref && IsBSPNode(ref)) {
      const BSPNode* node = AsBSPNode(ref);
      const double o = ray->origin[node->axis], d = ray->direction[node->axis], s = node->split;
      if (o == s) {
        ref = d <= 0 ? node->lower : node->upper;
        continue;
      }
      const std::uintptr_t nearChild = s >= o ? node->lower : node->upper;
      const std::uintptr_t farChild = s >= o ? node->upper : node->lower;
      const double t = (s - o) / d;
      if (t > tmax || t < 0) {
        ref = nearChild;
      } else if (t < tmin) {
        ref = farChild;
      } else {
        if (farChild && top < kTraversalDepth) stack[top++] = TraversalEntry{t, tmax, farChild};
        tmax = t;
        ref = nearChild;
      }
    }
    if (ref && visit(AsBSPLeaf(ref))) return true;
    if (top == 0) return false;
    const TraversalEntry& e = stack[--top];
    tmin = e.entry;
    tmax = e.exit;
    ref = e.node;
  }
}
