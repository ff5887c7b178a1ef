// The evaluation of one slab's GI buffer: the grid's corner points by rays,
// then the quads, their mesh and its repair.  The frame's sample lines go
// back to the budget for the whole evaluation.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

QuadPhasesGI gQuadPhasesGI{EvalQuad, ExecDelaunay};

namespace {


bool Live(const CAPoint* a) { return IsPointLink(a) && !(LoadFlags(a) & kPointRemoved); }

// Grows the work list by half (at least to 16 entries) when it is full.
bool Push(TVector<CellGI>& list, std::int32_t x, std::int32_t y) {
  if (list.Count() == list.Capacity() &&
      !list.SetCapacity(std::max<std::uint32_t>(16, list.Capacity() + list.Capacity() / 2)))
    return false;
  return list.Append(CellGI{x, y});
}

}  // namespace

std::int32_t CBufferGI::TeamSize() const {
  return std::max(1, std::min(omp_get_max_threads(), std::int32_t(mThreads.Count())));
}

bool CBufferGI::IsCorner(std::int32_t v) const { return m1x1 || v % mQuadSize == 0; }

void CBufferGI::DropTemporaryPoints() {
  for (std::int32_t y = mFirstLine; y < mNumLines; ++y) {
    CRPoint** cells = mLines[std::uint32_t(y)];
    for (std::int32_t x = 0; x < mNumCols; ++x) {
      // The list is relinked through a head of the base type and stored
      // back: a cell is a CRPoint*, never written as a CAPoint*.
      CAPoint* head = cells[x];
      CAPoint** at = &head;
      while (IsPointLink(*at)) {
        if ((*at)->flags & kPointTemporary)
          *at = (*at)->link;
        else
          at = &(*at)->link;
      }
      cells[x] = static_cast<CRPoint*>(head);
      if (IsPointLink(head) && (head->flags & kPointSeveral)) {
        std::int32_t passed = 0;
        if (!IsPointLink(NextLive(head->link, &passed))) head->flags &= ~kPointSeveral;
      }
    }
  }
}

bool CBufferGI::CornerList(TVector<CellGI>& list) {
  const std::int64_t C = mNumCols / mQuadSize, R = (mNumLines - mFirstLine) / mQuadSize;
  const std::int64_t capacity = (C + 1) * (R + 1);
  if (capacity > 0xFFFFFFF || !list.SetCapacity(std::uint32_t(capacity))) {
    GIMemoryError(-5, 8 * capacity);
    return false;
  }
  for (std::int32_t y = mFirstLine + (mFirstLine != 0); y < mNumLines; ++y) {
    if (!IsCorner(y)) continue;
    CRPoint** cells = mLines[std::uint32_t(y)];
    for (std::int32_t x = 0; x < mNumCols; ++x) {
      const CAPoint* head = cells[x];
      if (IsCorner(x) && Live(head) && !(head->flags & kPointComputed) && !Push(list, x, y)) {
        GIMemoryError(-5, 8);
        return false;
      }
    }
  }
  return true;
}

bool CBufferGI::CalcCorners(const TVector<CellGI>& corners) {
  // The points each corner cell computes: live and not computed, the head
  // alone unless it says the cell holds several.
  struct Job {
    CRPoint* point;
    std::uint32_t cell;
    float radius;  // after InitOctagon, before any neighbour narrowed it
  };
  TVector<Job> jobs;
  TVector<std::uint32_t> firstJob;  // per cell, and one past the end
  if (!firstJob.SetCapacity(corners.Count() + 1)) {
    GIMemoryError(-5, 4 * (corners.Count() + 1));
    return false;
  }
  for (std::uint32_t c = 0; c < corners.Count(); ++c) {
    firstJob.Append(jobs.Count());
    CAPoint* a = mLines[std::uint32_t(corners[c].y)][corners[c].x];
    for (; IsPointLink(a); a = a->link) {
      if (a->flags & (kPointRemoved | kPointComputed)) continue;
      if (jobs.Count() == jobs.Capacity() &&
          !jobs.SetCapacity(std::max<std::uint32_t>(16, jobs.Capacity() + jobs.Capacity() / 2)))
        {
    GIMemoryError(-5, 16 * std::int64_t(jobs.Count()));
    return false;
  }
      jobs.Append(Job{static_cast<CRPoint*>(a), c, 0});
      if (!(a->flags & kPointSeveral)) break;
    }
  }
  firstJob.Append(jobs.Count());

  // First every point gets its octagon and initial radius; only then are
  // they narrowed by their neighbours and computed, each reading the
  // others' initial radii, so that no thread reads a radius another is
  // changing and the result does not follow the number of threads.
  const std::int32_t n = std::int32_t(jobs.Count());
  const float initialCells = 0.85f * float(mQuadSize);
  // Threads index their own state: never more of them than states.
  const std::int32_t team = TeamSize();
#pragma omp parallel for schedule(dynamic, 5) num_threads(team)
  for (std::int32_t i = 0; i < n; ++i) {
    if (UEAborted()) continue;
    Job& job = jobs[std::uint32_t(i)];
    const std::int32_t t = omp_get_thread_num();
    if (!AllocOctagon(corners[job.cell].y, job.point, &mThreads[std::uint32_t(t)].mOctagons)) {
      job.point->octagon = nullptr;
      continue;
    }
    InitOctagon(job.point, job.point->octagon, initialCells);
    job.radius = job.point->radius;
  }
  if (UEAborted()) return false;
  TVector<std::pair<const CRPoint*, float>> initial;
  if (!initial.SetCapacity(jobs.Count())) {
    GIMemoryError(-5, 16 * std::int64_t(jobs.Count()));
    return false;
  }
  for (const Job& job : jobs) initial.Append(std::pair<const CRPoint*, float>(job.point, job.radius));
  std::sort(initial.begin(), initial.end());
  const auto radiusOf = [&initial](const CRPoint* q) {
    const auto* at = std::lower_bound(initial.begin(), initial.end(), q,
                                      [](const std::pair<const CRPoint*, float>& e, const CRPoint* k) { return e.first < k; });
    return at != initial.end() && at->first == q ? at->second : q->radius;
  };
  const std::function<float(const CRPoint*)> initialRadius = radiusOf;

  const std::int32_t cells = std::int32_t(corners.Count());
#pragma omp parallel for schedule(dynamic, 5) num_threads(team)
  for (std::int32_t c = 0; c < cells; ++c) {
    if (UEAborted()) continue;
    const std::int32_t t = omp_get_thread_num();
    for (std::uint32_t j = firstJob[std::uint32_t(c)]; j < firstJob[std::uint32_t(c) + 1]; ++j) {
      CRPoint* p = jobs[j].point;
      if (!p->octagon) break;
      LinkNeighbours(p, corners[std::uint32_t(c)].x, corners[std::uint32_t(c)].y, initialRadius);
      CalcPt(p, true, t);
    }
    UpdateCalcPhase(1);
  }
  return !UEAborted();
}

bool CBufferGI::ProcessQuads(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t pass) {
  TVector<CellGI> quads;
  const std::int32_t step = 2 * mQuadSize;
  for (std::int32_t c = firstColumn; c < mNumCols - 1; c += step)
    for (std::int32_t r = firstRow; r < mNumLines - 1; r += step)
      if (!Push(quads, c, r)) {
        GIMemoryError(-5, 8);
        return false;
      }
  const std::int32_t n = std::int32_t(quads.Count());
  std::atomic<bool> failed{false};
  const std::int32_t team = TeamSize();
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
  for (std::int32_t i = 0; i < n; ++i) {
    if (failed.load(std::memory_order_relaxed) || UEAborted()) continue;
    if (!gQuadPhasesGI.evalQuad(this, quads[std::uint32_t(i)].x, quads[std::uint32_t(i)].y, pass / 2))
      failed.store(true, std::memory_order_relaxed);
  }
  UpdateFreeMemoryInfo();
  return !failed.load() && !UEAborted();
}

bool CBufferGI::EvalQuads() {
  const std::int32_t q = mQuadSize, C = mNumCols / q, R = (mNumLines - mFirstLine) / q;
  BeginCalcPhase(30, C * R);
  // Each thread's edges are the slab's; the last slab's went with its mesh.
  ReleaseThreadEdges();
  // Quads of one pass never share a cell; the later passes see the points
  // the earlier ones computed around them.
  const std::int32_t passes[4][2] = {{0, mFirstLine}, {q, mFirstLine + q}, {q, mFirstLine}, {0, mFirstLine + q}};
  for (std::int32_t pass = 0; pass < 4; ++pass)
    if (!ProcessQuads(passes[pass][0], passes[pass][1], pass)) return false;
  TVector<CellGI> corners;
  if (mNumLines >= 2 && mNumCols >= 2)
    for (std::int32_t y = 0; y < mNumLines - 1; y += q)
      for (std::int32_t x = 0; x < mNumCols - 1; x += q)
        if (!Push(corners, x, y)) {
          GIMemoryError(-5, 8);
          return false;
        }
  const std::int32_t n = std::int32_t(corners.Count());
  BeginCalcPhase(10, n);
  const std::int32_t team = TeamSize();
#pragma omp parallel for schedule(dynamic, 5) num_threads(team)
  for (std::int32_t i = 0; i < n; ++i)
    if (!UEAborted()) gQuadPhasesGI.execDelaunay(this, corners[std::uint32_t(i)].x, corners[std::uint32_t(i)].y);
  if (UEAborted()) return false;
  UpdateFreeMemoryInfo();
  const bool repaired = gQuadPhasesGI.fixREdges(this, corners);
  // The mesh and the quads' scratch blocks are the slab's: the budget gets
  // them back before the frame's lines return.
  ReleaseThreadEdges();
  for (CThreadGI& t : mThreads) t.mScratch.Reset();
  UpdateFreeMemoryInfo();
  return repaired;
}

void CBufferGI::ReleaseThreadEdges() {
  for (CThreadGI& t : mThreads) {
    t.mEdges.FreeAll();
    t.mEdgeRuns.Free();
  }
}

bool CBufferGI::EvalBuffer(GILineBuffers* lineBuffers) {
  const std::int32_t frame = gRenderScene.camera.frameNumber;
  mSlabInFrame = frame == mLastFrame ? mSlabInFrame + 1 : 0;
  mLastFrame = frame;
  // The destructor gives the sample lines back on every return.
  CSlabSwap swap(lineBuffers);
  swap.PushSlab();
  if (UEAborted()) return false;
  DropTemporaryPoints();
  ClearNewLineLayers(this);

  TVector<CellGI> corners;
  if (!CornerList(corners)) return false;
  const std::uint32_t height = std::uint32_t(std::max(gRenderScene.options.height, 1));
  const std::uint32_t top = std::uint32_t(std::max(mWindow.top, 0)), bottom = std::uint32_t(std::max(mWindow.bottom, 0));
  StatusSetupH(PS("Calculating GI Buffer"), PS("Step"), 0, 1000, 0, height, height, 0, 0, top, bottom, 192, 255, 0,
               255);
  mCalcPhase.Init(1000);
  BeginCalcPhase(30, std::int32_t(corners.Count()));
  if (!CalcCorners(corners)) return false;

  if (m1x1)
    AverageDense(this);  // the abort flag tells whether it finished
  else if (!EvalQuads())
    return false;
  if (UEAborted()) return false;
  if (mCache.sources.Count() != 0) {
    const std::uint32_t n = mCache.sources.Count();
    StatusSetupH(PS("Preparing Secondary Cache"), PS("Step"), 0, std::int32_t(n), 0, height, height, 0, 0, top,
                 bottom, 192, 255, 0, 255);
    FillIrradCache(*this);
    UpdateFreeMemoryInfo();
    if (UEAborted()) return false;
  }
  PackLines();
  if (!CopyKeptPoints()) return false;
  if (mCache.records != 0) {
    StatusSetupH(PS("Building Secondary Cache"), PS("Step"), 0, 1000, 0, height, height, 0, 0, top, bottom, 192,
                 255, 0, 255);
    mCalcPhase.Init(1000);
    if (!LoadIrradCache(*this)) return false;
    UpdateFreeMemoryInfo();
    if (!BuildIrradPoints(*this)) return false;
    UpdateFreeMemoryInfo();
  }
  StatusComplete();
  return !UEAborted();
}
