// The marks of the points each quad's mesh triangles are to fill.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadLayers.h"
#include "renderer/Source/GI/QuadPoint.h"
#include "renderer/Source/GI/QuadWork.h"
#include "renderer/services/errors/UError.h"

namespace {

// Sets flags on the points of a quad that its mesh needs, working through one layer at a time.
// MarkQuadTree wraps the points of the quad in scratch records, lets CQuadLayout group them by
// their stored layer numbers, and lays each layer out as a square grid. MarkSubQuads then descends
// from the whole square into quarters, and its outcome is left solely in the flags. The layer
// numbers must therefore be stored before this runs. The limit bounds the grid on the stack, which
// at size 32 has 33 by 33 entries.
constexpr std::int32_t kMaxQuadSize = 32;

// Neighbouring quads share their border points: marks are added atomically.
void AddFlags(CAPoint* p, std::uint32_t bits) {
  // Relaxed order is enough to keep bits set by several threads at once, but it orders no other
  // data.
  std::atomic_ref<std::uint32_t>(p->flags).fetch_or(bits, std::memory_order_relaxed);
}
bool HasValue(const CAPoint* p) {
  // The flags are read once, so both tests see the same state.
  const std::uint32_t f = LoadFlags(p);
  return !(f & kPointRemoved) && (f & (kPointComputed | kPointMeshMarked));
}

}  // namespace

void MarkSubQuads(CAPoint* const* grid, std::int32_t size, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1, std::uint32_t bit) {
  const std::int32_t w = size + 1, mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  auto at = [&](std::int32_t x, std::int32_t y) { return grid[y * w + x]; };
  CAPoint *tl = at(x0, y0), *tr = at(x1, y0), *bl = at(x0, y1), *br = at(x1, y1);
  CAPoint *top = at(mx, y0), *left = at(x0, my), *right = at(x1, my), *bottom = at(mx, y1), *centre = at(mx, my);
  bool work[4] = {true, true, true, true};  // TL, TR, BL, BR
  if (centre) {
    // A quarter can be left out when the centre, both its side midpoints and its outer corner
    // exist and that corner has a value.
    work[0] = !(tl && HasValue(tl) && top && left);
    work[1] = !(right && tr && HasValue(tr) && top);
    work[2] = !(bottom && bl && HasValue(bl) && left);
    work[3] = !(bottom && br && HasValue(br) && right);
    if (!(work[0] && work[1] && work[2] && work[3])) {
      std::int32_t inner = 0;
      for (std::int32_t y = y0; y <= y1; ++y)
        for (std::int32_t x = x0; x <= x1; ++x) {
          if ((x == x0 || x == x1) && (y == y0 || y == y1)) continue;
          CAPoint* p = at(x, y);
          if (!p) continue;
          ++inner;
          if (!(LoadFlags(p) & kPointComputed)) continue;
          // A point on a middle line counts for both sides. In a square from 0 to 4, a computed
          // point at (2, 1) brings back both upper quarters.
          const bool l = x <= mx, r = x >= mx, t = y <= my, b = y >= my;
          if (l && t) work[0] = true;
          if (r && t) work[1] = true;
          if (l && b) work[2] = true;
          if (r && b) work[3] = true;
        }
      // In a square of side 1 the midpoints round down onto corners, so inner stays 0.
      if (inner == 0 || !(work[0] || work[1] || work[2] || work[3])) return;
    }
  }
  // The top left corner stands for the whole square, and the bit tells the level: a quad of size 4
  // uses three bits in turn, for sides 4, 2 and 1.
  if (tl) AddFlags(tl, bit);
  for (CAPoint* p : {left, top, right, bottom, centre})
    if (p && !HasValue(p)) AddFlags(p, kPointMeshMarked);
  if (x1 - x0 < 2) return;
  bit <<= 1;
  if (work[0]) MarkSubQuads(grid, size, x0, y0, mx, my, bit);
  if (work[1]) MarkSubQuads(grid, size, mx, y0, x1, my, bit);
  if (work[2]) MarkSubQuads(grid, size, x0, my, mx, y1, bit);
  if (work[3]) MarkSubQuads(grid, size, mx, my, x1, y1, bit);
}

bool MarkQuadTree(CBufferGI* buffer, std::int32_t x, std::int32_t y) {
  if (UEAborted()) return false;
  CBufferGI& b = *buffer;
  CThreadGI* thread = nullptr;
  std::int32_t index = 0;
  if (!QuadThreadGI(buffer, &thread, &index)) return false;
  const std::int32_t size = b.mQuadSize;
  if (size < 2 || size > kMaxQuadSize) return false;
  // At the buffer's edge the quad is cut short; the grid entries beyond stay null and count as
  // missing points.
  const std::int32_t x1 = std::min(x + size, b.mNumCols - 1), y1 = std::min(y + size, b.mNumLines - 1);
  CQuadLayout layout(&thread->mScratch);
  for (std::int32_t yy = y; yy <= y1; ++yy)
    for (std::int32_t xx = x; xx <= x1; ++xx)
      for (CAPoint* a = b.mLines[std::uint32_t(yy)][xx]; IsPointLink(a); a = a->link) {
        if (LoadFlags(a) & kPointRemoved) continue;
        auto* t = static_cast<CTPoint*>(thread->mScratch.Alloc(sizeof(CTPoint)));
        if (!t) return GIMemoryError(-8, 112) != 0;
        t->Init(xx, yy, static_cast<CRPoint*>(a));
        if (!layout.AddPoint(t)) return GIMemoryError(-8, 112) != 0;
      }
  CQuadLayer* layers = nullptr;
  if (!layout.CreateLayers(&layers, x, y, size)) return GIMemoryError(-8, 65) != 0;
  CAPoint* grid[(kMaxQuadSize + 1) * (kMaxQuadSize + 1)];
  const std::int32_t w = size + 1;
  for (CQuadLayer* l = layers; l; l = l->next) {
    // A layer whose points are all computed needs no marks.
    if (!l->intrPts) continue;
    std::memset(grid, 0, sizeof(CAPoint*) * std::size_t(w * w));
    for (CTPoint* list : {l->calcPts, l->intrPts})
      for (CTPoint* p = list; p; p = p->next)
        grid[(std::int32_t(p->y) - y) * w + (std::int32_t(p->x) - x)] = p->mRPoint;
    MarkSubQuads(grid, size, 0, 0, size, size, kPointFirstLevel);
  }
  return true;
}
