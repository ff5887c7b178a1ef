#pragma once
// The front-to-back walk of the frame's BSP tree that nearest-hit rays and
// shadow rays share.
#include <cmath>

#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"

namespace bsp_walk {

// The tree as built: tagged references, 0 for an empty subtree.
struct TreeNodes {
  using Ref = std::uintptr_t;
  Ref Root() const { return theRayFrame.bspRoot; }
  static bool Inner(Ref r) { return r && IsBSPNode(r); }
  static bool Empty(Ref r) { return !r; }
  static std::uint32_t Axis(Ref r) { return AsBSPNode(r)->axis; }
  static double Split(Ref r) { return AsBSPNode(r)->split; }
  static Ref Lower(Ref r) { return AsBSPNode(r)->lower; }
  static Ref Upper(Ref r) { return AsBSPNode(r)->upper; }
  static BSPLeaf* Leaf(Ref r) { return AsBSPLeaf(r); }
  static void Entered(Ref) {}
  static void Pushed(Ref) {}
  static void Reached(Ref) {}
  static std::uintptr_t Keep(Ref r) { return r; }
  static Ref Take(std::uintptr_t k) { return k; }
};

// The walk's layout, whose leaves are asked for as soon as the walk meets them.
struct LayoutNodes {
  using Ref = const BSPFlatNode*;
  const BSPFlatNode* nodes = theRayFrame.layout.nodes;
  Ref Root() const { return nodes; }
  static bool Inner(Ref n) { return n->kind < kFlatLeaf; }
  static bool Empty(Ref n) { return n->kind == kFlatEmpty; }
  static std::uint32_t Axis(Ref n) { return n->kind; }
  static double Split(Ref n) { return n->split; }
  Ref Lower(Ref n) const { return nodes + n->lower; }
  Ref Upper(Ref n) const { return nodes + n->lower + 1; }
  static BSPLeaf* Leaf(Ref n) { return n->leaf; }
  // Its children's pair asked for before the split is judged: the choice of
  // child waits for the crossing, the pair's line for memory.
  void Entered(Ref n) const { __builtin_prefetch(nodes + n->lower); }
  // Its first line asked for now, so that it is there when the near side is
  // done; no more, as a ray that stops on the near side never reads it.
  void Pushed(Ref n) const {
    __builtin_prefetch(n->kind == kFlatLeaf ? static_cast<const void*>(n->leaf)
                                            : static_cast<const void*>(nodes + n->lower));
  }
  static void Reached(Ref n) { PrefetchLeaf(n); }
  static std::uintptr_t Keep(Ref n) { return reinterpret_cast<std::uintptr_t>(n); }
  static Ref Take(std::uintptr_t k) { return reinterpret_cast<Ref>(k); }
};

// `inverse` holds 1 / direction per axis: a node's crossing then costs a
// product instead of a division, unless `kDivide`.  The choice of child
// stays a branch, as without one the next node waits for the crossing; the
// rays of a camera go together and foresee it.
template <bool kDivide, class Nodes, class Visit>
bool Walk(const Nodes& tree, RayRecord* ray, const double inverse[3], TraversalEntry* stack, double tmin, double tmax,
          Visit& visit) {
  std::uint32_t top = 0;
  typename Nodes::Ref ref = tree.Root();
  for (;;) {
    while (tree.Inner(ref)) {
      tree.Entered(ref);
      const std::uint32_t axis = tree.Axis(ref);
      const double o = ray->origin[axis], d = ray->direction[axis], s = tree.Split(ref);
      const auto lower = tree.Lower(ref), upper = tree.Upper(ref);
      if (o == s) {
        ref = d <= 0 ? lower : upper;
        continue;
      }
      const auto nearChild = s >= o ? lower : upper;
      const auto farChild = s >= o ? upper : lower;
      const double t = kDivide ? (s - o) / d : (s - o) * inverse[axis];
      if (t > tmax || t < 0) {
        ref = nearChild;
      } else if (t < tmin) {
        ref = farChild;
      } else {
        if (!tree.Empty(farChild) && top < kTraversalDepth) {
          tree.Pushed(farChild);
          stack[top++] = TraversalEntry{t, tmax, tree.Keep(farChild)};
        }
        tmax = t;
        ref = nearChild;
      }
    }
    if (!tree.Empty(ref)) {
      tree.Reached(ref);
      if (visit(tree.Leaf(ref))) return true;
    }
    if (top == 0) return false;
    const TraversalEntry& e = stack[--top];
    tmin = e.entry;
    tmax = e.exit;
    ref = tree.Take(e.node);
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
  const double inverse[3] = {1 / ray->direction[0], 1 / ray->direction[1], 1 / ray->direction[2]};
  // A reciprocal that overflows (of a component below 2^-1024) puts every
  // crossing along its axis at infinity, and one that is subnormal (of a
  // component above 2^1022) loses its digits: such a ray divides, or the
  // product would miss the far side of a split it crosses within reach.
  bool divide = false;
  for (int k = 0; k < 3; ++k) {
    const double d = ray->direction[k];
    divide |= d != 0 && std::isfinite(d) && !std::isnormal(inverse[k]);
  }
  const auto walk = [&](const auto& nodes) {
    return divide ? bsp_walk::Walk<true>(nodes, ray, inverse, stack, tmin, tmax, visit)
                  : bsp_walk::Walk<false>(nodes, ray, inverse, stack, tmin, tmax, visit);
  };
  if (f.layout.nodes && f.layout.root == f.bspRoot) return walk(bsp_walk::LayoutNodes{});
  return walk(bsp_walk::TreeNodes{});
}
