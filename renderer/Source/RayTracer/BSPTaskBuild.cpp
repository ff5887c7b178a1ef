// The BSP refinement as jobs of the build's pool, on the threads of one
// parallel region: a thread without a job waits until one comes or all are
// done.
#include "renderer/Source/RayTracer/BSPTaskBuild.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/BSPJobs.h"
#include "renderer/Source/RayTracer/BSPSplit.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr double kDuplicationLimit = 10.0;
// Smaller subtrees are refined by the task that meets them.
constexpr std::uint32_t kTaskFacets = 256;

// The children counts (0: no child) of the nodes above a leaf: [0] its
// parent's, [i] those of the node i levels above the parent.  The stall rule
// reads them here instead of in the tree, whose other branches change under
// other tasks.
struct Ancestry {
  std::uint32_t lower[6] = {};
  std::uint32_t upper[6] = {};
};

// Figures of the whole tree, for the limits.  Each only grows, so a limit
// is met in some order of the splits exactly when the whole tree meets it:
// whether the attempt gives up does not depend on the order.
struct Figures {
  std::uint64_t nodes = 0;
  std::uint64_t references = 0;  // facet references of the leaves
  // Every node and leaf made, also those freed since: what the serial
  // refinement holds at any time stays below it.
  std::uint64_t bytes = 0;
};

// A thread's figures not yet added to the shared ones: one shared add per
// many splits keeps the threads off each other's cache lines.
struct alignas(64) Pending {
  Figures figures;
  std::uint32_t splits = 0;
  std::vector<std::uintptr_t*> largeLeaves;  // the thread's leaves that stay above the leaf limit
};
constexpr std::uint32_t kSplitsPerAdd = 64;

// Every split updates its thread's heap figures: each heap on lines of its
// own, or neighbouring threads fight over the lines between them.
struct alignas(64) ThreadHeap {
  BSPHeap heap;
};

// What every split reads stays off the line of the sums the threads add to:
// sharing it, each add took the line from the threads reading it (at 16
// threads, half of Refine's own time went on those two loads).
struct Attempt {
  const TaskBuildInput* in;
  BSPJobPool* pool;
  ThreadHeap* heaps;  // one per thread
  Pending* pending;   // one per thread
  std::atomic<bool> limit{false};
  alignas(64) std::atomic<std::uint64_t> nodes{0};
  std::atomic<std::uint64_t> references{0}, bytes{0};
};

// The region shares nothing but this global, so that the hand-over marks
// cover everything the threads read.
Attempt* gAttempt = nullptr;
int gAttemptJoin = 0;

bool OverLimits(const TaskBuildInput& in, const Figures& f) {
  // Room for the chunks' headers and unused ends, and two partly used chunks.
  return f.nodes > in.nodeLimit || f.references > kDuplicationLimit * in.facets ||
         f.bytes + f.bytes / 256 + 4 * kBSPChunkCharge > in.budget;
}

// Adds the thread's figures to the shared ones; the shared ones so far.
Figures Publish(Attempt* a, Pending* p) {
  Figures f;
  f.nodes = a->nodes.fetch_add(p->figures.nodes, std::memory_order_relaxed) + p->figures.nodes;
  f.references = a->references.fetch_add(p->figures.references, std::memory_order_relaxed) + p->figures.references;
  f.bytes = a->bytes.fetch_add(p->figures.bytes, std::memory_order_relaxed) + p->figures.bytes;
  p->figures = Figures{};
  p->splits = 0;
  return f;
}

bool Stalled(const Ancestry& above, const SplitOutcome& split, const BSPLeaf* child) {
  if (child->depth < 7 || !split.lower || !split.upper) return false;
  const std::uint32_t k = split.lower->count;
  return split.upper->count == k && above.lower[5] == k && above.upper[5] == k;
}

bool Requeue(const Ancestry& above, const SplitOutcome& split, const BSPLeaf* child) {
  return child && child->count > kBSPLeafLimit && child->depth < kBSPDepthLimit && !Stalled(above, split, child);
}

void Spawn(Attempt* a, BSPLeaf* leaf, std::uintptr_t* slot, const Ancestry& above) {
  BSPJobPool::Subtree job{leaf, slot, {}, {}};
  std::copy(std::begin(above.lower), std::end(above.lower), job.lower);
  std::copy(std::begin(above.upper), std::end(above.upper), job.upper);
  a->pool->PutSubtree(job);
}

// Splits the leaf and its descendants; stops where the serial refinement
// would (leaf size, depth, stall) or when the attempt is given up.
void Refine(Attempt* a, BSPLeaf* leaf, std::uintptr_t* slot, Ancestry above) {
  const TaskBuildInput& in = *a->in;
  for (;;) {
    if (a->limit.load(std::memory_order_relaxed) || UEAborted()) return;
    const int t = omp_get_thread_num();
    BSPHeap& heap = a->heaps[t].heap;
    const std::uint32_t n = leaf->count;
    Pending& pending = a->pending[t];
    BSPNode* node = heap.CreateBSPParent();
    if (!node) {
      a->limit.store(true, std::memory_order_relaxed);
      return;
    }
    node->count = n;
    const bool large = n > kBSPLargeLeaf;
    // A large leaf's classification waits for other threads; its flags are its own.
    std::unique_ptr<std::uint8_t[]> own(large ? new (std::nothrow) std::uint8_t[n] : nullptr);
    if (large && !own) {
      a->limit.store(true, std::memory_order_relaxed);
      return;
    }
    std::uint8_t* flags = large ? own.get() : in.sideFlags + std::uint64_t(t) * in.facets;
    Children c;
    Subdivide(leaf, &c, node, flags, in.margin, large ? a->pool : nullptr);
    const bool reused = c.nl == n || c.nu == n;
    pending.figures.nodes += 1;
    pending.figures.bytes += sizeof(BSPNode);
    if (c.nl && c.nl != n) pending.figures.bytes += LeafBytes(c.nl);
    if (c.nu && c.nu != n) pending.figures.bytes += LeafBytes(c.nu);
    SplitOutcome split;
    if (!LinkSplit(&heap, false, leaf, slot, node, c, flags, large ? a->pool : nullptr, &split)) {
      a->limit.store(true, std::memory_order_relaxed);
      return;
    }
    own.reset();
    pending.figures.references += reused ? (c.nl == n ? c.nu : c.nl) : std::uint64_t(c.nl) + c.nu - n;
    // Large splits publish at once: they move the figures most.
    if (++pending.splits == kSplitsPerAdd || large) {
      const Figures so = Publish(a, &pending);
      if (OverLimits(in, so)) {
        a->limit.store(true, std::memory_order_relaxed);
        return;
      }
      if (t == 0) in.progress(in.context, double(so.references));
    }

    Ancestry below;
    below.lower[0] = split.lower ? split.lower->count : 0;
    below.upper[0] = split.upper ? split.upper->count : 0;
    for (int i = 1; i < 6; ++i) {
      below.lower[i] = above.lower[i - 1];
      below.upper[i] = above.upper[i - 1];
    }
    const bool lower = Requeue(above, split, split.lower);
    const bool upper = Requeue(above, split, split.upper);
    if (!lower && split.lower && split.lower->count > kBSPLeafLimit) pending.largeLeaves.push_back(&node->lower);
    if (!upper && split.upper && split.upper->count > kBSPLeafLimit) pending.largeLeaves.push_back(&node->upper);
    if (lower && upper) {
      // A subtree goes to the pool only while some thread may lack work:
      // each put and take holds the pool's lock, which 16 threads putting
      // every subtree fought over.
      if (split.lower->count >= kTaskFacets && a->pool->WantsSubtrees())
        Spawn(a, split.lower, &node->lower, below);
      else
        Refine(a, split.lower, &node->lower, below);
    }
    if (!lower && !upper) return;
    // The task goes on with the other child itself.
    if (upper) {
      leaf = split.upper;
      slot = &node->upper;
    } else {
      leaf = split.lower;
      slot = &node->lower;
    }
    above = below;
  }
}

void ReleaseChain(unsigned char* chunk) {
  while (chunk) {
    unsigned char* previous;
    std::memcpy(&previous, chunk, sizeof previous);
    ReleaseMemoryBlock(chunk);
    chunk = previous;
  }
}

// Frees what the given-up attempt made: the leaves on the plain heap, then
// the chunks.
void Discard(std::uintptr_t ref) {
  if (!ref) return;
  if (IsBSPNode(ref)) {
    Discard(AsBSPNode(ref)->lower);
    Discard(AsBSPNode(ref)->upper);
    return;
  }
  BSPLeaf* leaf = AsBSPLeaf(ref);
  if (leaf->count > kBSPLeafLimit) theBSPHeap.FreeLeafBlock(leaf);
}

}  // namespace

TaskBuildEnd RefineAsTasks(const TaskBuildInput& input, std::uintptr_t* root,
                           std::vector<std::uintptr_t*>* largeLeaves) {
  BSPLeaf* original = AsBSPLeaf(*root);
  std::vector<ThreadHeap> heaps(input.threads);
  for (ThreadHeap& h : heaps) {
    h.heap.Init(0);
    h.heap.store = theBSPHeap.store;
  }
  // The attempt refines the root itself: a copy for a serial refinement
  // after a limit cost a serial pass over its facets every build, where the
  // caller can make the root again from its list in the rare case it needs.
  std::uintptr_t tree = *root;

  std::vector<Pending> pending(input.threads);
  Attempt attempt;
  attempt.in = &input;
  attempt.heaps = heaps.data();
  attempt.pending = pending.data();
  attempt.references.store(original->count);
  attempt.bytes.store(LeafBytes(original->count));
  BSPJobPool pool(input.threads,
                  [&attempt](const BSPJobPool::Subtree& job) {
                    Ancestry above;
                    std::copy(std::begin(job.lower), std::end(job.lower), above.lower);
                    std::copy(std::begin(job.upper), std::end(job.upper), above.upper);
                    Refine(&attempt, job.leaf, job.slot, above);
                  },
                  false);
  attempt.pool = &pool;
  pool.PutSubtree(BSPJobPool::Subtree{AsBSPLeaf(tree), &tree, {}, {}});
  gAttempt = &attempt;
  SyncRelease(&gAttempt);
#pragma omp parallel num_threads(input.threads)
  {
    SyncAcquire(&gAttempt);
    gAttempt->pool->Work();
    SyncRelease(&gAttemptJoin);
  }
  SyncAcquire(&gAttemptJoin);
  gAttempt = nullptr;

  // The whole tree's figures: a limit the tree meets gives the attempt up
  // however late it was seen.
  Figures total;
  for (Pending& p : pending) total = Publish(&attempt, &p);
  if (OverLimits(input, total)) attempt.limit.store(true);
  const bool aborted = UEAborted();
  if (attempt.limit.load() && !aborted) {
    Discard(tree);
    for (ThreadHeap& h : heaps) {
      ReleaseChain(h.heap.nodeChunk);
      ReleaseChain(h.heap.leafChunk);
    }
    return TaskBuildEnd::kLimit;
  }
  // The heaps' figures add up: a leaf made on one thread may have been
  // freed on another.
  for (const ThreadHeap& h : heaps) {
    theBSPHeap.allocated += h.heap.allocated;
    theBSPHeap.nodes += h.heap.nodes;
    theBSPHeap.leaves += h.heap.leaves;
    theBSPHeap.facetReferences += h.heap.facetReferences;
  }
  largeLeaves->clear();
  for (const Pending& p : pending) largeLeaves->insert(largeLeaves->end(), p.largeLeaves.begin(), p.largeLeaves.end());
  *root = tree;
  return aborted ? TaskBuildEnd::kAborted : TaskBuildEnd::kDone;
}
