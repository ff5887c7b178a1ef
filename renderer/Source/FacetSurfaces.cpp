// The screen-space facet stage: clipping, rows, depth planes, orientation
// and face culling.
#include <algorithm>
#include <cmath>

#include "renderer/Source/FacetBlocks.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"

namespace {

// Turns projected facets into screen polygons, finds the rows and depth plane of each, and decides
// which are hidden or dropped. CalcSurfaces gives CompactFacetsInBlocks two callbacks: the first
// works on one facet and returns its outcome as bits, the second turns those bits into frame
// counters and a keep-or-drop answer. Polygons get their plane and orientation from PolygonPlane,
// points and lines get a plane from LineDepthPlane. The coordinates must already be in screen
// space.
constexpr double kEdgeOn = static_cast<double>(9.999999717180685e-10f);

// The depth plane a x + b y + c through the polygon's screen vertices;
// false when the polygon is seen edge-on.  When its first three vertices
// are collinear on screen but the polygon is not, the whole polygon's
// normal stands in, the plane then passing through the vertices' mean.
bool PolygonPlane(const ScreenFacet* s, double plane[3], bool* reversed) {
  double n[3];
  const double* through = s->point[1];
  double mean[3] = {0, 0, 0};
  // Captures the normal by reference, so the same test serves again after the normal is replaced.
  // The zero check comes first to avoid 0/0; the ratio is the cosine between the normal and the
  // depth axis.
  auto edgeOn = [&n] {
    const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    return squared == 0 || std::abs(n[2]) / std::sqrt(squared) < kEdgeOn;
  };
  CrossNormal(s->point[0], s->point[1], s->point[2], n);
  // With three vertices the polygon's normal would be the same cross product, so only larger
  // polygons get a second try.
  if (edgeOn() && s->count > 3) {
    PolygonNormal(s->point, s->count, n);
    for (int i = 0; i < s->count; ++i)
      for (int k = 0; k < 3; ++k) mean[k] += s->point[i][k] / s->count;
    through = mean;
  }
  if (edgeOn()) return false;
  // Solves the plane equation for depth. Normal (2, 0, 4) through (10, 0, 7) gives a = -0.5 and c
  // = 12, hence depth 7 at x = 10.
  plane[0] = -n[0] / n[2];
  plane[1] = -n[1] / n[2];
  plane[2] = through[2] - plane[0] * through[0] - plane[1] * through[1];
  *reversed = n[2] < 0;
  return true;
}

// Counts a facet that stays in the frame.
void CountKept(const Facet* f) {
  FrameCounters& c = gRenderScene.counters;
  ++c.facetsKept;
  // Indexed by the facet's own vertex count less one, not by the count after clipping.
  ++c.facetsKeptByKind[f->flags & kFacetVertexMask];
}

}  // namespace

void LineDepthPlane(const ScreenFacet* s, double plane[3]) {
  const double* p0 = s->point[0];
  if (s->count == 1) {
    plane[0] = plane[1] = 0;
    plane[2] = p0[2];
    return;
  }
  const double* p1 = s->point[1];
  const double dx = p1[0] - p0[0], dy = p1[1] - p0[1];
  // Ends less than 0.01 apart would give an unusable slope, so the depth is constant at the
  // smaller of the two.
  if (dx * dx + dy * dy < static_cast<double>(1e-4f)) {
    plane[0] = plane[1] = 0;
    plane[2] = std::min(p0[2], p1[2]);
  } else if (dx * dx > dy * dy) {
    // Depth varies along the longer axis only, yet matches at both ends: (0, 0, 10) to (8, 2, 14)
    // gives a = 0.5 and c = 10. Equal extents take the other branch, where dy cannot be zero.
    plane[0] = (p1[2] - p0[2]) / dx;
    plane[1] = 0;
    plane[2] = p0[2] - plane[0] * p0[0];
  } else {
    plane[0] = 0;
    plane[1] = (p1[2] - p0[2]) / dy;
    plane[2] = p1[2] - plane[1] * p1[1];
  }
}

void CalcSurfaces(GroupRec* g) {
  RenderScene& scene = gRenderScene;
  FrameCounters& counters = scene.counters;
  const bool keepHidden = (g->flags & kGroupOutlines) != 0;
  const std::int32_t side = g->cullSide;
  StageStatus status("Calculating Surfaces", "Facet", g->facetCount, 64);
  enum : std::uint8_t { kKept = 1, kClipped = 2, kCulled = 4 };
  const bool transparent = (g->flags & kGroupTransparent) != 0;
  CompactFacetsInBlocks(
      g, status,
      [=](Facet* f) {
        std::uint8_t word = 0;
        if (transparent) f->flags |= kFacetTransparentGroup;
        // Returns no bits, so an already hidden facet is not counted as clipped or culled again,
        // and it stays only when the frame ray traces.
        if (f->flags & kFacetHidden) return word;
        ScreenFacet s;
        BuildScreenFacet(f, &s, nullptr);
        bool planeMade = false, reversed = false;
        if (FacetClippedCount(f) != 0 && s.count == 0) {
          // Nothing left in front of the clip planes.
          f->flags |= kFacetHidden;
          f->firstRow = kNoRow;
          f->lastRow = kNoLastRow;
          return std::uint8_t(kClipped);
        }
        if (FacetClippedCount(f) != 0) SetFacetClippedCount(f, static_cast<std::uint32_t>(s.clippedCount));
        if (keepHidden && s.count >= 3) {
          // Outlined groups keep what they hide, so the plane comes first.
          word = kKept;
          if (!PolygonPlane(&s, f->depthPlane, &reversed)) {
            f->flags |= kFacetHidden | kFacetEdgeOn;
            word |= kCulled;
          } else if (!CalcFacetExtents(f, &s, &f->firstRow, &f->lastRow)) {
            f->flags |= kFacetHidden;
            word |= kClipped;
          } else {
            planeMade = true;
          }
        } else if (!CalcFacetExtents(f, &s, &f->firstRow, &f->lastRow)) {
          f->flags |= kFacetHidden;
          word = std::uint8_t(kClipped | (keepHidden ? kKept : 0));
        } else if (s.count <= 2) {
          // Points and lines have no facing: reversed stays false and the culling test below skips
          // them.
          LineDepthPlane(&s, f->depthPlane);
          planeMade = true;
        } else if (PolygonPlane(&s, f->depthPlane, &reversed)) {
          planeMade = true;
        } else {
          f->flags |= kFacetHidden | kFacetEdgeOn;
          word = std::uint8_t(kCulled | (keepHidden ? kKept : 0));
        }
        if (planeMade) {
          // Sets or clears the bit, so no earlier orientation survives.
          f->flags = reversed ? f->flags | kFacetReversed : f->flags & ~kFacetReversed;
          word = kKept;
          // Side 2 hides reversed polygons, side 1 the others, and any other value hides neither.
          // Screen triangle (0,0), (4,0), (0,4) has normal z = 16, so it is not reversed and side
          // 1 hides it.
          if (s.count >= 3 && ((side == 2 && reversed) || (side == 1 && !reversed))) {
            f->flags |= kFacetHidden;
            word = std::uint8_t(kCulled | (keepHidden ? kKept : 0));
          }
        }
        return word;
      },
      [&](Facet* f, std::uint8_t word) {
        if (word & kClipped) ++counters.facetsClipped;
        if (word & kCulled) ++counters.facetsCulled;
        // Ray tracing keeps every facet, hidden ones included, and counts them all as kept.
        // Otherwise a hidden facet retained for outlines stays in the list but out of that count.
        if (!(word & kKept) && !scene.RayTracingActive) return false;
        if (!(f->flags & kFacetHidden) || scene.RayTracingActive) CountKept(f);
        return true;
      });
}
