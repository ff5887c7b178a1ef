// The evaluation of one quad after its corners were computed: its points
// are split into layers, and in each layer the worst covered point is
// computed by rays until every other is covered by computed neighbours.
// Quads of one pass run at once on different threads: computed points of
// the border around a quad are only read (fixed), and at quad size 2 the
// border and the neighbour narrowing stop short of the cells of the other
// quads of the pass.
#include <omp.h>

#include <algorithm>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadLayers.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/QuadWork.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr float kCovered = 0.565f;

float BoundFactor(std::int32_t j, std::int32_t size) {
  std::int32_t n = size + 1;
  float f = 1;
  while (n > 1) {
    j %= n;
    if (j == 0) return f;
    n /= 2;
    f /= 2;
  }
  return 0;
}

struct QuadContext {
  CBufferGI* buffer;
  CThreadGI* thread;
  std::int32_t threadIndex;
  std::int32_t x, y, size;
  CBufferGI::CellBox narrowing;
};

bool SameCell(const CTPoint* a, const CTPoint* b) {
  return std::int32_t(a->x) == std::int32_t(b->x) && std::int32_t(a->y) == std::int32_t(b->y);
}

// Links from every point of list A to the suitable points of B (B alone
// when `only` is set).  Two border points get none: a link between them
// could narrow neither, and only the colour check would ever read it.
bool CreateLinks(CTPoint* a, CTPoint* b, bool only, CScratchGI* pool) {
  for (CTPoint* P = a; P; P = P->next)
    for (CTPoint* Q = b; Q; Q = only ? nullptr : Q->next) {
      if ((P->mFixed && Q->mFixed) || SameCell(P, Q)) continue;
      const double w = JoinWeight(P->mRPoint, Q->mRPoint);
      if (!(w > 0)) continue;
      CCalcLink link{nullptr, P->mCalcLinks, Q, float(w)};
      if (P->mRPoint->flags & kPointComputed) {
        if (!P->mFixed) P->Narrow(Q->mRPoint->position);
        if (!Q->mFixed) Q->Narrow(P->mRPoint->position);
      } else {
        if (w < 0.5) continue;
        link.weight = float((w - 0.5) * 2);
        // The weighing reads these radii until an octagon changes.
        link.inTarget = RelOctRadius(Q->mRPoint, P->mRPoint->position);
        if (link.inTarget > 1) continue;
        link.inOwner = RelOctRadius(P->mRPoint, Q->mRPoint->position);
        if (link.inOwner > 1) continue;
        link.ownerChanges = P->mOctagonChanges;
        link.targetChanges = Q->mOctagonChanges;
        if (link.weight > 0) P->minD = std::min(P->minD, float(P->ScreenDist(*Q) / link.weight));
      }
      auto* l = static_cast<CCalcLink*>(pool->Alloc(sizeof(CCalcLink)));
      if (!l) return GIMemoryError(-8, std::int64_t(sizeof(CCalcLink))) != 0;
      *l = link;
      if (P->mCalcLinks) P->mCalcLinks->prev = l;
      P->mCalcLinks = l;
    }
  return true;
}

bool LayerBounds(const QuadContext& c, CQuadLayer* layer) {
  if (layer->numIntr == 0) return true;
  const std::int32_t side = c.size + 1;
  const std::uint32_t bytes = std::uint32_t(side * side) * sizeof(CTPoint*);
  auto** grid = static_cast<CTPoint**>(c.thread->mScratch.Alloc(bytes));
  if (!grid) return GIMemoryError(-8, bytes) != 0;
  std::fill(grid, grid + side * side, nullptr);
  for (CTPoint* list : {layer->calcPts, layer->intrPts})
    for (CTPoint* p = list; p; p = p->next) {
      const std::int32_t k = std::int32_t(p->x) - c.x, l = std::int32_t(p->y) - c.y;
      if (k >= 0 && k <= c.size && l >= 0 && l <= c.size) grid[l * side + k] = p;
    }
  auto at = [&](std::int32_t k, std::int32_t l) { return grid[l * side + k]; };
  for (auto [k, l] : {std::pair{0, 0}, std::pair{c.size, 0}, std::pair{0, c.size}, std::pair{c.size, c.size}})
    if (CTPoint* p = at(k, l)) p->bound += 5;
  for (std::int32_t j = 1; j < c.size; ++j) {
    const float f = 3 + BoundFactor(j, c.size);
    for (auto [k, l] : {std::pair{j, 0}, std::pair{j, c.size}, std::pair{0, j}, std::pair{c.size, j}})
      if (CTPoint* p = at(k, l)) p->bound += f;
  }
  for (std::int32_t l = 0; l <= c.size; ++l)
    for (std::int32_t k = 0; k <= c.size; ++k) {
      if (CTPoint* p = at(k, l)) {
        p->bound += BoundFactor(k, c.size) + BoundFactor(l, c.size);
        continue;
      }
      for (std::int32_t dl = -1; dl <= 1; ++dl)
        for (std::int32_t dk = -1; dk <= 1; ++dk) {
          const std::int32_t nk = k + dk, nl = l + dl;
          if ((dk || dl) && nk >= 0 && nk <= c.size && nl >= 0 && nl <= c.size)
            if (CTPoint* p = at(nk, nl)) p->bound += 1;
        }
    }
  return true;
}

bool EvalQuadLayr(const QuadContext& c, CQuadLayer* layer) {
  if (layer->numIntr == 0) return true;
  CBufferGI& b = *c.buffer;
  CScratchGI* pool = &c.thread->mScratch;
  const float cells = 0.85f * float(b.mQuadSize);
  for (CTPoint* p = layer->intrPts; p; p = p->next) {
    auto* o = static_cast<COctagon*>(pool->Alloc(sizeof(COctagon)));
    p->mRPoint->octagon = o;
    if (!o) return GIMemoryError(-2, 60) != 0;
    InitOctagon(p->mRPoint, o, cells);
    b.LinkNeighbours(p->mRPoint, std::int32_t(p->x), std::int32_t(p->y), {}, &c.narrowing);
  }
  if (layer->numCalc) {
    if (!CreateLinks(layer->calcPts, layer->calcPts, false, pool)) return false;
    for (CTPoint* p = layer->calcPts; p; p = p->next) p->ChkColorDiff(b.mRayStep);
    if (!CreateLinks(layer->intrPts, layer->calcPts, false, pool)) return false;
  }
  for (;;) {
    CTPoint* worst = nullptr;
    for (CTPoint* p = layer->intrPts; p; p = p->next) {
      p->CalcWeight();
      if (p->sumW < kCovered && p->FartherDist(worst)) worst = p;
    }
    if (!worst) return true;
    CRPoint* r = worst->mRPoint;
    const COctagon* temporary = r->octagon;
    if (!b.AllocOctagon(std::int32_t(worst->y), r, &c.thread->mOctagons)) return false;
    *r->octagon = *temporary;
    if (b.CalcPt(r, true, c.threadIndex) == 0 && UEAborted()) return false;
    ++worst->mOctagonChanges;  // its rays narrowed it
    UnlinkTPoint(layer->intrPts, worst);
    --layer->numIntr;
    worst->next = layer->calcPts;
    if (layer->calcPts) layer->calcPts->prev = worst;
    layer->calcPts = worst;
    ++layer->numCalc;
    worst->ChkColorDiff(b.mRayStep);
    if (!CreateLinks(layer->intrPts, worst, true, pool)) return false;
  }
}

// Adds the points of cells [x0, x1] x [y0, y1]: every live one, or only
// the computed ones (fixed: read, never narrowed).
bool AddCells(const QuadContext& c, CQuadBuilder* builder, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, bool border) {
  for (std::int32_t yy = y0; yy <= y1; ++yy)
    for (std::int32_t xx = x0; xx <= x1; ++xx)
      for (CAPoint* a = c.buffer->mLines[std::uint32_t(yy)][xx]; IsPointLink(a); a = a->link) {
        const std::uint32_t f = LoadFlags(a);
        if (f & kPointRemoved) continue;
        if (border && !(f & kPointComputed)) continue;
        auto* t = static_cast<CTPoint*>(c.thread->mScratch.Alloc(sizeof(CTPoint)));
        if (!t) return GIMemoryError(-8, 112) != 0;
        t->Init(xx, yy, static_cast<CRPoint*>(a));
        t->mFixed = border;
        if (!builder->AddPoint(t)) return GIMemoryError(-8, 112) != 0;
      }
  return true;
}

}  // namespace

bool QuadThreadGI(CBufferGI* buffer, CThreadGI** thread, std::int32_t* index) {
  const std::int32_t t = omp_get_thread_num();
  if (t < 0 || std::uint32_t(t) >= buffer->mThreads.Count()) return false;
  *thread = &buffer->mThreads[std::uint32_t(t)];
  *index = t;
  return true;
}

bool RecycleScratchGI(CThreadGI* thread) {
  if (thread->mScratch.Recycle()) return true;
  return GIMemoryError(-8, 123) != 0;
}

bool EvalQuad(CBufferGI* buffer, std::int32_t x, std::int32_t y, std::int32_t border) {
  if (UEAborted()) return false;
  CBufferGI& b = *buffer;
  QuadContext c{buffer, nullptr, 0, x, y, b.mQuadSize, {}};
  if (!QuadThreadGI(buffer, &c.thread, &c.threadIndex)) return false;
  const std::int32_t lastCol = b.mNumCols - 1, lastRow = b.mNumLines - 1;
  // Half a quad and a cell around it; at quad size 2 that would reach the
  // cells of the next quads of the same pass, so one cell only.
  const std::int32_t reach = c.size == 2 ? 1 : c.size / 2 + 1;
  const std::int32_t qx1 = std::min(x + c.size, lastCol), qy1 = std::min(y + c.size, lastRow);
  std::int32_t x0 = x, y0 = y, x1 = qx1, y1 = qy1;
  if (border > 0) {
    x0 = std::max(x - reach, 0), y0 = std::max(y - reach, 0);
    x1 = std::min(x + c.size + reach, lastCol), y1 = std::min(y + c.size + reach, lastRow);
  }
  c.narrowing = CBufferGI::CellBox{std::max(x - reach, 0), std::max(y - reach, 0), std::min(x + c.size + reach, lastCol),
                                   std::min(y + c.size + reach, lastRow)};
  if (c.size != 2) c.narrowing = CBufferGI::CellBox{0, 0, lastCol, lastRow};
  CQuadBuilder builder(x0, y0, x1, y1, x, y, c.size, &c.thread->mScratch);
  if (!AddCells(c, &builder, x, y, qx1, qy1, false)) return false;
  if (border > 0) {
    if (!AddCells(c, &builder, x0, y, x - 1, qy1, true) || !AddCells(c, &builder, x, y0, qx1, y - 1, true) ||
        !AddCells(c, &builder, qx1 + 1, y, x1, qy1, true) || !AddCells(c, &builder, x, qy1 + 1, qx1, y1, true))
      return false;
  }
  if (!builder.BuildQuad()) return GIMemoryError(-8, 112) != 0;
  bool ok = true;
  for (CQuadLayer* l = builder.Layers(); l && ok; l = l->next)
    if (l->numIntr) ok = LayerBounds(c, l) && EvalQuadLayr(c, l);
  // Points left to interpolation lose their octagons, which lived in the
  // scratch blocks recycled below.
  for (CQuadLayer* l = builder.Layers(); l; l = l->next)
    for (CTPoint* p = l->intrPts; p; p = p->next) p->mRPoint->octagon = nullptr;
  if (!ok) return false;
  if (!RecycleScratchGI(c.thread)) return false;
  b.UpdateCalcPhase(1);
  return true;
}
