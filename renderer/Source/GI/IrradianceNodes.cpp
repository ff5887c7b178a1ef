// The node builder: which cache points are computed by rays, and which
// borrow from a covering representative; the grouping of representatives
// into nodes of touching points, the split into parts and their
// calculation on the frame's threads.
#include "renderer/Source/GI/IrradianceNodes.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/PointKdTree.h"
#include "renderer/Source/UMemory.h"

namespace {

// The first representative of the octree whose octagon holds q and whose
// own q's octagon holds.
struct CoverSearch {
  CIPoint* q;
  CIPoint* found = nullptr;
  bool Found(const float*, CIPoint* r) {
    // The same floor of 0.5 decides which points touch in CIrradTouchLookup::Insert.
    if (JoinWeight(q, r) < 0.5) return false;
    if (r->RelRadius(q->position) > 1 || q->RelRadius(r->position) > 1) return false;
    found = r;
    return true;
  }
};

CIrradNode* NewNode() {
  void* m = AllocateMemoryBlock(sizeof(CIrradNode));
  return m ? new (m) CIrradNode : nullptr;
}

// The node was constructed inside a raw memory block, so its destructor has to be run by hand
// before the block goes back.
void DeleteNode(CIrradNode* n) {
  n->links.Release();
  n->~CIrradNode();
  ReleaseMemoryBlock(n);
}

// Everything the builder made goes on every way out.
struct Built {
  // Owns the nodes; null entries are allowed and skipped. A boundary part's member array is owned
  // by whichever list still holds a non-null pointer to it.
  TVector<CIrradNode*> nodes;
  TVector<CIrradTouchLookup> lookups;
  TVector<TVector<CIrradNodePart>> threadParts;
  TVector<CIrradNodePart> mainParts, boundaryParts;
  PKdTree tree;
  ~Built() {
    for (TVector<CIrradNodePart>* list : {&mainParts, &boundaryParts})
      for (CIrradNodePart& p : *list)
        if (p.extra) ReleaseMemoryBlock(p.extra);
    for (TVector<CIrradNodePart>& list : threadParts)
      for (CIrradNodePart& p : list)
        if (p.extra) ReleaseMemoryBlock(p.extra);
    for (CIrradNode* n : nodes)
      if (n) DeleteNode(n);
  }
};

// Appends p to the list as a representative, filed in the octree.
bool Represent(CBufferGI& b, CIPointList& list, CIPoint* p) {
  // For now the index is the place in the list, which later also selects the point's touch lookup.
  // Grouping replaces it with the index of a node.
  p->mIndex = list.Count();
  CIPoint** slot = list.Alloc();
  if (!slot) return GIMemoryError(-9, 8) != 0;
  *slot = p;
  if (!b.mCache.octree.AddPoint(p)) return GIMemoryError(-9, 16) != 0;
  return true;
}

// Runs fn(part) over the parts on the team; the master waits for every
// thread of the team to finish, reporting progress on each wake.
template <class F>
void RunParts(CBufferGI& b, TVector<CIrradNodePart>& parts, std::chrono::milliseconds wait, F&& fn) {
  std::mutex m;
  std::condition_variable cv;
  // Counts threads, not parts. The loop has no barrier at its end, so the master can leave it
  // early and report progress while others still work.
  std::int32_t finished = 0;
  const std::int32_t n = std::int32_t(parts.Count());
#pragma omp parallel num_threads(b.TeamSize())
  {
    // The team can be smaller than requested; waiting for the requested number could then go on
    // forever.
    const std::int32_t team = omp_get_num_threads();
#pragma omp for schedule(dynamic, 1) nowait
    for (std::int32_t i = 0; i < n; ++i) fn(parts[std::uint32_t(i)]);
    {
      std::lock_guard<std::mutex> lock(m);
      ++finished;
    }
    // The mutex and condition variable live on the caller's stack. The barrier at the end of the
    // parallel region keeps them alive until every thread has made this call.
    cv.notify_all();
    if (omp_get_thread_num() == 0) {
      std::unique_lock<std::mutex> lock(m);
      while (finished < team) {
        // The timeout lets progress be reported even when no thread finishes, and the surrounding
        // loop takes care of early wakes.
        cv.wait_for(lock, wait);
        b.mCalcPhase.Update(std::atomic_ref<std::int32_t>(b.mCalcPhase.done).load());
      }
    }
  }
}

}  // namespace

void CIrradTouchLookup::Insert(CIPoint* c, float squaredDistance) {
  if (c == mCntr || JoinWeight(mCntr, c) < 0.5) return;
  const COctagon& o = mCntr->octagon;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = c->position[k] - mCntr->position[k];
  const double a = o.U[0] * d[0] + o.U[1] * d[1] + o.U[2] * d[2];
  const double v = o.V[0] * d[0] + o.V[1] * d[1] + o.V[2] * d[2];
  const double ru = o.radii[0] > 0 ? o.radii[0] : 1e-30, rv = o.radii[2] > 0 ? o.radii[2] : 1e-30;
  // A squared distance measured in radii: with radii 2 and 1, an offset of 2 along U and 1 along V
  // gives 1 + 1 = 2.
  const float e = float((a / ru) * (a / ru) + (v / rv) * (v / rv));
  // The list ascends by this measure, and an equal candidate goes behind those already held.
  std::int32_t at = 0;
  while (at < count && !(found[at].elliptic > e)) ++at;
  if (count == 6 && at == 6) return;
  // With six held and a place of 2, entries 4, 3 and 2 move to 5, 4 and 3, and the old sixth is
  // lost. A shorter list just grows by one.
  for (std::int32_t i = std::min(count, 5); i > at; --i) found[i] = found[i - 1];
  found[at] = {c, squaredDistance, e};
  if (count < 6) ++count;
  // Once six are held the search follows the sixth: a measure of 0.25 with a reference of 9 gives
  // a squared radius of 9.
  if (count == 6) searchRadius = double(found[5].elliptic) * 4 * referenceRadius;
}

bool IrradBuildNodes(CBufferGI& b, CIPointList& list) {
  CChunkArray<CIPoint>& points = b.mCache.points;
  COcTree<CIPoint>& octree = b.mCache.octree;
  Built built;
  const std::uint32_t n = points.Count();
  // Points already computed become representatives first, without a cover test, so that the pass
  // below can let others borrow from them.
  for (std::uint32_t i = 0; i < n; ++i) {
    CIPoint* p = &points[i];
    p->ClearFlags(kIPointPlaced);
    if (!(p->flags & kPointComputed)) continue;
    p->SetTemp(nullptr);
    if (!Represent(b, list, p)) return false;
  }
  const std::uint32_t first = list.Count();
  for (std::uint32_t i = 0; i < n; ++i) {
    CIPoint* p = &points[i];
    if (p->flags & kPointComputed) continue;
    CoverSearch cover{p};
    float q[3] = {float(p->position[0]), float(p->position[1]), float(p->position[2])};
    // A point that finds no cover is filed at once and can cover later ones, so the outcome
    // depends on array order. Afterwards a null temporary pointer marks a representative, and a
    // follower points to its own.
    octree.Lookup(q, cover);
    p->SetTemp(cover.found);
    if (!cover.found && !Represent(b, list, p)) return false;
  }
  octree.FreeAll();
  b.BeginCalcPhase(20, std::int32_t(list.Count()));
  if (!IrradCalcIPoints(b, list, first)) return false;

  const std::uint32_t count = list.Count();
  if (!built.lookups.SetCapacity(count)) return GIMemoryError(-9, std::int64_t(count) * 128) != 0;
  // One lookup per list place, so that a point's index finds its own.
  for (std::uint32_t i = 0; i < count; ++i) built.lookups.Append(CIrradTouchLookup{});
  if (!built.tree.Init(list, count) || !built.tree.Balance()) return GIMemoryError(-9, std::int64_t(count) * 128) != 0;
#pragma omp parallel for schedule(static) num_threads(b.TeamSize())
  for (std::int32_t i = 0; i < std::int32_t(count); ++i) {
    CIrradTouchLookup& l = built.lookups[std::uint32_t(i)];
    CIPoint* p = list[std::uint32_t(i)];
    l.mCntr = p;
    const double R = std::max(p->octagon.radii[0], p->octagon.radii[2]);
    l.referenceRadius = R * R;
    // Radii of 3 and 2 give a reference of 9 and a starting squared radius of 18. Each iteration
    // writes only its own lookup, which lets the loop run in parallel.
    l.searchRadius = 2 * R * R;
    built.tree.Lookup(1, p->position, l);
  }
  built.tree.Free();

  // Grouping, in list order, on one thread.
  TVector<CIPoint*> chain;
  for (std::uint32_t i = 0; i < count; ++i) {
    CIPoint* h = list[i];
    if (h->flags & kIPointPlaced) continue;
    h->OrFlags(kIPointPlaced | kIPointNodeMark);
    chain.Clear();
    if (!chain.Append(h)) return GIMemoryError(-9, 8) != 0;
    // Touch lists are one-way: a point may list a neighbour that does not list it back. A chain
    // can therefore run into a node made earlier that did not reach it, and the first such point
    // is the anchor.
    CIPoint* anchor = nullptr;
    // The chain grows while it is walked, so it ends up holding whatever its points reach through
    // their touch lists. Access is by index because appending may move the storage.
    for (std::uint32_t c = 0; c < chain.Count(); ++c) {
      const CIrradTouchLookup& l = built.lookups[chain[c]->mIndex];
      for (std::int32_t k = 0; k < l.count; ++k) {
        CIPoint* w = l.found[k].point;
        if (w->flags & kIPointPlaced) {
          if (!anchor && !(w->flags & kIPointNodeMark)) anchor = w;
        } else {
          w->OrFlags(kIPointPlaced | kIPointNodeMark);
          if (!chain.Append(w)) return GIMemoryError(-9, 8) != 0;
        }
      }
    }
    // A chain is read whole by list places before its points take their
    // node's index.
    const std::int32_t l = std::int32_t(chain.Count());
    // Ten points or fewer join the anchor's node, while eleven make their own. The anchor's index
    // already names a node here.
    if (l <= 10 && anchor && anchor->mIndex < built.nodes.Count()) {
      CIrradNode* node = built.nodes[anchor->mIndex];
      for (CIPoint* p : chain) {
        ++node->ownCount;
        ++node->totalCount;
        p->mIndex = anchor->mIndex;
      }
    } else {
      CIrradNode* node = NewNode();
      if (!node || !built.nodes.Append(node)) {
        // The list has not taken the node yet, so the cleanup in Built would miss it.
        if (node) DeleteNode(node);
        return GIMemoryError(-9, 8) != 0;
      }
      for (CIPoint* p : chain) {
        p->ClearFlags(kIPointNodeMark);
        p->mIndex = built.nodes.Count() - 1;
      }
      node->head = h;
      node->ownCount = node->totalCount = l;
    }
  }
  built.lookups.Free();

  for (std::uint32_t i = 0; i < n; ++i) {
    CIPoint* p = &points[i];
    if (p->flags & kIPointPlaced) continue;
    CIPoint* r = p->Temp();
    // Followers raise only the total, so a total above the own count later shows that a node has
    // followers.
    if (r && r->mIndex < built.nodes.Count()) ++built.nodes[r->mIndex]->totalCount;
  }
  for (CIrradNode* node : built.nodes)
    if (node->totalCount > 0 && !node->members.SetCapacity(std::uint32_t(node->totalCount)))
      return GIMemoryError(-9, std::int64_t(node->totalCount) * 8) != 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    CIPoint* p = &points[i];
    const CIPoint* owner = (p->flags & kIPointPlaced) ? p : p->Temp();
    if (!owner || owner->mIndex >= built.nodes.Count()) continue;
    const std::uint32_t index = owner->mIndex;
    // The low byte runs from 1 to 255 and is never 0: node 0 gets 1, node 254 gets 255 and node
    // 255 gets 1 again.
    p->SetLow(std::uint8_t(index % 255 + 1));
    if (!built.nodes[index]->members.Append(p)) return GIMemoryError(-9, 8) != 0;
  }
  // Larger nodes first; nodes without followers need nothing more.
  std::stable_sort(built.nodes.begin(), built.nodes.end(),
                   [](const CIrradNode* a, const CIrradNode* c) { return a->members.Count() > c->members.Count(); });
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < built.nodes.Count(); ++i) {
    CIrradNode* node = built.nodes[i];
    // A node of representatives alone is dropped, as those points went through IrradCalcIPoints
    // above.
    if (node->ownCount < node->totalCount)
      built.nodes[kept++] = node;
    else
      DeleteNode(node);
  }
  // The kept nodes were moved forward and the others deleted. Stale pointers left in the tail
  // would make Built delete nodes twice.
  for (std::uint32_t i = kept; i < built.nodes.Count(); ++i) built.nodes[i] = nullptr;

  const std::int32_t team = b.TeamSize();
  // One list per thread lets NodeSplit append without a lock.
  if (!built.threadParts.SetCapacity(std::uint32_t(team))) return GIMemoryError(-9, 111) != 0;
  for (std::int32_t t = 0; t < team; ++t) built.threadParts.Append(TVector<CIrradNodePart>{});
  std::atomic<bool> failed{false};
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
  for (std::int32_t i = 0; i < std::int32_t(kept); ++i)
    if (!NodeSplit(built.nodes[std::uint32_t(i)], built.threadParts[std::uint32_t(omp_get_thread_num())]))
      failed = true;
  if (failed || UEAborted()) return false;
  for (TVector<CIrradNodePart>& parts : built.threadParts) {
    for (CIrradNodePart& p : parts) {
      if (!(p.extra ? built.boundaryParts : built.mainParts).Append(p)) return GIMemoryError(-9, 130) != 0;
      // The copy owns the member array from here on. Clearing the pointer after the append keeps
      // the array from being released twice, and a failed append leaves it with the thread's list.
      p.extra = nullptr;
    }
    parts.Free();
  }
  // Parts are handed out one at a time, so starting with the largest avoids a long one being left
  // over while other threads idle.
  auto larger = [](const CIrradNodePart& a, const CIrradNodePart& c) { return a.count > c.count; };
  std::stable_sort(built.mainParts.begin(), built.mainParts.end(), larger);
  std::stable_sort(built.boundaryParts.begin(), built.boundaryParts.end(), larger);
  b.BeginCalcPhase(65, std::int32_t(n));
  auto run = [&](CIrradNodePart& part) {
    // After a failure or abort the remaining parts are passed over, but the loop still runs out,
    // so each thread reports itself finished.
    if (!failed && !UEAborted() && !IrradCalcSubNode(b, part)) failed = true;
  };
  // Returns only when the whole team is done. Boundary parts share members with main parts and
  // must not start earlier.
  RunParts(b, built.mainParts, std::chrono::milliseconds(20), run);
  RunParts(b, built.boundaryParts, std::chrono::milliseconds(200), run);
  return !failed && !UEAborted();
}
