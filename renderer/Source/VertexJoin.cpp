// The vertex join after displacement.
#include "renderer/Source/VertexJoin.h"

#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/UMemory.h"

namespace {

// Ends both the bucket chains and the runs; no vertex index reaches it.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The bits of a position, with -0 counted as 0 (equal positions, one key).
std::uint64_t Key(const double p[3]) {
  std::uint64_t h = 1469598103934665603ull;
  for (int k = 0; k < 3; ++k) {
    const double v = p[k] == 0 ? 0.0 : p[k];
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    h = (h ^ b) * 1099511628211ull;
    // A product carries bits upward only, while the bucket mask takes the low ones. The doubles 1
    // and 2 differ just in their top bits, so without this shift such positions would crowd into
    // one bucket.
    h ^= h >> 29;
  }
  return h;
}

bool Same(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

VertexJoin::~VertexJoin() { Release(); }

void VertexJoin::Release() {
  if (entries_) ReleaseMemoryBlock(entries_);
  entries_ = nullptr;
  buckets_ = nullptr;
}

bool VertexJoin::Init(const GroupRec* g) {
  count_ = g->coordCount;
  if (count_ == 0) return true;
  // A power of two lets the mask replace a modulo: 5 vertices give 8 buckets and mask 7.
  std::uint32_t buckets = 1;
  while (buckets < count_ && buckets < 0x80000000u) buckets <<= 1;
  mask_ = buckets - 1;
  requested_ = std::uint64_t(count_) * sizeof(Entry) + std::uint64_t(buckets) * sizeof(std::uint32_t);
  entries_ = static_cast<Entry*>(AllocateMemoryBlock(requested_));
  if (!entries_) return false;
  // The buckets lie behind the entries in one block, so Release frees both at once.
  buckets_ = reinterpret_cast<std::uint32_t*>(entries_ + count_);
  for (std::uint32_t b = 0; b < buckets; ++b) buckets_[b] = kNone;
  CoordWalk coords = WalkCoords(g);
  for (std::uint32_t i = 0; i < count_; ++i) {
    Entry& e = entries_[i];
    // The entry points at the vertex itself, so the vertices must stay in place until Done, which
    // reads their moved positions through it.
    e.coord = coords.At(i);
    e.bucketNext = e.runNext = kNone;
    std::uint32_t& head = buckets_[Key(e.coord->position) & mask_];
    // The chain holds one head for each distinct position; different positions can share a bucket,
    // hence the full comparison.
    std::uint32_t j = head;
    while (j != kNone && !Same(entries_[j].coord->position, e.coord->position)) j = entries_[j].bucketNext;
    if (j == kNone) {
      e.bucketNext = head;
      head = i;
    } else {
      // Inserted right behind the head, so vertices 0, 3 and 7 of one position run 0, 7, 3.
      e.runNext = entries_[j].runNext;
      entries_[j].runNext = i;
    }
  }
  return true;
}

void VertexJoin::Done(GroupRec* g) {
  // Without a table, as for a group of no vertices, nothing moves.
  if (!entries_) return;
  const bool blur = (g->flags & kGroupObjectBlur) != 0;
  auto blurOf = [g](Coord* c) { return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(c) + g->blurOffset); };
  for (std::uint32_t b = 0; b <= mask_; ++b)
    for (std::uint32_t i = buckets_[b]; i != kNone; i = entries_[i].bucketNext) {
      // A vertex that shared its position with no other keeps its displaced position exactly.
      if (entries_[i].runNext == kNone) continue;
      double sum[3] = {0, 0, 0};
      float blurSum[3] = {0, 0, 0};
      std::uint32_t n = 0;
      for (std::uint32_t j = i; j != kNone; j = entries_[j].runNext, ++n)
        for (int k = 0; k < 3; ++k) {
          sum[k] += entries_[j].coord->position[k];
          if (blur) blurSum[k] += blurOf(entries_[j].coord)[k];
        }
      // A second pass, because the mean needs the whole sum: x values 1 and 2 both become 1.5.
      for (std::uint32_t j = i; j != kNone; j = entries_[j].runNext)
        for (int k = 0; k < 3; ++k) {
          entries_[j].coord->position[k] = sum[k] / n;
          if (blur) blurOf(entries_[j].coord)[k] = blurSum[k] / float(n);
        }
    }
  Release();
}
