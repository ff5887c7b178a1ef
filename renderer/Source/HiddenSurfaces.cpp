// The hidden-surface pass: the front facet of every subpixel of a slab, with
// depth peeling for transparent groups.  Each pair of facets is compared once
// (CalcPriority); the verdict stays in the link word of the facet that was
// there first, so only pairs that cut through each other pay a plane
// evaluation per subpixel.
//
// The slab's rows are dealt out in bands to the render threads, each walking
// every facet in order over its own rows.  A verdict depends on the pair
// alone (not on the subpixel nor the band), so a link overwritten by another
// band costs a comparison again and never changes a winner; no band writes a
// facet's flags, so every band sees the same facets waiting for the layer.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

// Link codes, from the point of view of the facet that holds the link.
enum : std::uintptr_t { kDrawnWins = 1, kHolderWins = 2, kCutThrough = 3 };

// The facet being drawn by one band.
struct PriorityState {
  Facet* C;
  double cMin, cMax;
  ScreenFacet screen;
  std::int32_t band[6];
  bool coplanar;
  bool hasFacets;
  ShadeContext* ctx;
};

// Links are shared by the bands: one word holds the other facet and the verdict.
std::uintptr_t LoadLink(const Facet* f) {
  return std::atomic_ref<std::uintptr_t>(const_cast<Facet*>(f)->link).load(std::memory_order_relaxed);
}
void StoreLink(Facet* f, std::uintptr_t link) {
  std::atomic_ref<std::uintptr_t>(f->link).store(link, std::memory_order_relaxed);
}
void MarkForNextLayer(Facet* f) {
  std::atomic_ref<std::uint32_t>(f->nextLayer).store(1, std::memory_order_relaxed);
}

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
  StoreLink(W, reinterpret_cast<std::uintptr_t>(C) | code);
  if (code == kCutThrough) return cutWinnerIsC ? C : W;
  return code == kDrawnWins ? C : W;
}

// Whether `holder`'s recorded verdict against C lets it stay in front at (x,
// y): 1 yes, 0 no, -1 no verdict.
int Verdict(const Facet* holder, const Facet* C, std::int32_t x, std::int32_t y) {
  const std::uintptr_t link = LoadLink(holder);
  if ((link & ~std::uintptr_t(3)) != reinterpret_cast<std::uintptr_t>(C)) return -1;
  switch (link & 3) {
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

// Draws C over its rows of the band; true when a later layer may hold something.
bool DrawFacet(PriorityState& st, Procedure procedure, std::int32_t firstRow, std::int32_t lastRow,
               std::uint32_t progress) {
  ShadeContext& ctx = *st.ctx;
  Facet* C = st.C;
  bool more = false, markC = false;
  const std::int32_t top = ctx.SubpixelRect.top, left = ctx.SubpixelRect.left;
  for (std::int32_t y = firstRow; y <= lastRow && !UEAborted(); ++y) {
    std::int32_t x0, x1;
    if (!SliceEdges(&st.screen, y, &x0, &x1)) continue;
    st.hasFacets = true;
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
          MarkForNextLayer(W);
          more = true;
        } else if (W->flags & kFacetTransparentGroup) {
          markC = true;
          more = true;
        }
      }
    }
    PollHost(progress);
  }
  if (markC) MarkForNextLayer(C);
  return more;
}

bool TakesPart(const GroupRec* g) { return (g->flags & kGroupHiddenSurface) != 0; }
bool Drawn(const Facet* f, bool first) { return !(f->flags & kFacetHidden) && (first || (f->flags & kFacetPending)); }
bool DrawnIn(const Facet* f, bool first, std::int32_t top, std::int32_t bottom) {
  return Drawn(f, first) && f->lastRow >= top && f->firstRow < bottom;
}

// The slab's rows in bands of `rows`: about four a thread, so a band of
// costly rows does not keep the others waiting, none thinner than 8 rows.
struct Bands {
  std::int32_t top, bottom, rows, count;
  Bands(const LRect& slab, std::int32_t threads) : top(slab.top), bottom(std::max(slab.bottom, slab.top)) {
    const std::int32_t height = bottom - top;
    rows = threads <= 1 ? std::max(height, 1) : std::max(8, (height + threads * 4 - 1) / (threads * 4));
    count = std::max((height + rows - 1) / rows, 1);
  }
  std::int32_t Top(std::int32_t b) const { return top + b * rows; }
  std::int32_t Bottom(std::int32_t b) const { return std::min(Top(b) + rows, bottom); }
  std::int32_t Of(std::int32_t row) const { return (std::clamp(row, top, bottom - 1) - top) / rows; }
};

struct BandEntry {
  GroupRec* group;
  Facet* facet;
};

// The facets of the groups that take part, in runs of up to a chunk: the
// pieces the walks around the bands share out among the threads.
struct FacetRun {
  GroupRec* group;
  unsigned char* first;
  std::uint32_t count;
  Facet* At(std::uint32_t k) const { return reinterpret_cast<Facet*>(first + std::size_t(k) * group->facetSize); }
};
// Calls visit(group, facet) for every facet of runs [from, to) that the
// pass draws in rows [top, bottom), in the pass's order.
template <typename Visit>
void ForEachDrawn(const std::vector<FacetRun>& runs, std::size_t from, std::size_t to, bool first, std::int32_t top,
                  std::int32_t bottom, Visit visit) {
  for (std::size_t r = from; r < to && !UEAborted(); ++r)
    for (std::uint32_t k = 0; k < runs[r].count; ++k) {
      Facet* f = runs[r].At(k);
      if (DrawnIn(f, first, top, bottom)) visit(runs[r].group, f);
    }
}

std::vector<FacetRun> FacetRuns() {
  std::vector<FacetRun> runs;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!TakesPart(g)) continue;
    FacetChunk* chunk = g->firstFacetChunk;
    for (std::uint32_t done = 0; done < g->facetCount; done += kChunkRecords, chunk = chunk->next)
      runs.push_back({g, reinterpret_cast<unsigned char*>(chunk) + kChunkHeaderSize,
                      std::min(kChunkRecords, g->facetCount - done)});
  }
  return runs;
}

// Each band's facets in the pass's order, in one budgeted block.  The runs
// are split in `parts` ranges walked at once: each counts its facets per
// band, and fills its share of every band's list after the ranges before it.
struct BandLists {
  std::uint64_t* start = nullptr;  // count + 1 offsets into entries
  BandEntry* entries = nullptr;
  void* block = nullptr;
  ~BandLists() { ReleaseMemoryBlock(block); }
  // False when the block cannot be had (the pass then runs as one band).
  bool Make(const Bands& bands, bool first, const std::vector<FacetRun>& runs, std::int32_t threads) {
    const std::size_t parts = std::min<std::size_t>(runs.size(), std::size_t(threads) * 4);
    const std::size_t B = std::size_t(bands.count);
    std::vector<std::uint64_t> at(parts * B, 0);  // per range and band: its count, then where it writes
    auto walk = [&](std::size_t part, auto visit) {
      ForEachDrawn(runs, runs.size() * part / parts, runs.size() * (part + 1) / parts, first, bands.top, bands.bottom,
                   [&](GroupRec* g, Facet* f) {
                     for (std::int32_t b = bands.Of(f->firstRow); b <= bands.Of(f->lastRow); ++b)
                       visit(at[part * B + std::size_t(b)], g, f);
                   });
    };
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (std::size_t part = 0; part < parts; ++part) walk(part, [](std::uint64_t& n, GroupRec*, Facet*) { ++n; });
    std::uint64_t total = 0;
    std::vector<std::uint64_t> offsets(B + 1, 0);
    for (std::size_t b = 0; b < B; ++b) {
      offsets[b] = total;
      for (std::size_t part = 0; part < parts; ++part) {
        const std::uint64_t n = at[part * B + b];
        at[part * B + b] = total;
        total += n;
      }
    }
    offsets[B] = total;
    const std::uint64_t offsetBytes = offsets.size() * sizeof(std::uint64_t);
    block = AllocateMemoryBlock(offsetBytes + total * sizeof(BandEntry));
    if (!block) return false;
    start = static_cast<std::uint64_t*>(block);
    entries = reinterpret_cast<BandEntry*>(static_cast<unsigned char*>(block) + offsetBytes);
    std::copy(offsets.begin(), offsets.end(), start);
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (std::size_t part = 0; part < parts; ++part)
      walk(part, [&](std::uint64_t& next, GroupRec* g, Facet* f) { entries[next++] = {g, f}; });
    return !UEAborted();
  }
};

struct BandOutcome {
  bool more = false;
  bool hasFacets = false;
};

// Rows [top, bottom) of the slab: the band's facets (visited by `each`) drawn
// in order over them.  `progress(k)` is the status figure after k facets.
template <typename Each, typename Progress>
BandOutcome HideBand(ShadeContext& ctx, bool first, std::int32_t top, std::int32_t bottom, Each each,
                     Progress progress) {
  const LRect& slab = ctx.SubpixelRect;
  PriorityState st;
  st.ctx = &ctx;
  st.hasFacets = false;
  const std::int32_t band[6] = {top, slab.left, bottom, slab.right, slab.width, bottom - top};
  std::copy(band, band + 6, st.band);
  const bool master = omp_get_thread_num() == 0;
  BandOutcome out;
  std::uint32_t number = 0;
  each([&](GroupRec* g, Facet* f) {
    if (UEAborted()) return;
    ++number;
    const bool transparent = (g->flags & kGroupTransparent) != 0;
    st.coplanar = (g->flags & kGroupCoplanarRule) != 0;
    st.C = f;
    BuildScreenFacet(f, &st.screen, st.band);
    DepthRange(f, &st.cMin, &st.cMax);
    const std::int32_t firstRow = std::max(f->firstRow, top);
    const std::int32_t lastRow = std::min(f->lastRow, bottom - 1);
    CalcEdges(f, &st.screen);
    const Procedure p = transparent ? (first ? Procedure::kTransparentFirst : Procedure::kTransparentLater)
                                    : (first ? Procedure::kOpaqueFirst : Procedure::kOpaqueLater);
    const std::uint32_t figure = master ? progress(number) : 0;
    out.more |= DrawFacet(st, p, firstRow, lastRow, figure);
    if (master) PollHost(figure);
  });
  out.hasFacets = st.hasFacets;
  return out;
}

// After the bands: a drawn facet waits for the next layer only when a band
// marked it, as if each had been drawn and marked in turn.
void CarryMarks(bool first, const std::vector<FacetRun>& runs, std::int32_t threads) {
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
  for (std::size_t r = 0; r < runs.size(); ++r)
    for (std::uint32_t k = 0; k < runs[r].count; ++k) {
      Facet* f = runs[r].At(k);
      if (Drawn(f, first)) f->flags &= ~kFacetPending;
      if (f->nextLayer) f->flags |= kFacetPending;
      f->nextLayer = 0;
    }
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
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
  const std::vector<FacetRun> runs = FacetRuns();
  Bands bands(slab, threads);
  BandLists lists;
  if (bands.count > 1 && !lists.Make(bands, first, runs, threads)) {
    if (UEAborted()) {
      StatusComplete();
      return false;
    }
    bands = Bands(slab, 1);
  }
  std::vector<BandOutcome> outcomes(static_cast<std::size_t>(bands.count));
  if (bands.count == 1) {
    // One walk over the facets, counted as the status counts them.
    outcomes[0] = HideBand(
        ctx, first, bands.top, bands.bottom,
        [&](auto visit) { ForEachDrawn(runs, 0, runs.size(), first, bands.top, bands.bottom, visit); },
        [](std::uint32_t k) { return k; });
  } else {
    const double perEntry = double(total) / double(std::max<std::uint64_t>(lists.start[bands.count], 1));
    std::atomic<std::uint64_t> entriesDone{0};
    // The whole team even with fewer bands (see InPlaceRows).
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (std::int32_t b = 0; b < bands.count; ++b) {
      const BandEntry* from = lists.entries + lists.start[b];
      const BandEntry* to = lists.entries + lists.start[b + 1];
      outcomes[std::size_t(b)] = HideBand(
          ctx, first, bands.Top(b), bands.Bottom(b),
          [&](auto visit) {
            for (const BandEntry* e = from; e < to; ++e) visit(e->group, e->facet);
          },
          [&](std::uint32_t k) {
            return static_cast<std::uint32_t>(double(entriesDone.load(std::memory_order_relaxed) + k) * perEntry);
          });
      entriesDone.fetch_add(std::uint64_t(to - from), std::memory_order_relaxed);
    }
  }
  CarryMarks(first, runs, threads);
  bool more = false;
  for (const BandOutcome& o : outcomes) {
    more |= o.more;
    if (o.hasFacets) ctx.HasFacets = true;
  }
  StatusComplete();
  return more;
}
