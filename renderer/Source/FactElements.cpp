// The elements of a group's 'ELEM' chunks: facets, complex polygons and hair
// strands, and the shaping of each facet as the group asks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/BumpRoutines.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FactReader.h"
#include "renderer/Source/FactReading.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/VertexProcessing.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

bool OutlineMode(const GroupRec* g) { return (g->flags & kGroupWireframe) && !(g->flags & kGroupPluginChild); }

// The attribute record's first colour; opaque white without one.
ARGB GroupColour(const GroupRec* g) {
  return g->overrides ? g->overrides->attributes.colour2 : ARGB{255, 255, 255, 255};
}

void SetCorners(Facet* f, std::uint32_t corners) { f->flags = (f->flags & ~kFacetVertexMask) | (corners - 1); }

void HandOver(FacetTemplate* t) { GetNewFacet(&t->facet); }

FacetTemplate* Template(Facet* f) { return reinterpret_cast<FacetTemplate*>(f); }

// BreakFacet with the quadrilateral's flatness known (`planar` 0 or 1) or
// still to be found (-1).
void Break(GroupRec* g, Facet* facet, std::int32_t corners, std::int32_t split, std::int8_t planar) {
  FacetTemplate* t = Template(facet);
  Facet& f = t->facet;
  f.group = g;
  if (g->flags & kGroupForcedSplit) split = 2;
  if (corners < 3) {
    SetCorners(&f, corners);
    HandOver(t);
    return;
  }
  if (OutlineMode(g)) {
    for (std::int32_t i = 0; i < corners; ++i) {
      FacetTemplate edge = *t;
      SetCorners(&edge.facet, 2);
      edge.facet.vertex[0] = f.vertex[i];
      edge.facet.vertex[1] = f.vertex[(i + 1) % corners];
      SetFacetHalfWidth(&edge.facet, 2, g->wireHalfWidth);
      SetFacetHalfWidth(&edge.facet, 3, g->wireHalfWidth);
      HandOver(&edge);
    }
    return;
  }
  if (corners == 4) {
    auto flat = [&] { return planar >= 0 ? planar != 0 : PlanarQuad(&f); };
    const bool cut = split == 1 || split == 2 || (gRenderScene.RayTracingActive && !flat());
    if (!cut) {
      SetCorners(&f, 4);
      HandOver(t);
      return;
    }
    FacetTemplate second = *t;
    SetCorners(&second.facet, 3);
    second.facet.vertex[0] = f.vertex[2];
    second.facet.vertex[1] = f.vertex[3];
    second.facet.vertex[2] = f.vertex[0];
    second.facet.vertex[3] = split == 2 ? nullptr : f.vertex[1];
    HandOver(&second);
    SetCorners(&f, 3);
    if (split == 2) f.vertex[3] = nullptr;
    HandOver(t);
    ++gRenderScene.counters.quadsSplit;
    return;
  }
  SetCorners(&f, 3);
  f.vertex[3] = nullptr;
  HandOver(t);
}

// A two-corner facet of the template's group from corner a to corner b.
void AddEdge(const FacetTemplate* t, Coord* a, Coord* b, float widthA, float widthB) {
  FacetTemplate edge = *t;
  edge.facet.vertex[0] = a;
  edge.facet.vertex[1] = b;
  SetFacetHalfWidth(&edge.facet, 2, widthA);
  SetFacetHalfWidth(&edge.facet, 3, widthB);
  BreakFacet(edge.facet.group, &edge.facet, 2, 0);
}

// Reads an index of w bytes, big-endian; 0 is no vertex.
std::uint32_t ReadIndex(UFFileRec* stream, int w) { return ReadNum(stream, w); }
std::uint32_t LoadIndex(const unsigned char* p, int w) {
  std::uint32_t v = 0;
  for (int b = 0; b < w; ++b) v = v << 8 | p[b];
  return v;
}

// An element whose declared length is too short for its fixed part, or runs
// past its 'ELEM' chunk, is refused: nothing of it is read.
bool LengthFits(std::int64_t length, std::int64_t fixed, std::int64_t left, UFFileRec* stream) {
  if (length >= fixed && length <= left) return true;
  UEInternalError(kFactTag, 14, static_cast<std::int32_t>(std::clamp<std::int64_t>(length, INT32_MIN, INT32_MAX)),
                  stream);
  return false;
}

struct ElementState {
  UFFileRec* stream;
  GroupRec* group;
  std::int64_t end;       // stream position after the chunk
  int width;              // index width
  bool outline, hair;
  std::int64_t pending;   // facets still belonging to the last complex polygon
  std::uint32_t serial;   // complex polygons read
  std::int64_t oneByOneUntil = 0;  // where batches may start again after one stopped early
};

// The corners of a plain facet element with these indices, or -1 with
// `bad` set to an index past the group's vertices.
std::int32_t CornersOf(const GroupRec* g, const std::uint32_t index[4], std::uint32_t* bad) {
  for (int k = 0; k < 4; ++k)
    if (index[k] > g->coordCount) {
      *bad = index[k];
      return -1;
    }
  for (std::int32_t k = 0; k < 4; ++k)
    if (index[k] == 0) return k;
  return 4;
}

// The vertices of a plain facet element's first `corners` indices.
void VerticesOf(GroupRec* g, const std::uint32_t index[4], std::int32_t corners, Coord* vertex[4]) {
  for (std::int32_t k = 0; k < corners; ++k) vertex[k] = GetCoordIndex(g, index[k] - 1);
}

// The facet of a plain facet element of `corners` > 0 corners, its element's
// colour already in it: its group, the group's colour when it colours all,
// its vertices and a line's or point's widths.
void ShapeFacet(GroupRec* g, Coord* const vertex[4], std::int32_t corners, Facet& f) {
  f.group = g;
  if (g->flags & kGroupColourAll) f.color = GroupColour(g);
  for (std::int32_t k = 0; k < corners; ++k) f.vertex[k] = vertex[k];
  if (corners <= 2) {
    SetFacetHalfWidth(&f, 2, g->wireHalfWidth);
    SetFacetHalfWidth(&f, 3, g->wireHalfWidth);
  }
}

void ReadFacetElement(ElementState& s, std::uint32_t splitMode) {
  GroupRec* g = s.group;
  const std::int64_t size = 4 + 4 * s.width;
  if (!LengthFits(size, size, s.end - GetInFilePos(s.stream), s.stream)) return;
  if (s.outline && s.pending > 0) {
    SkipBytes(s.stream, size);
    --s.pending;
    return;
  }
  FacetTemplate t{};
  t.facet.group = g;
  ReadBlock(s.stream, &t.facet.color, 4);
  std::uint32_t index[4];
  for (std::uint32_t& i : index) i = ReadIndex(s.stream, s.width);
  if (UEAborted()) return;
  std::uint32_t bad = 0;
  std::int32_t corners = CornersOf(g, index, &bad);
  if (corners < 0) {
    UEInternalError(kFactTag, 7, static_cast<std::int32_t>(bad), s.stream);
    return;
  }
  const bool inPolygon = s.pending > 0;
  if (s.pending > 0) --s.pending;
  if (corners == 0) return;
  Coord* vertex[4] = {};
  VerticesOf(g, index, corners, vertex);
  ShapeFacet(g, vertex, corners, t.facet);
  if ((g->flags & kGroupVertexBlur) && !(g->flags & kGroupPluginChild)) PointBlurFacet(g, &t.facet, &corners, &t.facet.color);
  if (inPolygon && corners >= 3) {
    const std::uint32_t low = s.serial & 0xFFFF;
    t.facet.flags |= (low ? low : 0xFFFFu) << 16;
  }
  BreakFacet(g, &t.facet, corners, static_cast<std::int32_t>(splitMode));
}

// Plain facet elements are read a batch at a time: their bytes taken off
// the stream at once, decoded, their vertices found and their
// quadrilaterals tested on the render threads, then shaped and handed over
// in the file's order, as one by one.  Batches are large: each wakes the team.
constexpr std::int64_t kFacetBatch = 65536;
constexpr std::int64_t kFewestBatched = 4096;  // fewer are not worth waking the team

struct DecodedFacet {
  ARGB colour;
  std::int8_t corners;  // -1: left to the element loop
  std::int8_t split;
  std::int8_t planar;   // as Break takes it
  Coord* vertex[4];
};

// The plain facet element at p, as ReadFacetElement reads it; corners -1 for
// another kind of element or an index past the vertices, whose error the
// element loop reports.
void DecodeFacet(GroupRec* g, const unsigned char* p, int width, DecodedFacet& d) {
  d = DecodedFacet{};
  d.corners = -1;
  d.planar = -1;
  if (p[1] != 0) return;
  d.split = static_cast<std::int8_t>(p[0] & 3);
  std::memcpy(&d.colour, p + 2, 4);
  std::uint32_t index[4];
  for (int k = 0; k < 4; ++k) index[k] = LoadIndex(p + 6 + k * width, width);
  std::uint32_t bad = 0;
  const std::int32_t corners = CornersOf(g, index, &bad);
  d.corners = static_cast<std::int8_t>(corners);
  if (corners <= 0) return;
  VerticesOf(g, index, corners, d.vertex);
  const bool forced = (g->flags & kGroupForcedSplit) != 0;
  if (corners == 4 && d.split == 0 && !forced && gRenderScene.RayTracingActive) {
    Facet quad{};
    std::copy(d.vertex, d.vertex + 4, quad.vertex);
    d.planar = PlanarQuad(&quad) ? 1 : 0;
  }
}

// The elements of a batch, at most n, whose two buffers the budget holds
// now beside every facet the batch may add (a cut quadrilateral makes two):
// a read that fits one by one fits batched; 0 when fewer than are worth it.
std::int64_t BatchTheBudgetHolds(const GroupRec* g, std::int64_t n, std::int64_t size) {
  const std::uint64_t free = MaxFreeSize();
  const auto chunks = [](std::uint64_t facets) { return (facets + kChunkRecords - 1) / kChunkRecords; };
  for (; n >= kFewestBatched; n /= 2) {
    const std::uint64_t added = chunks(g->facetCount + 2 * std::uint64_t(n)) - chunks(g->facetCount);
    const std::uint64_t need = GetAllocationSize(std::uint64_t(n * size)) +
                               GetAllocationSize(std::uint64_t(n) * sizeof(DecodedFacet)) +
                               added * GetAllocationSize(g->facetChunkBytes);
    if (need <= free) return n;
  }
  return 0;
}

// A batch's element bytes and their decoding, charged to the budget like
// the rest of the job's memory; both null when either cannot be had.
struct BatchBuffers {
  BatchBuffers(std::int64_t n, std::int64_t size)
      : bytes(static_cast<unsigned char*>(AllocateMemoryBlock(std::uint64_t(n * size)))),
        decoded(static_cast<DecodedFacet*>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(DecodedFacet)))) {
    if (bytes && decoded) return;
    ReleaseMemoryBlock(bytes);
    ReleaseMemoryBlock(decoded);
    bytes = nullptr;
    decoded = nullptr;
  }
  ~BatchBuffers() {
    ReleaseMemoryBlock(bytes);
    ReleaseMemoryBlock(decoded);
  }
  BatchBuffers(const BatchBuffers&) = delete;
  BatchBuffers& operator=(const BatchBuffers&) = delete;
  unsigned char* bytes;
  DecodedFacet* decoded;
};

// Reads plain facets from the stream's position in whole batches; stops
// before an element the batch leaves to the element loop, or when fewer
// than a batch's worth are left.  Only for a group whose facets need nothing
// but their own element: no outline, no point blur, no complex polygon's.
void ReadFacetBatches(ElementState& s, StageStatus& status, std::int64_t start) {
  GroupRec* g = s.group;
  const std::int32_t team = RendererPreferences().threadCount;
  if (team <= 1 || s.pending > 0 || s.outline || ((g->flags & kGroupVertexBlur) && !(g->flags & kGroupPluginChild)))
    return;
  const std::int64_t size = 6 + 4 * std::int64_t(s.width);
  // Only bytes the file holds are taken: a short file is the element loop's to report.
  auto count = [&] {
    const std::int64_t at = GetInFilePos(s.stream);
    if (at < s.oneByOneUntil) return std::int64_t(0);
    return std::min(kFacetBatch, (std::min(s.end, GetInFileSize(s.stream)) - at) / size);
  };
  if (count() < kFewestBatched) return;
  // The vertex index is built here, once: the team only reads it.
  if (!GetCoordIndex(g, g->coordCount - 1)) return;
  for (std::int64_t n; !UEAborted() && (n = BatchTheBudgetHolds(g, count(), size)) >= kFewestBatched;) {
    const std::int64_t at = GetInFilePos(s.stream);
    status.Poll(static_cast<std::uint32_t>(at - start));
    const BatchBuffers buffers(n, size);
    if (!buffers.decoded) return;
    ReadBlock(s.stream, buffers.bytes, std::uint64_t(n * size));
    if (UEAborted()) return;
    unsigned char* bytes = buffers.bytes;
    DecodedFacet* decoded = buffers.decoded;
#pragma omp parallel for schedule(static) num_threads(team)
    for (std::int64_t k = 0; k < n; ++k) DecodeFacet(g, bytes + k * size, s.width, decoded[k]);
    std::int64_t taken = 0;
    for (; taken < n && decoded[taken].corners >= 0 && !UEAborted(); ++taken) {
      const DecodedFacet& d = decoded[taken];
      if (d.corners <= 0) continue;
      FacetTemplate t{};
      t.facet.color = d.colour;
      ShapeFacet(g, d.vertex, d.corners, t.facet);
      Break(g, &t.facet, d.corners, d.split, d.planar);
    }
    if (UEAborted()) return;
    if (taken < n) {
      // The elements after one the batch leaves go one by one for a while:
      // a mixed chunk would otherwise decode a batch per element.
      SetInFilePos(s.stream, at + taken * size);
      s.oneByOneUntil = at + (taken + kFacetBatch) * size;
      return;
    }
  }
}

void ReadPolygonElement(ElementState& s, bool closed) {
  GroupRec* g = s.group;
  const std::int64_t length = ReadLong(s.stream);
  if (UEAborted() || !LengthFits(length, 8, s.end - GetInFilePos(s.stream), s.stream)) return;
  if (!closed && !s.outline) {
    SkipBytes(s.stream, length);
    return;
  }
  FacetTemplate t{};
  t.facet.group = g;
  ReadBlock(s.stream, &t.facet.color, 4);
  const std::int32_t count = ReadLong(s.stream);
  if (UEAborted()) return;
  ++s.serial;
  ++gRenderScene.counters.complexPolygons;
  float width = g->wireHalfWidth;
  bool drawn = true;
  if (s.outline) {
    if (g->flags & kGroupColourAll) t.facet.color = GroupColour(g);
  } else if (g->outline.flags & kOutlineWireframe) {
    t.facet.color = g->outline.edgeColour;
    width = g->outline.edgeWidth;
  } else {
    drawn = false;
  }
  SetFacetHalfWidth(&t.facet, 2, width);
  SetFacetHalfWidth(&t.facet, 3, width);
  if (drawn) {
    ReadComplexPolygon(s.stream, &t.facet, length, s.width, closed);
  } else {
    SkipBytes(s.stream, length - 8);
  }
  s.pending = count;
}

void ReadHairElement(ElementState& s) {
  GroupRec* g = s.group;
  const std::int64_t length = ReadLong(s.stream);
  if (UEAborted() || !LengthFits(length, 8, s.end - GetInFilePos(s.stream), s.stream)) return;
  if (!s.hair) {
    SkipBytes(s.stream, length);
    return;
  }
  FacetTemplate t{};
  t.facet.group = g;
  ReadBlock(s.stream, &t.facet.color, 4);
  if (g->flags & kGroupColourAll) t.facet.color = GroupColour(g);
  const std::int64_t points = (length - 8) / (s.width + 4);
  Coord* previous = nullptr;
  float previousWidth = 0;
  std::int64_t read = 0;
  for (; read < points && !UEAborted(); ++read) {
    const std::uint32_t index = ReadIndex(s.stream, s.width);
    float width = ReadReal(s.stream);
    if (UEAborted()) return;
    if (index == 0 || index > g->coordCount) {
      UEInternalError(kFactTag, 12, static_cast<std::int32_t>(index), s.stream);
      return;
    }
    if (width <= 0) width = g->wireHalfWidth;
    Coord* current = GetCoordIndex(g, index - 1);
    if (previous) AddEdge(&t, previous, current, previousWidth, width);
    previous = current;
    previousWidth = width;
  }
  // The element ends L bytes after its length field, whichever way it is read.
  SkipBytes(s.stream, length - 4 - read * (s.width + 4));
}

}  // namespace

void ReadElements(UFFileRec* stream, GroupRec* g, std::int64_t size) {
  if (!(g->flags & kGroupPrepare)) return;
  if (g->coordCount == 0) {
    UEInternalError(kFactTag, 6, static_cast<std::int32_t>(GetInFilePos(stream)), stream);
    return;
  }
  GroupReading& r = gGroupReading;
  if (!r.inCamera) {
    if ((g->flags & kGroupWantsColours) && !r.colours && !CheckPhotonBaking(g))
      g->flags &= ~(kGroupWantsColours | kGroupStoresColours);
    if ((g->flags & kGroupWantsNormals) && !r.normals) g->flags &= ~(kGroupWantsNormals | kGroupStoresNormals);
    if ((g->flags & kGroupWantsTexture) && !r.texture) g->flags &= ~kGroupWantsTexture;
    // A second 'ELEM' chunk finds the vertices in camera space already.
    r.inCamera = true;
    TransformVertices(g, MorphCoordinates(g));
    if (UEAborted()) return;
  }
  ElementState s{stream, g, GetInFilePos(stream) + size, IndexWidth(g->coordCount), OutlineMode(g), false, 0, 0};
  s.hair = (g->flags & kGroupWorldWidths) && !s.outline;
  StageStatus status("Reading Facets", "Byte", static_cast<std::uint32_t>(std::min<std::int64_t>(size, UINT32_MAX)),
                     1);
  const std::int64_t start = GetInFilePos(stream);
  while (GetInFilePos(stream) < s.end && !UEAborted()) {
    status.Poll(static_cast<std::uint32_t>(GetInFilePos(stream) - start));
    ReadFacetBatches(s, status, start);
    if (GetInFilePos(stream) >= s.end || UEAborted()) break;
    if (s.end - GetInFilePos(stream) < 2) {
      UEInternalError(kFactTag, 14, static_cast<std::int32_t>(s.end - GetInFilePos(stream)), stream);
      return;
    }
    const std::uint32_t flags = ReadByte(stream);
    const std::uint32_t kind = ReadByte(stream);
    if (UEAborted()) return;
    switch (kind) {
      case 0: ReadFacetElement(s, flags & 3); break;
      case 1: ReadPolygonElement(s, true); break;
      case 2: ReadPolygonElement(s, false); break;
      case 3: ReadHairElement(s); break;
      default: {
        const std::int64_t length = ReadLong(stream);
        if (!UEAborted() && LengthFits(length, 0, s.end - GetInFilePos(stream), stream)) SkipBytes(stream, length);
        break;
      }
    }
  }
}

void ReadComplexPolygon(UFFileRec* stream, Facet* facet, std::int64_t length, std::int32_t w, bool closed) {
  const FacetTemplate* t = Template(facet);
  GroupRec* g = facet->group;
  const std::int64_t after = GetInFilePos(stream) - 8 + length;  // L bytes after the length field
  const std::int64_t n = (length - 8) / w;
  const std::uint64_t listBytes = std::uint64_t(n) * 4 + 4;
  auto* list = static_cast<std::uint32_t*>(AllocateMemoryBlock(listBytes));
  // Each edge as (a << 32 | b), sorted, to look the reverse edges up.
  auto* edges = list ? static_cast<std::uint64_t*>(AllocateMemoryBlock(std::uint64_t(n + 1) * 8)) : nullptr;
  if (!edges) {
    ReleaseMemoryBlock(list);
    UEMemoryError(kFactTag, 5, static_cast<std::int64_t>(listBytes), stream);
    return;
  }
  std::int64_t count = 0;
  while (count < n && !UEAborted()) {
    const std::uint32_t index = ReadNum(stream, w);
    if (index == 0) break;
    if (index > g->coordCount) {
      UEInternalError(kFactTag, 13, static_cast<std::int32_t>(index), stream);
      break;
    }
    list[count++] = index;
  }
  if (!UEAborted()) SkipBytes(stream, after - GetInFilePos(stream));
  if (closed && count > 0) list[count++] = list[0];
  const std::int64_t pairs = count > 0 ? count - 1 : 0;
  for (std::int64_t k = 0; k < pairs; ++k) edges[k] = std::uint64_t(list[k]) << 32 | list[k + 1];
  std::sort(edges, edges + pairs);
  for (std::int64_t k = 0; k < pairs && !UEAborted(); ++k) {
    const std::uint32_t a = list[k], b = list[k + 1];
    const std::uint64_t reverse = std::uint64_t(b) << 32 | a;
    if (std::binary_search(edges, edges + pairs, reverse)) continue;
    AddEdge(t, GetCoordIndex(g, a - 1), GetCoordIndex(g, b - 1), FacetHalfWidth(&t->facet, 2),
            FacetHalfWidth(&t->facet, 3));
  }
  ReleaseMemoryBlock(edges);
  ReleaseMemoryBlock(list);
}

void BreakFacet(GroupRec* g, Facet* facet, std::int32_t corners, std::int32_t split) {
  Break(g, facet, corners, split, -1);
}

void PointBlurFacet(GroupRec* g, Facet* facet, std::int32_t* corners, ARGB* colour) {
  Facet& f = *facet;
  if (!(g->flags & kGroupStoresBlur)) return;
  if (*corners == 2) {
    const double* a = f.vertex[0]->position;
    const double* b = f.vertex[1]->position;
    if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) return;
  } else if (*corners != 1) {
    return;
  }
  Coord* first = f.vertex[0];
  Coord* streakEnd = GetNewCoord(g);
  if (!streakEnd) return;
  std::memcpy(streakEnd, first, g->coordSize);
  const float* blurred = VertexBlurPosition(g, first);
  for (int k = 0; k < 3; ++k) streakEnd->position[k] = blurred[k];
  VertexBlurPosition(g, streakEnd)[0] = std::nanf("");
  f.flags |= kFacetStreak;
  f.vertex[1] = streakEnd;
  *corners = 2;
  SetCorners(&f, 2);

  const int m = std::max({colour->red, colour->green, colour->blue});
  if (!(g->flags & kGroupStreakDimming) || m <= 0) return;
  const RenderScene& s = gRenderScene;
  const double hither = s.camera.nearDistance;
  double p0[3], p1[3];
  std::copy(first->position, first->position + 3, p0);
  std::copy(streakEnd->position, streakEnd->position + 3, p1);
  if (p0[2] < hither && p1[2] < hither) return;
  auto clip = [hither](double* near, const double* far) {
    const double t = (hither - near[2]) / (far[2] - near[2]);
    for (int k = 0; k < 3; ++k) near[k] += (far[k] - near[k]) * t;
  };
  if (p0[2] < hither) clip(p0, p1);
  if (p1[2] < hither) clip(p1, p0);
  PointPerspective(&p0[0], &p0[1], &p0[2]);
  BlurPerspective(&p1[0], &p1[1], &p1[2]);
  const double D = std::hypot(p1[0] - p0[0], p1[1] - p0[1]) / s.SubsampleCount;
  const double E = 2.0 * FacetHalfWidth(&f, 2);
  // A point without width has nothing to spread its colour over.
  if (E <= 0) return;
  double F = E * E * g->blurParameter / ((D + E) * E);
  const GammaTables& gamma = s.gamma;
  auto setWidths = [&](double w) {
    SetFacetHalfWidth(&f, 2, static_cast<float>(w));
    SetFacetHalfWidth(&f, 3, static_cast<float>(w));
  };
  if (m == 255) {
    if (F > 1) setWidths(E * std::sqrt(F));
    return;
  }
  const double level = gamma.inputOn ? gamma.inputFloat[m] : m / 255.0;
  if (F * level > 1) {
    setWidths(E * std::sqrt(F * level));
    F = 1 / level;
  }
  if (F == 1) return;
  const std::int64_t h = std::llround(F * 1024);
  for (std::uint8_t* c : {&colour->red, &colour->green, &colour->blue}) {
    std::int64_t v;
    if (gamma.inputOn) {
      const std::int64_t i = (h * gamma.inputExpansion[*c] + 512) / 1024;
      v = gamma.inputReduction[std::clamp<std::int64_t>(i, 0, 4096)];
    } else {
      v = (h * *c + 512) / 1024;
    }
    *c = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
  }
}
