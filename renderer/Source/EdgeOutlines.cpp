// Outline edges: a group's wireframe, borders and silhouette as line facets.
#include <cstdint>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kTag = Atlas::MakeFourCC("CLCS");

// Edge flags.
constexpr std::uint32_t kEdgeMarked = 0x2000000;      // a facet with model flags uses it
// Records the first facet's state only; the second facet on the edge is compared against it.
constexpr std::uint32_t kEdgeFirstEdgeOn = 0x4000000;
constexpr std::uint32_t kEdgeClipped = 0x8000000;     // every facet on it had clipped vertices
constexpr std::uint32_t kEdgeShared = 0x10000000;
// Holds whether the first facet's walk along the edge (lower to higher address) equals its
// reversed flag, so one bit combines winding and facing.
constexpr std::uint32_t kEdgeDirection = 0x20000000;
constexpr std::uint32_t kEdgeSilhouette = 0x40000000;
constexpr std::uint32_t kEdgeOutline = 0x80000000u;

// What stays fixed while one facet's edges are entered; the table has one list head per coordinate
// of the group.
struct EdgeBuilder {
  GroupRec* group;
  const Facet* facet;
  EdgeTable* table;
  std::uint32_t nodes;
};

// Enters one facet side, either as a new node or by updating the node an earlier facet left. Both
// facets of an edge reach the same list whichever way they run along it, because the ends are
// ordered by address first.
void BuildEdge(EdgeBuilder* b, Coord* a, Coord* c) {
  if (UEAborted()) return;
  // Edges are keyed by address: the lower coordinate's list holds them.
  const bool forward = reinterpret_cast<std::uintptr_t>(c) >= reinterpret_cast<std::uintptr_t>(a);
  Coord* lower = forward ? a : c;
  Coord* higher = forward ? c : a;
  const Facet* f = b->facet;
  const bool clipped = FacetClippedCount(f) != 0, edgeOn = (f->flags & kFacetEdgeOn) != 0;
  const bool modelFlags = (f->flags & kFacetModelFlags) != 0, reversed = (f->flags & kFacetReversed) != 0;
  const std::uint32_t outline = b->group->outline.flags;
  EdgeNode** link = &b->table[GetIndexCoord(b->group, lower)];
  for (EdgeNode* n = *link; n; n = n->next) {
    link = &n->next;
    if (n->far != higher) continue;
    // One unclipped facet proves both ends unclipped, so the flag survives only if no such facet
    // turns up.
    if (!clipped) n->flags &= ~kEdgeClipped;
    if (modelFlags) n->flags |= kEdgeMarked;
    // Clearing the silhouette flag makes the edge take the border's colour and width. Without
    // borders wanted, a third facet is compared with the first like a second one.
    if ((n->flags & kEdgeShared) && (outline & kOutlineBorders)) {
      // Three or more facets on one edge.
      n->flags = (n->flags | kEdgeOutline) & ~kEdgeSilhouette;
      return;
    }
    n->flags |= kEdgeShared;
    const bool firstEdgeOn = (n->flags & kEdgeFirstEdgeOn) != 0, direction = (n->flags & kEdgeDirection) != 0;
    // Neighbours wound alike run along their edge in opposite directions. First facet forward, not
    // reversed: bit 0. A neighbour running backward, not reversed, gives 1, so no silhouette; if
    // it is reversed it gives 0, equal to the stored bit, and the facing changes here.
    if ((outline & kOutlineSilhouettes) && (firstEdgeOn != edgeOn || (forward == reversed) == direction))
      n->flags |= kEdgeSilhouette | kEdgeOutline;
    return;
  }
  auto* node = static_cast<EdgeNode*>(AllocateMemoryBlock(sizeof(EdgeNode)));
  if (!node) {
    UEMemoryError(kTag, 1, sizeof(EdgeNode), nullptr);
    return;
  }
  node->next = nullptr;
  node->far = higher;
  node->flags = (clipped ? kEdgeClipped : 0) | (edgeOn ? kEdgeFirstEdgeOn : 0) | (modelFlags ? kEdgeMarked : 0) |
                (forward == reversed ? kEdgeDirection : 0);
  *link = node;
  ++b->nodes;
}

// Appends the line facet of an edge of coordinate c.
void MakeLine(GroupRec* g, const EdgeNode* n, Coord* c) {
  // Zeroed room of the largest facet size, as the setters below may write behind the fixed part.
  alignas(Facet) unsigned char room[kMaxFacetSize] = {};
  auto* line = reinterpret_cast<Facet*>(room);
  line->flags = 1 | kFacetOutline;
  // Makes the empty-result test below apply; a line with count 0 skips that test.
  if (n->flags & kEdgeClipped) SetFacetClippedCount(line, 2);
  line->group = g;
  const bool direction = (n->flags & kEdgeDirection) != 0;
  // The line follows the first facet's own vertex order, or runs against it if that facet was
  // reversed.
  line->vertex[0] = direction ? n->far : c;
  line->vertex[1] = direction ? c : n->far;
  const GroupOutline& o = g->outline;
  float width = o.edgeWidth;
  line->color = o.edgeColour;
  // Tested before the outline flag, which silhouette edges carry too.
  if (n->flags & kEdgeSilhouette) {
    line->color = o.silhouetteColour;
    width = o.silhouetteWidth;
    line->flags |= kFacetExtendedEnds;
  } else if (n->flags & kEdgeOutline) {
    line->color = o.borderColour;
    width = o.borderWidth;
  }
  SetFacetHalfWidth(line, 2, width);
  SetFacetHalfWidth(line, 3, width);

  FrameCounters& counters = gRenderScene.counters;
  ScreenFacet s;
  BuildScreenFacet(line, &s, nullptr);
  if (FacetClippedCount(line) != 0) {
    if (s.count == 0) {
      ++counters.facetsClipped;
      return;
    }
    SetFacetClippedCount(line, static_cast<std::uint32_t>(s.clippedCount));
  }
  if (!CalcFacetExtents(line, &s, &line->firstRow, &line->lastRow)) {
    ++counters.facetsClipped;
    return;
  }
  LineDepthPlane(&s, line->depthPlane);
  line->flags &= ~kFacetReversed;
  if (!GetNewFacet(line)) return;
  ++counters.facetsKept;
  ++counters.facetsKeptByKind[1];
}

void ReleaseList(EdgeNode* n) {
  while (n) {
    EdgeNode* next = n->next;
    ReleaseMemoryBlock(n);
    n = next;
  }
}

}  // namespace

// Works in two passes: all facets enter their edges, then each coordinate's list is turned into
// lines. An edge's kind is known only once every facet has been seen.
void BuildEdgeOutlines(GroupRec* g) {
  if (g->coordCount == 0) return;
  const std::uint64_t tableBytes = std::uint64_t(g->coordCount) * sizeof(EdgeTable);
  auto* table = static_cast<EdgeTable*>(AllocateMemoryBlock(tableBytes));
  if (!table) {
    UEMemoryError(kTag, 7, static_cast<std::int64_t>(tableBytes), nullptr);
    return;
  }
  std::memset(table, 0, tableBytes);
  EdgeBuilder builder{g, nullptr, table, 0};
  const bool rayTraced = gRenderScene.RayTracingActive;
  {
    StageStatus status("Building edge list", "Facet", g->facetCount, 64);
    FacetCompactor facets(g);
    for (std::uint32_t i = 0; i < facets.Count() && !UEAborted(); ++i) {
      Facet* f = facets.Read(i);
      builder.facet = f;
      const std::uint32_t n = FacetVertexCount(f);
      // Facets with fewer than three vertices add no edges. A triangle gives 0-1, 1-2 and 2-0.
      if (n >= 3)
        for (std::uint32_t k = 0; k < n; ++k) BuildEdge(&builder, f->vertex[k], f->vertex[(k + 1) % n]);
      // Dropped only after its edges are entered, so a hidden facet still counts as a neighbour.
      if (!rayTraced && (f->flags & kFacetHidden)) {
        facets.Drop();
      } else {
        facets.Keep(f);
      }
      status.Poll(i);
    }
    facets.Finish();
  }
  const std::uint32_t wanted = g->outline.flags;
  if (!UEAborted()) {
    StageStatus status("Converting edge list", "Vertex", builder.nodes, 64);
    CoordWalk coords = WalkCoords(g);
    for (std::uint32_t i = 0; i < g->coordCount && !UEAborted(); ++i) {
      Coord* c = coords.At(i);
      for (EdgeNode* n = table[i]; n;) {
        // Still unshared after the first pass means a single facet uses the edge: an open border.
        if (!(n->flags & kEdgeShared) && (wanted & kOutlineBorders)) n->flags |= kEdgeOutline;
        if ((n->flags & kEdgeOutline) || ((wanted & kOutlineWireframe) && !(n->flags & kEdgeMarked)))
          MakeLine(g, n, c);
        EdgeNode* next = n->next;
        ReleaseMemoryBlock(n);
        n = next;
        // The head moves past each freed node, so the cleanup below never frees one twice.
        table[i] = n;
      }
      status.Poll(i);
    }
  }
  // Finds nodes only when an abort cut a pass short.
  for (std::uint32_t i = 0; i < g->coordCount; ++i) ReleaseList(table[i]);
  ReleaseMemoryBlock(table);
}
