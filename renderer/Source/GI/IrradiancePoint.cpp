// Cache point operations: order, sort, box, octagon tests and the colour
// tests the cache code shares.
#include "renderer/Source/GI/IrradiancePoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GroupRecord.h"

// Until a cache build sets the limits, zero makes any difference in irradiance count as too large.
float gIrradColorLimit = 0;
float gIrradGlossyLimit = 0;

namespace {

// A point without a facet or group sorts as group 0.
std::uint32_t GroupIndexOf(const CIPoint& p) {
  return p.facet && p.facet->group ? std::uint32_t(p.facet->group->groupIndex) : 0;
}

float MaxDiff(const float* a, const float* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Expects held to be a copy of the record that belongs at root, and treats that slot as free. The
// end is exclusive, so sorted records behind it stay untouched.
void SiftDown(CChunkArray<CIPoint>& a, std::uint32_t root, std::uint32_t end, CIPoint& held) {
  // The record at root is held aside; children move up until its place is found.
  for (;;) {
    std::uint32_t child = 2 * root + 1;
    if (child >= end) break;
    if (child + 1 < end && a[child] < a[child + 1]) ++child;
    if (!(held < a[child])) break;
    a[root] = a[child];
    root = child;
  }
  a[root] = held;
}

}  // namespace

bool operator<(const CIPoint& a, const CIPoint& b) {
  const std::uint32_t ga = GroupIndexOf(a), gb = GroupIndexOf(b);
  if (ga != gb) return ga < gb;
  if (a.position[0] != b.position[0]) return a.position[0] < b.position[0];
  if (a.position[1] != b.position[1]) return a.position[1] < b.position[1];
  return a.position[2] > b.position[2];
}

// Whole records change places, so a pointer kept to an element may refer to a different point
// afterwards.
void SortIrradPoints(CChunkArray<CIPoint>& a) {
  const std::uint32_t n = a.Count();
  if (n < 2) return;
  CIPoint held;
  // Starts at the last parent: with seven records, places 2, 1 and 0 are sifted.
  for (std::uint32_t i = n / 2; i-- > 0;) {
    held = a[i];
    SiftDown(a, i, n, held);
  }
  for (std::uint32_t end = n - 1; end > 0; --end) {
    // The last record is saved before the largest one overwrites it, then sifted into the heap,
    // now one shorter.
    held = a[end];
    a[end] = a[0];
    SiftDown(a, 0, end, held);
  }
}

void CIPoint::GetBox(COctBox* box) const {
  // Starting from the position keeps the box valid when the radii are zero.
  for (int k = 0; k < 3; ++k) box->min[k] = box->max[k] = float(position[k]);
  const float ends[4][2] = {{1, octagon.radii[0]}, {-1, octagon.radii[4]}, {1, octagon.radii[2]}, {-1, octagon.radii[6]}};
  for (int e = 0; e < 4; ++e) {
    const float* axis = e < 2 ? octagon.U : octagon.V;
    for (int k = 0; k < 3; ++k) {
      const float c = float(position[k]) + ends[e][0] * ends[e][1] * axis[k];
      box->min[k] = std::min(box->min[k], c);
      box->max[k] = std::max(box->max[k], c);
    }
  }
}

double CIPoint::RelRadius(const double query[3], double limit) const {
  return octagon.RelRadius(position, normal, radius, query, limit);
}

bool CIPoint::Adjust2Pos(const double query[3]) {
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = float(query[k] - position[k]);
  const float m = Dot(d, normal);
  // The octagon is measured in the surface plane, so a noticeable offset along the normal is taken
  // out: (1, 0, 0.5) with a normal along z becomes (1, 0, 0).
  if (std::abs(m) > 0.001f)
    for (int k = 0; k < 3; ++k) d[k] -= m * normal[k];
  return octagon.Adjust2Vec(d, &radius);
}

void CIPoint::SetLow(std::uint8_t b) {
  std::atomic_ref<std::uint32_t> f(flags);
  std::uint32_t old = f.load(std::memory_order_relaxed);
  // Other threads may change the upper flag bits meanwhile. A failed exchange reloads the word and
  // tries again, so their bits survive: 0x0812 with 0x05 becomes 0x0805.
  while (!f.compare_exchange_weak(old, (old & ~0xFFu) | b, std::memory_order_relaxed)) {
  }
}

double JoinWeight(const CIPoint* a, const CIPoint* b) { return JoinWeight(static_cast<const CAPoint*>(a), b, a->radius, b->radius); }

bool IsBigColorDiff(const CIPoint* a, const CIPoint* b) {
  const float d = MaxDiff(a->irradiance, b->irradiance);
  if (d > gIrradColorLimit) return true;
  if (!gGlossyGI) return false;
  const float g = MaxDiff(a->glossy, b->glossy);
  // Two differences that pass alone can fail together: with limits of 10 and 6, an irradiance
  // difference of 7 and a glossy one of 4 add up to 11.
  return g > gIrradGlossyLimit || d + g > gIrradColorLimit;
}

float GlossyCompatible(const CIPoint* a, const CIPoint* b) {
  if (!gGlossyGI) return 1;
  auto largest = [](const CIPoint* p) {
    return (LoadFlags(p) & kPointComputed) ? std::max({p->glossy[0], p->glossy[1], p->glossy[2]}) : 0.0f;
  };
  // Weak gloss makes the view directions irrelevant: with a limit of 8, two points whose largest
  // glossy value is at most 2 get full weight. Points not yet computed count as zero.
  if (!(std::max(largest(a), largest(b)) > 0.25f * gIrradGlossyLimit)) return 1;
  return GlossyDotWeight(Dot(a->view, b->view));
}

// Falls from the full limit at b = 0 to a quarter at b = 1: a limit of 8 gives 8, 5 at one half,
// and 2.
float GlossyThreshold(float b) { return gIrradGlossyLimit * (1 - 0.75f * b); }
