#pragma once
// One normal per polygon corner: the face normals of every corner at
// (nearly) the same place are averaged, optionally only between faces whose
// normals lie within a smoothing angle.  Corners are hashed by position into
// a thousand buckets, so clustering stays near linear for ordinary meshes;
// only corners of one bucket are ever merged.
#include <array>
#include <cstdint>
#include <vector>

namespace BabelLib {

struct SmoothPolygon {
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<double, 3>> normals;  // by corner, filled by Compute
  std::array<double, 3> faceNormal{};
  // The caller's two index lists, copied; empty when not given.
  std::vector<int> first, second;
};

class NormalSmoother {
 public:
  static constexpr int kBuckets = 1000;

  // Turns the angle test on: corners join only when their faces' normals
  // have a dot product above the cosine.
  void SetSmoothingCosine(double cosine) {
    cosine_ = cosine;
    angleTest_ = true;
  }
  // Positions are three doubles a corner; either index list may be null.
  void AddPolygon(int cornerCount, const double* positions, const int* first, const int* second);
  void Compute();
  const std::vector<SmoothPolygon>& Polygons() const { return polygons_; }

  // The bucket of a position, and a coordinate cut to three decimals; both
  // sound for any double (a value past what 32 bits hold is cut as a double).
  static int BucketOf(const std::array<double, 3>& p);
  static double Cut(double v);

 private:
  struct Corner {
    std::uint32_t polygon;
    std::uint32_t corner;
    std::uint8_t state = 0;  // 0 new, 1 in the cluster being built, 2 done
  };

  bool Match(const std::array<double, 3>& a, const std::array<double, 3>& b) const;

  std::vector<SmoothPolygon> polygons_;
  // Each bucket oldest first; the lists are walked newest first.
  std::vector<Corner> buckets_[kBuckets];
  double tolerance_ = 0;
  double factor_ = 0.001;
  bool angleTest_ = false;
  double cosine_ = 0.2;
};

}  // namespace BabelLib
