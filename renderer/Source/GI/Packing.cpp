// Packing of a slab's lines once its quads and mesh are done: only points
// that carry irradiance, and points no computed point can stand for, are
// kept, copied without their coverage bits into fresh blocks.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/errors/UError.h"

namespace {


// Other threads mark the points of their rows isolated meanwhile: flags
// are read and set atomically.
bool Carries(const CAPoint* q) {
  const std::uint32_t f = LoadFlags(q);
  return !(f & kPointRemoved) && (f & (kPointComputed | kPointMeshMarked));
}

// Bytes of a point without its coverage bits, kept a multiple of 8.
std::uint32_t CopySize() {
  const PointSizesGI& s = gPointSizes;
  std::uint32_t n = s.point > s.maskBytes ? s.point - s.maskBytes : 0;
  n = std::max<std::uint32_t>(n, sizeof(CRPoint));
  return (n + 7) & ~7u;
}

}  // namespace

bool CBufferGI::HasSimilarComputed(CRPoint* p, std::int32_t x, std::int32_t y) {
  if (Carries(p)) return true;
  const std::int32_t lastColumn = mNumCols - 1, lastLine = mNumLines - 1;
  bool settled = false;
  for (CAPoint* a = mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
    auto* q = static_cast<CRPoint*>(a);
    if (q == p || !Carries(q)) continue;
    double w = JoinWeight(p, q);
    if (w < 0.4) {
      // A second try one cell toward P, in P's plane.
      double d[3], n[3] = {p->normal[0], p->normal[1], p->normal[2]};
      if (p->facet)
        for (int k = 0; k < 3; ++k) n[k] = p->facet->plane[k];
      double along = 0, len = 0;
      for (int k = 0; k < 3; ++k) along += (d[k] = p->position[k] - q->position[k]) * n[k];
      for (int k = 0; k < 3; ++k) {
        d[k] -= along * n[k];
        len += d[k] * d[k];
      }
      len = std::sqrt(len);
      if (len > 0) {
        const double step = CellWorldSize(p);
        double saved[3];
        std::memcpy(saved, p->position, sizeof saved);
        for (int k = 0; k < 3; ++k) p->position[k] += d[k] / len * step;
        w = JoinWeight(p, q);
        std::memcpy(p->position, saved, sizeof saved);
      }
      if (w < 0.4) continue;
    }
    if (SameLayerInCell(this, p, x, y, q, x, y, lastColumn, lastLine, mQuadSize) != 1) return false;
    if (w >= 0.5) settled = true;
  }
  if (settled) return true;
  std::int32_t s = mQuadSize, cx = s * (x / s), cy = s * (y / s);
  for (std::uint32_t bit = kPointFirstLevel; s > 1; s /= 2, bit *= 2) {
    if (cx + s < x) cx += s;
    if (cy + s < y) cy += s;
    if (cy >= mNumLines || cx >= mNumCols) continue;
    bool hit = false;
    for (CAPoint* a = mLines[std::uint32_t(cy)][cx]; IsPointLink(a); a = a->link) {
      auto* q = static_cast<CRPoint*>(a);
      if (q == p || !Carries(q) || (LoadFlags(q) & bit)) continue;
      if (JoinWeight(p, q) < 0.4) continue;
      if (SameLayerInCell(this, p, x, y, q, cx, cy, lastColumn, lastLine, mQuadSize) != 1) return false;
      hit = true;
    }
    if (hit) return true;
  }
  return false;
}

std::int32_t CBufferGI::PackLines() {
  std::int32_t isolated = 0;
#pragma omp parallel for schedule(static) reduction(+ : isolated)
  for (std::int32_t y = mFirstLine; y < mNumLines; ++y) {
    for (std::int32_t x = 0; x < mNumCols; ++x)
      for (CAPoint* a = mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
        auto* p = static_cast<CRPoint*>(a);
        if ((p->flags & kPointRemoved) || Carries(p)) continue;
        // No distance limit while the neighbours are tried.
        const float radius = p->radius;
        p->radius = 1e6f;
        const bool similar = HasSimilarComputed(p, x, y);
        p->radius = radius;
        if (similar) continue;
        std::atomic_ref<std::uint32_t>(p->flags).fetch_or(kPointIsolated, std::memory_order_relaxed);
        colGreen.CopyTo(p->irradiance);
        ++isolated;
      }
  }
  return isolated;
}

bool CBufferGI::CopyKeptPoints() {
  const std::uint64_t before = mLineStore.GetMemUsage();
  const std::uint32_t size = CopySize();
  const std::int32_t end = std::min<std::int32_t>(mNumLines - 1, std::int32_t(mLineStore.mLines.Count()));
  for (std::int32_t y = mFirstLine; y < end; ++y) {
    CLineGI old = std::move(mLineStore.mLines[std::uint32_t(y)]);
    mLineStore.mLines[std::uint32_t(y)].Init();
    CRPoint** cells = mLines[std::uint32_t(y)];
    // On a failure the cells not yet copied would aim into the released
    // blocks: they are emptied.
    const auto fail = [&](std::int32_t from) {
      for (std::int32_t x = from; x < mNumCols; ++x) cells[x] = nullptr;
      return false;
    };
    for (std::int32_t x = 0; x < mNumCols; ++x) {
      CAPoint* list = cells[x];
      cells[x] = nullptr;
      CAPoint* kept = nullptr;  // the new list, stored back into the cell
      CAPoint** tail = &kept;
      std::int32_t passed = 0;
      for (CAPoint* a = NextLive(list, &passed); a; a = NextLive(a->link, &passed)) {
        if (!(a->flags & (kPointComputed | kPointMeshMarked | kPointIsolated))) continue;
        if (UEAborted()) return fail(x + 1);
        auto* copy = static_cast<CAPoint*>(mLineStore.Alloc(size, y));
        if (!copy) {
          GIMemoryError(-2, size);
          return fail(x + 1);
        }
        std::memcpy(copy, a, std::min<std::size_t>(size, gPointSizes.point ? gPointSizes.point : sizeof(CRPoint)));
        copy->flags |= kPointPackedCopy;
        copy->link = nullptr;
        *tail = copy;
        tail = &copy->link;
        cells[x] = static_cast<CRPoint*>(kept);
      }
    }
    // The old blocks go when `old` leaves the row.
  }
  if (mLineStore.GetMemUsage() > before) {
    GIMemoryError(-11, 1024);
    return false;
  }
  return !UEAborted();
}
