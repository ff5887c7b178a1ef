// The split of one BSP leaf.
#include "renderer/Source/RayTracer/BSPSplit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "renderer/Source/RayTracer/BSPJobs.h"
#include "renderer/Source/RayTracer/RayGeometry.h"

namespace {

// Which children a facet of the leaf meets: bit 0 the lower, bit 1 the upper.
std::uint8_t ClassifyFacet(const Facet* facet, const Children* c, std::uint32_t axis, double split) {
  const FacetBox& box = BoxOf(facet);
  if (split > box.max[axis]) return 1;
  if (split < box.min[axis]) return 2;
  const std::uint8_t flag = (FacetNodeIntersect(facet, c->lowerMin, c->lowerMax) ? 1 : 0) |
                            (FacetNodeIntersect(facet, c->upperMin, c->upperMax) ? 2 : 0);
  // A facet the exact tests cannot place (in the plane) goes to both sides.
  return flag ? flag : 3;
}

struct Counts {
  std::uint32_t lower = 0, upper = 0;
};

Counts ClassifyRange(Facet* const* facets, std::uint8_t* flags, std::size_t from, std::size_t to,
                     const Children* c, std::uint32_t axis, double split) {
  Counts n;
  for (std::size_t i = from; i < to; ++i) {
    const std::uint8_t flag = ClassifyFacet(facets[i], c, axis, split);
    flags[i] = flag;
    n.lower += flag & 1;
    n.upper += (flag >> 1) & 1;
  }
  return n;
}

// Classifies against one split, in parallel on the pool's threads.
void Classify(BSPLeaf* leaf, Children* c, std::uint8_t* flags, std::uint32_t axis, double split, BSPJobPool* pool) {
  Facet* const* facets = leaf->Facets();
  const std::size_t n = leaf->count;
  if (!pool) {
    const Counts k = ClassifyRange(facets, flags, 0, n, c, axis, split);
    c->nl = k.lower;
    c->nu = k.upper;
    return;
  }
  std::atomic<std::uint32_t> lower{0}, upper{0};
  pool->RunRanges(n, 1024, [&](std::size_t, std::size_t from, std::size_t to) {
    const Counts k = ClassifyRange(facets, flags, from, to, c, axis, split);
    lower.fetch_add(k.lower, std::memory_order_relaxed);
    upper.fetch_add(k.upper, std::memory_order_relaxed);
  });
  c->nl = lower.load(std::memory_order_relaxed);
  c->nu = upper.load(std::memory_order_relaxed);
}

}  // namespace

std::uint16_t LongestAxis(const double* lo, const double* hi) {
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  if (dx >= dy && dx >= dz) return 0;
  if (dy >= dx && dy >= dz) return 1;
  return 2;
}

namespace {

// The union U of the facets' boxes, taken in order until it covers the
// leaf's box; whether it did.  In parallel the union of all the boxes,
// which covers the leaf's box exactly when some first ones do.
bool UnionOfBoxes(const BSPLeaf* leaf, double uMin[3], double uMax[3], BSPJobPool* pool) {
  Facet* const* facets = leaf->Facets();
  const std::uint32_t n = leaf->count;
  auto covers = [leaf](const double* mn, const double* mx) {
    bool covered = true;
    for (int k = 0; k < 3; ++k) covered = covered && mn[k] <= leaf->boxMin[k] && mx[k] >= leaf->boxMax[k];
    return covered;
  };
  auto take = [&](std::uint32_t from, std::uint32_t to, double* mn, double* mx) {
    for (std::uint32_t i = from; i < to; ++i) {
      const FacetBox& box = BoxOf(facets[i]);
      for (int k = 0; k < 3; ++k) {
        mn[k] = i > from ? std::min(mn[k], box.min[k]) : box.min[k];
        mx[k] = i > from ? std::max(mx[k], box.max[k]) : box.max[k];
      }
    }
  };
  if (!pool) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const FacetBox& box = BoxOf(facets[i]);
      for (int k = 0; k < 3; ++k) {
        uMin[k] = i ? std::min(uMin[k], box.min[k]) : box.min[k];
        uMax[k] = i ? std::max(uMax[k], box.max[k]) : box.max[k];
      }
      if (covers(uMin, uMax)) return true;
    }
    return false;
  }
  constexpr std::uint32_t kRange = 4096;
  std::vector<FacetBox> parts((n + kRange - 1) / kRange);
  pool->RunRanges(n, kRange, [&](std::size_t r, std::size_t from, std::size_t to) {
    take(std::uint32_t(from), std::uint32_t(to), parts[r].min, parts[r].max);
  });
  for (std::size_t r = 0; r < parts.size(); ++r)
    for (int k = 0; k < 3; ++k) {
      uMin[k] = r ? std::min(uMin[k], parts[r].min[k]) : parts[r].min[k];
      uMax[k] = r ? std::max(uMax[k], parts[r].max[k]) : parts[r].max[k];
    }
  return covers(uMin, uMax);
}

}  // namespace

void Subdivide(BSPLeaf* leaf, Children* c, BSPNode* node, std::uint8_t* flags, double margin, BSPJobPool* pool) {
  const std::uint32_t n = leaf->count;
  double uMin[3], uMax[3];
  const bool covered = UnionOfBoxes(leaf, uMin, uMax, pool);
  auto startBoxes = [&](std::uint32_t axis, double split) {
    for (int k = 0; k < 3; ++k) {
      c->lowerMin[k] = c->upperMin[k] = leaf->boxMin[k];
      c->lowerMax[k] = c->upperMax[k] = leaf->boxMax[k];
    }
    c->lowerMax[axis] = split;
    c->upperMin[axis] = split;
    node->axis = axis;
    node->split = split;
  };
  if (!covered) {
    const double ext[3] = {leaf->boxMax[0] - leaf->boxMin[0], leaf->boxMax[1] - leaf->boxMin[1],
                           leaf->boxMax[2] - leaf->boxMin[2]};
    const double e = ext[LongestAxis(leaf->boxMin, leaf->boxMax)] / 10;
    for (std::uint32_t j = 0; j < 3; ++j) {
      if (ext[j] < e) continue;
      const double q = 0.25 * ext[j];
      if (uMin[j] - leaf->boxMin[j] > q) {
        startBoxes(j, uMin[j] - margin);
        c->nl = 0;
        c->nu = n;
        c->upperHint = LongestAxis(c->upperMin, c->upperMax);
        return;
      }
      if (leaf->boxMax[j] - uMax[j] > q) {
        startBoxes(j, uMax[j] + margin);
        c->nl = n;
        c->nu = 0;
        c->lowerHint = LongestAxis(c->lowerMin, c->lowerMax);
        return;
      }
    }
  }
  const std::uint32_t a = leaf->axisHint;
  double lo = leaf->boxMin[a], hi = leaf->boxMax[a];
  for (int round = 0; round < 8; ++round) {
    const double split = (lo + hi) * 0.5;
    startBoxes(a, split);
    Classify(leaf, c, flags, a, split, pool);
    const double most = std::max(c->nl, c->nu);
    const double ratio = most > 0 ? std::min(c->nl, c->nu) / most : 0;
    if (ratio > (round == 0 ? 0.15 : 0.1)) break;
    if (round == 7) break;
    if (c->nu > c->nl)
      lo = split;
    else
      hi = split;
  }
  auto widen = [margin](double* mn, double* mx) {
    for (int k = 0; k < 3; ++k) {
      mn[k] -= margin;
      mx[k] += margin;
    }
  };
  if (c->nl) widen(c->lowerMin, c->lowerMax);
  if (c->nu) widen(c->upperMin, c->upperMax);
  c->lowerHint = LongestAxis(c->lowerMin, c->lowerMax);
  c->upperHint = LongestAxis(c->upperMin, c->upperMax);
}

bool LinkSplit(BSPHeap* heap, bool budgeted, BSPLeaf* leaf, std::uintptr_t* slot, BSPNode* node,
               const Children& c, const std::uint8_t* flags, SplitOutcome* out) {
  const std::uint32_t n = leaf->count;
  if (!(budgeted ? heap->CanSubdivide(c.nl, c.nu) : heap->ReserveChildren(c.nl, c.nu))) return false;
  auto makeLeaf = [&](std::uint32_t count, const double* mn, const double* mx, std::uint16_t hint,
                      std::uint8_t bit) -> BSPLeaf* {
    BSPLeaf* made = heap->CreateBSPLeaf(count);
    if (!made) return nullptr;
    made->parent = node;
    made->depth = static_cast<std::uint16_t>(leaf->depth + 1);
    made->axisHint = hint;
    std::memcpy(made->boxMin, mn, sizeof made->boxMin);
    std::memcpy(made->boxMax, mx, sizeof made->boxMax);
    Facet** from = leaf->Facets();
    Facet** to = made->Facets();
    if (count == n) {
      std::memcpy(to, from, sizeof(Facet*) * n);
    } else {
      std::uint32_t j = 0;
      for (std::uint32_t i = 0; i < n; ++i)
        if (flags[i] & bit) to[j++] = from[i];
    }
    return made;
  };
  auto reuse = [&](const double* mn, const double* mx, std::uint16_t hint) {
    leaf->parent = node;
    leaf->depth = static_cast<std::uint16_t>(leaf->depth + 1);
    leaf->axisHint = hint;
    leaf->next = nullptr;
    std::memcpy(leaf->boxMin, mn, sizeof leaf->boxMin);
    std::memcpy(leaf->boxMax, mx, sizeof leaf->boxMax);
    return leaf;
  };
  auto giveBack = [&](BSPLeaf* made) {
    if (!made) return;
    if (made->count > heap->leafLimit) {
      heap->DeleteBSPLeaf(made);
    } else {
      --heap->leaves;
      heap->facetReferences -= made->count;
    }
  };
  BSPLeaf* lower = nullptr;
  BSPLeaf* upper = nullptr;
  bool made = true;
  if (c.nl == n) {
    if (c.nu) made = (upper = makeLeaf(c.nu, c.upperMin, c.upperMax, c.upperHint, 2)) != nullptr;
  } else if (c.nu == n) {
    if (c.nl) made = (lower = makeLeaf(c.nl, c.lowerMin, c.lowerMax, c.lowerHint, 1)) != nullptr;
  } else {
    if (c.nl) made = (lower = makeLeaf(c.nl, c.lowerMin, c.lowerMax, c.lowerHint, 1)) != nullptr;
    if (made && c.nu) made = (upper = makeLeaf(c.nu, c.upperMin, c.upperMax, c.upperHint, 2)) != nullptr;
  }
  if (!made) {
    giveBack(lower);
    return false;
  }
  // The node takes the leaf's place.
  node->parent = leaf->parent;
  *slot = TagNode(node);
  if (c.nl == n)
    lower = reuse(c.lowerMin, c.lowerMax, c.lowerHint);
  else if (c.nu == n)
    upper = reuse(c.upperMin, c.upperMax, c.upperHint);
  else
    heap->DeleteBSPLeaf(leaf);
  node->lower = TagLeaf(lower);
  node->upper = TagLeaf(upper);
  out->node = node;
  out->lower = lower;
  out->upper = upper;
  return true;
}
