// The split of a large irradiance node into main parts, which cover
// disjoint runs of its members along one axis and run at the same time,
// and boundary parts, which hold the members near each cut and run after.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/IrradianceNodes.h"
#include "renderer/Source/UMemory.h"

namespace {

// One member with the stretch its footprint covers along the split axis, kept beside the pointer
// so that sorting and cutting need not go back to the octagon.
struct SplitEntry {
  CIPoint* point;
  float begin, end;
};

bool AddPart(TVector<CIrradNodePart>& parts, CIrradNode* node, std::int32_t first, std::int32_t count,
             CIPoint** extra) {
  if (!parts.Append(CIrradNodePart{node, first, count, extra})) return GIMemoryError(-9, 120) != 0;
  // Raised only after the part is in the list. IrradCalcSubNode lowers it once per finished part,
  // and the call that brings it to zero completes the node, so the count must match the parts
  // queued.
  ++node->parts;
  return true;
}

}  // namespace

bool NodeSplit(CIrradNode* node, TVector<CIrradNodePart>& parts) {
  if (UEAborted()) return false;
  const std::int32_t n = std::int32_t(node->members.Count());
  // During gathering this pointer named a follower's representative. The part calculation reuses
  // the same field to chain candidates in its buckets.
  for (CIPoint* p : node->members) p->SetTemp(nullptr);
  if (n < std::int32_t(kSplitMembers)) return AddPart(parts, node, 0, n, nullptr);

  double S1[3] = {}, S2[3] = {}, Y = 0;
  for (const CIPoint* p : node->members) {
    for (int k = 0; k < 3; ++k) {
      S1[k] += p->octagon.U[k];
      S2[k] += p->octagon.V[k];
    }
    Y += std::max(p->octagon.radii[0], p->octagon.radii[2]);
  }
  const double l1 = std::sqrt(S1[0] * S1[0] + S1[1] * S1[1] + S1[2] * S1[2]);
  const double l2 = std::sqrt(S2[0] * S2[0] + S2[1] * S2[1] + S2[2] * S2[2]);
  const double* S = l1 < l2 ? S1 : S2;
  const double l = std::max(l1 < l2 ? l1 : l2, 1e-30);
  const double axis[3] = {S[0] / l, S[1] / l, S[2] / l};
  // Twice the mean larger radius, used as a cap: with a mean of 0.5, a radius of 8 counts as 1.
  // Without it, a few huge footprints would stretch across places that could be cut.
  const double f = 2 * Y / n;

  auto* entries = static_cast<SplitEntry*>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(SplitEntry)));
  if (!entries) return GIMemoryError(-9, 121) != 0;
  // Frees both work arrays on every return. The list is reached through this object because it is
  // replaced whenever it grows.
  struct Release {
    SplitEntry* e;
    CIPoint** list;
    ~Release() {
      ReleaseMemoryBlock(e);
      if (list) ReleaseMemoryBlock(list);
    }
  } release{entries, nullptr};
  for (std::int32_t i = 0; i < n; ++i) {
    CIPoint* p = node->members[std::uint32_t(i)];
    const COctagon& o = p->octagon;
    const float c = float(p->position[0] * axis[0] + p->position[1] * axis[1] + p->position[2] * axis[2]);
    const double a = (o.U[0] * axis[0] + o.U[1] * axis[1] + o.U[2] * axis[2]) * std::min(double(o.radii[0]), f);
    const double b = (o.V[0] * axis[0] + o.V[1] * axis[1] + o.V[2] * axis[2]) * std::min(double(o.radii[2]), f);
    // The half-width of the footprint along the axis is never negative.
    const float h = float(std::max(std::abs(a), std::abs(b)));
    entries[i] = {p, c - h, c + h};
  }
  std::stable_sort(entries, entries + n, [](const SplitEntry& a, const SplitEntry& b) { return a.begin < b.begin; });
  // A main part is only a first index and a count into the node's members, so the members must
  // take the sorted order before parts are made.
  for (std::int32_t i = 0; i < n; ++i) node->members[std::uint32_t(i)] = entries[i].point;

  // Up to 16384 members the floor of 1024 holds; above that a sixteenth of the node takes over, as
  // with 2000 for 32000 members.
  const std::int32_t minimum = std::max(1024, n / 16);
  std::int32_t m = 0, g = -1;
  std::uint32_t boundaryCapacity = 0;
  for (;;) {
    float reach = entries[m].end;
    std::int32_t t = m;
    for (; t < n; ++t) {
      reach = std::max(reach, entries[t].end);
      // A gap before t (nothing of the part reaches it) is the cleanest cut.
      const double room = double(reach) - entries[t].begin;
      // Where footprints still overlap, the run must be more than four times as long as the room:
      // 10 against 2 gives 5 and is cut, 10 against 3 gives about 3.3 and goes on.
      if (t - m >= minimum && (room <= 0 || (double(entries[t].begin) - entries[m].begin) / room > 4)) break;
    }
    if (!AddPart(parts, node, m, t - m, nullptr)) return false;
    if (t == n) return true;
    float G = entries[t].begin, H = entries[t].end;
    while (t < n && entries[t].begin <= reach) {
      G = std::min(G, entries[t].begin);
      H = std::max(H, entries[t].end);
      ++t;
    }
    // Members near the cut: collected once, into a part of their own or
    // the previous cut's part when they overlap it.
    std::uint32_t collected = 0;
    // L and K are the first and last places whose footprints meet the band from G to H, while g is
    // the last place gathered for an earlier cut. Beginnings ascend, so the scan may stop past H,
    // but ends are unordered and have to be tested one by one.
    std::int32_t L = -1, K = -1;
    for (std::int32_t i = m; i < n && entries[i].begin <= H; ++i) {
      if (entries[i].end < G) continue;
      if (L < 0) L = i;
      K = i;
      // Already gathered for an earlier cut. It still counts for L and K, which is how the overlap
      // with that cut is noticed.
      if (i <= g) continue;
      if (collected == boundaryCapacity) {
        const std::uint32_t grown = std::max<std::uint32_t>(16, boundaryCapacity + boundaryCapacity / 2);
        auto* list = static_cast<CIPoint**>(AllocateMemoryBlock(std::uint64_t(grown) * sizeof(CIPoint*)));
        if (!list) return GIMemoryError(-9, 122) != 0;
        if (collected) std::memcpy(list, release.list, collected * sizeof(CIPoint*));
        if (release.list) ReleaseMemoryBlock(release.list);
        release.list = list;
        boundaryCapacity = grown;
      }
      release.list[collected++] = entries[i].point;
    }
    if (collected) {
      // Boundary parts run at the same time as each other, so cuts whose ranges meet must share
      // one part. The first cut, with g at -1, gets a part of its own.
      if (g < L) {
        auto* extra = static_cast<CIPoint**>(AllocateMemoryBlock(std::uint64_t(collected) * sizeof(CIPoint*)));
        if (!extra) return GIMemoryError(-9, 123) != 0;
        std::memcpy(extra, release.list, collected * sizeof(CIPoint*));
        if (!AddPart(parts, node, 0, std::int32_t(collected), extra)) {
          ReleaseMemoryBlock(extra);
          return false;
        }
      } else {
        // The list belongs to the thread and may also hold parts of other nodes, hence the
        // backward search by node. Enlarging a part leaves the node's part count as it is.
        CIrradNodePart* last = nullptr;
        for (std::uint32_t i = parts.Count(); i-- > 0;)
          if (parts[i].node == node && parts[i].extra) {
            last = &parts[i];
            break;
          }
        if (!last) return GIMemoryError(-9, 123) != 0;
        const std::uint32_t total = std::uint32_t(last->count) + collected;
        auto* grown = static_cast<CIPoint**>(AllocateMemoryBlock(std::uint64_t(total) * sizeof(CIPoint*)));
        if (!grown) return GIMemoryError(-9, 123) != 0;
        std::memcpy(grown, last->extra, std::size_t(last->count) * sizeof(CIPoint*));
        std::memcpy(grown + last->count, release.list, collected * sizeof(CIPoint*));
        ReleaseMemoryBlock(last->extra);
        last->extra = grown;
        last->count = std::int32_t(total);
      }
      g = std::max(g, K);
    }
    m = t;
  }
}
