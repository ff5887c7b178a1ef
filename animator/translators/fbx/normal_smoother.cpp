/*
 * Computes smoothed normals for polygon corners. AddPolygon stores each polygon with its face
 * normal and files its corners into buckets by position; Compute then goes through each bucket,
 * gathers the corners that match a seed corner and gives them one common normal. All polygons must
 * be added, and any smoothing cosine set, before Compute, since the merge tolerance comes from the
 * whole mesh.
 */
#include "animator/translators/fbx/normal_smoother.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BabelLib {

namespace {

using V3 = std::array<double, 3>;

// Divided by minus the length; a zero vector stays zero.
V3 NegatedUnit(const V3& v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Too large to measure counts as no direction, like a zero one.
  if (!(l > 0) || !std::isfinite(l)) return {0, 0, 0};
  return {v[0] / -l, v[1] / -l, v[2] / -l};
}

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Cuts toward zero: 1.2349 becomes 1.234 and -1.2349 becomes -1.234.
double NormalSmoother::Cut(double v) {
  // A double holding more than 2^53 / 1000 has no decimals left to cut.
  return std::trunc(v * 1000.0) / 1000.0;
}

int NormalSmoother::BucketOf(const V3& p) {
  // Signs are dropped, so mirrored positions share a bucket and Match has to tell them apart. For
  // (0.5, 0, 0.25) the key is (1.5 + 1.75) * 1000 = 3250, giving bucket 250.
  const double x = Cut(std::fabs(p[0])), y = Cut(std::fabs(p[1])), z = Cut(std::fabs(p[2]));
  const double key = std::trunc((5 * y + 3 * x + 7 * z) * 1000.0);
  // Converting an infinite or NaN value to int would be undefined.
  if (!std::isfinite(key)) return 0;
  const double bucket = std::fmod(key, static_cast<double>(kBuckets));
  return std::clamp(static_cast<int>(bucket), 0, kBuckets - 1);
}

void NormalSmoother::AddPolygon(int cornerCount, const double* positions, const int* first, const int* second) {
  SmoothPolygon poly;
  const int n = std::max(cornerCount, 0);
  poly.positions.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) poly.positions[c] = {positions[3 * c], positions[3 * c + 1], positions[3 * c + 2]};
  poly.normals.assign(static_cast<std::size_t>(n), V3{0, 0, 0});
  if (first) poly.first.assign(first, first + n);
  if (second) poly.second.assign(second, second + n);
  // Newell's sum, with the sign change of the unit step.
  V3 sum{0, 0, 0};
  for (int c = 0; c < n; ++c) {
    const V3& p = poly.positions[c];
    const V3& q = poly.positions[(c + 1) % n];
    sum[0] += (q[1] - p[1]) * (q[2] + p[2]);
    sum[1] += (q[2] - p[2]) * (q[0] + p[0]);
    sum[2] += (q[1] + p[1]) * (q[0] - p[0]);
  }
  // For (0, 0, 0), (1, 0, 0), (1, 1, 0) the sum is (0, 0, -1) and the face normal (0, 0, 1):
  // counter-clockwise corners face the viewer.
  poly.faceNormal = NegatedUnit(sum);
  const auto index = static_cast<std::uint32_t>(polygons_.size());
  for (int c = 0; c < n; ++c)
    buckets_[BucketOf(poly.positions[c])].push_back({index, static_cast<std::uint32_t>(c)});
  polygons_.push_back(std::move(poly));
}

bool NormalSmoother::Match(const V3& a, const V3& b) const {
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(Cut(a[k]) - Cut(b[k])) < tolerance_)) return false;
  return true;
}

void NormalSmoother::Compute() {
  // Only the z extent sets the tolerance: a mesh flat in z merges nothing.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const SmoothPolygon& p : polygons_)
    for (const V3& c : p.positions) {
      low = std::min(low, c[2]);
      high = std::max(high, c[2]);
    }
  // A z extent of 2 gives 0.002. Without corners the tolerance is 0, and as Match compares
  // strictly, nothing then matches.
  tolerance_ = high >= low ? factor_ * (high - low) : 0;

  for (std::vector<Corner>& bucket : buckets_) {
    // Newest first: the list's order is the reverse of the vector's.
    const auto size = static_cast<std::ptrdiff_t>(bucket.size());
    auto at = [&](std::ptrdiff_t i) -> Corner& { return bucket[static_cast<std::size_t>(size - 1 - i)]; };
    // Every round finishes at least its seed, so the loop ends. Corners are compared with the seed
    // alone, not with others that have joined.
    for (;;) {
      std::ptrdiff_t seed = 0;
      while (seed < size && at(seed).state == 2) ++seed;
      if (seed == size) break;
      Corner& s = at(seed);
      s.state = 1;
      const SmoothPolygon& sp = polygons_[s.polygon];
      V3 sum = sp.faceNormal;
      for (std::ptrdiff_t i = seed + 1; i < size; ++i) {
        Corner& c = at(i);
        const SmoothPolygon& cp = polygons_[c.polygon];
        if (!Match(cp.positions[c.corner], sp.positions[s.corner])) continue;
        if (angleTest_ && !(Dot(cp.faceNormal, sp.faceNormal) > cosine_)) continue;
        for (int k = 0; k < 3; ++k) sum[k] += cp.faceNormal[k];
        c.state = 1;
      }
      // This second negation points the result against the face normals. The FBX converter relies
      // on it: its points are mirrored in z but keep the file's corner order, so their face
      // normals come out reversed.
      const V3 normal = NegatedUnit(sum);
      for (std::ptrdiff_t i = seed; i < size; ++i) {
        Corner& c = at(i);
        if (c.state != 1) continue;
        polygons_[c.polygon].normals[c.corner] = normal;
        c.state = 2;
      }
    }
  }
}

}  // namespace BabelLib
