// The repair of a slab's mesh: the quads' edges become one mesh, closed
// and flipped, whose triangles then fill the points the quads mark.
#include "renderer/Source/GI/MeshRepair.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "renderer/Source/GI/AdaptiveRefinement.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/MeshClosing.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/services/errors/UError.h"

bool PushOctagons(CBufferGI* buffer, TVector<CDetachedOctagon>* detached) {
  CBufferGI& b = *buffer;
  // A point pushed already is left alone: its slot may hold mesh links, and
  // its octagon is in the list.
  auto pushable = [](const CAPoint* a) { return !(a->flags & (kPointRemoved | kPointNoOctagon)); };
  std::uint32_t n = 0;
  for (std::int32_t y = 0; y < b.mNumLines; ++y)
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
        if (pushable(a) && (a->flags & kPointComputed) && static_cast<CRPoint*>(a)->octagon) ++n;
  const std::uint64_t wanted = std::uint64_t(detached->Count()) + n;
  if (wanted > detached->Capacity() && (wanted > 0xFFFFFFFFu || !detached->SetCapacity(std::uint32_t(wanted))))
    return false;
  for (std::int32_t y = 0; y < b.mNumLines; ++y)
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
        if (!pushable(a)) continue;
        auto* p = static_cast<CRPoint*>(a);
        a->flags &= ~(kPointMeshMarked | kPointMeshVisited);
        if ((a->flags & kPointComputed) && p->octagon) {
          detached->Append(CDetachedOctagon{p, p->octagon});
          a->flags |= kPointNoOctagon;
        }
        p->octagon = nullptr;
      }
  return true;
}

void RestorePointOctagons(CBufferGI* buffer, TVector<CDetachedOctagon>* detached) {
  CBufferGI& b = *buffer;
  for (std::int32_t y = 0; y < b.mNumLines; ++y)
    for (std::int32_t x = 0; x < b.mNumCols; ++x)
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link)
        if (!(a->flags & kPointRemoved)) static_cast<CRPoint*>(a)->octagon = nullptr;
  PopOctagons(detached);
}

void PopOctagons(TVector<CDetachedOctagon>* detached) {
  for (CDetachedOctagon& d : *detached) {
    d.point->octagon = d.octagon;
    d.point->flags &= ~kPointNoOctagon;
  }
}

namespace {

// The merged edges in quad order (the order of the slab's quads, row by
// row), whichever thread triangulated which quad; false without memory.
bool MergeEdges(CBufferGI& b, TVector<CREdge>* merged) {
  struct Run {
    std::int32_t x, y;
    std::uint32_t thread, first, end;
  };
  TVector<Run> runs;
  std::uint32_t total = 0, count = 0;
  for (const CThreadGI& t : b.mThreads) {
    total += t.mEdges.Count();
    count += t.mEdgeRuns.Count() + 1;
  }
  if (!runs.SetCapacity(count) || (total && !merged->SetCapacity(total))) return false;
  for (std::uint32_t i = 0; i < b.mThreads.Count(); ++i) {
    const CThreadGI& t = b.mThreads[i];
    // Edges made outside a quad's triangulation come first, by thread.
    const std::uint32_t head = t.mEdgeRuns.Count() ? t.mEdgeRuns[0].first : t.mEdges.Count();
    runs.Append(Run{-1, -1, i, 0, head});
    for (std::uint32_t r = 0; r < t.mEdgeRuns.Count(); ++r) {
      const std::uint32_t end = r + 1 < t.mEdgeRuns.Count() ? t.mEdgeRuns[r + 1].first : t.mEdges.Count();
      runs.Append(Run{t.mEdgeRuns[r].x, t.mEdgeRuns[r].y, i, t.mEdgeRuns[r].first, end});
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& l, const Run& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
  for (const Run& r : runs)
    for (std::uint32_t k = r.first; k < r.end; ++k) merged->Append(b.mThreads[r.thread].mEdges.At(k));
  return true;
}

// Merges the threads' arrays into thread 0's, sorted into the edge order;
// equal keys keep the quad order.
bool BuildMesh(CBufferGI& b, CChunkArray<CREdge>* mesh) {
  TVector<CREdge> merged;
  if (!MergeEdges(b, &merged)) return false;
  const std::int32_t q = b.mQuadSize;
  // The order is sorted by index: the records are large, and they are
  // copied into the mesh's chunks once, in that order.
  TVector<std::uint32_t> order;
  if (!order.SetCapacity(merged.Count())) return false;
  for (std::uint32_t i = 0; i < merged.Count(); ++i) order.Append(i);
  std::stable_sort(order.begin(), order.end(),
                   [&merged, q](std::uint32_t l, std::uint32_t r) { return EdgeLess(merged[l], merged[r], q); });
  b.ReleaseThreadEdges();
  if (merged.Count() && !mesh->Append(merged.Count())) return false;
  for (std::uint32_t i = 0; i < merged.Count(); ++i) mesh->At(i) = merged[order[i]];
  return true;
}

// Border edges that two quads both made become one.
bool CombineDuplicates(CChunkArray<CREdge>* mesh, std::int32_t q) {
  TVector<CREdge*> border;
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < mesh->Count(); ++i) n += mesh->At(i).IsQuadLineXY(q);
  if (n < 2) return true;
  if (!border.SetCapacity(n)) return GIMemoryError(-8, 8) != 0;
  for (std::uint32_t i = 0; i < mesh->Count(); ++i)
    if (mesh->At(i).IsQuadLineXY(q)) border.Append(&mesh->At(i));
  std::stable_sort(border.begin(), border.end(),
                   [](const CREdge* l, const CREdge* r) { return CompEdgePoints(&l, &r) < 0; });
  bool combined = false;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    CREdge* first = border[i];
    CREdge* second = border[i + 1];
    if (first->IsDeleted() || CompEdgePoints(&first, &second) != 0) continue;
    if (first->IsOpened() && !second->IsIsolated()) first->Combine(*second);
    second->SetDeleted();
    combined = true;
  }
  border.Free();
  if (combined) PackEdges(mesh);
  return true;
}

// Closes and flips the mesh; false after a report.
bool CloseMesh(CChunkArray<CREdge>* mesh, std::int32_t q, CFlipper* stack, CScratchGI* scratch) {
  auto report = [](std::int64_t size) { return GIMemoryError(-8, size) != 0; };
  for (std::uint32_t i = 0; i < mesh->Count(); ++i) {
    CREdge& e = mesh->At(i);
    // Reported too: a frame must not stop without saying why.
    if (!e.AddRLink(e.sp0, scratch) || !e.AddRLink(e.sp1, scratch)) return report(16);
    if (e.IsIsolated() && !stack->PushEdge(&e)) return report(16);
  }
  while (!stack->Empty())
    if (!CombineIsolated(mesh, stack, scratch)) return report(16);
  for (std::uint32_t i = 0; i < mesh->Count(); ++i)
    if (mesh->At(i).IsQuadLineXY(q) && !stack->Push2Flip(&mesh->At(i))) return report(16);
  if (ExecFlip(stack) < 0) return report(16);
  for (std::uint32_t i = 0; i < mesh->Count(); ++i) {
    CREdge& e = mesh->At(i);
    e.ClrFlag(1);
    e.SetFlag(4);
    stack->PushOpened(&e);  // a cell that cannot be had leaves it out
  }
  while (!stack->Empty())
    if (CombineOpened(mesh, q, stack, scratch) < 0) return report(124);
  for (std::uint32_t i = 0; i < mesh->Count(); ++i) {
    CREdge& e = mesh->At(i);
    if (!e.IsDeleted()) {
      e.sp0.mRPoint->flags &= ~kPointMeshVisited;
      e.sp1.mRPoint->flags &= ~kPointMeshVisited;
    }
    if (e.GetFlag(4)) {
      e.ClrFlag(4);
      if (!e.IsOpened()) stack->PushEdge(&e);
    }
  }
  if (ExecFlip(stack) < 0) return report(16);
  for (std::uint32_t i = 0; i < mesh->Count(); ++i)
    if (IsOpenComplete(mesh->At(i)) && !stack->PushEdge(&mesh->At(i))) report(16);
  if (RemoveObtused(stack) < 0) return report(16);
  return true;
}

bool InStore(const CChunkArray<COctagon>& store, const COctagon* o) {
  constexpr std::uint32_t per = CChunkArray<COctagon>::kPerChunk;
  for (std::uint32_t first = 0; first < store.Count(); first += per) {
    const COctagon* begin = &store.At(first);
    if (o >= begin && o < begin + per) return true;
  }
  return false;
}

// Only the octagons of the lines the next slab keeps outlive the slab:
// the others' stores are freed and their points keep no pointer into them.
void ReleaseSlabOctagons(CBufferGI& b, TVector<CDetachedOctagon>* detached) {
  for (CDetachedOctagon& d : *detached)
    if (!InStore(*b.mStore[1], d.octagon)) d.point->octagon = nullptr;
  detached->Free();
  b.mStore[0]->FreeAll();
  for (CThreadGI& t : b.mThreads) t.mOctagons.FreeAll();
}

bool MarkAndFill(CBufferGI& b, CChunkArray<CREdge>* mesh, const TVector<CellGI>& quads) {
  const std::int32_t team = b.TeamSize(), n = std::int32_t(quads.Count());
  b.BeginCalcPhase(2, std::int32_t(mesh->Count()));
  std::atomic<bool> failed{false};
#pragma omp parallel for schedule(static) num_threads(team)
  for (std::int32_t i = 0; i < n; ++i) {
    if (failed.load(std::memory_order_relaxed)) continue;
    if (!MarkQuadTree(&b, quads[std::uint32_t(i)].x, quads[std::uint32_t(i)].y))
      failed.store(true, std::memory_order_relaxed);
    b.UpdateCalcPhase(1);
  }
  if (failed.load() || UEAborted()) return false;
  b.BeginCalcPhase(2, std::int32_t(mesh->Count()));
  CChunkArray<CRTriangle> triangles;
  if (!CollectTriangles(mesh, &triangles)) return GIMemoryError(-8, 1023) != 0;
  const std::int32_t t = std::int32_t(triangles.Count());
#pragma omp parallel for schedule(static) num_threads(team)
  for (std::int32_t i = 0; i < t; ++i) {
    const CRTriangle& tri = triangles.At(std::uint32_t(i));
    RenderSTria(&b, *tri.p[0], *tri.p[1], *tri.p[2]);
    b.UpdateCalcPhase(1);
  }
  return !UEAborted();
}

}  // namespace

bool FixREdges(CBufferGI* buffer, const TVector<CellGI>& quads) {
  CBufferGI& b = *buffer;
  if (b.mThreads.Count() == 0) return false;
  TVector<CDetachedOctagon> detached;
  if (!PushOctagons(buffer, &detached)) return GIMemoryError(-8, sizeof(CDetachedOctagon)) != 0;
  // The octagons come back on every return, so no point of an abandoned
  // slab is left without one.
  struct Reattach {
    CBufferGI* buffer;
    TVector<CDetachedOctagon>* list;
    bool done = false;
    ~Reattach() {
      if (!done) RestorePointOctagons(buffer, list);
    }
  } reattach{buffer, &detached};
  for (CThreadGI& t : b.mThreads) t.mScratch.Reset();
  CThreadGI& first = b.mThreads[0];
  CChunkArray<CREdge> mesh;
  if (!BuildMesh(b, &mesh)) return GIMemoryError(-8, sizeof(CREdge)) != 0;
  if (mesh.Count()) {
    const std::int32_t q = b.mQuadSize;
    CFlipper stack(&first.mScratch);
    b.BeginCalcPhase(1, std::int32_t(mesh.Count()));
    if (!CombineDuplicates(&mesh, q) || !CloseMesh(&mesh, q, &stack, &first.mScratch)) return false;
    if (!AdaptiveRun(buffer, &mesh, &stack, &first.mScratch, &detached) || !AverageEdges(buffer)) return false;
    if (!MarkAndFill(b, &mesh, quads)) return false;
  }
  RestorePointOctagons(buffer, &detached);
  reattach.done = true;
  if (!Extrapolate(buffer, &mesh)) return false;
  ReleaseSlabOctagons(b, &detached);
  mesh.FreeAll();
  first.mScratch.Reset();
  return true;
}
