#pragma once
// The front-to-back walk of the frame's BSP tree that nearest-hit rays and
// shadow rays share.
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"

namespace bsp_walk {

// The walk over the tree as built.
template <class Visit>
bool WalkTree(RayRecord* ray, TraversalEntry* stack, double tmin, double tmax, Visit& visit) {
  std::uint32_t top = 0;
  std::uintptr_t ref = theRayFrame.bspRoot;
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

// The same walk, step for step, over the walk's layout.
template <class Visit>
bool WalkLayout(RayRecord* ray, TraversalEntry* stack, double tmin, double tmax, Visit& visit) {
  const BSPFlatNode* nodes = theRayFrame.layout.nodes;
  std::uint32_t top = 0;
  const BSPFlatNode* n = nodes;
  for (;;) {
    while (n->kind < kFlatLeaf) {
      const double o = ray->origin[n->kind], d = ray->direction[n->kind], s = n->split;
      const BSPFlatNode* lower = nodes + n->lower;
      if (o == s) {
        n = d <= 0 ? lower : lower + 1;
        continue;
      }
      const BSPFlatNode* nearChild = s >= o ? lower : lower + 1;
      const BSPFlatNode* farChild = s >= o ? lower + 1 : lower;
      const double t = (s - o) / d;
      if (t > tmax || t < 0) {
        n = nearChild;
      } else if (t < tmin) {
        n = farChild;
      } else {
        if (farChild->kind != kFlatEmpty && top < kTraversalDepth) {
          // Asked for now, so that it is there when the near side is done.
          if (farChild->kind == kFlatLeaf)
            PrefetchLeaf(farChild);
          else
            __builtin_prefetch(nodes + farChild->lower);
          stack[top++] = TraversalEntry{t, tmax, reinterpret_cast<std::uintptr_t>(farChild)};
        }
        tmax = t;
        n = nearChild;
      }
    }
    if (n->kind == kFlatLeaf) {
      PrefetchLeaf(n);
      if (visit(n->leaf)) return true;
    }
    if (top == 0) return false;
    const TraversalEntry& e = stack[--top];
    tmin = e.entry;
    tmax = e.exit;
    n = reinterpret_cast<const BSPFlatNode*>(e.node);
  }
}

}  // namespace bsp_walk

// Walks the tree along the ray from 0 to `maximum`, front to back, handing
// each non-empty leaf to `visit` until it answers true; false when the walk
// ends or the ray misses the scene box.
template <class Visit>
bool WalkBSP(RayRecord* ray, double maximum, Visit&& visit) {
  const RayTracerFrame& f = theRayFrame;
  double tmin = 0, tmax = maximum;
  if (!RayBoxIntersect(ray->origin, ray->direction, f.sceneBoxMin, f.sceneBoxMax, &tmin, &tmax)) return false;
  if (!f.traversalStacks || !f.bspRoot) return false;
  TraversalEntry* stack = f.traversalStacks[ray->shade.threadIndex];
  if (f.layout.nodes && f.layout.root == f.bspRoot) return bsp_walk::WalkLayout(ray, stack, tmin, tmax, visit);
  return bsp_walk::WalkTree(ray, stack, tmin, tmax, visit);
}
