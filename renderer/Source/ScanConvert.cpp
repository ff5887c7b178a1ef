// Scan conversion of screen facets.
#include "renderer/Source/ScanConvert.h"

#include <algorithm>
#include <cstdint>

#include "renderer/Source/Projection.h"

namespace {

enum BandField { kBandFirstRow = 0, kBandFirstColumn = 1, kBandEndRow = 2, kBandEndColumn = 3 };

// A vertical walker from (x, top) to (x, bottom).
void Side(EdgeWalker* w, std::int32_t r0, double x, double top, double bottom) { SetEdge(w, r0, x, top, x, bottom); }

// Towards zero; 0x80000000 outside the 32-bit range.
std::int64_t Truncate(double v) { return v >= -2147483648.0 && v < 2147483648.0 ? std::int64_t(v) : INT32_MIN; }

}  // namespace

// Keeps the rows r with top < r <= bottom, so an edge that ends where the next one carries on
// downwards does not share a row with it: an edge from y 2.0 to 5.5 walks rows 3 to 5.
void SetEdge(EdgeWalker* w, std::int32_t r0, double xA, double yA, double xB, double yB) {
  const bool aOnTop = yA <= yB;
  const double xt = aOnTop ? xA : xB, yt = aOnTop ? yA : yB;
  const double xb = aOnTop ? xB : xA, yb = aOnTop ? yB : yA;
  w->lastRow = FloorToInt(yb);
  const std::int64_t first = std::int64_t(FloorToInt(yt)) + 1;
  // A horizontal edge, or one that ends above the band, is retired here; whatever passes has yb
  // above yt in value, so the slope's divisor below is not zero.
  if (w->lastRow < r0 || w->lastRow < first) {
    w->firstRow = kNoRow;
    return;
  }
  w->firstRow = static_cast<std::int32_t>(std::max<std::int64_t>(first, r0));
  w->dxPerRow = (xt - xb) / (yt - yb);
  w->originX = xt;
  w->originY = yt;
  w->x = xt + w->dxPerRow * (w->firstRow - yt);
}

void CalcEdges(const Facet* f, ScreenFacet* s) {
  const std::int32_t r0 = s->band[kBandFirstRow];
  EdgeWalker* w = s->walker;
  const double* p0 = s->point[0];
  switch (s->count) {
    case 0:
      s->edgeCount = 0;
      return;
    case 1: {
      const double r = s->halfWidth0;
      Side(&w[0], r0, p0[0] - r, p0[1] - r, p0[1] + r);
      Side(&w[1], r0, p0[0] + r, p0[1] - r, p0[1] + r);
      s->edgeCount = 2;
      return;
    }
    case 2: {
      const double* p1 = s->point[1];
      const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
      // The limit is on the squared length, so ends closer than 0.01 count as one spot and get an
      // upright box of the mean half width instead of corners set along a direction.
      if (dx * dx + dy * dy < static_cast<double>(1e-4f)) {
        const double r = (double(s->halfWidth0) + s->halfWidth1) / 2;
        Side(&w[0], r0, p0[0] - r, p0[1] - r, p1[1] + r);
        Side(&w[1], r0, p1[0] + r, p0[1] - r, p1[1] + r);
        s->edgeCount = 2;
        return;
      }
      double c[4][2];
      LineCorners(p0, p1, s->halfWidth0, s->halfWidth1, (f->flags & kFacetExtendedEnds) != 0, c);
      for (int k = 0; k < 4; ++k) SetEdge(&w[k], r0, c[k][0], c[k][1], c[(k + 1) % 4][0], c[(k + 1) % 4][1]);
      s->edgeCount = 4;
      return;
    }
    default:
      for (int k = 0; k < s->count; ++k) {
        const double* a = s->point[k];
        const double* b = s->point[(k + 1) % s->count];
        SetEdge(&w[k], r0, a[0], a[1], b[0], b[1]);
      }
      s->edgeCount = s->count;
      return;
  }
}

bool SliceEdges(ScreenFacet* s, std::int32_t row, std::int32_t* firstColumn, std::int32_t* lastColumn) {
  const std::int32_t bandFirst = s->band[kBandFirstColumn], bandEnd = s->band[kBandEndColumn];
  // An empty range to start with: a row that no walker reaches fails the test at the end.
  std::int64_t lo = bandEnd, hi = std::int64_t(bandFirst) - 1;
  for (int k = 0; k < s->edgeCount; ++k) {
    EdgeWalker& w = s->walker[k];
    if (w.firstRow > row) continue;
    // Within 1e-9 below an integer counts as the integer.
    const double x = w.x;
    // Edges at 2.3 and 6.7 give 2 and 6, hence columns 3 to 6; edges at 2.3 and 2.8 give lo 3 and
    // hi 2, which is no column.
    const std::int64_t c = Truncate(x >= 0 ? x : x - 0.999999999);
    lo = std::min(lo, c + 1);
    hi = std::max(hi, c);
    if (row == w.lastRow) {
      w.firstRow = kNoRow;
    } else {
      // Worked out from the edge's top each time instead of adding the slope, so rounding errors
      // do not pile up over a long edge.
      w.x = w.originX + w.dxPerRow * (row + 1 - w.originY);
    }
  }
  if (lo < bandEnd && hi >= bandFirst && lo <= hi) {
    *firstColumn = static_cast<std::int32_t>(std::max<std::int64_t>(lo, bandFirst));
    *lastColumn = static_cast<std::int32_t>(std::min<std::int64_t>(hi, std::int64_t(bandEnd) - 1));
    return true;
  }
  *firstColumn = kNoRow;
  *lastColumn = kNoLastRow;
  return false;
}
