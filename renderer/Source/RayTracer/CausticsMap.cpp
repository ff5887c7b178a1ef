// The caustics photon map and the frame's filter table.
#include "renderer/Source/RayTracer/CausticsMap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/CausticsGeometry.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

// Keeps the caustic photons of one light, creating group and kind, and turns them into a colour at
// a point. Init makes a map the list head, Store appends photons, and Build sorts them so that
// each cube owns one run of photon indices. Eval sums the photons near a point, weighted by the
// shared filter table, and divides by a normalisation that stays 0 until it is set; EvalProbe sets
// it on the map it measures. Build must follow the last Store, and InitFilter must have succeeded
// before photons can be weighed.
double* gCausticFilter = nullptr;
CPhotonMap* gCausticMaps = nullptr;

namespace {

// Orders by x, then y, then z. The sort in Build, the search in FindCube and the neighbour walk in
// BuildEnvr all rely on this same order.
int Compare(const std::int32_t a[3], const std::int32_t b[3]) {
  for (int k = 0; k < 3; ++k)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

int Compare(const std::int32_t a[3], const PhotonCube& c) {
  const std::int32_t b[3] = {c.x, c.y, c.z};
  return Compare(a, b);
}

// Adds in 64 bits and stops at the int32 limits, so widening INT32_MAX by 1 leaves it unchanged
// instead of overflowing.
std::int32_t Widen(std::int32_t v, std::int32_t by) {
  const std::int64_t w = std::int64_t(v) + by;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// The threads shading may ask from: the host record's count.
std::uint32_t RenderThreads() { return static_cast<std::uint32_t>(std::max(1, HostRecordGet32(kHRThreadCount))); }

}  // namespace

bool InitFilter(double b) {
  if (!gCausticFilter) {
    gCausticFilter = static_cast<double*>(AllocateMemoryBlock(sizeof(double) * kFilterEntries));
    if (!gCausticFilter) return false;
  }
  // b must not be 0, as 1 - E would then be 0. The weights fall from 1 at entry 0 to 0 at entry
  // 10000; with b = -1.953, E is about 0.142 and entry 5000 is 1 - 0.623 / 0.858, about 0.27.
  const double E = std::exp(b);
  for (double c = 0; c <= 10000; c += 1)
    gCausticFilter[static_cast<std::uint32_t>(c)] = 1 - (1 - std::exp(b * c / 10000)) / (1 - E);
  return true;
}

void FinishCaustics() {
  gCausticFilter = nullptr;
  gCausticMaps = nullptr;
}

// Must not be called on the map that is already the list head, because next would then point back
// at the map itself.
void CPhotonMap::Init(GroupRec* g, std::int32_t k, LightRec* l, double r) {
  photons.FreeAll();
  cubes.FreeAll();
  caches.Free();
  radius = r;
  radiusSquared = r * r;
  normalisation = probeMaximum = 0;
  group = g;
  light = l;
  kind = k;
  intensity = exponent = 1;
  if (g && k == 1) intensity = g->attributes.word[65], exponent = g->attributes.word[67];
  if (g && k == 2) intensity = g->attributes.word[69], exponent = g->attributes.word[74];
  next = gCausticMaps;
  gCausticMaps = this;
}

bool CPhotonMap::Store(const double p[3], const float power[3]) {
  CausticPhoton* c = photons.Alloc();
  if (!c) return false;
  for (int k = 0; k < 3; ++k) c->position[k] = static_cast<float>(p[k]), c->power[k] = power[k];
  return true;
}

// The cube edge equals the search radius, so a photon within reach of a point lies in the point's
// own cube or in one that touches it.
void CPhotonMap::CubeOf(double x, double y, double z, std::int32_t key[3]) const {
  key[0] = CaustFloor(x / radius);
  key[1] = CaustFloor(y / radius);
  key[2] = CaustFloor(z / radius);
}

// Reorders the photons in place, so photon indices taken earlier no longer hold. With no photons
// it succeeds without making cubes or caches, and Eval then returns false.
bool CPhotonMap::Build() {
  const std::uint32_t n = photons.Count();
  if (n == 0) return true;
  auto keyOf = [&](std::uint32_t i, std::int32_t key[3]) {
    const CausticPhoton& p = photons[i];
    CubeOf(p.position[0], p.position[1], p.position[2], key);
  };
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    std::int32_t ka[3], kb[3];
    keyOf(a, ka);
    keyOf(b, kb);
    return Compare(ka, kb) < 0;
  };
  auto swap = [&](std::uint32_t a, std::uint32_t b) { std::swap(photons[a], photons[b]); };
  // Heap sort by cube: in place in the chunks, no second buffer.
  if (n > 1) {
    auto sift = [&](std::uint32_t root, std::uint32_t end) {
      for (;;) {
        // 64 bits keep 2 * root + 1 from wrapping for a large photon index.
        std::uint64_t child = 2 * std::uint64_t(root) + 1;
        if (child >= end) return;
        if (child + 1 < end && less(std::uint32_t(child), std::uint32_t(child + 1))) ++child;
        if (!less(root, std::uint32_t(child))) return;
        swap(root, std::uint32_t(child));
        root = std::uint32_t(child);
      }
    };
    for (std::uint32_t i = n / 2; i-- > 0;) sift(i, n);
    // The largest remaining cube key moves to the end each time, which leaves the photons in
    // ascending order.
    for (std::uint32_t end = n - 1; end > 0; --end) {
      swap(0, end);
      sift(0, end);
    }
  }
  cubes.FreeAll();
  std::int32_t key[3];
  keyOf(0, key);
  PhotonCube* last = cubes.Alloc();
  if (!last) return false;
  *last = {key[0], key[1], key[2], 0, 0};
  for (int k = 0; k < 3; ++k) bounds[k] = bounds[3 + k] = key[k];
  // Equal keys are now adjacent, so one pass finds the runs: photons in cubes A, A, B give A the
  // range 0 to 1 and B the range 2 to 2.
  for (std::uint32_t i = 1; i < n; ++i) {
    keyOf(i, key);
    if (Compare(key, *last) == 0) {
      last->last = i;
      continue;
    }
    last = cubes.Alloc();
    if (!last) return false;
    *last = {key[0], key[1], key[2], i, i};
    for (int k = 0; k < 3; ++k) bounds[k] = std::min(bounds[k], key[k]), bounds[3 + k] = std::max(bounds[3 + k], key[k]);
  }
  // A point in an empty cube beside the outermost photons can still have one within the radius, so
  // the bounds grow by one cube on each side.
  for (int k = 0; k < 3; ++k) bounds[k] = Widen(bounds[k], -1), bounds[3 + k] = Widen(bounds[3 + k], 1);
  caches.Free();
  for (std::uint32_t t = RenderThreads(); t > 0; --t) {
    CubeEnvironment* e = caches.AppendNew();
    if (!e) return false;
    // No query lies in this cube, so every thread's first lookup builds.
    for (int k = 0; k < 3; ++k) e->key[k] = Widen(bounds[k], -1);
  }
  return true;
}

// Both ends are tested before the bisection, so a key outside the range costs at most two
// comparisons.
std::int32_t CPhotonMap::FindCube(const std::int32_t key[3], std::int32_t lo, std::int32_t count) const {
  if (count <= 0) return -2;
  std::int32_t hi = lo + count - 1;
  int c = Compare(key, cubes[std::uint32_t(lo)]);
  if (c < 0) return -2;
  if (c == 0) return lo;
  c = Compare(key, cubes[std::uint32_t(hi)]);
  if (c > 0) return -2;
  if (c == 0) return hi;
  ++lo;
  while (lo <= hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    c = Compare(key, cubes[std::uint32_t(mid)]);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -2;
}

void CPhotonMap::BuildEnvr(const std::int32_t key[3], CubeEnvironment* e) const {
  for (int k = 0; k < 3; ++k) e->key[k] = key[k];
  e->found = 0;
  // The neighbours follow the cube order, so each search starts past the
  // last one found.
  std::int32_t lo = 0;
  const std::int32_t count = static_cast<std::int32_t>(cubes.Count());
  for (int k = 0; k < 27; ++k) {
    // k counts z fastest and x slowest, matching Compare: k = 0 is the offset (-1, -1, -1), k = 5
    // is (-1, 0, 1) and k = 13 is the cube itself. The 64-bit sums let neighbours beyond the int32
    // range be skipped rather than wrap.
    const std::int64_t q[3] = {std::int64_t(key[0]) + k / 9 - 1, std::int64_t(key[1]) + (k % 9) / 3 - 1,
                               std::int64_t(key[2]) + k % 3 - 1};
    bool inRange = true;
    for (std::int64_t v : q) inRange = inRange && v >= INT32_MIN && v <= INT32_MAX;
    if (!inRange) continue;
    const std::int32_t n[3] = {std::int32_t(q[0]), std::int32_t(q[1]), std::int32_t(q[2])};
    const std::int32_t found = FindCube(n, lo, count - lo);
    if (found < 0) continue;
    e->index[e->found++] = found;
    lo = found + 1;
  }
  for (std::uint32_t k = e->found; k < 27; ++k) e->index[k] = -2;
}

bool CPhotonMap::Eval(const GroupRec* g, const double p[3], float colour[3], std::uint32_t thread) {
  if (photons.Count() == 0 || cubes.Count() == 0 || !gCausticFilter) return false;
  // A map whose probe found nothing within its radius has no scale.
  if (!(normalisation > 0)) return false;
  std::int32_t q[3];
  CubeOf(p[0], p[1], p[2], q);
  // This compares in sort order and is not a box test: with bounds (-1, -1, -1) to (2, 2, 2), the
  // cube (0, 50, 0) passes. Such a cube simply finds no neighbours below.
  if (Compare(q, bounds) < 0 || Compare(q, bounds + 3) > 0) return false;
  CubeEnvironment local;
  // Each thread index has its own cache entry, so lookups need no lock as long as no two threads
  // share an index. An index past the caches works too, but rebuilds the neighbours on every call.
  CubeEnvironment* e = thread < caches.Count() ? &caches[thread] : &local;
  if (e == &local || Compare(q, e->key) != 0) BuildEnvr(q, e);
  if (e->found == 0) return false;
  float sum[3] = {0, 0, 0};
  std::uint32_t hits = 0;
  for (std::uint32_t c = 0; c < e->found; ++c) {
    const PhotonCube& cube = cubes[std::uint32_t(e->index[c])];
    for (std::uint32_t i = cube.first; i <= cube.last; ++i) {
      const CausticPhoton& ph = photons[i];
      const double dx = p[0] - ph.position[0], dy = p[1] - ph.position[1], dz = p[2] - ph.position[2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (!(d2 <= radiusSquared)) continue;
      // A photon exactly at the radius gives index 10000, which is why the table has 10001
      // entries. With radius 2 and d2 = 1 the index is 2500.
      const auto w = static_cast<float>(gCausticFilter[static_cast<std::uint32_t>(d2 * 10000 / radiusSquared)]);
      ++hits;
      for (int k = 0; k < 3; ++k) sum[k] += ph.power[k] * w;
    }
  }
  if (hits == 0) return false;
  const float receive = g ? g->attributes.word[kind == 2 ? 75 : 68] : 1.0f;
  for (int k = 0; k < 3; ++k) {
    float v = static_cast<float>(sum[k] / normalisation);
    // The exponent acts before the intensity: v = 0.5 with exponent 2 and intensity 3 gives 0.75,
    // which the group's receive factor then scales.
    if (exponent != 1) v = std::pow(v, static_cast<float>(exponent));
    const float value = v > 0 ? static_cast<float>(v * intensity) : 0.0f;
    colour[k] = value * receive;
  }
  return true;
}

// Samples points on the plane z = 0 in the square of half-width radius around the origin. The
// fixed seed makes the points repeat from run to run. Needs a built map and a filled filter table.
double CPhotonMap::EvalProbe(std::int32_t samples) {
  double sum = 0, maximum = 0;
  std::int32_t n = 0;
  std::uint32_t s = 819;
  const float R = static_cast<float>(radius);
  for (std::int32_t i = 0; i < samples; ++i) {
    s = s * 1103515245u + 12345u;
    const double x = double(float(std::int32_t(s)) * (1.0f / 2147483648.0f) * R);
    s = s * 1103515245u + 12345u;
    const double y = double(float(std::int32_t(s)) * (1.0f / 2147483648.0f) * R);
    const std::int32_t cx = CaustFloor(x / radius), cy = CaustFloor(y / radius);
    // Rounding to float can place a sample on or past the edge of the square; such a sample is
    // left out of the mean as well.
    if (cx < -1 || cx > 0 || cy < -1 || cy > 0) continue;
    double total = 0;
    for (std::uint32_t c = 0; c < cubes.Count(); ++c) {
      const PhotonCube& cube = cubes[c];
      if (std::abs(std::int64_t(cube.x) - cx) > 1 || std::abs(std::int64_t(cube.y) - cy) > 1) continue;
      for (std::uint32_t p = cube.first; p <= cube.last; ++p) {
        const CausticPhoton& ph = photons[p];
        const double dx = x - ph.position[0], dy = y - ph.position[1], dz = 0 - ph.position[2];
        const double d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= radiusSquared) total += gCausticFilter[static_cast<std::uint32_t>(d2 * 10000 / radiusSquared)];
      }
    }
    sum += total;
    maximum = std::max(maximum, total);
    ++n;
  }
  const double mean = n > 0 ? sum / n : 0;
  // Halfway between peak and mean: a maximum of 10 and a mean of 6 give 8. If no sample finds a
  // photon this is 0, which Eval treats as no scale.
  normalisation = (maximum + mean) * 0.5;
  probeMaximum = maximum;
  return mean;
}

// Only the list head is unlinked, so maps have to be destroyed newest first. A repeated call, such
// as the destructor's, finds the arrays already freed.
void CPhotonMap::Destroy() {
  if (gCausticMaps == this) gCausticMaps = next;
  photons.FreeAll();
  cubes.FreeAll();
  caches.Free();
}
