// The nearest-photon lists and the two searches of the photon map.
#include "renderer/Source/photons/PhotonSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "renderer/Source/photons/PhotonBaker.h"
#include "renderer/Source/photons/PhotonMap.h"

namespace {

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Dist2(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Dot(d, d);
}

// A zero vector stays zero instead of turning into NaN, so later dot products with it are 0.
void Unit(const float* in, float* out) {
  const float l = std::sqrt(Dot(in, in));
  for (int k = 0; k < 3; ++k) out[k] = l > 0 ? in[k] / l : 0.0f;
}

}  // namespace

CPhotonDistVec::~CPhotonDistVec() {
  if (entries) TVectorAllocator().release(entries);
}

// The members' default initialisers run first, so the assignment finds a null buffer and releases
// nothing.
CPhotonDistVec::CPhotonDistVec(CPhotonDistVec&& o) noexcept { *this = std::move(o); }

CPhotonDistVec& CPhotonDistVec::operator=(CPhotonDistVec&& o) noexcept {
  // Without this test a self-move would release the very buffer it is about to keep.
  if (this == &o) return *this;
  if (entries) TVectorAllocator().release(entries);
  TakeSettings(o);
  entries = std::exchange(o.entries, nullptr);
  o.size = o.capacity = 0;
  return *this;
}

void CPhotonDistVec::TakeSettings(const CPhotonDistVec& o) {
  size = o.size;
  capacity = o.capacity;
  found = o.found;
  sorted = o.sorted;
  expected = o.expected;
  radius = o.radius;
  radius2 = o.radius2;
  secondSize = o.secondSize;
  twoSided = o.twoSided;
  markerIsColour = o.markerIsColour;
}

// The new buffer is allocated and filled before the old one is released, so a failed allocation
// leaves this list as it was.
bool CPhotonDistVec::CopyFrom(const CPhotonDistVec& o) {
  PhotonDistEntry* buffer = nullptr;
  if (o.capacity > 0) {
    buffer = static_cast<PhotonDistEntry*>(TVectorAllocator().allocate(std::uint64_t(o.capacity) * sizeof *buffer));
    if (!buffer) return false;
    std::memcpy(buffer, o.entries, std::uint64_t(o.capacity) * sizeof *buffer);
  }
  if (entries) TVectorAllocator().release(entries);
  entries = buffer;
  TakeSettings(o);
  return true;
}

// Like CopyFrom, keeps the old buffer when the allocation fails. A count of zero or less frees the
// buffer. Growing raises only the capacity; the new positions come into use with the next Start.
bool CPhotonDistVec::ResizeEntries(std::int32_t n) {
  if (n == capacity) return true;
  PhotonDistEntry* buffer = nullptr;
  if (n > 0) {
    buffer = static_cast<PhotonDistEntry*>(TVectorAllocator().allocate(std::uint64_t(n) * sizeof *buffer));
    if (!buffer) return false;
    const std::int32_t kept = std::min(n, capacity);
    if (kept > 0) std::memcpy(buffer, entries, std::uint64_t(kept) * sizeof *buffer);
  }
  if (entries) TVectorAllocator().release(entries);
  entries = buffer;
  capacity = std::max(0, n);
  size = std::min(size, capacity);
  // Found photons occupy entries 1 to found, so found may reach size - 1 at most: shrinking a full
  // list from 101 entries to 51 leaves found at 50.
  found = std::min(found, std::max(0, size - 1));
  return true;
}

// The radius must be set before this call, because the squared radius that the searches and
// estimates use is derived here. A size below 2 leaves no room for a photon, and Insert then
// ignores whatever it is given.
void CPhotonDistVec::Start(std::int32_t n) {
  radius2 = radius * radius;
  found = 0;
  sorted = 0;
  size = std::clamp(n, 0, capacity);
  if (capacity > 0) entries[0].dist2 = radius2;
}

// Works in two phases: photons are appended while there is room, and the first one to arrive at a
// full list triggers a single sort. From then on a nearer photon pushes out the farthest.
void CPhotonDistVec::Insert(float d2, const PhotonRec* p, float w) {
  const std::int32_t S = size;
  if (S < 2) return;
  if (found < S - 1) {
    entries[++found] = PhotonDistEntry{d2, p, w, {}, {}, {}};
    return;
  }
  // The flag also tells EstimateRadius that more photons arrived than fit. A list that is exactly
  // full, with no further arrival, stays unsorted and is estimated over its own radius.
  if (!sorted) {
    std::sort(entries + 1, entries + S,
              [](const PhotonDistEntry& a, const PhotonDistEntry& b) { return a.dist2 < b.dist2; });
    sorted = 1;
  }
  if (d2 >= entries[S - 1].dist2) return;
  std::int32_t pos = 1;
  if (d2 > entries[1].dist2) {
    std::int32_t lo = 1, hi = S - 1;
    // Keeps entries[lo] nearer than d2 and entries[hi] at d2 or farther. With distances 1, 3, 5, 7
    // and d2 = 4, lo moves to 2 and hi to 3, so the photon goes to position 3 and the list becomes
    // 1, 3, 4, 5.
    while (hi - lo > 1) {
      const std::int32_t mid = (lo + hi) / 2;
      if (entries[mid].dist2 < d2) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    pos = hi;
  }
  // The ranges overlap, so memmove is required; the farthest entry is overwritten by its
  // neighbour.
  std::memmove(entries + pos + 1, entries + pos, std::size_t(S - 1 - pos) * sizeof *entries);
  entries[pos] = PhotonDistEntry{d2, p, w, {}, {}, {}};
}

void CPhotonDistVec::EstimateRadius(float* r2, float* ratio) const {
  if (sorted && found >= 1) {
    float d = entries[found].dist2;
    // Averages the two farthest squared distances: 0.36 and 0.64 give 0.5, and with radius2 = 1
    // the ratio is 0.5 too. The last entry then usually falls outside and is skipped by the
    // estimates.
    if (found > 2) d = (d + entries[found - 1].dist2) * 0.5f;
    *r2 = d;
    *ratio = radius2 > 0 ? d / radius2 : 1.0f;
  } else {
    *r2 = radius2;
    *ratio = 1;
  }
}

// Sums the photons' power under a kernel that falls from 2 at the centre to 0 at the estimate
// radius, then divides by the expected amount scaled to the disc actually used. With a second
// normal, the result is also corrected for the mean direction of the incoming light.
void CPhotonDistVec::IrradGet(const float normal[3], const float* second, float out[3]) const {
  out[0] = out[1] = out[2] = 0;
  if (found < 1) return;
  float r2 = 0, ratio = 0;
  EstimateRadius(&r2, &ratio);
  float S[3] = {0, 0, 0}, W = 0;
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= found; ++i) {
    const PhotonDistEntry& e = entries[i];
    if (!(e.dist2 < r2)) continue;
    float P[3];
    DecodePower(e.photon->power, P);
    float w = e.weight;
    if (w < 0) {
      w = -w;
      if (twoSided && markerIsColour)
        for (int k = 0; k < 3; ++k) P[k] *= twoSided[k];
    }
    // The factor 2 makes the kernel average 1 over the disc, so it shifts weight to the centre
    // without changing the total of evenly spread photons. At a quarter of r2 the factor is 1.5.
    const float k = (1 - e.dist2 / r2) * 2 * w;
    for (int c = 0; c < 3; ++c) out[c] += P[c] * k;
    ++count;
    if (second) {
      float dir[3];
      PhotonDirection(e.photon->flags, dir);
      // Subtracting turns directions of travel into directions towards where the light came from.
      for (int c = 0; c < 3; ++c) S[c] -= dir[c] * k;
      W += k;
    }
  }
  // The ratio compares squared radii and so areas: half the area calls for half the divisor.
  const float divisor = ratio * expected;
  if (count == 0 || !(divisor > 0)) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) out[c] /= divisor;
  if (!second) return;
  float a[3];
  for (int c = 0; c < 3; ++c) a[c] = S[c] / std::max(W, 0.0001f);
  const float l = std::sqrt(Dot(a, a));
  if (l < 0.0001f) return;
  const float u[3] = {a[0] / l, a[1] / l, a[2] / l};
  // The length l of the mean direction tells how well the photons agree, and only that share is
  // rescaled by the cosine ratio. For l = 0.8 and cosines 0.9 (second) and 0.6 (normal), f = 0.2 +
  // 0.8 x 1.5 = 1.4. The cap limits brightening at grazing light.
  const float f = std::min(1 - l + l * Dot(second, u) / std::max(Dot(normal, u), 0.0001f), 2.5f);
  for (int c = 0; c < 3; ++c) out[c] *= f;
}

void CPhotonDistVec::IrradDbl(float fb[6]) const {
  std::fill(fb, fb + 6, 0.0f);
  if (found < 1) return;
  float r2 = 0, ratio = 0;
  EstimateRadius(&r2, &ratio);
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= found; ++i) {
    const PhotonDistEntry& e = entries[i];
    if (!(e.dist2 < r2)) continue;
    float P[3];
    DecodePower(e.photon->power, P);
    const float k = (1 - e.dist2 / r2) * 2 * std::abs(e.weight);
    // The sign of the weight only selects the side here; no transmission colour is applied.
    float* side = e.weight >= 0 ? fb : fb + 3;
    for (int c = 0; c < 3; ++c) side[c] += P[c] * k;
    ++count;
  }
  const float divisor = ratio * expected;
  if (count == 0 || !(divisor > 0)) {
    std::fill(fb, fb + 6, 0.0f);
    return;
  }
  for (int c = 0; c < 6; ++c) fb[c] /= divisor;
}

void CPhotonDistVec::IrradDbl(CPoint* first) {
  if (found < 1) return;
  float r2 = 0, ratio = 0;
  // Has to come before the loop over the points, which overwrites the distances this reads. The
  // same radius then serves each point of the group.
  EstimateRadius(&r2, &ratio);
  for (std::int32_t i = 1; i <= found; ++i) {
    PhotonDistEntry& e = entries[i];
    DecodePower(e.photon->power, e.power);
    PhotonDirection(e.photon->flags, e.direction);
    // First-hit photons skip this, since their test below projects them instead of comparing
    // normals.
    if (!PhotonFirstHit(*e.photon)) PhotonDirection(e.photon->normal, e.normal);
  }
  const float divisor = ratio * expected;
  for (CPoint* p = first; p; p = p->next) {
    const float q[3] = {float(p->pos[0]), float(p->pos[1]), float(p->pos[2])};
    const float* m = p->normal;
    float fb[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= found; ++i) {
      PhotonDistEntry& e = entries[i];
      const float* at = e.photon->position;
      const float d = Dist2(at, q);
      e.dist2 = d;
      if (!(d < r2)) continue;
      const float F = -Dot(e.direction, m);
      const float G = std::abs(F);
      float w = 1;
      if (PhotonFirstHit(*e.photon)) {
        const float F2 = F > 0 ? std::max(F, 0.01f) : std::min(F, -0.01f);
        const float pq[3] = {at[0] - q[0], at[1] - q[1], at[2] - q[2]};
        const float t = Dot(pq, m) / F2;
        const float moved[3] = {at[0] + t * e.direction[0], at[1] + t * e.direction[1], at[2] + t * e.direction[2]};
        // The projected point is tested against the full search radius, while the kernel uses the
        // unprojected distance and r2.
        if (Dist2(moved, q) > radius2) continue;
      } else {
        const float O = std::abs(Dot(e.normal, e.direction));
        if (G > O) w = std::min(G / std::max(O, 0.0001f), 5.0f);
      }
      if (F < 0) w = -w;
      e.weight = w;
      const float k = (1 - d / r2) * 2 * std::abs(w);
      float* side = w >= 0 ? fb : fb + 3;
      for (int c = 0; c < 3; ++c) side[c] += e.power[c] * k;
      ++count;
    }
    // A point with no photon in reach keeps its data and output untouched.
    if (count == 0 || !(divisor > 0)) continue;
    CPointData* data = p->data;
    for (int c = 0; c < 3; ++c) {
      data->front[c] += fb[c] / divisor;
      data->back[c] += fb[3 + c] / divisor;
      data->out->front[c] = data->front[c];
      data->out->back[c] = data->back[c];
    }
  }
}

bool CPhotonDistBlock::CopyFrom(const CPhotonDistBlock& o) {
  if (!lists.CopyFrom(o.lists)) return false;
  hasSecondNormal = o.hasSecondNormal;
  std::copy(o.normal, o.normal + 3, normal);
  std::copy(o.secondNormal, o.secondNormal + 3, secondNormal);
  return true;
}

// Only the marker's pointer is kept, so the colour behind it must outlive the estimates. Without a
// second normal the old one remains stored, and hasSecondNormal says whether it counts.
void CPhotonDistBlock::Setup(const float n[3], const float* second, const float* marker, bool markerIsColour) {
  Unit(n, normal);
  hasSecondNormal = second != nullptr;
  if (second) Unit(second, secondNormal);
  for (CPhotonDistVec& l : lists) {
    l.twoSided = marker;
    l.markerIsColour = markerIsColour;
  }
}

bool PhotonWeight(const PhotonRec& p, const float q[3], const float n[3], bool twoSided, float radius2, float* d2,
                  float* weight) {
  float dir[3];
  PhotonDirection(p.flags, dir);
  // Positive when the photon travels against the normal, that is, arrives at the front.
  const float D = -Dot(n, dir);
  const bool back = twoSided && D < 0;
  const float E = back ? -D : D;
  if (!(E > 0)) return false;
  float w = 1;
  if (PhotonFirstHit(p)) {
    const float F = D > 0 ? std::max(D, 0.01f) : std::min(D, -0.01f);
    const float pq[3] = {p.position[0] - q[0], p.position[1] - q[1], p.position[2] - q[2]};
    // Slides the photon along its path onto the tangent plane. With n = (0, 0, 1), an offset of
    // (0.3, 0, 0.1) and direction (0.6, 0, -0.8), t is 0.125 and the photon lands at x = 0.375, so
    // d2 becomes about 0.141 instead of 0.1. The 0.01 limit on F keeps grazing photons from being
    // divided by almost nothing.
    const float t = Dot(pq, n) / F;
    const float moved[3] = {p.position[0] + t * dir[0], p.position[1] + t * dir[1], p.position[2] + t * dir[2]};
    *d2 = Dist2(moved, q);
    if (*d2 > radius2) return false;
  } else {
    float s[3];
    PhotonDirection(p.normal, s);
    const float A = std::abs(Dot(dir, s));
    // A surface facing the photon more squarely than the one it was stored on gets more power:
    // cosines 0.8 here and 0.4 there give weight 2. The weight is never lowered, and 5 is the
    // ceiling.
    if (E > A) w = std::min(E / std::max(A, 0.0001f), 5.0f);
  }
  *weight = back ? -w : w;
  return true;
}

namespace {

// The list of the thread's block of the photon's light, or null when the
// photon's light or the thread has none.
CPhotonDistBlock* BlockOf(TVector<PhotonLightEntry>& lights, const PhotonRec& p, std::uint32_t thread) {
  const std::uint32_t light = PhotonLight(p);
  if (light >= lights.Count()) return nullptr;
  TVector<CPhotonDistBlock>& blocks = lights[light].blocks;
  // Both lists must exist, because ListFor reads the radius of each. Blocks are picked by thread,
  // so threads with different numbers fill separate lists.
  if (thread >= blocks.Count() || blocks[thread].lists.Count() < 2) return nullptr;
  return &blocks[thread];
}

}  // namespace

// Visits the children before the node itself, the near side first. maxDist2 stays fixed for the
// whole descent; filling a list does not narrow it.
template <bool Raw>
static void Locate(PhotonMap& map, TVector<PhotonLightEntry>& lights, std::uint32_t k, const float q[3],
                   float maxDist2, std::uint32_t thread) {
  const std::uint32_t stored = map.Stored();
  const PhotonRec& p = map.Photon(k);
  // The 64-bit product cannot wrap for large k. With 6 photons stored, node 3 has child 6 but no
  // child 7, hence the separate tests of each child below.
  if (2ull * k <= stored) {
    const std::uint32_t axis = PhotonAxis(p);
    const float delta = q[axis] - p.position[axis];
    const std::uint32_t nearChild = delta > 0 ? 2 * k + 1 : 2 * k;
    const std::uint32_t farChild = delta > 0 ? 2 * k : 2 * k + 1;
    if (nearChild <= stored) Locate<Raw>(map, lights, nearChild, q, maxDist2, thread);
    // The far side can hold a photon in reach only if the splitting plane is nearer than the
    // search radius.
    if (maxDist2 > delta * delta && farChild <= stored) Locate<Raw>(map, lights, farChild, q, maxDist2, thread);
  }
  float d2 = Dist2(p.position, q);
  if (d2 >= maxDist2) return;
  CPhotonDistBlock* block = BlockOf(lights, p, thread);
  if (!block) return;
  CPhotonDistVec& list = block->ListFor(p);
  // A list's own radius may be smaller than maxDist2, and ListFor picks between two of them.
  if (d2 >= list.radius2) return;
  float w = 1;
  if (!Raw && !PhotonWeight(p, q, block->normal, list.twoSided != nullptr, list.radius2, &d2, &w)) return;
  // The entry points into the map's storage, so the photons must stay in place until the estimates
  // are made.
  list.Insert(d2, &p, w);
}

void PhotonMap::locate_photons(std::uint32_t k, const float q[3], float maxDist2, std::uint32_t thread) {
  // Slot 0 holds no photon, and a map with fewer than two photons yields nothing.
  if (mStored < 2 || k < 1 || k > mStored) return;
  Locate<false>(*this, mLights, k, q, maxDist2, thread);
}

void PhotonMap::locate_raw_photons(std::uint32_t k, const float q[3], float maxDist2, std::uint32_t thread) {
  if (mStored < 2 || k < 1 || k > mStored) return;
  Locate<true>(*this, mLights, k, q, maxDist2, thread);
}
