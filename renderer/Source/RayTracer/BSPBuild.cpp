// Building the frame's BSP tree.  A serial phase splits the largest leaves
// (classifying the facets of very large ones in parallel); then every
// thread takes leaves from the shared selector and splits them.  Splitting
// stops where the budget, the node limit or the duplication limit is
// reached, or where splitting no longer separates facets.
#include "renderer/Source/RayTracer/BSPBuild.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/memory/TVector.h"
#include "renderer/services/text/PString.h"

namespace {

const ModuleTag kBSPTag = Atlas::MakeFourCC("RBSP");

constexpr std::uint32_t kDepthLimit = 48;
constexpr double kDuplicationLimit = 10.0;
constexpr std::uint32_t kLargeLeaf = 4096;
constexpr double kBoxMargin = 1e-10;
constexpr double kRelativeMargin = 1e-13;  // some 500 units of the last place

struct FacetBox {
  double min[3];
  double max[3];
};
static_assert(sizeof(FacetBox) == 48);
constexpr std::uint32_t kBoxesPerChunk = 1364;

std::int64_t gBudgetOverride = -1;

struct BuildState {
  std::uint32_t facets = 0;  // F
  std::uint32_t threads = 1; // T
  std::uint8_t* sideFlags = nullptr;
  std::uint8_t* busy = nullptr;
  std::uint32_t nodeLimit = 0;
  // The margin cuts and child boxes keep from the facets: 1e-10, or more
  // where the coordinates are so large that a hit point's rounding exceeds it.
  double margin = kBoxMargin;
  omp_lock_t selectorLock;
  omp_lock_t heapLock;
  std::int32_t lastShown = 0;
  std::int32_t position = 0;
  TVector<unsigned char*> boxChunks;
};

// The build the parallel phase's threads work on, and its join mark.
BuildState* gParallelBuild = nullptr;
int gParallelJoin = 0;

const FacetBox& BoxOf(const Facet* f) { return *reinterpret_cast<const FacetBox*>(f->link); }

std::uint16_t LongestAxis(const double* lo, const double* hi) {
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  if (dx >= dy && dx >= dz) return 0;
  if (dy >= dx && dy >= dz) return 1;
  return 2;
}

std::uint32_t NodeLimit(std::uint32_t facets) {
  const double k = facets / 1024;
  double f;
  if (k <= 500)
    f = 2.0;
  else if (k < 1000)
    f = (2 * (1000 - k) + (k - 500)) / 500;
  else if (k <= 2000)
    f = ((2000 - k) + 0.5 * (k - 1000)) / 1000;
  else
    f = 0.5;
  return static_cast<std::uint32_t>(f * facets);
}

template <class Visit>
void ForEachTreeFacet(Visit visit) {
  std::uint32_t index = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!g->firstFacetChunk) continue;
    FacetWalk walk = WalkFacets(g);
    for (std::uint32_t i = 0; i < g->facetCount; ++i) {
      Facet* f = walk.At(i);
      const std::uint32_t n = FacetVertexCount(f);
      if (n == 3 || n == 4) visit(f, index++);
    }
  }
}

// Shows the build's progress when it moved and polls the host; a cancel
// sets the abort flag.
void ShowProgress(BuildState* b) {
  if (b->position == b->lastShown) return;
  b->lastShown = b->position;
  StatusCheckpoint(static_cast<std::uint32_t>(b->position), b->position);
}

void SplitProgress(BuildState* b) {
  b->position = 100 + static_cast<std::int32_t>(900.0 * theBSPHeap.facetReferences / b->facets / kDuplicationLimit);
  ShowProgress(b);
}

bool InitBoundBox(BuildState* b, FacetBox** nextBox, std::uint32_t* boxesLeft) {
  const std::uint32_t step = std::max<std::uint32_t>(1, b->facets / 100);
  bool ok = true;
  ForEachTreeFacet([&](Facet* f, std::uint32_t index) {
    if (!ok) return;
    if (*boxesLeft == 0) {
      auto* chunk = static_cast<unsigned char*>(AllocateMemoryBlock(kBSPChunkSize));
      if (!chunk || !b->boxChunks.Append(chunk)) {
        ReleaseMemoryBlock(chunk);
        UEMemoryError(kBSPTag, -3, sizeof(FacetBox), nullptr);
        ok = false;
        return;
      }
      *nextBox = reinterpret_cast<FacetBox*>(chunk + 8);
      *boxesLeft = kBoxesPerChunk;
    }
    FacetBox* box = (*nextBox)++;
    --*boxesLeft;
    for (int k = 0; k < 3; ++k) {
      box->min[k] = box->max[k] = f->vertex[0]->eyePosition[k];
    }
    const std::uint32_t n = FacetVertexCount(f);
    for (std::uint32_t i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        const double v = f->vertex[i]->eyePosition[k];
        if (!std::isfinite(v)) {
          // No box and no classification could place this facet.
          UEInternalError(kBSPTag, 5, static_cast<std::int32_t>(index), nullptr);
          ok = false;
          return;
        }
        box->min[k] = std::min(box->min[k], v);
        box->max[k] = std::max(box->max[k], v);
      }
    }
    f->link = reinterpret_cast<std::uintptr_t>(box);
    if ((index + 1) % step == 0) {
      ++b->position;
      ShowProgress(b);
      if (UEAborted()) ok = false;
    }
  });
  return ok && !UEAborted();
}

void ReleaseBoxes(BuildState* b) {
  for (unsigned char* chunk : b->boxChunks) ReleaseMemoryBlock(chunk);
  b->boxChunks.SetCapacity(0);
  ForEachTreeFacet([](Facet* f, std::uint32_t) { f->link = 0; });
}

struct Children {
  double lowerMin[3], lowerMax[3];
  double upperMin[3], upperMax[3];
  std::uint16_t lowerHint = 0, upperHint = 0;
  std::uint32_t nl = 0, nu = 0;
  bool classified = false;
};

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

// The classification of a large leaf, shared with the region's threads
// through this global alone, so that the hand-over marks cover all they read
// (the GCC OpenMP runtime's fork, join and reductions are not instrumented).
struct LargeClassification {
  Facet** facets;
  std::uint8_t* flags;
  std::int64_t count;
  const Children* children;
  std::uint32_t axis;
  double split;
  std::atomic<std::uint32_t> lower, upper;
};
LargeClassification* gClassification = nullptr;
int gClassificationJoin = 0;

void Subdivide_Prim(BuildState* b, BSPLeaf* leaf, Children* c, std::uint8_t* flags, bool large, std::uint32_t axis,
                    double split) {
  Facet** facets = leaf->Facets();
  const std::int64_t n = leaf->count;
  std::uint32_t nl = 0, nu = 0;
  if (large) {
    LargeClassification work{facets, flags, n, c, axis, split, {0}, {0}};
    gClassification = &work;
    SyncRelease(&gClassification);
#pragma omp parallel num_threads(b->threads)
    {
      SyncAcquire(&gClassification);
      LargeClassification& w = *gClassification;
      std::uint32_t lower = 0, upper = 0;
#pragma omp for schedule(static)
      for (std::int64_t i = 0; i < w.count; ++i) {
        const std::uint8_t flag = ClassifyFacet(w.facets[i], w.children, w.axis, w.split);
        w.flags[i] = flag;
        lower += flag & 1;
        upper += (flag >> 1) & 1;
      }
      w.lower.fetch_add(lower, std::memory_order_relaxed);
      w.upper.fetch_add(upper, std::memory_order_relaxed);
      SyncRelease(&gClassificationJoin);
    }
    SyncAcquire(&gClassificationJoin);
    gClassification = nullptr;
    nl = work.lower.load(std::memory_order_relaxed);
    nu = work.upper.load(std::memory_order_relaxed);
  } else {
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint8_t flag = ClassifyFacet(facets[i], c, axis, split);
      flags[i] = flag;
      nl += flag & 1;
      nu += (flag >> 1) & 1;
    }
  }
  c->nl = nl;
  c->nu = nu;
}

void Subdivide(BuildState* b, BSPLeaf* leaf, Children* c, BSPNode* node, std::uint8_t* flags, bool large) {
  Facet** facets = leaf->Facets();
  const std::uint32_t n = leaf->count;
  double uMin[3], uMax[3];
  bool covered = false;
  for (std::uint32_t i = 0; i < n && !covered; ++i) {
    const FacetBox& box = BoxOf(facets[i]);
    for (int k = 0; k < 3; ++k) {
      uMin[k] = i ? std::min(uMin[k], box.min[k]) : box.min[k];
      uMax[k] = i ? std::max(uMax[k], box.max[k]) : box.max[k];
    }
    covered = true;
    for (int k = 0; k < 3; ++k)
      covered = covered && uMin[k] <= leaf->boxMin[k] && uMax[k] >= leaf->boxMax[k];
  }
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
        startBoxes(j, uMin[j] - b->margin);
        c->nl = 0;
        c->nu = n;
        c->upperHint = LongestAxis(c->upperMin, c->upperMax);
        return;
      }
      if (leaf->boxMax[j] - uMax[j] > q) {
        startBoxes(j, uMax[j] + b->margin);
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
    Subdivide_Prim(b, leaf, c, flags, large, a, split);
    const double most = std::max(c->nl, c->nu);
    const double ratio = most > 0 ? std::min(c->nl, c->nu) / most : 0;
    if (ratio > (round == 0 ? 0.15 : 0.1)) break;
    if (round == 7) break;
    if (c->nu > c->nl)
      lo = split;
    else
      hi = split;
  }
  c->classified = true;
  auto widen = [b](double* mn, double* mx) {
    for (int k = 0; k < 3; ++k) {
      mn[k] -= b->margin;
      mx[k] += b->margin;
    }
  };
  if (c->nl) widen(c->lowerMin, c->lowerMax);
  if (c->nu) widen(c->upperMin, c->upperMax);
  c->lowerHint = LongestAxis(c->lowerMin, c->lowerMax);
  c->upperHint = LongestAxis(c->upperMin, c->upperMax);
}

std::uint32_t RefCount(std::uintptr_t ref) {
  if (!ref) return 0;
  return IsBSPNode(ref) ? AsBSPNode(ref)->count : AsBSPLeaf(ref)->count;
}

// Splitting has stalled when this node and the one six levels up both
// split into two children of the same count.
bool Stalled(const BSPNode* node, const BSPLeaf* child) {
  if (child->depth < 7 || !node->lower || !node->upper) return false;
  const std::uint32_t k = RefCount(node->lower);
  if (RefCount(node->upper) != k) return false;
  const BSPNode* up = node;
  for (int i = 0; i < 6 && up; ++i) up = up->parent;
  return up && up->lower && up->upper && RefCount(up->lower) == k && RefCount(up->upper) == k;
}

bool Requeue(const BSPNode* node, BSPLeaf* leaf) {
  return leaf && leaf->count > kBSPLeafLimit && leaf->depth < kDepthLimit && !Stalled(node, leaf);
}

class HeapGuard {
 public:
  HeapGuard(BuildState* b, bool on) : lock_(on ? &b->heapLock : nullptr) {
    if (lock_) LockOmp(lock_);
  }
  ~HeapGuard() {
    if (lock_) UnlockOmp(lock_);
  }

 private:
  omp_lock_t* lock_;
};

// Splits one leaf; false when the heap could give no more (the leaf stays).
// In the parallel phase `holdingSelector` tells whether the caller holds the
// selector lock, which re-queueing needs.
bool SplitLeaf(BuildState* b, BSPLeaf* leaf, std::uint8_t* flags, bool large, bool parallel,
               bool* holdingSelector) {
  BSPNode* node;
  {
    HeapGuard guard(b, parallel);
    node = theBSPHeap.CreateBSPParent();
  }
  if (!node) return false;
  const std::uint32_t n = leaf->count;
  node->count = n;
  Children c;
  Subdivide(b, leaf, &c, node, flags, large);

  BSPLeaf* lower = nullptr;
  BSPLeaf* upper = nullptr;
  {
    HeapGuard guard(b, parallel);
    if (!theBSPHeap.CanSubdivide(c.nl, c.nu)) return false;
    auto makeLeaf = [&](std::uint32_t count, const double* mn, const double* mx, std::uint16_t hint,
                        std::uint8_t bit) -> BSPLeaf* {
      BSPLeaf* made = theBSPHeap.CreateBSPLeaf(count);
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
      if (made->count > theBSPHeap.leafLimit) {
        theBSPHeap.DeleteBSPLeaf(made);
      } else {
        --theBSPHeap.leaves;
        theBSPHeap.facetReferences -= made->count;
      }
    };
    const BSPNode* parent = leaf->parent;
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
    if (parent) {
      BSPNode* p = const_cast<BSPNode*>(parent);
      if (p->lower == TagLeaf(leaf))
        p->lower = TagNode(node);
      else
        p->upper = TagNode(node);
    } else {
      theRayFrame.bspRoot = TagNode(node);
    }
    if (c.nl == n)
      lower = reuse(c.lowerMin, c.lowerMax, c.lowerHint);
    else if (c.nu == n)
      upper = reuse(c.upperMin, c.upperMax, c.upperHint);
    else
      theBSPHeap.DeleteBSPLeaf(leaf);
    node->lower = TagLeaf(lower);
    node->upper = TagLeaf(upper);
  }

  const bool queueLower = [&] {
    HeapGuard guard(b, parallel);
    return Requeue(node, lower);
  }();
  const bool queueUpper = [&] {
    HeapGuard guard(b, parallel);
    return Requeue(node, upper);
  }();
  if (!queueLower && !queueUpper) return true;
  const bool lockHere = parallel && !*holdingSelector;
  if (lockHere) LockOmp(&b->selectorLock);
  if (queueLower) theLeafSelector.AddLeafToTree(lower);
  if (queueUpper) theLeafSelector.AddLeafToTree(upper);
  if (lockHere) UnlockOmp(&b->selectorLock);
  return true;
}

bool LimitsReached(const BuildState* b) {
  return theBSPHeap.facetReferences > kDuplicationLimit * b->facets || theBSPHeap.nodes > b->nodeLimit;
}

void StepLargeNodeBSP(BuildState* b) {
  bool holding = false;
  while (!UEAborted()) {
    BSPLeaf* leaf = theLeafSelector.GetLeafFromTree();
    if (!leaf) return;
    if (!SplitLeaf(b, leaf, b->sideFlags, leaf->count > kLargeLeaf, false, &holding)) return;
    SplitProgress(b);
    if (UEAborted() || theBSPHeap.leaves > 8 * b->threads || LimitsReached(b)) return;
  }
}

void StepBSP(BuildState* b) {
  const std::uint32_t t = static_cast<std::uint32_t>(omp_get_thread_num());
  std::uint8_t* flags = b->sideFlags + std::uint64_t(t) * b->facets;
  bool holding = false;
  while (!UEAborted()) {
    LockOmp(&b->selectorLock);
    holding = true;
    b->busy[t] = 0;
    BSPLeaf* leaf = theLeafSelector.GetLeafFromTree();
    if (!leaf) {
      bool anyBusy = false;
      for (std::uint32_t k = 0; k < b->threads; ++k) anyBusy = anyBusy || b->busy[k];
      if (!anyBusy) break;
      UnlockOmp(&b->selectorLock);
      holding = false;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      continue;
    }
    b->busy[t] = 1;
    // The taker of the last entry keeps the lock until its children are
    // queued, so the others wait instead of finding the selector empty.
    if (theLeafSelector.Count() > 0) {
      UnlockOmp(&b->selectorLock);
      holding = false;
    }
    bool stop = !SplitLeaf(b, leaf, flags, false, true, &holding);
    {
      HeapGuard guard(b, true);
      if (t == 0) SplitProgress(b);
      stop = stop || UEAborted() || LimitsReached(b);
    }
    if (holding) {
      UnlockOmp(&b->selectorLock);
      holding = false;
    }
    if (stop) break;
  }
  if (!holding) LockOmp(&b->selectorLock);
  b->busy[t] = 0;
  UnlockOmp(&b->selectorLock);
}

// Moves the directly allocated leaves into chunk storage.  After the first
// failure the rest are freed instead (the caller drops the tree).
void PackBSPLeaves(std::uintptr_t* ref, bool* failed) {
  if (!*ref) return;
  if (IsBSPNode(*ref)) {
    BSPNode* node = AsBSPNode(*ref);
    PackBSPLeaves(&node->lower, failed);
    PackBSPLeaves(&node->upper, failed);
    return;
  }
  BSPLeaf* leaf = AsBSPLeaf(*ref);
  if (leaf->count <= theBSPHeap.leafLimit) return;
  BSPLeaf* copy = *failed ? nullptr : theBSPHeap.Leaf2Chunk(leaf);
  if (copy) {
    *ref = TagLeaf(copy);
    return;
  }
  *failed = true;
  theBSPHeap.DeleteBSPLeaf(leaf);
  *ref = 0;
}

// After a failed or cancelled build no leaf may stay on the plain heap: the
// frame's sweep frees only budget blocks.
void ReleaseDirectLeaves(std::uintptr_t ref) {
  if (!ref) return;
  if (IsBSPNode(ref)) {
    ReleaseDirectLeaves(AsBSPNode(ref)->lower);
    ReleaseDirectLeaves(AsBSPNode(ref)->upper);
    return;
  }
  BSPLeaf* leaf = AsBSPLeaf(ref);
  if (leaf->count > theBSPHeap.leafLimit) theBSPHeap.DeleteBSPLeaf(leaf);
}

}  // namespace

void SetBSPBudgetOverride(std::int64_t bytes) { gBudgetOverride = bytes; }

std::uint64_t BSPBuildBudget() {
  if (gBudgetOverride >= 0) return static_cast<std::uint64_t>(gBudgetOverride);
  const CachePoolFigures cache = GetCachePoolFigures();
  const std::int64_t reserve = std::int64_t(cache.freePages) * cache.pageCharge;
  const std::int64_t budget = std::int64_t(MaxFreeSize()) + std::max<std::int64_t>(reserve, 0) -
                              static_cast<std::int64_t>(GetMinFreeSizeBeforeRT());
  if (budget <= 0) return 0;
  return (static_cast<std::uint64_t>(budget) + 7) & ~std::uint64_t(7);
}

void BuildBSPTree() {
  RayTracerFrame& frame = theRayFrame;
  BuildState b;
  b.threads = static_cast<std::uint32_t>(std::max(1, RendererPreferences().threadCount));
  omp_init_lock(&b.selectorLock);
  omp_init_lock(&b.heapLock);
  struct LockRelease {
    BuildState* b;
    ~LockRelease() {
      omp_destroy_lock(&b->selectorLock);
      omp_destroy_lock(&b->heapLock);
    }
  } lockRelease{&b};

  const RenderScene& s = gRenderScene;
  double ext[3];
  for (int k = 0; k < 3; ++k) ext[k] = s.sceneBoundsMax[k] - s.sceneBoundsMin[k];
  frame.sceneDiameter = 1.001 * std::sqrt(ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]);
  for (int k = 0; k < 3; ++k) {
    frame.sceneBoxMin[k] = s.sceneBoundsMin[k] - 0.001 * ext[k];
    frame.sceneBoxMax[k] = s.sceneBoundsMax[k] + 0.001 * ext[k];
  }
  frame.bspRoot = 0;
  double reach = 0;
  for (int k = 0; k < 3; ++k)
    reach = std::max({reach, std::fabs(frame.sceneBoxMin[k]), std::fabs(frame.sceneBoxMax[k])});
  if (std::isfinite(reach)) b.margin = std::max(kBoxMargin, reach * kRelativeMargin);

  const std::uint64_t budget = BSPBuildBudget();
  ForEachTreeFacet([&](Facet*, std::uint32_t) { ++b.facets; });
  if (b.facets == 0) return;

  const std::uint64_t flagBytes = (std::uint64_t(b.threads) * b.facets + 7) & ~std::uint64_t(7);
  b.sideFlags = static_cast<std::uint8_t*>(AllocateMemoryBlock(flagBytes));
  if (!b.sideFlags) {
    UEMemoryError(kBSPTag, -2, static_cast<std::int64_t>(flagBytes), nullptr);
    return;
  }
  b.busy = static_cast<std::uint8_t*>(AllocateMemoryBlock(b.threads));
  if (!b.busy) {
    ReleaseMemoryBlock(b.sideFlags);
    UEMemoryError(kBSPTag, -2, b.threads, nullptr);
    return;
  }
  std::memset(b.busy, 0, b.threads);
  struct FlagRelease {
    BuildState* b;
    ~FlagRelease() {
      ReleaseMemoryBlock(b->sideFlags);
      ReleaseMemoryBlock(b->busy);
    }
  } flagRelease{&b};

  const std::uint64_t least = 80 * std::uint64_t(b.facets) + 720;
  if (least > budget) {
    UEMemoryError(kBSPTag, -1, static_cast<std::int64_t>(least), nullptr);
    return;
  }
  b.nodeLimit = NodeLimit(b.facets);

  theBSPHeap.Init(budget);
  theLeafSelector.Reset();
  BSPLeaf* root = theBSPHeap.CreateBSPLeaf(b.facets);
  if (!root) {
    UEMemoryError(kBSPTag, -1, static_cast<std::int64_t>(least), nullptr);
    return;
  }
  std::memcpy(root->boxMin, frame.sceneBoxMin, sizeof root->boxMin);
  std::memcpy(root->boxMax, frame.sceneBoxMax, sizeof root->boxMax);
  root->axisHint = LongestAxis(root->boxMin, root->boxMax);
  Facet** facets = root->Facets();
  ForEachTreeFacet([&](Facet* f, std::uint32_t index) { facets[index] = f; });
  frame.bspRoot = TagLeaf(root);

  StatusSetup(PS("Building BSP"), PS(""), 0, 1000, 0, 1000, 0);
  if (root->count > kBSPLeafLimit) theLeafSelector.AddLeafToTree(root);

  FacetBox* nextBox = nullptr;
  std::uint32_t boxesLeft = 0;
  if (InitBoundBox(&b, &nextBox, &boxesLeft)) {
    StepLargeNodeBSP(&b);
    if (!UEAborted() && theLeafSelector.Count() > 0) {
      // The region shares nothing but this global, so that the hand-over
      // marks cover everything the threads read.
      gParallelBuild = &b;
      SyncRelease(&gParallelBuild);
#pragma omp parallel num_threads(b.threads)
      {
        SyncAcquire(&gParallelBuild);
        StepBSP(gParallelBuild);
        SyncRelease(&gParallelJoin);
      }
      SyncAcquire(&gParallelJoin);
      gParallelBuild = nullptr;
    }
  }
  theLeafSelector.Reset();
  ReleaseBoxes(&b);

  if (UEAborted()) {
    // Nothing of an aborted frame is cast; give back what the sweep would miss.
    ReleaseDirectLeaves(frame.bspRoot);
    frame.bspRoot = 0;
    return;
  }
  // Also a root leaf that could not be split: no leaf may stay on the plain
  // heap, which the frame's sweep misses.
  bool failed = false;
  PackBSPLeaves(&frame.bspRoot, &failed);
  if (failed) {
    UEMemoryError(kBSPTag, -4, static_cast<std::int64_t>(least), nullptr);
    frame.bspRoot = 0;
  }
}
