#pragma once
// A group's geometry: coordinates and facets in chains of chunks of 256
// records.  Appending never moves a record, so facets point at their
// coordinates directly.  The stride of each kind is set per group by the
// group set-up (SetRecordSizes) before the first append; a record may carry
// optional blocks behind the fields below, at the offsets the group holds.
//
// Also the two working records of the facet stages: the edge node of the
// outline builder and the screen facet that clipping and scan conversion
// share.
#include <cstdint>

#include "renderer/services/fact_records/FactRecords.h"

struct GroupRec;

constexpr std::uint32_t kChunkRecords = 256;
constexpr std::uint32_t kChunkHeaderSize = 16;

// One chunk: a header and 256 record slots of the group's stride; slot k
// starts kChunkHeaderSize + k x stride bytes in.
struct FacetChunk {
  std::uint32_t tag;  // 'FACT'
  FacetChunk* next;
};
struct CoordChunk {
  std::uint32_t tag;  // 'CORD'
  CoordChunk* next;
};
static_assert(sizeof(FacetChunk) == kChunkHeaderSize && sizeof(CoordChunk) == kChunkHeaderSize);

// A coordinate chunk with the index of its first record, sorted by address.
struct ChunkSortEntry {
  CoordChunk* chunk;
  std::int64_t firstIndex;
};

// The coordinate record.  `position` holds the model position, then (after
// the model reader) the eye-space position, then (after CalcPerspective)
// the screen position: x and y in sub-samples, z the screen depth.
// `eyePosition` exists only when the frame ray traces.
struct Coord {
  double position[3];
  double eyePosition[3];
};
constexpr std::uint32_t kCoordBaseSize = 24;       // position only
constexpr std::uint32_t kCoordRayTracedSize = 48;  // with eyePosition

// Facet flag bits.
constexpr std::uint32_t kFacetVertexMask = 0x3;    // vertex count less one
constexpr std::uint32_t kFacetClippedMask = 0xC;   // vertices beyond the near or oblique plane
constexpr std::uint32_t kFacetClippedShift = 2;
constexpr std::uint32_t kFacetAxisMask = 0x30;     // dominant axis of `plane`: 1 x, 2 y, 3 z
constexpr std::uint32_t kFacetAxisShift = 4;
constexpr std::uint32_t kFacetOutline = 0x80;
constexpr std::uint32_t kFacetTransparentGroup = 0x100;
constexpr std::uint32_t kFacetStreak = 0x200;
constexpr std::uint32_t kFacetHidden = 0x400;
constexpr std::uint32_t kFacetPending = 0x800;
constexpr std::uint32_t kFacetFlipped = 0x1000;
constexpr std::uint32_t kFacetReversed = 0x2000;
constexpr std::uint32_t kFacetEdgeOn = 0x4000;
constexpr std::uint32_t kFacetExtendedEnds = 0x8000;
constexpr std::uint32_t kFacetModelFlags = 0xFFFF0000u;

// The facet record.  Vertex slots 0 to n-1 point at the facet's coordinates.
// In a point or line, slots 2 and 3 hold the half-widths at the first and
// second vertex in their low 32 bits (FacetHalfWidth); in a triangle, slot 3
// is null or the fourth corner of the quadrilateral it was cut from.
// `plane` exists only when the frame ray traces.
struct Facet {
  std::uint32_t flags;
  std::uint32_t nextLayer;  // set by the hidden-surface pass's bands for the next layer (kFacetPending after it)
  std::uintptr_t link;      // the hidden-surface pass's last comparison, outcome in the low two bits
  GroupRec* group;
  ARGB color;              // alpha, red, green, blue
  std::int32_t firstRow;   // sub-sample rows covered, inclusive; 0x7FFFFFFF and 0x80000000 for none
  std::int32_t lastRow;
  Coord* vertex[4];
  double depthPlane[3];    // screen depth = a x + b y + c
  double plane[4];         // unit eye-space normal turned towards the eye, and d: n . p + d = 0
};
constexpr std::uint32_t kFacetBaseSize = 96;         // without `plane`
constexpr std::uint32_t kFacetRayTracedSize = 128;   // with it
// The largest stride: the undisplaced plane (16 bytes) and the photon pointer after `plane`.
constexpr std::uint32_t kMaxFacetSize = kFacetRayTracedSize + 16 + 8;
static_assert(sizeof(Coord) == kCoordRayTracedSize && sizeof(Facet) == kFacetRayTracedSize);

constexpr std::int32_t kNoRow = 0x7FFFFFFF;
constexpr std::int32_t kNoLastRow = static_cast<std::int32_t>(0x80000000u);

inline std::uint32_t FacetVertexCount(const Facet* f) { return (f->flags & kFacetVertexMask) + 1; }
inline std::uint32_t FacetClippedCount(const Facet* f) { return (f->flags & kFacetClippedMask) >> kFacetClippedShift; }
inline void SetFacetClippedCount(Facet* f, std::uint32_t n) {
  f->flags = (f->flags & ~kFacetClippedMask) | ((n << kFacetClippedShift) & kFacetClippedMask);
}
// The vertex normal a coordinate stores (at the group's normal offset).
void CoordNormal(const GroupRec* group, const Coord* coord, double normal[3]);
// Half-width of a point or line at its first (slot 2) or second (slot 3) vertex.
float FacetHalfWidth(const Facet* f, int slot);
void SetFacetHalfWidth(Facet* f, int slot, float halfWidth);

// One edge of the outline builder's table, kept in the list of its
// lower-addressed coordinate.
struct EdgeNode {
  EdgeNode* next;
  Coord* far;          // the edge's other coordinate
  std::uint32_t flags;
};
using EdgeTable = EdgeNode*;  // one list head per coordinate, in coordinate order

struct EdgeWalker {
  std::int32_t firstRow;  // kNoRow when inactive or used up
  std::int32_t lastRow;
  double dxPerRow;
  double x;               // x at the row being drawn
  // The edge's upper end: x of every row is computed from it, so a walker
  // started at any band row gives every row the same x (the hidden-surface
  // pass walks a slab, the painters its bands).
  double originX, originY;
};

// A facet in screen space, clipped and ready to scan.  Never stored in a group.
struct ScreenFacet {
  double clipPoint[5][3];   // room for the vertices clipping makes
  double* point[5];         // the polygon: coordinate positions or clipPoint entries
  EdgeWalker walker[5];
  float halfWidth0, halfWidth1;  // point and line half-widths in sub-samples
  std::int32_t band[6];     // first row, first column, end row, end column, columns, rows
  std::int32_t count;       // vertices after clipping, 0 when nothing is left
  std::int32_t edgeCount;
  std::int32_t clippedCount;
};

// Storage.  The strides (multiples of 8) and chunk sizes, set together.
void SetRecordSizes(GroupRec* group, std::uint32_t facetSize, std::uint32_t coordSize);
// Appends a copy of the template (facetSize bytes; its `group` names the
// group); null when the job aborts or a chunk cannot be had ('CLCS' 5).
Facet* GetNewFacet(const Facet* facetTemplate);
// Appends a zeroed coordinate; null when a chunk cannot be had ('CLCS' 6).
Coord* GetNewCoord(GroupRec* group);
Facet* GetFacetIndex(GroupRec* group, std::uint32_t index);
// Builds the group's facet index when it does not cover every facet: false
// (the memory error reported) when it cannot be had, after which
// GetFacetIndex answers null.
bool FacetIndexReady(GroupRec* group);
Coord* GetCoordIndex(GroupRec* group, std::uint32_t index);
// The coordinate's index, or 0 when it lies in no chunk of the group.
std::uint32_t GetIndexCoord(GroupRec* group, const Coord* coord);
void BuildChunkList(FacetChunk*** index, FacetChunk* first, std::uint32_t n);
void BuildChunkList(CoordChunk*** index, CoordChunk* first, std::uint32_t n);
// After a compaction: frees the chunks past those facetCount needs and the facet index.
void TrimGroup(GroupRec* group);
// Frees both chains with their indexes and table.
void ReleaseGroupRecords(GroupRec* group);

// Walks records in chain order: chunk by chunk, slot by slot.
template <class Chunk, class Record>
class ChunkWalk {
 public:
  ChunkWalk(Chunk* first, std::uint32_t stride) : next_(first), stride_(stride) {}
  // Record i of the walk; called for i = 0, 1, 2 ... in turn.
  Record* At(std::uint32_t i) {
    if ((i & (kChunkRecords - 1)) == 0) {
      slot_ = reinterpret_cast<unsigned char*>(next_) + kChunkHeaderSize;
      next_ = next_->next;
    } else {
      slot_ += stride_;
    }
    return reinterpret_cast<Record*>(slot_);
  }

 private:
  Chunk* next_;
  unsigned char* slot_ = nullptr;
  std::uint32_t stride_;
};
using FacetWalk = ChunkWalk<FacetChunk, Facet>;
using CoordWalk = ChunkWalk<CoordChunk, Coord>;
FacetWalk WalkFacets(const GroupRec* group);
CoordWalk WalkCoords(const GroupRec* group);

// The compaction of the facet stages: reads facets in order and writes the
// kept ones packed from record 0, keeping their order.
class FacetCompactor {
 public:
  explicit FacetCompactor(GroupRec* group);
  std::uint32_t Count() const { return count_; }  // facets to visit
  Facet* Read(std::uint32_t i) { return reading_.At(i); }
  void Keep(Facet* facet);
  void Drop();  // lowers the group's facetCount at once
  // Trims the chain unless the job is aborting.
  void Finish();

 private:
  GroupRec* group_;
  std::uint32_t count_;
  std::uint32_t written_ = 0;
  FacetWalk reading_;
  FacetWalk writing_;
};

// Progress of a stage over a group's records: a status line, a host poll
// every `interval` records, and the status completed on the way out.
class StageStatus {
 public:
  StageStatus(const char* title, const char* unit, std::uint32_t count, std::uint32_t interval);
  ~StageStatus();
  StageStatus(const StageStatus&) = delete;
  StageStatus& operator=(const StageStatus&) = delete;
  void Poll(std::uint32_t done);

 private:
  std::uint32_t mask_;
};

// (P1 - P0) x (P2 - P1): the normal of a facet's first three vertices.
inline void CrossNormal(const double* p0, const double* p1, const double* p2, double n[3]) {
  const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double b[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
}

// The normal of the whole polygon: the sum of the cross products of
// consecutive vertices (taken from the first), with the same sense as
// CrossNormal.  It stands in when the first three vertices are collinear
// but the polygon is not.
inline void PolygonNormal(const double* const* p, int count, double n[3]) {
  n[0] = n[1] = n[2] = 0;
  for (int i = 1; i + 1 < count; ++i) {
    double c[3];
    CrossNormal(p[0], p[i], p[i + 1], c);
    for (int k = 0; k < 3; ++k) n[k] += c[k];
  }
}
