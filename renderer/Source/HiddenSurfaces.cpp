// The hidden-surface pass: the front facet of every subpixel of a slab, with
// depth peeling for transparent groups.  Each pair of facets is compared once
// (CalcPriority); the verdict stays in the link word of the facet that was
// there first, so only pairs that cut through each other pay a plane
// evaluation per subpixel.
#include <algorithm>
#include <cmath>

#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

// Link codes, from the point of view of the facet that holds the link.
enum : std::uintptr_t { kDrawnWins = 1, kHolderWins = 2, kCutThrough = 3 };

// The facet being drawn.
struct PriorityState {
  Facet* C;
  double cMin, cMax;
  ScreenFacet screen;
  std::int32_t band[6];
  bool coplanar;
  ShadeContext* ctx;
};

double PlaneDepth(const double plane[3], double x, double y) { return plane[0] * x + plane[1] * y + plane[2]; }
double DepthAt(const Facet* f, std::int32_t x, std::int32_t y) { return PlaneDepth(f->depthPlane, x, y); }

// Smallest and largest vertex depth.  With a perspective camera a vertex at
// or behind the eye plane (depth 0 or more) stands for the near plane's
// depth: the clipped facet reaches it.
void DepthRange(const Facet* f, double* lo, double* hi) {
  const CameraRec& camera = gRenderScene.camera;
  const bool perspective = camera.projection.perspective;
  const double nearDepth = -1.0 / camera.nearDistance;
  const int n = static_cast<int>(FacetVertexCount(f));
  auto behindEye = [&](int k) { return perspective && f->vertex[k]->position[2] >= 0; };
  *lo = *hi = behindEye(0) ? nearDepth : f->vertex[0]->position[2];
  for (int k = n - 1; k >= 1; --k) {
    const double z = f->vertex[k]->position[2];
    if (behindEye(k)) {
      *lo = nearDepth;
    } else if (z < *lo) {
      *lo = z;
    } else if (z > *hi) {
      *hi = z;
    }
  }
}

// Points of the screen facet behind and in front of a plane, by more than e.
void CountSides(const ScreenFacet& s, const double plane[3], double e, int* behind, int* front) {
  *behind = *front = 0;
  for (int k = 0; k < s.count; ++k) {
    const double* p = s.point[k];
    const double d = PlaneDepth(plane, p[0], p[1]);
    if (p[2] > d + e) ++*behind;
    if (p[2] < d - e) ++*front;
  }
}

bool OffPlane(const double* p, const double plane[3], double e) {
  return std::abs(p[2] - PlaneDepth(plane, p[0], p[1])) >= e;
}

// The facet in front at (x, y) of C (being drawn) and W (already there);
// records the verdict in W's link.
Facet* CalcPriority(PriorityState& st, Facet* W, std::int32_t x, std::int32_t y) {
  Facet* C = st.C;
  const double e = gRenderScene.depthTolerance;
  const bool coplanar = st.coplanar;
  W->link = reinterpret_cast<std::uintptr_t>(C);
  double wMin, wMax;
  DepthRange(W, &wMin, &wMax);
  std::uintptr_t code;
  bool cutWinnerIsC = false;
  if (wMin >= st.cMax - e) {
    code = coplanar && st.cMin >= wMax - e ? kHolderWins : kDrawnWins;
  } else if (st.cMin + e > wMax) {
    code = kHolderWins;
  } else {
    ScreenFacet ws;
    BuildScreenFacet(W, &ws, st.band);
    const int n = ws.count, m = st.screen.count;
    int behind, front;
    CountSides(ws, C->depthPlane, e, &behind, &front);
    if (behind > 0 && front > 0) {
      int behindC, frontC;
      CountSides(st.screen, W->depthPlane, e, &behindC, &frontC);
      if (behindC > 0 && frontC > 0) {
        code = kCutThrough;
        cutWinnerIsC = DepthAt(W, x, y) >= DepthAt(C, x, y);
      } else if (behindC + frontC == 0 || (m == 4 && behindC + frontC == 1)) {
        code = coplanar ? kHolderWins : kDrawnWins;
      } else {
        code = behindC > 0 ? kHolderWins : kDrawnWins;
      }
    } else if (n == 4 && behind + front == 1) {
      code = coplanar ? kHolderWins : kDrawnWins;
    } else if (front == 0) {
      if (behind > 0 || n >= 3 || m < 3) {
        code = coplanar && behind == 0 ? kHolderWins : kDrawnWins;
      } else {
        code = kHolderWins;
      }
    } else if (front > 2 || m >= 3) {
      code = kHolderWins;
    } else {
      // C is a point or a line: W wins unless C lies on W's plane.
      const bool off = OffPlane(st.screen.point[0], W->depthPlane, e) ||
                       (m == 2 && OffPlane(st.screen.point[1], W->depthPlane, e));
      code = off ? kHolderWins : kDrawnWins;
    }
  }
  W->link |= code;
  if (code == kCutThrough) return cutWinnerIsC ? C : W;
  return code == kDrawnWins ? C : W;
}

// Whether `holder`'s recorded verdict against C lets it stay in front at (x,
// y): 1 yes, 0 no, -1 no verdict.
int Verdict(const Facet* holder, const Facet* C, std::int32_t x, std::int32_t y) {
  if ((holder->link & ~std::uintptr_t(3)) != reinterpret_cast<std::uintptr_t>(C)) return -1;
  switch (holder->link & 3) {
    case kDrawnWins:
      return 0;
    case kHolderWins:
      return 1;
    case kCutThrough:
      return DepthAt(holder, x, y) < DepthAt(C, x, y) ? 1 : 0;
    default:
      return -1;
  }
}

// The compete step at one subpixel; the facet that was there (null: none).
Facet* Compete(PriorityState& st, std::uintptr_t* cell, std::int32_t x, std::int32_t y, Facet** winner) {
  Facet* W = reinterpret_cast<Facet*>(*cell);
  if (!W) {
    *cell = reinterpret_cast<std::uintptr_t>(st.C);
    *winner = st.C;
    return nullptr;
  }
  const int v = Verdict(W, st.C, x, y);
  *winner = v < 0 ? CalcPriority(st, W, x, y) : v ? W : st.C;
  *cell = reinterpret_cast<std::uintptr_t>(*winner);
  return W;
}

enum class Procedure { kTransparentFirst, kTransparentLater, kOpaqueFirst, kOpaqueLater };

// Draws C over its rows of the slab; true when a later layer may hold something.
bool DrawFacet(PriorityState& st, Procedure procedure, std::int32_t firstRow, std::int32_t lastRow,
               std::uint32_t progress) {
  ShadeContext& ctx = *st.ctx;
  Facet* C = st.C;
  bool more = false, markC = false;
  const std::int32_t top = ctx.SubpixelRect.top, left = ctx.SubpixelRect.left;
  for (std::int32_t y = firstRow; y <= lastRow && !UEAborted(); ++y) {
    std::int32_t x0, x1;
    if (!SliceEdges(&st.screen, y, &x0, &x1)) continue;
    ctx.HasFacets = true;
    std::uintptr_t* cells = FacetRow(ctx.FacetRows, static_cast<std::uint32_t>(y - top));
    const std::uintptr_t* front =
        procedure == Procedure::kOpaqueFirst || procedure == Procedure::kTransparentFirst
            ? nullptr
            : FacetRow(ctx.FrontFacetRows, static_cast<std::uint32_t>(y - top));
    for (std::int32_t x = x0; x <= x1; ++x) {
      const std::int32_t j = x - left;
      if (front) {
        Facet* U = EntryFacet(front[j]);
        if (!U) continue;
        if (procedure == Procedure::kTransparentLater) {
          if (U == C) continue;
          int v = Verdict(U, C, x, y);
          if (v < 0) v = CalcPriority(st, U, x, y) == U;
          if (!v) continue;
        }
      }
      Facet* winner;
      Facet* W = Compete(st, &cells[j], x, y, &winner);
      if (W && procedure != Procedure::kOpaqueFirst && procedure != Procedure::kOpaqueLater) {
        if (winner == C) {
          W->flags |= kFacetPending;
          more = true;
        } else if (W->flags & kFacetTransparentGroup) {
          markC = true;
          more = true;
        }
      }
    }
    PollHost(progress);
  }
  if (markC) C->flags |= kFacetPending;
  return more;
}

}  // namespace

bool FirstPass(ShadeContext& ctx, bool first) {
  RenderScene& s = gRenderScene;
  const std::uint32_t total = s.counters.facetTotal;
  const std::int32_t imageHeight = s.options.height;
  StatusSetupH(PS("Hiding Surfaces"), PS("Facet"), 0, static_cast<std::int32_t>(total), 0, total,
               static_cast<std::uint32_t>(imageHeight), 0, total, static_cast<std::uint32_t>(ctx.PixelRect.top),
               static_cast<std::uint32_t>(ctx.PixelRect.bottom), 192, first ? 255 : 128, 0, 255);
  if (total == 0 || UEAborted()) {
    StatusComplete();
    return false;
  }
  const LRect& slab = ctx.SubpixelRect;
  PriorityState st;
  st.ctx = &ctx;
  const std::int32_t band[6] = {slab.top, slab.left, slab.bottom, slab.right, slab.width, slab.height};
  std::copy(band, band + 6, st.band);
  bool more = false;
  std::uint32_t number = 0;
  for (GroupRec* g = s.firstGroup; g && !UEAborted(); g = g->next) {
    const bool takesPart = (g->flags & kGroupHiddenSurface) != 0;
    const bool transparent = (g->flags & kGroupTransparent) != 0;
    st.coplanar = (g->flags & kGroupCoplanarRule) != 0;
    FacetWalk walk = WalkFacets(g);
    for (std::uint32_t i = 0; i < g->facetCount && !UEAborted(); ++i) {
      Facet* f = walk.At(i);
      ++number;
      if (takesPart && !(f->flags & kFacetHidden) && (first || (f->flags & kFacetPending))) {
        f->flags &= ~kFacetPending;
        if (f->lastRow >= slab.top && f->firstRow < slab.bottom) {
          st.C = f;
          BuildScreenFacet(f, &st.screen, st.band);
          DepthRange(f, &st.cMin, &st.cMax);
          const std::int32_t firstRow = std::max(f->firstRow, slab.top);
          const std::int32_t lastRow = std::min(f->lastRow, slab.bottom - 1);
          CalcEdges(f, &st.screen);
          const Procedure p = transparent ? (first ? Procedure::kTransparentFirst : Procedure::kTransparentLater)
                                          : (first ? Procedure::kOpaqueFirst : Procedure::kOpaqueLater);
          more |= DrawFacet(st, p, firstRow, lastRow, number);
        }
      }
      PollHost(number);
    }
  }
  StatusComplete();
  return more;
}
