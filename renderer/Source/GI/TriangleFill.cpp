// The fill of a mesh triangle: the marked points inside it get the
// barycentric blend of its three computed corners.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/MeshRepair.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/services/errors/UError.h"

namespace {

// The slack on the weights keeps points that rounding puts a hair outside an edge, which the
// triangles on both sides could otherwise miss.
constexpr double kLow = -3e-7, kHigh = 1.0000003;

// A point on an edge two triangles share may be filled by both at once:
// every value is stored whole, and such a point takes the blend of the
// edge's ends alone, in the point order, so both write the same bytes.
void Store(float* to, float value) { std::atomic_ref<float>(*to).store(value, std::memory_order_relaxed); }

struct Corner {
  const CSPoint* sp;
  float w;
};

// Sums each channel over the n corners before storing it. The weights are expected to add up to 1;
// the blended light direction is not normalised again.
void Blend(CRPoint* p, const Corner* k, int n, bool glossy) {
  for (int c = 0; c < 3; ++c) {
    float irradiance = 0, second = 0, gloss = 0;
    for (int i = 0; i < n; ++i) {
      const CRPoint* q = k[i].sp->mRPoint;
      irradiance += k[i].w * q->irradiance[c];
      second += k[i].w * q->lightDirection[c];
      if (glossy) gloss += k[i].w * GlossyColour(q)[c];
    }
    Store(&p->irradiance[c], irradiance);
    Store(&p->lightDirection[c], second);
    if (glossy) Store(&GlossyColour(p)[c], gloss);
  }
}

// The edge of the triangle P lies on, as its two ends in the point order;
// false when P lies on none.
bool OnEdge(const CSPoint* const k[3], std::int32_t x, std::int32_t y, const CSPoint** e0, const CSPoint** e1) {
  for (int i = 0; i < 3; ++i) {
    const CSPoint *a = k[i], *b = k[(i + 1) % 3];
    // Whole-number arithmetic makes this test exact, so both triangles of a shared edge agree on
    // it. For the edge (0,0) to (4,2) and P (2,1) it is 4 x 1 - 2 x 2 = 0.
    if (std::int64_t(b->x - a->x) * (y - a->y) - std::int64_t(b->y - a->y) * (x - a->x) != 0) continue;
    // The product is 0 along the whole line, as at (6,3) in that case; the box keeps P between the
    // ends.
    if (x < std::min(a->x, b->x) || x > std::max(a->x, b->x) || y < std::min(a->y, b->y) || y > std::max(a->y, b->y))
      continue;
    // Neighbouring triangles may list the shared edge in opposite directions, and float sums
    // depend on the order of their terms.
    const bool inOrder = PointBefore(*a, *b);
    *e0 = inOrder ? a : b;
    *e1 = inOrder ? b : a;
    return true;
  }
  return false;
}

}  // namespace

// Walks the cells of the triangle's bounding box and solves for the weights of each marked point:
// m for C, g for B and 1 - m - g for A.
void RenderSTria(CBufferGI* buffer, const CSPoint& A, const CSPoint& B, const CSPoint& C) {
  if (UEAborted() || C.IsEmpty() || A.IsEmpty() || B.IsEmpty()) return;
  CBufferGI& b = *buffer;
  const std::int32_t x0 = std::min({A.x, B.x, C.x}), x1 = std::max({A.x, B.x, C.x});
  const std::int32_t y0 = std::min({A.y, B.y, C.y}), y1 = std::max({A.y, B.y, C.y});
  // A box of two by two cells has no room for a point between the corners.
  if (x1 - x0 <= 1 && y1 - y0 <= 1) return;
  const std::int32_t lastColumn = b.mNumCols - 1, lastLine = b.mNumLines - 1, q = b.mQuadSize;
  const bool glossy = gGlossyGI;
  const CSPoint* corners[3] = {&A, &B, &C};
  // Corners may lie beyond the grid, so the box is clamped before it indexes the lines.
  for (std::int32_t x = std::max(x0, 0); x <= std::min(x1, lastColumn); ++x)
    for (std::int32_t y = std::max(y0, 0); y <= std::min(y1, lastLine); ++y) {
      if (A.At(x, y) || B.At(x, y) || C.At(x, y)) continue;
      for (CAPoint* a = b.mLines[std::uint32_t(y)][x]; IsPointLink(a); a = a->link) {
        const std::uint32_t f = LoadFlags(a);
        if ((f & kPointRemoved) || !(f & kPointMeshMarked)) continue;
        double m, g;
        // With A and B in one column the general form would divide by 0 for g, so m comes from x
        // alone. For A (0,0), B (0,4), C (4,0) and P (1,1), m and g are both 0.25, which leaves
        // 0.5 for A.
        if (std::abs(double(B.x - A.x)) < 1e-10) {
          m = double(x - A.x) / double(C.x - A.x);
          // Written as a negated range so that the NaN of a triangle without area is rejected too.
          if (!(m >= kLow && m <= kHigh)) continue;
          g = (double(y - A.y) - double(C.y - A.y) * m) / double(B.y - A.y);
        } else {
          // For A (0,0), B (4,0), C (0,4) and P (1,2), m = 8 / 16 = 0.5 and g = 1 / 4 = 0.25.
          m = (double(y - A.y) * (B.x - A.x) - double(x - A.x) * (B.y - A.y)) /
              (double(C.y - A.y) * (B.x - A.x) - double(B.y - A.y) * (C.x - A.x));
          if (!(m >= kLow && m <= kHigh)) continue;
          g = (double(x - A.x) - double(C.x - A.x) * m) / double(B.x - A.x);
        }
        if (!(g >= kLow && m + g <= kHigh)) continue;
        std::int32_t relation = 0;
        // The first corner with a nonzero answer decides: negative drops the point, positive
        // accepts it outright. Only when all three answer 0 must the join weight reach 0.5 with
        // every corner.
        for (const CSPoint* k : corners) {
          relation = SameLayerInCell(buffer, a, x, y, k->mRPoint, k->x, k->y, lastColumn, lastLine, q);
          if (relation != 0) break;
        }
        if (relation < 0) continue;
        if (relation == 0 && !(JoinWeight(static_cast<CRPoint*>(a), A.mRPoint) >= 0.5 &&
                               JoinWeight(static_cast<CRPoint*>(a), B.mRPoint) >= 0.5 &&
                               JoinWeight(static_cast<CRPoint*>(a), C.mRPoint) >= 0.5))
          continue;
        auto* p = static_cast<CRPoint*>(a);
        const CSPoint *e0 = nullptr, *e1 = nullptr;
        if (OnEdge(corners, x, y, &e0, &e1)) {
          const double dx = e1->x - e0->x, dy = e1->y - e0->y;
          // The position of P along the edge, 0 at e0 and 1 at e1. An edge of no length covers
          // just its corner's cell, which was skipped above, so the divisor is not 0.
          const float t = float((double(x - e0->x) * dx + double(y - e0->y) * dy) / (dx * dx + dy * dy));
          const Corner k[2] = {{e0, 1 - t}, {e1, t}};
          Blend(p, k, 2, glossy);
        } else {
          const Corner k[3] = {{&A, float(1 - m - g)}, {&B, float(g)}, {&C, float(m)}};
          Blend(p, k, 3, glossy);
        }
        // Atomic because the neighbour triangle may flag the same edge point at once. The order is
        // relaxed, so the flag alone does not tell another thread that the blended values are in.
        std::atomic_ref<std::uint32_t>(a->flags).fetch_or(kPointMeshVisited, std::memory_order_relaxed);
      }
    }
}
