// Building the frame's BSP tree.  The refinement runs as tasks, each
// subtree on its own (BSPTaskBuild); where a limit (the budget, the node
// limit, the duplication limit) stops the refinement, it runs serially
// instead, splitting the densest leaves first.  Either way the tree does
// not depend on the thread count.  Splitting also stops where it no longer
// separates facets.
#include "renderer/Source/RayTracer/BSPBuild.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/BSPJobs.h"
#include "renderer/Source/RayTracer/BSPSplit.h"
#include "renderer/Source/RayTracer/BSPTaskBuild.h"
#include "renderer/Source/RayTracer/BSPLayout.h"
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

constexpr double kDuplicationLimit = 10.0;
constexpr double kBoxMargin = 1e-10;
constexpr double kRelativeMargin = 1e-13;  // some 500 units of the last place

constexpr std::uint32_t kBoxesPerChunk = 1364;

std::int64_t gBudgetOverride = -1;

struct BuildState {
  std::uint32_t facets = 0;  // F
  std::uint32_t threads = 1; // T
  std::uint8_t* sideFlags = nullptr;
  std::uint32_t nodeLimit = 0;
  // The margin cuts and child boxes keep from the facets: 1e-10, or more
  // where the coordinates are so large that a hit point's rounding exceeds it.
  double margin = kBoxMargin;
  std::int32_t lastShown = 0;
  std::int32_t position = 0;
  TVector<unsigned char*> boxChunks;
};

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

// The least the build's budget must hold for `facets`.
std::uint64_t LeastBytes(std::uint32_t facets) { return 80 * std::uint64_t(facets) + 720; }

// The tree's facets (of three or four vertices) are gathered in parallel by
// stretches of a group's chunks: each stretch counts its own, then writes
// them from its place in the list, so that the list keeps the groups' order.
constexpr std::uint32_t kGatherChunks = 16;

struct GatherStretch {
  const GroupRec* group;
  FacetChunk* chunk;         // its first
  std::uint32_t facets;      // of the group's, from the chunk on
  std::uint32_t kept = 0;
};

template <class Visit>
void ForEachTreeFacet(const GatherStretch& s, Visit visit) {
  FacetWalk walk(s.chunk, s.group->facetSize);
  for (std::uint32_t i = 0; i < s.facets; ++i) {
    Facet* f = walk.At(i);
    const std::uint32_t n = FacetVertexCount(f);
    if (n == 3 || n == 4) visit(f);
  }
}

std::vector<GatherStretch> GatherStretches() {
  std::vector<GatherStretch> stretches;
  for (const GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    FacetChunk* chunk = g->firstFacetChunk;
    for (std::uint32_t done = 0; chunk && done < g->facetCount;) {
      const std::uint32_t facets = std::min(g->facetCount - done, kGatherChunks * kChunkRecords);
      stretches.push_back(GatherStretch{g, chunk, facets});
      done += facets;
      for (std::uint32_t k = 0; k < kGatherChunks && chunk; ++k) chunk = chunk->next;
    }
  }
  return stretches;
}

// Shows the build's progress when it moved and polls the host; a cancel
// sets the abort flag.
void ShowProgress(BuildState* b) {
  if (b->position == b->lastShown) return;
  b->lastShown = b->position;
  StatusCheckpoint(static_cast<std::uint32_t>(b->position), b->position);
}

void ShowReferences(void* context, double facetReferences) {
  auto* b = static_cast<BuildState*>(context);
  b->position = 100 + static_cast<std::int32_t>(900.0 * facetReferences / b->facets / kDuplicationLimit);
  ShowProgress(b);
}

void SplitProgress(BuildState* b) { ShowReferences(b, theBSPHeap.facetReferences); }

// What the first thread found between the count of the tree's facets and
// their gathering.
enum class Setup {
  kStop,      // no facets, or no root: nothing to gather
  kListOnly,  // the root, but no room for the boxes: the list alone is gathered
  kBoxes,     // the list, the root's facets and their boxes
};

// The region's work, shared through this global alone, so that the
// hand-over marks cover all its threads read.
struct Gathering {
  GatherStretch* stretches;
  std::int64_t count;
  Facet** list;
  BuildState* build;
  std::uint64_t budget;
  Setup setup = Setup::kStop;
  BSPLeaf* root = nullptr;
  std::atomic<std::int64_t> firstBad{-1};  // the first facet with a vertex no box can hold
};
Gathering* gGathering = nullptr;
int gGatherStage = 0;
int gGatherJoin = 0;

// The root leaf of the `b->facets` counted, and what the build needs for
// it, in the order the build's limits are answered.
Setup MakeRoot(Gathering* w) {
  BuildState* b = w->build;
  RayTracerFrame& frame = theRayFrame;
  const std::uint64_t flagBytes = (std::uint64_t(b->threads) * b->facets + 7) & ~std::uint64_t(7);
  b->sideFlags = static_cast<std::uint8_t*>(AllocateMemoryBlock(flagBytes));
  if (!b->sideFlags) {
    UEMemoryError(kBSPTag, -2, static_cast<std::int64_t>(flagBytes), nullptr);
    return Setup::kStop;
  }
  const std::uint64_t least = LeastBytes(b->facets);
  if (least > w->budget) {
    UEMemoryError(kBSPTag, -1, static_cast<std::int64_t>(least), nullptr);
    return Setup::kStop;
  }
  b->nodeLimit = NodeLimit(b->facets);
  theBSPHeap.Init(w->budget);
  theLeafSelector.Reset();
  BSPLeaf* root = theBSPHeap.CreateBSPLeaf(b->facets);
  if (!root) {
    UEMemoryError(kBSPTag, -1, static_cast<std::int64_t>(least), nullptr);
    return Setup::kStop;
  }
  std::memcpy(root->boxMin, frame.sceneBoxMin, sizeof root->boxMin);
  std::memcpy(root->boxMax, frame.sceneBoxMax, sizeof root->boxMax);
  root->axisHint = LongestAxis(root->boxMin, root->boxMax);
  frame.bspRoot = TagLeaf(root);
  w->root = root;
  StatusSetup(PS("Building BSP"), PS(""), 0, 1000, 0, 1000, 0);
  if (root->count > kBSPLeafLimit) theLeafSelector.AddLeafToTree(root);
  const std::uint32_t chunks = (b->facets + kBoxesPerChunk - 1) / kBoxesPerChunk;
  for (std::uint32_t i = 0; i < chunks; ++i) {
    auto* chunk = static_cast<unsigned char*>(AllocateMemoryBlock(kBSPChunkSize));
    if (!chunk || !b->boxChunks.Append(chunk)) {
      ReleaseMemoryBlock(chunk);
      UEMemoryError(kBSPTag, -3, sizeof(FacetBox), nullptr);
      return Setup::kListOnly;
    }
  }
  return Setup::kBoxes;
}

// The box of the facet at `index` in the list, referenced from its link;
// false at a vertex that is not finite.
bool MakeBox(Gathering* w, Facet* f, std::uint32_t index) {
  auto* box = reinterpret_cast<FacetBox*>(w->build->boxChunks.begin()[index / kBoxesPerChunk] + 8) +
              index % kBoxesPerChunk;
  for (int k = 0; k < 3; ++k) box->min[k] = box->max[k] = f->vertex[0]->eyePosition[k];
  const std::uint32_t n = FacetVertexCount(f);
  for (std::uint32_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double v = f->vertex[i]->eyePosition[k];
      if (!std::isfinite(v)) {
        std::int64_t seen = w->firstBad.load(std::memory_order_relaxed);
        while ((seen < 0 || seen > index) &&
               !w->firstBad.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
        }
        return false;
      }
      box->min[k] = std::min(box->min[k], v);
      box->max[k] = std::max(box->max[k], v);
    }
  }
  f->link = reinterpret_cast<std::uintptr_t>(box);
  return true;
}

// Gathers the tree's facets (of three or four vertices) into `list` (room
// for every facet of the groups), in one region: the stretches count
// theirs, the first thread makes the root for them, and each stretch then
// writes its facets from its place, into the list and the root, with their
// boxes.  A facet with a vertex that is not finite gets no box, nor do the
// rest of its stretch: the build ends at the first such facet.
Setup GatherTreeFacets(BuildState* b, std::uint64_t budget, Facet** list, BSPLeaf** root, std::int64_t* firstBad) {
  std::vector<GatherStretch> stretches = GatherStretches();
  Gathering work{stretches.data(), static_cast<std::int64_t>(stretches.size()), list, b, budget};
  gGathering = &work;
  SyncRelease(&gGathering);
#pragma omp parallel num_threads(b->threads)
  {
    SyncAcquire(&gGathering);
    Gathering* w = gGathering;
#pragma omp for schedule(dynamic, 1) nowait
    for (std::int64_t i = 0; i < w->count; ++i) {
      GatherStretch* s = &w->stretches[i];
      ForEachTreeFacet(*s, [s](Facet*) { ++s->kept; });
    }
    MarkedBarrier(&gGatherStage);
    if (omp_get_thread_num() == 0) {
      std::uint64_t count = 0;
      for (std::int64_t i = 0; i < w->count; ++i) count += w->stretches[i].kept;
      w->build->facets = static_cast<std::uint32_t>(count);
      w->setup = count ? MakeRoot(w) : Setup::kStop;
    }
    MarkedBarrier(&gGatherStage);
    // A stretch's place in the list: each thread sums the counts before the
    // stretches it takes itself (they come in increasing order), which spares
    // a pass on one thread.
    std::uint64_t place = 0;
    std::int64_t summed = 0;
    const std::int64_t count = w->setup == Setup::kStop ? 0 : w->count;
#pragma omp for schedule(dynamic, 1) nowait
    for (std::int64_t i = 0; i < count; ++i) {
      if (i < summed) place = summed = 0;
      for (; summed < i; ++summed) place += w->stretches[summed].kept;
      Facet** to = w->list + place;
      Facet** copy = w->root->Facets() + place;
      bool boxing = w->setup == Setup::kBoxes;
      ForEachTreeFacet(w->stretches[i], [&](Facet* f) {
        const auto index = static_cast<std::uint32_t>(to - w->list);
        *to++ = f;
        *copy++ = f;
        boxing = boxing && MakeBox(w, f, index);
      });
    }
    SyncRelease(&gGatherJoin);
  }
  SyncAcquire(&gGatherJoin);
  gGathering = nullptr;
  *root = work.root;
  *firstBad = work.firstBad.load();
  return work.setup;
}

// Moves the progress over the box pass's hundred steps, up to the first
// facet with a vertex that is not finite, which ends the build (no box and
// no classification could place it), reported with its place in the tree.
bool ShowBoxProgress(BuildState* b, std::int64_t bad) {
  const std::uint32_t step = std::max<std::uint32_t>(1, b->facets / 100);
  const std::uint32_t made = bad >= 0 ? static_cast<std::uint32_t>(bad) : b->facets;
  for (std::uint32_t done = step; done <= made; done += step) {
    ++b->position;
    ShowProgress(b);
    if (UEAborted()) return false;
  }
  if (bad >= 0) {
    UEInternalError(kBSPTag, 5, static_cast<std::int32_t>(bad), nullptr);
    return false;
  }
  return !UEAborted();
}

void ReleaseBoxChunks(BuildState* b) {
  for (unsigned char* chunk : b->boxChunks) ReleaseMemoryBlock(chunk);
  b->boxChunks.SetCapacity(0);
}

struct LinkClearing {
  Facet* const* facets;
  std::uint32_t count;
};
LinkClearing* gLinkClearing = nullptr;
int gLinkJoin = 0;

// Clears the facets' box references, in parallel over the tree's facets.
void ClearBoxLinks(BuildState* b, Facet* const* facets) {
  LinkClearing work{facets, b->facets};
  gLinkClearing = &work;
  SyncRelease(&gLinkClearing);
#pragma omp parallel num_threads(b->threads)
  {
    SyncAcquire(&gLinkClearing);
    const LinkClearing* w = gLinkClearing;
#pragma omp for schedule(static)
    for (std::int64_t i = 0; i < std::int64_t(w->count); ++i) w->facets[i]->link = 0;
    SyncRelease(&gLinkJoin);
  }
  SyncAcquire(&gLinkJoin);
  gLinkClearing = nullptr;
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
  return leaf && leaf->count > kBSPLeafLimit && leaf->depth < kBSPDepthLimit && !Stalled(node, leaf);
}

// Splits one leaf of the serial refinement and queues its children; false
// when the heap could give no more (the leaf stays).
bool SplitLeaf(BuildState* b, BSPLeaf* leaf, BSPJobPool* pool) {
  BSPNode* node = theBSPHeap.CreateBSPParent();
  if (!node) return false;
  node->count = leaf->count;
  Children c;
  BSPJobPool* helpers = leaf->count > kBSPLargeLeaf ? pool : nullptr;
  Subdivide(leaf, &c, node, b->sideFlags, b->margin, helpers);
  BSPNode* parent = leaf->parent;
  std::uintptr_t* slot = !parent ? &theRayFrame.bspRoot
                         : parent->lower == TagLeaf(leaf) ? &parent->lower
                                                          : &parent->upper;
  SplitOutcome split;
  if (!LinkSplit(&theBSPHeap, true, leaf, slot, node, c, b->sideFlags, helpers, &split)) return false;
  const bool queueLower = Requeue(node, split.lower);
  const bool queueUpper = Requeue(node, split.upper);
  if (queueLower) theLeafSelector.AddLeafToTree(split.lower);
  if (queueUpper) theLeafSelector.AddLeafToTree(split.upper);
  return true;
}

// The serial refinement's region shares nothing but this global, so that
// the hand-over marks cover everything its threads read.
struct SerialRefinement {
  BuildState* build;
  BSPJobPool* pool;
};
SerialRefinement* gSerialBuild = nullptr;
int gSerialJoin = 0;

bool LimitsReached(const BuildState* b) {
  return theBSPHeap.facetReferences > kDuplicationLimit * b->facets || theBSPHeap.nodes > b->nodeLimit;
}

// The densest leaves first, as one thread always refined: a first round
// up to more than 8 leaves, then the rest; each round ends at a split the
// heap cannot hold or at a limit.  The large leaves' facets are classified
// on the pool's threads too.
void RefineSerially(BuildState* b, BSPJobPool* pool) {
  for (int round = 0; round < 2; ++round) {
    while (!UEAborted()) {
      BSPLeaf* leaf = theLeafSelector.GetLeafFromTree();
      if (!leaf) return;
      const bool split = SplitLeaf(b, leaf, pool);
      if (split) SplitProgress(b);
      if (!split || UEAborted() || LimitsReached(b) || (round == 0 && theBSPHeap.leaves > 8)) break;
    }
  }
}

// Moves a directly allocated leaf into chunk storage.  After the first
// failure the rest are freed instead (the caller drops the tree).
void PackBSPLeaf(std::uintptr_t* ref, bool* failed) {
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

// The same for every leaf below the reference.
void PackBSPLeaves(std::uintptr_t* ref, bool* failed) {
  if (!*ref) return;
  if (IsBSPNode(*ref)) {
    BSPNode* node = AsBSPNode(*ref);
    PackBSPLeaves(&node->lower, failed);
    PackBSPLeaves(&node->upper, failed);
    return;
  }
  PackBSPLeaf(ref, failed);
}

// The root leaf again, from the header it had and the list of its facets,
// for the serial refinement after the tasks gave up: they took the first
// apart.  The heap's figures still count the first.
BSPLeaf* RemakeRoot(const BSPLeaf& header, Facet* const* facets) {
  auto* root = static_cast<BSPLeaf*>(UMAllocate(LeafBytes(header.count)));
  if (!root) return nullptr;
  *root = header;
  std::memcpy(root->Facets(), facets, sizeof(Facet*) * header.count);
  return root;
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

// The large leaves' store of a parallel build: in root leaves, twice what
// the height field's and the bunny's builds took of it; at most an amount
// the C heap keeps (InitMemory's mmap threshold is 64 MB), or it would be
// mapped and faulted in afresh every build.  Leaves beyond it come from the
// C heap.
constexpr std::uint64_t kStoreRoots = 16;
constexpr std::uint64_t kStoreMost = 48ull << 20;

void BuildBSPTree() {
  RayTracerFrame& frame = theRayFrame;
  BuildState b;
  b.threads = static_cast<std::uint32_t>(std::max(1, RendererPreferences().threadCount));

  const RenderScene& s = gRenderScene;
  double ext[3];
  for (int k = 0; k < 3; ++k) ext[k] = s.sceneBoundsMax[k] - s.sceneBoundsMin[k];
  frame.sceneDiameter = 1.001 * std::sqrt(ext[0] * ext[0] + ext[1] * ext[1] + ext[2] * ext[2]);
  // Extents beyond 1e154 overflow their squares: scaled by the largest, the
  // diameter stays finite up to the doubles' end, where it is capped (rays
  // and a parallel light's shadow targets reach that far).
  const double longest = std::max({std::fabs(ext[0]), std::fabs(ext[1]), std::fabs(ext[2])});
  if (std::isinf(frame.sceneDiameter) && std::isfinite(longest)) {
    double sum = 0;
    for (double e : ext) sum += (e / longest) * (e / longest);
    frame.sceneDiameter = std::min(1.001 * longest * std::sqrt(sum), std::numeric_limits<double>::max());
  }
  for (int k = 0; k < 3; ++k) {
    // Bounds of opposite signs beyond half the doubles' range have no finite
    // extent: the box's pad is then taken from each bound, and the box stays
    // finite, or its first split would fall at -inf + inf.
    double pad = 0.001 * ext[k];
    if (std::isinf(pad) && std::isfinite(s.sceneBoundsMin[k]) && std::isfinite(s.sceneBoundsMax[k]))
      pad = 0.001 * s.sceneBoundsMax[k] - 0.001 * s.sceneBoundsMin[k];
    const double most = std::numeric_limits<double>::max();
    frame.sceneBoxMin[k] = std::max(s.sceneBoundsMin[k] - pad, -most);
    frame.sceneBoxMax[k] = std::min(s.sceneBoundsMax[k] + pad, most);
  }
  frame.bspRoot = 0;
  frame.layout = BSPLayout{};
  double reach = 0;
  for (int k = 0; k < 3; ++k)
    reach = std::max({reach, std::fabs(frame.sceneBoxMin[k]), std::fabs(frame.sceneBoxMax[k])});
  if (std::isfinite(reach)) b.margin = std::max(kBoxMargin, reach * kRelativeMargin);

  const std::uint64_t budget = BSPBuildBudget();
  // The list of the tree's facets, for the root and the layout.
  std::uint64_t most = 0;
  for (const GroupRec* g = gRenderScene.firstGroup; g; g = g->next) most += g->facetCount;
  const std::unique_ptr<Facet*[]> all(new Facet*[most]);
  struct FlagRelease {
    BuildState* b;
    ~FlagRelease() { ReleaseMemoryBlock(b->sideFlags); }
  } flagRelease{&b};
  // Outlives the packing of the tree's large leaves, which it may hold.
  BSPLeafStore store;
  struct StoreRelease {
    ~StoreRelease() {
      theBSPHeap.store = nullptr;
      std::fill(std::begin(theBSPHeap.spares), std::end(theBSPHeap.spares), nullptr);
    }
  } storeRelease;
  BSPLeaf* root = nullptr;
  std::int64_t bad = -1;
  const Setup setup = GatherTreeFacets(&b, budget, all.get(), &root, &bad);
  if (setup == Setup::kStop) return;
  const std::uint64_t least = LeastBytes(b.facets);

  bool tasks = false;
  std::vector<std::uintptr_t*> largeLeaves;
  if (setup == Setup::kBoxes && ShowBoxProgress(&b, bad) && theLeafSelector.Count() > 0) {
    const TaskBuildInput input{b.facets, b.threads, b.nodeLimit, budget, b.margin, b.sideFlags, ShowReferences, &b};
    const BSPLeaf header = *root;
    if (b.threads > 1 && store.Reserve(std::min({budget, kStoreRoots * LeafBytes(root->count), kStoreMost})))
      theBSPHeap.store = &store;
    tasks = RefineAsTasks(input, &frame.bspRoot, &largeLeaves) != TaskBuildEnd::kLimit;
    if (!tasks) {
      root = RemakeRoot(header, all.get());
      frame.bspRoot = TagLeaf(root);
      theLeafSelector.Reset();
      if (!root) {
        ReleaseBoxChunks(&b);
        ClearBoxLinks(&b, all.get());
        UEMemoryError(kBSPTag, -1, static_cast<std::int64_t>(least), nullptr);
        return;
      }
      theLeafSelector.AddLeafToTree(root);
      // The other threads wait for the large leaves' classifications.
      BSPJobPool pool(b.threads, nullptr, true);
      SerialRefinement serial{&b, &pool};
      gSerialBuild = &serial;
      SyncRelease(&gSerialBuild);
#pragma omp parallel num_threads(b.threads)
      {
        SyncAcquire(&gSerialBuild);
        if (omp_get_thread_num() == 0) {
          RefineSerially(gSerialBuild->build, gSerialBuild->pool);
          gSerialBuild->pool->Close();
        } else {
          gSerialBuild->pool->Work();
        }
        SyncRelease(&gSerialJoin);
      }
      SyncAcquire(&gSerialJoin);
      gSerialBuild = nullptr;
    }
  }
  theLeafSelector.Reset();
  ReleaseBoxChunks(&b);
  // The facets' links still name their boxes: the layout overwrites them in
  // its own pass, every other way out clears them.

  if (UEAborted()) {
    ClearBoxLinks(&b, all.get());
    // Nothing of an aborted frame is cast; give back what the sweep would miss.
    ReleaseDirectLeaves(frame.bspRoot);
    frame.bspRoot = 0;
    return;
  }
  // Also a root leaf that could not be split: no leaf may stay on the plain
  // heap, which the frame's sweep misses.
  bool failed = false;
  if (tasks) {
    // The tasks listed the leaves that stayed large.
    for (std::uintptr_t* ref : largeLeaves) PackBSPLeaf(ref, &failed);
  } else {
    PackBSPLeaves(&frame.bspRoot, &failed);
  }
  if (failed) {
    ClearBoxLinks(&b, all.get());
    UEMemoryError(kBSPTag, -4, static_cast<std::int64_t>(least), nullptr);
    frame.bspRoot = 0;
    return;
  }
  if (!LayOutBSPForWalk(b.threads, all.get(), b.facets)) ClearBoxLinks(&b, all.get());
}
