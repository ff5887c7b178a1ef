// The split of one BSP leaf.
#include "renderer/Source/RayTracer/BSPSplit.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// The children's counts from the ranges'.
void SumRanges(Children* c) {
  c->nl = c->nu = 0;
  for (const auto& k : c->rangeCounts) {
    c->nl += k[0];
    c->nu += k[1];
  }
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
  c->rangeCounts.assign((n + kClassifyRange - 1) / kClassifyRange, {});
  pool->RunRanges(n, kClassifyRange, [&](std::size_t r, std::size_t from, std::size_t to) {
    const Counts k = ClassifyRange(facets, flags, from, to, c, axis, split);
    c->rangeCounts[r] = {k.lower, k.upper};
  });
  SumRanges(c);
}

// Whether the box from mn to mx covers the leaf's box.
bool Covers(const BSPLeaf* leaf, const double* mn, const double* mx) {
  bool covered = true;
  for (int k = 0; k < 3; ++k) covered = covered && mn[k] <= leaf->boxMin[k] && mx[k] >= leaf->boxMax[k];
  return covered;
}

}  // namespace

std::uint16_t LongestAxis(const double* lo, const double* hi) {
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  if (dx >= dy && dx >= dz) return 0;
  if (dy >= dx && dy >= dz) return 1;
  return 2;
}

namespace {

// Halfway between two bounds; also between two beyond half the doubles'
// range, whose sum overflows.
double Midpoint(double lo, double hi) {
  const double sum = lo + hi;
  return std::isinf(sum) ? lo * 0.5 + hi * 0.5 : sum * 0.5;
}

// The union U of the facets' boxes, taken in order until it covers the
// leaf's box; whether it did.
bool UnionOfBoxes(const BSPLeaf* leaf, double uMin[3], double uMax[3]) {
  Facet* const* facets = leaf->Facets();
  const std::uint32_t n = leaf->count;
  for (std::uint32_t i = 0; i < n; ++i) {
    const FacetBox& box = BoxOf(facets[i]);
    for (int k = 0; k < 3; ++k) {
      uMin[k] = i ? std::min(uMin[k], box.min[k]) : box.min[k];
      uMax[k] = i ? std::max(uMax[k], box.max[k]) : box.max[k];
    }
    if (Covers(leaf, uMin, uMax)) return true;
  }
  return false;
}

// On the pool's threads, one pass over the boxes: the union of all of them,
// which covers the leaf's box exactly when some first ones do, and the
// classification against the first split, which does not depend on the
// union (only a cut of empty space, taken instead, does).  Reading the boxes
// once halves the passes of the large leaves near the root, which few
// threads split.
bool UnionAndClassify(BSPLeaf* leaf, Children* c, std::uint8_t* flags, std::uint32_t axis, double split,
                      double uMin[3], double uMax[3], BSPJobPool* pool) {
  Facet* const* facets = leaf->Facets();
  const std::size_t n = leaf->count;
  std::vector<FacetBox> parts((n + kClassifyRange - 1) / kClassifyRange);
  c->rangeCounts.assign(parts.size(), {});
  pool->RunRanges(n, kClassifyRange, [&](std::size_t r, std::size_t from, std::size_t to) {
    // The range's union stays local until its end: neighbouring ranges'
    // parts share lines, which the flags' byte stores (that may alias
    // them) would otherwise write back for every facet.
    FacetBox u;
    Counts k;
    for (std::size_t i = from; i < to; ++i) {
      const FacetBox& box = BoxOf(facets[i]);
      for (int j = 0; j < 3; ++j) {
        u.min[j] = i > from ? std::min(u.min[j], box.min[j]) : box.min[j];
        u.max[j] = i > from ? std::max(u.max[j], box.max[j]) : box.max[j];
      }
      const std::uint8_t flag = ClassifyFacet(facets[i], c, axis, split);
      flags[i] = flag;
      k.lower += flag & 1;
      k.upper += (flag >> 1) & 1;
    }
    parts[r] = u;
    c->rangeCounts[r] = {k.lower, k.upper};
  });
  SumRanges(c);
  for (std::size_t r = 0; r < parts.size(); ++r)
    for (int k = 0; k < 3; ++k) {
      uMin[k] = r ? std::min(uMin[k], parts[r].min[k]) : parts[r].min[k];
      uMax[k] = r ? std::max(uMax[k], parts[r].max[k]) : parts[r].max[k];
    }
  return Covers(leaf, uMin, uMax);
}

}  // namespace

void Subdivide(BSPLeaf* leaf, Children* c, BSPNode* node, std::uint8_t* flags, double margin, BSPJobPool* pool) {
  const std::uint32_t n = leaf->count;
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
  const std::uint32_t a = leaf->axisHint;
  double lo = leaf->boxMin[a], hi = leaf->boxMax[a];
  double uMin[3], uMax[3];
  bool covered;
  if (pool) {
    startBoxes(a, Midpoint(lo, hi));
    covered = UnionAndClassify(leaf, c, flags, a, Midpoint(lo, hi), uMin, uMax, pool);
  } else {
    covered = UnionOfBoxes(leaf, uMin, uMax);
  }
  if (!covered) {
    const double ext[3] = {leaf->boxMax[0] - leaf->boxMin[0], leaf->boxMax[1] - leaf->boxMin[1],
                           leaf->boxMax[2] - leaf->boxMin[2]};
    const double e = ext[LongestAxis(leaf->boxMin, leaf->boxMax)] / 10;
    for (std::uint32_t j = 0; j < 3; ++j) {
      if (ext[j] < e) continue;
      const double q = 0.25 * ext[j];
      if (uMin[j] - leaf->boxMin[j] > q) {
        c->rangeCounts.clear();
        startBoxes(j, uMin[j] - margin);
        c->nl = 0;
        c->nu = n;
        c->upperHint = LongestAxis(c->upperMin, c->upperMax);
        return;
      }
      if (leaf->boxMax[j] - uMax[j] > q) {
        c->rangeCounts.clear();
        startBoxes(j, uMax[j] + margin);
        c->nl = n;
        c->nu = 0;
        c->lowerHint = LongestAxis(c->lowerMin, c->lowerMax);
        return;
      }
    }
  }
  for (int round = 0; round < 8; ++round) {
    const double split = Midpoint(lo, hi);
    if (round > 0 || !pool) {
      startBoxes(a, split);
      Classify(leaf, c, flags, a, split, pool);
    }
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

namespace {

// The split leaf's facets that go to each child made, in their order; a
// child of all of them takes them at once.  After a classification on a
// pool, by its ranges on the pool's threads, each range writing from its
// place among the facets before it.
void FillChildren(const BSPLeaf* leaf, const Children& c, const std::uint8_t* flags, BSPLeaf* lower, BSPLeaf* upper,
                  BSPJobPool* pool) {
  const std::uint32_t n = leaf->count;
  Facet* const* from = leaf->Facets();
  BSPLeaf* const child[2] = {lower, upper};
  bool picked[2];
  for (int s = 0; s < 2; ++s) {
    picked[s] = child[s] && child[s]->count != n;
    if (child[s] && !picked[s]) std::memcpy(child[s]->Facets(), from, sizeof(Facet*) * n);
  }
  if (!picked[0] && !picked[1]) return;
  const auto copy = [&](std::size_t first, std::size_t last, const std::uint32_t at[2]) {
    for (int s = 0; s < 2; ++s) {
      if (!picked[s]) continue;
      Facet** to = child[s]->Facets() + at[s];
      const std::uint8_t bit = static_cast<std::uint8_t>(1 << s);
      for (std::size_t i = first; i < last; ++i)
        if (flags[i] & bit) *to++ = from[i];
    }
  };
  // One thread copies in one pass.
  if (!pool || pool->Threads() == 1 || c.rangeCounts.empty()) {
    const std::uint32_t at[2] = {0, 0};
    copy(0, n, at);
    return;
  }
  std::vector<std::array<std::uint32_t, 2>> places(c.rangeCounts.size());
  for (std::size_t r = 1; r < places.size(); ++r)
    for (int s = 0; s < 2; ++s) places[r][s] = places[r - 1][s] + c.rangeCounts[r - 1][s];
  pool->RunRanges(n, kClassifyRange, [&](std::size_t r, std::size_t first, std::size_t last) {
    copy(first, last, places[r].data());
  });
}

}  // namespace

bool LinkSplit(BSPHeap* heap, bool budgeted, BSPLeaf* leaf, std::uintptr_t* slot, BSPNode* node,
               const Children& c, const std::uint8_t* flags, BSPJobPool* pool, SplitOutcome* out) {
  const std::uint32_t n = leaf->count;
  if (!(budgeted ? heap->CanSubdivide(c.nl, c.nu) : heap->ReserveChildren(c.nl, c.nu))) return false;
  auto makeLeaf = [&](std::uint32_t count, const double* mn, const double* mx, std::uint16_t hint) -> BSPLeaf* {
    BSPLeaf* made = heap->CreateBSPLeaf(count);
    if (!made) return nullptr;
    made->parent = node;
    made->depth = static_cast<std::uint16_t>(leaf->depth + 1);
    made->axisHint = hint;
    std::memcpy(made->boxMin, mn, sizeof made->boxMin);
    std::memcpy(made->boxMax, mx, sizeof made->boxMax);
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
    if (c.nu) made = (upper = makeLeaf(c.nu, c.upperMin, c.upperMax, c.upperHint)) != nullptr;
  } else if (c.nu == n) {
    if (c.nl) made = (lower = makeLeaf(c.nl, c.lowerMin, c.lowerMax, c.lowerHint)) != nullptr;
  } else {
    if (c.nl) made = (lower = makeLeaf(c.nl, c.lowerMin, c.lowerMax, c.lowerHint)) != nullptr;
    if (made && c.nu) made = (upper = makeLeaf(c.nu, c.upperMin, c.upperMax, c.upperHint)) != nullptr;
  }
  if (!made) {
    giveBack(lower);
    return false;
  }
  FillChildren(leaf, c, flags, lower, upper, pool);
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
