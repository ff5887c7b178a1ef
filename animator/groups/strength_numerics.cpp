/*
 * Compares, ranks and blends vertex records by distance and coordinate. NearestFourList collects
 * candidates through Insert and then answers a weight through WeightedMean, which relies on the
 * ascending order Insert keeps. SortedVertexSearch needs records already ordered on the same axis,
 * as the three vertex comparators order them.
 */
#include "animator/groups/strength_numerics.h"

#include <cmath>
#include <initializer_list>

void NearestFourList::Insert(const StrengthVertex* record, float d) {
  // The negated test also turns away a distance that is not a number once the list is full.
  if (count == 4 && !(d < distances[3])) return;
  std::int32_t place = 0;
  while (place < count && distances[place] <= d) ++place;
  // A full list shifts only up to slot 3, so its last pair is overwritten: 2 offered to 1, 2, 2, 5
  // lands in slot 3 and 5 is gone.
  const std::int32_t last = count == 4 ? 3 : count;
  for (std::int32_t k = last; k > place; --k) {
    distances[k] = distances[k - 1];
    records[k] = records[k - 1];
  }
  distances[place] = d;
  records[place] = record;
  if (count < 4) ++count;
}

float NearestFourList::WeightedMean() const {
  float sum = 0, inverse = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    const float d = distances[k];
    // Returning here avoids dividing by a distance of zero. Otherwise weights 1 and 0 at distances
    // 1 and 3 give 1 / (1 + 1/3) = 0.75.
    if (d <= 1e-10f) return records[k]->weight;
    sum += records[k]->weight / d;
    inverse += 1.0f / d;
  }
  return inverse > 0 ? sum / inverse : 0.0f;
}

int ComparePositions(const float a[3], const float b[3], float tolerance) {
  for (int k = 0; k < 3; ++k) {
    const float d = a[k] - b[k];
    if (std::fabs(d) >= tolerance) return d > 0 ? 1 : -1;
  }
  return 0;
}

namespace {

int Order(float a, float b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareOn(const void* a, const void* b, int first, int second, int third) {
  const StrengthVertex* p = *static_cast<const StrengthVertex* const*>(a);
  const StrengthVertex* q = *static_cast<const StrengthVertex* const*>(b);
  for (int axis : {first, second, third})
    if (int r = Order(p->Coordinate(axis), q->Coordinate(axis))) return r;
  return 0;
}

}  // namespace

int CompareVertexXYZ(const void* a, const void* b) { return CompareOn(a, b, 0, 1, 2); }
int CompareVertexYXZ(const void* a, const void* b) { return CompareOn(a, b, 1, 0, 2); }
int CompareVertexZXY(const void* a, const void* b) { return CompareOn(a, b, 2, 0, 1); }

int ComparePointerPairs(const void* a, const void* b) {
  const auto* p = static_cast<const std::uint32_t*>(a);
  const auto* q = static_cast<const std::uint32_t*>(b);
  if (p[0] != q[0]) return p[0] < q[0] ? -1 : 1;
  if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
  return 0;
}

std::int32_t SortedVertexSearch(float c, const StrengthVertex* const* records, std::int32_t n, int axis) {
  if (n <= 0 || !records) return -1;
  if (records[0]->Coordinate(axis) >= c) return 0;
  if (c >= records[n - 1]->Coordinate(axis)) return n - 1;
  std::int32_t lo = 0, hi = n - 1, mid = 0;
  while (hi - lo > 1) {
    mid = (lo + hi) / 2;
    if (records[mid]->Coordinate(axis) <= c)
      lo = mid;
    else
      hi = mid;
  }
  // mid is the last probe and may lie on either side of c: among 0, 1, 2, 3, 4 the search answers
  // 3 both for 2.5 and for 3.5.
  return mid;
}

bool PointInTriangle2D(const float p[2], const float a[2], const float b[2], const float c[2], double* t, double* s) {
  constexpr float kLow = -3e-7f;
  constexpr float kHigh = 1.0000003f;
  const float bx = b[0] - a[0], by = b[1] - a[1];
  const float cx = c[0] - a[0], cy = c[1] - a[1];
  const float px = p[0] - a[0], py = p[1] - a[1];
  float ss = 0, tt = 0;
  *t = 0;
  *s = 0;
  // With B almost straight above or below A, dividing by bx would blow up, so s comes from the x
  // equation alone and t from the y equation.
  if (std::fabs(bx) < 1e-6f) {
    // A zero divisor means the corners are collinear: no point is inside.
    if (cx == 0 || by == 0) return false;
    ss = px / cx;
    *s = ss;
    if (ss < kLow || ss > kHigh) return false;
    tt = (py - cy * ss) / by;
  } else {
    const float denominator = bx * cy - by * cx;
    if (denominator == 0) return false;
    ss = (bx * py - by * px) / denominator;
    *s = ss;
    if (ss < kLow || ss > kHigh) return false;
    tt = (px - cx * ss) / bx;
  }
  *t = tt;
  return tt >= kLow && tt + ss <= kHigh;
}
