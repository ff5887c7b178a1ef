// Chunked storage of a group's coordinates and facets.
#include <bit>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/memory/ByteUtils.h"
#include "renderer/services/text/PString.h"

namespace {

// Holds a group's coordinates and facets in linked chunks of 256 fixed-stride slots, so a record
// keeps its address while others are appended. SetRecordSizes must come before the first append,
// because chunk sizes and slot offsets are computed from its strides. Access by number goes
// through an array of chunk pointers that is built on demand, and the way back from a coordinate's
// address to its number through an address-sorted table. FacetCompactor later packs surviving
// facets towards the front, after which TrimGroup frees surplus chunks and discards the facet
// index.
constexpr ModuleTag kTag = Atlas::MakeFourCC("CLCS");

template <class Chunk>
unsigned char* Slot(Chunk* chunk, std::uint32_t k, std::uint32_t stride) {
  return reinterpret_cast<unsigned char*>(chunk) + kChunkHeaderSize + std::uint64_t(k) * stride;
}

// Room for record number `count` (the next one): a new chunk when the last
// is full.  Null after a reported failure.
template <class Chunk>
Chunk* LastChunkWithRoom(Chunk*& first, Chunk*& last, std::uint32_t count, std::uint32_t chunkBytes,
                         std::uint32_t tag, std::int32_t code) {
  // The mask works because 256 is a power of two: counts 0, 256 and 512 call for a new chunk,
  // while 257 still fits in the last one.
  if ((count & (kChunkRecords - 1)) != 0) return last;
  auto* chunk = static_cast<Chunk*>(AllocateMemoryBlock(chunkBytes));
  if (!chunk) {
    UEMemoryError(kTag, code, chunkBytes, nullptr);
    return nullptr;
  }
  chunk->tag = tag;
  chunk->next = nullptr;
  if (last) {
    last->next = chunk;
  } else {
    first = chunk;
  }
  last = chunk;
  return chunk;
}

template <class Chunk>
void BuildList(Chunk*** index, Chunk* first, std::uint32_t n) {
  // The old list goes first and the pointer is cleared, so a failed allocation leaves null and no
  // stale list.
  ReleaseMemoryBlock(*index);
  *index = nullptr;
  if (n == 0) return;
  auto* list = static_cast<Chunk**>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(Chunk*)));
  if (!list) {
    UEMemoryError(kTag, 2, std::int64_t(n) * 8, nullptr);
    return;
  }
  Chunk* chunk = first;
  for (std::uint32_t k = 0; k < n; ++k) {
    list[k] = chunk;
    // A chain shorter than n fills the remaining entries with null.
    if (chunk) chunk = chunk->next;
  }
  *index = list;
}

template <class Chunk>
unsigned char* Indexed(Chunk*** index, std::uint32_t* length, Chunk* first, std::uint32_t count, std::uint32_t i,
                       std::uint32_t stride) {
  // Appending moves no chunk, so a shorter list stays valid for what it covers and is rebuilt only
  // when a lookup goes past it. With 600 records the list has 3 entries, and record 520 is slot 8
  // of chunk 2.
  if (i / kChunkRecords >= *length) {
    // A list that could not be had covers nothing: the next call tries again.
    const std::uint32_t n = (count + kChunkRecords - 1) / kChunkRecords;
    BuildList(index, first, n);
    *length = *index ? n : 0;
  }
  if (!*index) return nullptr;
  return Slot((*index)[i / kChunkRecords], i % kChunkRecords, stride);
}

template <class Chunk>
void ReleaseChain(Chunk*& first, Chunk*& last) {
  for (Chunk* c = first; c;) {
    // The link is read before its chunk is freed.
    Chunk* next = c->next;
    ReleaseMemoryBlock(c);
    c = next;
  }
  first = last = nullptr;
}

int CompareSortChunk(const void* a, const void* b) {
  // Addresses are compared as integers and reduced to a sign, since a 64-bit difference would not
  // fit the int result.
  auto x = reinterpret_cast<std::uintptr_t>(static_cast<const ChunkSortEntry*>(a)->chunk);
  auto y = reinterpret_cast<std::uintptr_t>(static_cast<const ChunkSortEntry*>(b)->chunk);
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::uint32_t TableEntries(const ChunkSortEntry* table) {
  return static_cast<std::uint32_t>(GetBlockSize(table) / sizeof(ChunkSortEntry));
}

// The address-sorted table of the coordinate chunks, rebuilt when the chain
// has grown.  Null when there are no coordinates or it cannot be built.
ChunkSortEntry* ChunkTable(GroupRec* g, std::uint32_t n) {
  if (n == 0) return nullptr;
  // The table keeps its own length: the index may have been rebuilt longer
  // by GetCoordIndex since the table was sorted.
  if (g->coordChunkTable && TableEntries(g->coordChunkTable) == n) return g->coordChunkTable;
  if (n != g->coordIndexLength || !g->coordIndex) {
    g->coordIndexLength = n;
    BuildList(&g->coordIndex, g->firstCoordChunk, n);
    if (!g->coordIndex) return nullptr;
  }
  ReleaseMemoryBlock(g->coordChunkTable);
  g->coordChunkTable = static_cast<ChunkSortEntry*>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(ChunkSortEntry)));
  if (!g->coordChunkTable) {
    UEMemoryError(kTag, 2, std::int64_t(n) * 16, nullptr);
    return nullptr;
  }
  CoordChunk* chunk = g->firstCoordChunk;
  for (std::uint32_t k = 0; k < n; ++k) {
    // The first index is recorded before sorting, as address order need not follow chain order;
    // the third chunk of the chain gets 512.
    g->coordChunkTable[k] = ChunkSortEntry{chunk, std::int64_t(k) * kChunkRecords};
    if (chunk) chunk = chunk->next;
  }
  qsort_ii(g->coordChunkTable, n, sizeof(ChunkSortEntry), CompareSortChunk);
  return g->coordChunkTable;
}

}  // namespace

float FacetHalfWidth(const Facet* f, int slot) {
  // The slot holds the bits of a float, not an address, so it must not be followed as a pointer in
  // a point or line.
  auto bits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(f->vertex[slot]));
  return std::bit_cast<float>(bits);
}

void SetFacetHalfWidth(Facet* f, int slot, float halfWidth) {
  f->vertex[slot] = reinterpret_cast<Coord*>(static_cast<std::uintptr_t>(std::bit_cast<std::uint32_t>(halfWidth)));
}

void CoordNormal(const GroupRec* g, const Coord* c, double n[3]) {
  float f[3];
  // Copying bytes reads the three floats without relying on the type or alignment of what lies at
  // the offset.
  std::memcpy(f, reinterpret_cast<const unsigned char*>(c) + g->normalOffset, sizeof f);
  for (int k = 0; k < 3; ++k) n[k] = f[k];
}

// Changing a stride while records exist would make every later slot calculation miss them. A facet
// stride of 96 gives chunks of 256 x 96 + 16 = 24592 bytes.
void SetRecordSizes(GroupRec* group, std::uint32_t facetSize, std::uint32_t coordSize) {
  group->facetSize = facetSize;
  group->facetChunkBytes = kChunkRecords * facetSize + kChunkHeaderSize;
  group->coordSize = coordSize;
  group->coordChunkBytes = kChunkRecords * coordSize + kChunkHeaderSize;
}

Facet* GetNewFacet(const Facet* facetTemplate) {
  if (UEAborted()) return nullptr;
  GroupRec* g = facetTemplate->group;
  FacetChunk* chunk = LastChunkWithRoom(g->firstFacetChunk, g->lastFacetChunk, g->facetCount, g->facetChunkBytes,
                                        Atlas::MakeFourCC("FACT"), 5);
  if (!chunk || UEAborted()) return nullptr;
  unsigned char* slot = Slot(chunk, g->facetCount % kChunkRecords, g->facetSize);
  // Copies the group's full stride, so the template must be at least that long, optional blocks
  // included.
  std::memcpy(slot, facetTemplate, g->facetSize);
  // No mark of a hidden-surface pass comes with the template.
  reinterpret_cast<Facet*>(slot)->nextLayer = 0;
  // Counted only once the record is filled, so a failed append leaves the count unchanged.
  ++g->facetCount;
  return reinterpret_cast<Facet*>(slot);
}

Coord* GetNewCoord(GroupRec* g) {
  CoordChunk* chunk = LastChunkWithRoom(g->firstCoordChunk, g->lastCoordChunk, g->coordCount, g->coordChunkBytes,
                                        Atlas::MakeFourCC("CORD"), 6);
  if (!chunk) return nullptr;
  unsigned char* slot = Slot(chunk, g->coordCount % kChunkRecords, g->coordSize);
  std::memset(slot, 0, g->coordSize);
  ++g->coordCount;
  return reinterpret_cast<Coord*>(slot);
}

Facet* GetFacetIndex(GroupRec* g, std::uint32_t index) {
  return reinterpret_cast<Facet*>(
      Indexed(&g->facetIndex, &g->facetIndexLength, g->firstFacetChunk, g->facetCount, index, g->facetSize));
}

// Asking for the last facet forces the list to cover every chunk, so later lookups need not
// rebuild it until facets are added or the group is trimmed.
bool FacetIndexReady(GroupRec* g) { return g->facetCount == 0 || GetFacetIndex(g, g->facetCount - 1); }

Coord* GetCoordIndex(GroupRec* g, std::uint32_t index) {
  return reinterpret_cast<Coord*>(
      Indexed(&g->coordIndex, &g->coordIndexLength, g->firstCoordChunk, g->coordCount, index, g->coordSize));
}

// Binary search over chunk address ranges, then a division by the stride. With stride 24, an
// address 240 bytes past the first slot of the chunk starting at 512 gives 522.
std::uint32_t GetIndexCoord(GroupRec* g, const Coord* coord) {
  const std::uint32_t n = (g->coordCount + kChunkRecords - 1) / kChunkRecords;
  const ChunkSortEntry* table = ChunkTable(g, n);
  if (!table) return 0;
  const auto p = reinterpret_cast<std::uintptr_t>(coord);
  const std::uintptr_t span = std::uintptr_t(kChunkRecords) * g->coordSize;
  std::uint32_t lo = 0, hi = n;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(table[mid].chunk) + kChunkHeaderSize;
    if (p < start) {
      hi = mid;
    } else if (p >= start + span) {
      lo = mid + 1;
    } else {
      return static_cast<std::uint32_t>(table[mid].firstIndex + std::int64_t((p - start) / g->coordSize));
    }
  }
  return 0;
}

void BuildChunkList(FacetChunk*** index, FacetChunk* first, std::uint32_t n) { BuildList(index, first, n); }
void BuildChunkList(CoordChunk*** index, CoordChunk* first, std::uint32_t n) { BuildList(index, first, n); }

void TrimGroup(GroupRec* g) {
  // Rounds up to whole chunks: 300 facets keep 2, 256 keep 1.
  const std::uint32_t keep = (g->facetCount + kChunkRecords - 1) / kChunkRecords;
  if (keep == 0) {
    ReleaseChain(g->firstFacetChunk, g->lastFacetChunk);
  } else {
    FacetChunk* last = g->firstFacetChunk;
    for (std::uint32_t k = 1; k < keep; ++k) last = last->next;
    FacetChunk* rest = last->next;
    // ReleaseChain clears both references it receives, so the surplus is passed through locals and
    // the group's own head and tail survive.
    FacetChunk* ignored = nullptr;
    ReleaseChain(rest, ignored);
    last->next = nullptr;
    g->lastFacetChunk = last;
  }
  // The index may name chunks just freed. With its length at 0, the next GetFacetIndex builds a
  // new one.
  ReleaseMemoryBlock(g->facetIndex);
  g->facetIndex = nullptr;
  g->facetIndexLength = 0;
}

// Frees by following the chains, not the counts, so surplus chunks left by an aborted compaction
// go too. The strides stay set, and with both counts at 0 the next append starts a fresh chain.
void ReleaseGroupRecords(GroupRec* g) {
  ReleaseChain(g->firstCoordChunk, g->lastCoordChunk);
  ReleaseMemoryBlock(g->coordIndex);
  ReleaseMemoryBlock(g->coordChunkTable);
  ReleaseChain(g->firstFacetChunk, g->lastFacetChunk);
  ReleaseMemoryBlock(g->facetIndex);
  g->coordIndex = nullptr;
  g->coordChunkTable = nullptr;
  g->facetIndex = nullptr;
  g->coordIndexLength = g->facetIndexLength = 0;
  g->coordCount = g->facetCount = 0;
}

FacetWalk WalkFacets(const GroupRec* g) { return FacetWalk(g->firstFacetChunk, g->facetSize); }
CoordWalk WalkCoords(const GroupRec* g) { return CoordWalk(g->firstCoordChunk, g->coordSize); }

// The number to visit is saved here because Drop lowers facetCount during the loop. Both walks
// start at the first chunk.
FacetCompactor::FacetCompactor(GroupRec* group)
    : group_(group), count_(group->facetCount), reading_(WalkFacets(group)), writing_(WalkFacets(group)) {}

// Called at most once per facet read, this never writes ahead of the reader, so no unread facet is
// overwritten. If facet 1 of four is dropped, facet 2 moves to slot 1 and facet 3 to slot 2;
// pointers to moved facets no longer name the same facet.
void FacetCompactor::Keep(Facet* facet) {
  Facet* to = writing_.At(written_++);
  if (to != facet) std::memmove(to, facet, group_->facetSize);
}

void FacetCompactor::Drop() { --group_->facetCount; }

void FacetCompactor::Finish() {
  // On an abort the chain keeps its full length, and ReleaseGroupRecords can still free it.
  if (!UEAborted()) TrimGroup(group_);
}

// The interval must be a power of two, since interval - 1 serves as a bit mask: 64 polls at 0, 64,
// 128 and so on.
StageStatus::StageStatus(const char* title, const char* unit, std::uint32_t count, std::uint32_t interval)
    : mask_(interval - 1) {
  StatusSetup(PS(title), PS(unit), 0, static_cast<std::int32_t>(count), 0, count ? count : 1, 0);
}

StageStatus::~StageStatus() { StatusComplete(); }

void StageStatus::Poll(std::uint32_t done) {
  if ((done & mask_) == 0) StatusCheckpoint(done, static_cast<std::int32_t>(done));
}
