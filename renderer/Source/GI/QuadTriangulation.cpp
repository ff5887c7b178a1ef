// The triangulation of one quad's computed points, one Delaunay joiner per
// layer; the edges go to the thread's edge array for the slab's mesh.
#include <cstdint>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/Delaunay.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadLayers.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/QuadWork.h"
#include "renderer/services/errors/UError.h"

void JitterGI(CTPoint* p) {
  // The seed depends on the cell position alone, so a border point gets the same offset in each
  // quad that holds it. The factor is 0.1 / 2^32: at cell (0, 0) f1 is 12345 and x moves by about
  // 2.9e-7.
  const std::uint32_t s = std::uint32_t(std::int32_t(13.0f * p->y + 11.0f * p->x));
  const std::uint32_t f1 = s * 1103515245u + 12345u;
  const std::uint32_t f2 = f1 * 1103515245u + 12345u;
  p->x += float(f1) * 2.3283064712331658e-11f;
  p->y += float(f2) * 2.3283064712331658e-11f;
}

bool ExecDelaunay(CBufferGI* buffer, std::int32_t x, std::int32_t y) {
  if (UEAborted()) return false;
  CBufferGI& b = *buffer;
  CThreadGI* thread = nullptr;
  std::int32_t index = 0;
  if (!QuadThreadGI(buffer, &thread, &index)) return false;
  // The run notes where this quad's edges start, so it is appended before a joiner adds one.
  if (!thread->mEdgeRuns.Append(CEdgeRunGI{x, y, thread->mEdges.Count()}))
    return GIMemoryError(-8, sizeof(CEdgeRunGI)) != 0;
  const std::int32_t size = b.mQuadSize;
  // The far row and column are included, so neighbouring quads share their border points: with
  // size 8, a quad at 16 takes 16 to 24 and a quad at 24 takes 24 again, as far as the grid
  // reaches.
  const std::int32_t x1 = std::min(x + size, b.mNumCols - 1), y1 = std::min(y + size, b.mNumLines - 1);
  CQuadLayout layout(&thread->mScratch);
  for (std::int32_t yy = y; yy <= y1; ++yy)
    for (std::int32_t xx = x; xx <= x1; ++xx)
      for (CAPoint* a = b.mLines[std::uint32_t(yy)][xx]; IsPointLink(a); a = a->link) {
        if ((a->flags & (kPointComputed | kPointRemoved)) != kPointComputed) continue;
        auto* t = static_cast<CTPoint*>(thread->mScratch.Alloc(sizeof(CTPoint)));
        if (!t) return GIMemoryError(-8, 112) != 0;
        t->Init(xx, yy, static_cast<CRPoint*>(a));
        layout.AddPoint(t);
      }
  CQuadLayer* layers = nullptr;
  if (!layout.CreateLayers(&layers, x, y, size)) return GIMemoryError(-8, 112) != 0;
  for (CQuadLayer* l = layers; l; l = l->next) {
    const std::int32_t n = l->NumPt();
    if (n < 2) continue;
    CDelaunay joiner(thread, x, y, size);
    const std::uint32_t bytes = std::uint32_t(n) * sizeof(CTPoint*);
    joiner.mPts = static_cast<CTPoint**>(thread->mScratch.Alloc(bytes));
    if (!joiner.mPts) return GIMemoryError(-8, bytes) != 0;
    std::int32_t k = 0;
    for (CTPoint* list : {l->calcPts, l->intrPts})
      for (CTPoint* p = list; p; p = p->next) {
        // The offset comes after CreateLayers, which thus works on whole cell coordinates.
        JitterGI(p);
        joiner.mPts[k++] = p;
      }
    joiner.mNumPts = k;
    if (!joiner.Exec() || UEAborted()) return false;
  }
  // The points and the joiners' arrays lie in the scratch blocks, so these are reused only after
  // the last layer; the edges are kept in mEdges.
  if (!RecycleScratchGI(thread)) return false;
  b.UpdateCalcPhase(1);
  return true;
}
