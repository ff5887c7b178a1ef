// Group finishing and the rebuild of model plug-in groups.
#include "renderer/Source/GroupFinish.h"

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/FactReader.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/VertexProcessing.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kGroupTag = Atlas::MakeFourCC("GRPR");
constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");
constexpr std::uint32_t kDisplaced = 0x20000000;  // mapFlags: a displacement map or shader
constexpr std::uint32_t kStoresColours = 0x10000000;
constexpr std::uint32_t kStoresBlur = 0x80000000u;

bool IsChild(const GroupRec* g) { return (g->flags & kGroupPluginChild) != 0; }

void Remove(GroupRec* g) {
  DeleteGroup(g);
  ++gRenderScene.counters.groupsRemoved;
}

// The facet stages; the group leaves the frame when none of its facets is left.
void Project(GroupRec* g) {
  void (*const stages[])(GroupRec*) = {ClipFacets, CalcPerspective, CalcSurfaces, BuildEdgeOutlines};
  for (int i = 0; i < 4 && g->facetCount > 0; ++i) {
    if (i == 3 && !(g->flags & kGroupOutlines)) break;
    stages[i](g);
    if (UEAborted()) return;
  }
  if (g->facetCount == 0) {
    Remove(g);
    return;
  }
  FrameCounters& c = gRenderScene.counters;
  c.coordTotal += g->coordCount;
  c.coordsProjected += g->coordCount;
  if (g->samplingGrid != gRenderScene.SubsampleCount) ++c.reducedGridGroups;
  if (g->flags & kStoresColours) ++c.vertexColourGroups;
  if (g->flags & kGroupTransparent) ++c.transparentGroups;
  c.facetTotal += g->facetCount;
}

// The end of a rebuild: the copy is projected, kept or removed.
void FinishCopy(GroupRec* c) {
  if (c->facetCount == 0) {
    if (!IsChild(c)) Remove(c);
  } else if (IsChild(c) || (c->mapFlags & kDisplaced)) {
    return;
  } else if (c->flags & kGroupPrepare) {
    Project(c);
  } else {
    Remove(c);
  }
}

// Gives the copy the coordinates of the group it replaces.
void TakeCoordinates(GroupRec* g, GroupRec* c) {
  c->coordCount = g->coordCount;
  c->firstCoordChunk = g->firstCoordChunk;
  c->lastCoordChunk = g->lastCoordChunk;
  c->coordIndex = g->coordIndex;
  c->coordChunkTable = g->coordChunkTable;
  g->firstCoordChunk = g->lastCoordChunk = nullptr;
  g->coordIndex = nullptr;
  g->coordChunkTable = nullptr;
  g->bakedData = nullptr;
}

bool BlurCoordinates(GroupRec* g, GroupRec* c) {
  if (!(c->flags & kStoresBlur) || IsChild(c)) return true;
  if (!StageReady(BlurPluginVertex)) {
    UEInternalError(kControlTag, 51, 0, nullptr);
    return false;
  }
  CoordWalk walk = WalkCoords(c);
  for (std::uint32_t i = 0; i < c->coordCount && !UEAborted(); ++i) {
    BlurPluginVertex(g, c, walk.At(i));
    HostProgressCheckpoint();
  }
  return !UEAborted();
}

void CopyFacets(GroupRec* g, GroupRec* c) {
  if (!StageReady(BreakFacet, PointBlurFacet)) {
    UEInternalError(kControlTag, 51, 0, nullptr);
    return;
  }
  const bool streaks = (c->flags & kGroupVertexBlur) && !IsChild(c);
  // The template holds the largest facet record; a smaller stride fills
  // only its head (reading a whole template's bytes would run past the last
  // record of a chunk).
  alignas(Facet) unsigned char bytes[kMaxFacetSize];
  auto* facet = reinterpret_cast<Facet*>(bytes);
  const std::uint32_t stride = std::min(g->facetSize, kMaxFacetSize);
  FacetWalk walk = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount && !UEAborted(); ++i) {
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(bytes, walk.At(i), stride);
    std::int32_t corners = static_cast<std::int32_t>(FacetVertexCount(facet));
    if (streaks) PointBlurFacet(c, facet, &corners, &facet->color);
    BreakFacet(c, facet, corners, 0);
    HostProgressCheckpoint();
  }
}

}  // namespace

void ProjectGroup(GroupRec* g) {
  if (!UEAborted()) Project(g);
}

void FinishGroup(GroupRec* g) {
  SetupGroup(g, false);
  if (UEAborted()) return;
  if (g->facetCount == 0) {
    if (!IsChild(g)) Remove(g);
  } else if (IsChild(g) || (g->mapFlags & kDisplaced)) {
    return;  // finished with its plug-in group, or by the frame set-up after displacement
  } else if (g->flags & kGroupPrepare) {
    Project(g);
  } else {
    Remove(g);
  }
}

void CopyGroup(GroupRec* g) {
  GroupRec* c = (g->flags & kGroupPrepare) && g->facetCount > 0 ? InitGroup(-1, g, false) : nullptr;
  if (!c) {
    DeleteGroup(g);
    return;
  }
  if (g->flags & kStoresColours) c->flags |= 0x2000000;
  if (g->flags & kGroupStoresNormals) c->flags |= 0x4000000;
  SetupGroup(c, false);
  if (!UEAborted() && c->coordSize > g->coordSize) {
    UEInternalError(kGroupTag, 18, static_cast<std::int32_t>(c->coordSize - g->coordSize), nullptr);
  } else if (!UEAborted() && c->coordSize < g->coordSize) {
    PackGroupCoordinates(g, c);
    // The records stay at the old spacing: chunks are sized by it too, so
    // coordinates appended later (streaks) fit their slots.
    SetRecordSizes(c, c->facetSize, g->coordSize);
  }
  if (!UEAborted()) {
    TakeCoordinates(g, c);
    if (BlurCoordinates(g, c)) CopyFacets(g, c);
  }
  SetupGroup(c, false);
  FinishCopy(c);
  DeleteGroup(g);
}

void PackGroupCoordinates(GroupRec* s, GroupRec* t) {
  if (s->coordCount == 0) return;
  struct Section {
    std::uint32_t from, length, to, room;
  };
  auto sections = [](const GroupRec* g, std::uint32_t out[8]) {
    const std::uint32_t bounds[8] = {g->normalOffset,  g->colorOffset,   g->textureOffset[0], g->textureOffset[1],
                                     g->bumpOffset[0], g->bumpOffset[1], g->blurOffset,       g->coordSize};
    std::copy(bounds, bounds + 8, out);
  };
  std::uint32_t a[8], b[8];
  sections(s, a);
  sections(t, b);
  Section moves[7];
  for (int k = 0; k < 7; ++k) moves[k] = {a[k], a[k + 1] - a[k], b[k], b[k + 1] - b[k]};
  CoordWalk walk = WalkCoords(s);
  for (std::uint32_t i = 0; i < s->coordCount && !UEAborted(); ++i) {
    auto* record = reinterpret_cast<unsigned char*>(walk.At(i));
    for (const Section& m : moves)
      if (m.length > 0 && m.room > 0) std::memmove(record + m.to, record + m.from, std::min(m.length, m.room));
    if (i % 1000 == 0) HostProgressCheckpoint();
  }
}
