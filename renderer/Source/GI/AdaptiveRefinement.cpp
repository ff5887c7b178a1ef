// The mesh refinement: splits where the light changes along an edge, flips
// around each split, and the computation of each pass's new points.
#include "renderer/Source/GI/AdaptiveRefinement.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/services/errors/UError.h"

namespace {

// Refines a mesh of light points in passes. Run pops edges off a stack; Examine splits an edge
// whose ends differ too much at a point near its middle, InsertMid rewires the triangles on both
// sides, and Flips turns edges around the split and queues the touched ones for the next pass.
// Once the stack is empty, ComputeNewPoints works out the pass's new points together, and NextPass
// makes the queue the new stack. Flag bits on the edges keep them from entering a list twice, and
// kPointComputed keeps a point from being chosen again. A false result from a step ends the run.
bool Report(std::int64_t size) { return GIMemoryError(-8, size) != 0; }

// Whether q's cell lies on the segment x-y.
bool OnSegment(const CSPoint& q, const CSPoint& x, const CSPoint& y) {
  // The box test has to come with the product test below, which alone holds for the whole endless
  // line. The segment's ends count as on it.
  if (q.x < std::min(x.x, y.x) || q.x > std::max(x.x, y.x) || q.y < std::min(x.y, y.y) || q.y > std::max(x.y, y.y))
    return false;
  // For the segment (0,0)-(4,2), the cell (2,1) gives 4 == 4 and lies on it, while (3,1) gives 6
  // against 4.
  return std::int64_t(q.x - x.x) * (y.y - x.y) == std::int64_t(y.x - x.x) * (q.y - x.y);
}

// Whether the far end of an edge at `from` lies on the segment from-to.
bool EdgeEndOn(const CSPoint& from, const CSPoint& to) {
  if (from.IsEmpty()) return false;
  // Also finds an edge that already ends at `to`, so a second edge between the same cells is
  // refused too.
  for (CRLink* l = LinksOf(from.mRPoint); l; l = l->next)
    if (OnSegment(l->mREdge->Other01(from), from, to)) return true;
  return false;
}

// Whether d and s have one strict sign (the products themselves could
// overflow on wide frames).
bool SameStrictSign(std::int64_t d, std::int64_t s) { return d != 0 && s != 0 && (d > 0) == (s > 0); }

}  // namespace

bool NeedsSplit(const CREdge& e, float colourLimit, double weightLimit) {
  if (e.IsDeleted() || e.sp0.MaxDelta(e.sp1) < 2) return false;
  if (ColorDiff(e.sp0.mRPoint, e.sp1.mRPoint) > colourLimit) return true;
  // Only a weight strictly below the limit splits: with the 0.5 that Examine passes, 0.49 does and
  // 0.5 does not.
  return JoinWeight(e.sp0.mRPoint, e.sp1.mRPoint) < weightLimit;
}

// Checks that the edges InsertMid would draw from the middle point neither run along existing ones
// nor leave the triangles beside e. `blocking` is set only when the point lies on or beyond a
// triangle side; the other refusals leave it null.
bool ValidMid(const CREdge& e, CREdge** blocking) {
  *blocking = nullptr;
  const CSPoint& m = e.mid;
  if (m.IsEmpty()) return false;
  if (EdgeEndOn(e.sp0, m) || EdgeEndOn(e.sp1, m)) return false;
  for (const CSPoint* apex : {&e.sp2, &e.sp3}) {
    // An edge of the mesh border has a triangle on one side only, so an empty apex leaves nothing
    // to check there.
    if (apex->IsEmpty()) continue;
    const CSPoint& a = *apex;
    if (EdgeEndOn(a, m) || EdgeEndOn(m, a)) return false;
    const CSPoint &p0 = e.sp0, &p1 = e.sp1;
    // Strictly on sp1's side of the line sp0-apex ...
    const std::int64_t l = std::int64_t(m.y - p0.y) * (a.x - p0.x), n = std::int64_t(m.x - p0.x) * (a.y - p0.y);
    // With sp0 (0,0), sp1 (4,0) and apex (2,4), s1 is -16. The point (2,0) gives -8 and passes;
    // (1,3) gives 2, lies beyond the side, and is blocked by the edge sp0-apex.
    const std::int64_t s1 = std::int64_t(a.x - p0.x) * (p1.y - p0.y) - std::int64_t(a.y - p0.y) * (p1.x - p0.x);
    if (!SameStrictSign(l - n, s1)) {
      *blocking = p0.LookREdge(a);
      return false;
    }
    // ... and on sp0's side of the line sp1-apex.
    const std::int64_t f1 = std::int64_t(a.x - p1.x) * (m.y - p1.y), f2 = std::int64_t(a.y - p1.y) * (m.x - p1.x);
    const std::int64_t s0 = std::int64_t(p0.y - p1.y) * (a.x - p1.x) + std::int64_t(p1.x - p0.x) * (a.y - p1.y);
    if (!SameStrictSign(f1 - f2, s0)) {
      *blocking = p1.LookREdge(a);
      return false;
    }
  }
  return true;
}

bool FindMidEdge(CBufferGI* buffer, CREdge* e, CREdge** blocking) {
  *blocking = nullptr;
  if (UEAborted() || e->IsDeleted()) return false;
  const std::int32_t dx = e->sp0.x - e->sp1.x, dy = e->sp0.y - e->sp1.y;
  if (std::max(std::abs(dx), std::abs(dy)) <= 1) return false;
  const CBufferGI& b = *buffer;
  // Ends (2,3) and (7,5) give the cell (4,4). That edge is flat, so (3,4) and (5,4) are tried
  // next, then (4,3) and (4,5).
  const std::int32_t mx = (e->sp0.x + e->sp1.x) / 2, my = (e->sp0.y + e->sp1.y) / 2;
  // The middle cell, its four sides (along a flat edge first), its corners.
  const bool flat = std::abs(dy) < std::abs(dx);
  const CellGI cells[9] = {{mx, my},
                           flat ? CellGI{mx - 1, my} : CellGI{mx, my - 1},
                           flat ? CellGI{mx + 1, my} : CellGI{mx, my + 1},
                           flat ? CellGI{mx, my - 1} : CellGI{mx - 1, my},
                           flat ? CellGI{mx, my + 1} : CellGI{mx + 1, my},
                           {mx - 1, my - 1},
                           {mx + 1, my - 1},
                           {mx + 1, my + 1},
                           {mx - 1, my + 1}};
  const std::int32_t lastColumn = b.mNumCols - 1, lastLine = b.mNumLines - 1, q = b.mQuadSize;
  const CSPoint* ends[4] = {&e->sp0, &e->sp1, &e->sp2, &e->sp3};
  for (const CellGI& c : cells) {
    if (c.x < 0 || c.x >= b.mNumCols || c.y < 0 || c.y >= b.mNumLines) continue;
    CAPoint* head = b.mLines[std::uint32_t(c.y)][c.x];
    if (!IsPointLink(head)) continue;
    CRPoint* best = nullptr;
    double bestEnd = 0, bestApex = 0;
    for (CAPoint* a = head; IsPointLink(a); a = a->link) {
      if (LoadFlags(a) & kPointRemoved) continue;
      auto* candidate = static_cast<CRPoint*>(a);
      std::int32_t relation = 0;
      for (const CSPoint* s : ends) {
        if (s->IsEmpty()) continue;
        // The first end or apex that gives a non-zero relation decides; a candidate with 0 against
        // all of them stays in the running.
        relation = SameLayerInCell(buffer, candidate, c.x, c.y, s->mRPoint, s->x, s->y, lastColumn, lastLine, q);
        if (relation != 0) break;
      }
      if (relation < 0) continue;
      double w[4];
      for (int k = 0; k < 4; ++k) w[k] = ends[k]->IsEmpty() ? 0 : JoinWeight(ends[k]->mRPoint, candidate);
      const double endWeight = std::max(w[0], w[1]), apexWeight = std::max(w[2], w[3]);
      // A link to an end of the edge beats any link to an apex: a candidate with apex weight 0.4
      // gives way to a later one with end weight 0.1.
      if (endWeight > bestEnd) {
        best = candidate, bestEnd = endWeight;
      } else if (bestEnd == 0 && apexWeight > bestApex) {
        best = candidate, bestApex = apexWeight;
      }
    }
    // Set before the check, because ValidMid reads the point from the edge.
    e->mid.Init(c.x, c.y, best);
    // A point already computed, or claimed by an earlier split of this pass, rules out the whole
    // cell; the search goes on with the next cell, not with the next best candidate.
    if (!best || (LoadFlags(best) & kPointComputed)) continue;
    CREdge* k = nullptr;
    if (ValidMid(*e, &k)) return true;
    // Keeps the first blocking edge found, the one from the cell earliest in the search order.
    if (k && !*blocking) *blocking = k;
  }
  e->mid = CSPoint{};
  return false;
}

bool InsertMid(CREdge* e, CChunkArray<CREdge>* edges, CScratchGI* allocator) {
  // Copies, since e is shortened further down while the old ends are still needed.
  const CSPoint s0 = e->sp0, s1 = e->sp1, s2 = e->sp2, s3 = e->sp3, m = e->mid;
  for (const CSPoint& apex : {s2, s3}) {
    if (apex.IsEmpty()) continue;
    // Each triangle s0-s1-apex becomes s0-m-apex and m-s1-apex, so the side s0-apex now faces m
    // instead of s1, and likewise for the side s1-apex.
    ReplaceApex(s0, apex, s1.mRPoint, m);
    ReplaceApex(s1, apex, s0.mRPoint, m);
    if (!MakeNewEdge(m, apex, s0, s1, edges, allocator)) return false;
  }
  // The second half of the split edge; e itself becomes the half s0-m and keeps its apexes. A
  // split with two apexes adds three edges, one with a single apex two.
  if (!MakeNewEdge(m, s1, s2, s3, edges, allocator)) return false;
  // The edge keeps its link cell: from sp1's list to the middle point's.
  if (CRLink* l = RemRLink(s1.mRPoint, e)) {
    l->next = LinksOf(m.mRPoint);
    SetLinks(m.mRPoint, l);
  }
  // The ends are stored in PointBefore order, so they swap when m comes before s0.
  if (PointBefore(s0, m)) {
    e->sp1 = m;
  } else {
    e->sp1 = s0;
    e->sp0 = m;
  }
  e->mid = CSPoint{};
  return true;
}

// Queues e and the up to four sides of its triangles. Bit 4 marks an edge as queued, so calls for
// neighbouring edges add a shared side once; the caller clears the bit afterwards.
bool Add2Flip(CREdge* e, CFlipper* queue) {
  const bool two = !e->sp2.IsEmpty(), three = !e->sp3.IsEmpty();
  CREdge* around[5] = {e, two ? e->sp0.LookREdge(e->sp2) : nullptr, two ? e->sp1.LookREdge(e->sp2) : nullptr,
                       three ? e->sp0.LookREdge(e->sp3) : nullptr, three ? e->sp1.LookREdge(e->sp3) : nullptr};
  for (CREdge* a : around) {
    if (!a || a->GetFlag(4)) continue;
    a->SetFlag(4);
    if (!queue->Push2Flip(a)) return false;
  }
  return true;
}

CAdaptiveRun::CAdaptiveRun(CBufferGI* buffer, CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator,
                           TVector<CDetachedOctagon>* detached)
    : mBuffer(buffer),
      mEdges(edges),
      mStack(stack),
      mAllocator(allocator),
      mDetached(detached),
      mNext(allocator),
      mFlips(allocator, true) {}

CAdaptiveRun::~CAdaptiveRun() {
  // Points still listed were claimed but not finished, so their claim is taken back. Run empties
  // the list after each computation, which lets finished points keep the bit.
  for (const CSPoint& s : mNewPoints) s.mRPoint->flags &= ~kPointComputed;
}

bool CAdaptiveRun::PushAll() {
  for (std::uint32_t i = 0; i < mEdges->Count(); ++i) {
    CREdge& e = mEdges->At(i);
    if (e.IsDeleted()) continue;
    e.ClrFlag(1 | 4);
    if (!mStack->PushEdge(&e)) return Report(16);
  }
  return true;
}

bool CAdaptiveRun::QueueNext(CREdge* e, std::int64_t reportSize) {
  return mNext.PushEdge(e) || Report(reportSize);
}

// True also means that there was nothing to split; false comes only from the failure paths.
bool CAdaptiveRun::Examine(CREdge* e) {
  if (!e || e->IsDeleted()) return true;
  if (!e->GetFlag(16) && !NeedsSplit(*e, mBuffer->mRayStep, 0.5)) return true;
  CREdge* blocking = nullptr;
  if (!FindMidEdge(mBuffer, e, &blocking)) {
    if (!blocking || blocking->GetFlag(8)) return true;
    // The edge in the way is split next, without the test.
    blocking->SetFlag(8 | 16);
    return QueueNext(blocking, 121);
  }
  CRPoint* m = e->mid.mRPoint;
  // Recorded before InsertMid, which empties e->mid.
  if (!mNewPoints.Append(e->mid)) return Report(8);
  // Four entries for each new point, also for a missing apex, so that those of point k start at 4
  // * k in ComputeNewPoints.
  for (const CSPoint* s : {&e->sp0, &e->sp1, &e->sp2, &e->sp3})
    if (!mNeighbours.Append(s->mRPoint)) return Report(32);
  const std::uint32_t firstNew = mEdges->Count();
  if (!InsertMid(e, mEdges, mAllocator)) return Report(16);
  // No other split of the run may choose it.
  m->flags |= kPointComputed;
  return Flips(e, firstNew);
}

bool CAdaptiveRun::Flips(CREdge* e, std::uint32_t firstNew) {
  if (!Add2Flip(e, &mFlips)) return Report(16);
  for (std::uint32_t i = firstNew; i < mEdges->Count(); ++i)
    if (!Add2Flip(&mEdges->At(i), &mFlips)) return Report(16);
  // Bit 4 only kept doubles out while the list was being filled.
  mFlips.ForEach([](CREdge* f) { f->ClrFlag(4); });
  // The callback cannot stop ForEach, so after a failed push the remaining calls return at once.
  bool pushed = true;
  mFlips.ForEach([&](CREdge* f) {
    if (!pushed) return;
    // An edge that stays as it is goes to the next pass, where it is examined again; bit 8 marks
    // it as queued there.
    if (!f->Flip()) {
      if (!f->GetFlag(8)) {
        f->SetFlag(8);
        pushed = mNext.PushEdge(f);
      }
      return;
    }
    // Looked up after the flip, when f joins its new ends: these are the four sides of the
    // quadrilateral around it.
    CREdge* around[4] = {f->sp0.LookREdge(f->sp2), f->sp0.LookREdge(f->sp3), f->sp1.LookREdge(f->sp2),
                         f->sp1.LookREdge(f->sp3)};
    for (CREdge* a : around) {
      if (!a) continue;
      if (!a->GetFlag(8)) {
        a->SetFlag(8);
        if (!(pushed = mNext.PushEdge(a))) return;
      }
      if (!a->IsOpened() && !a->GetFlag(1)) {
        // Bit 1 lets a side join the running list once only, so flips that keep touching the same
        // edges cannot extend it without end.
        a->SetFlag(1);
        if (!(pushed = mFlips.Push(a))) return;
      }
    }
  });
  mFlips.Clear([](CREdge* f) { f->ClrFlag(1); });
  return pushed || Report(16);
}

bool CAdaptiveRun::ComputeNewPoints() {
  CBufferGI& b = *mBuffer;
  const std::uint32_t n = mNewPoints.Count();
  b.BeginCalcPhase(4, std::int32_t(n));
  // A point's slot holds its links while the mesh exists: they wait here
  // while the slot holds the octagon the rays narrow.
  struct Job {
    CRLink* links;
    COctagon* octagon;
    float radius;
  };
  TVector<Job> jobs;
  TVector<std::pair<const CRPoint*, float>> initial;
  // All room is reserved here, because the appends below do not check their result.
  if (!jobs.SetCapacity(n) || !initial.SetCapacity(n) || !mDetached->SetCapacity(mDetached->Count() + n))
    return Report(std::int64_t(sizeof(Job) + sizeof initial[0] + sizeof(CDetachedOctagon)) * n);
  for (const CSPoint& s : mNewPoints) {
    jobs.Append(Job{LinksOf(s.mRPoint), nullptr, 0});
    s.mRPoint->flags &= ~kPointComputed;
  }
  const std::int32_t count = std::int32_t(n), team = b.TeamSize();
  const float cells = 0.85f * float(b.mQuadSize);
  // Every octagon and initial radius first, then the narrowing against
  // those radii, so that the result does not follow the thread count.
#pragma omp parallel for schedule(static) num_threads(team)
  for (std::int32_t k = 0; k < count; ++k) {
    // An OpenMP loop cannot be left early, so after an abort the remaining rounds are skipped one
    // by one.
    if (UEAborted()) continue;
    const CSPoint& s = mNewPoints[std::uint32_t(k)];
    CThreadGI& thread = b.mThreads[std::uint32_t(omp_get_thread_num())];
    // Without an octagon the job's pointer stays null, and the later loops pass over that point.
    if (!b.AllocOctagon(s.y, s.mRPoint, &thread.mOctagons)) continue;
    InitOctagon(s.mRPoint, s.mRPoint->octagon, cells);
    jobs[std::uint32_t(k)].octagon = s.mRPoint->octagon;
    jobs[std::uint32_t(k)].radius = s.mRPoint->radius;
  }
  using Initial = std::pair<const CRPoint*, float>;
  for (std::uint32_t k = 0; k < n; ++k) initial.Append(Initial(mNewPoints[k].mRPoint, jobs[k].radius));
  // Sorted by point address for the binary search below.
  std::sort(initial.begin(), initial.end());
  // Gives a new point's radius as it was before narrowing, since other threads may be changing it
  // meanwhile; a point not in the list answers with its current radius.
  const std::function<float(const CRPoint*)> initialRadius = [&initial](const CRPoint* p) {
    const auto* at = std::lower_bound(initial.begin(), initial.end(), p,
                                      [](const Initial& e, const CRPoint* k) { return e.first < k; });
    return at != initial.end() && at->first == p ? at->second : p->radius;
  };
#pragma omp parallel for schedule(static) num_threads(team)
  for (std::int32_t k = 0; k < count; ++k) {
    if (UEAborted()) continue;
    const CSPoint& s = mNewPoints[std::uint32_t(k)];
    CRPoint* p = s.mRPoint;
    if (jobs[std::uint32_t(k)].octagon) {
      b.LinkNeighbours(p, s.x, s.y, initialRadius);
      for (std::uint32_t j = 0; j < 4; ++j)
        if (const CRPoint* q = mNeighbours[4 * std::uint32_t(k) + j]) AdjustOct2Pos(p, q->position);
      // Comes after the narrowing against linked points and split neighbours, as the octagon must
      // have its final shape for the rays.
      b.CalcPt(p, true, omp_get_thread_num());
    }
    b.UpdateCalcPhase(1);
  }
  // The octagons wait with the detached ones; the slots hold links again.
  for (std::uint32_t k = 0; k < n; ++k) {
    CRPoint* p = mNewPoints[k].mRPoint;
    if (jobs[k].octagon) {
      mDetached->Append(CDetachedOctagon{p, jobs[k].octagon});
      p->flags |= kPointNoOctagon;
    }
    // Done for every point, also one that got no octagon, or its edges would be lost to the mesh.
    SetLinks(p, jobs[k].links);
  }
  return true;
}

void CAdaptiveRun::NextPass() {
  // Takes away bit 8 as well; left set, it would keep these edges from being queued again during
  // the next pass.
  mNext.ForEach([](CREdge* e) { e->flags = 0; });
  mStack->TakeOver(&mNext);
  mNewPoints.Clear();
  mNeighbours.Clear();
}

bool CAdaptiveRun::Run() {
  if (!PushAll()) return false;
  for (std::int32_t pass = 0; pass < kMaxPasses; ++pass) {
    while (!mStack->Empty())
      if (!Examine(mStack->Pop())) return false;
    // A pass begun after an abort adds nothing; the next phase sees it.
    if (mNewPoints.Count() == 0) return true;
    if (!ComputeNewPoints()) return false;
    // Computed (or, after an abort, cleared by the computation).
    mNewPoints.Clear();
    if (pass + 1 < kMaxPasses) NextPass();
  }
  // Reached only when every pass added points and the pass limit ended the run.
  return !UEAborted();
}

bool AdaptiveRun(CBufferGI* buffer, CChunkArray<CREdge>* edges, CFlipper* stack, CScratchGI* allocator,
                 TVector<CDetachedOctagon>* detached) {
  // The run object's destructor takes back open claims on points, also when Run stops halfway.
  CAdaptiveRun run(buffer, edges, stack, allocator, detached);
  return run.Run();
}
