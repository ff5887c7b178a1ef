#pragma once
// A min/max accumulator over one-, two- or three-dimensional values (bounds in
// the interactive display, the curve editor and the deformers).
#include <cstdint>

namespace Atlas {

class Extent {
 public:
  // An empty extent keeping `dimensions` coordinates (1, 2 or 3).
  explicit Extent(std::int32_t dimensions);

  // Adds a point using as many coordinates as the dimension count.
  void Add(double x, double y = 0.0, double z = 0.0);
  // A one-dimensional value to the x range, whatever the dimension count.
  void AddValue(double x);
  // A three-dimensional point, whatever the dimension count.
  void AddPointF(float x, float y, float z);

  bool IsSet() const { return !empty_; }

  // The readers write nothing while the extent is empty or its dimension count
  // is not 1, 2 or 3; coordinates beyond the count read as 0.
  void GetMin(double& x) const;
  void GetMax(double& x) const;
  void GetMinCorner(double& x, double& y, double& z) const;
  void GetMaxCorner(double& x, double& y, double& z) const;
  void GetMinCornerF(float& x, float& y, float& z) const;
  void GetMaxCornerF(float& x, float& y, float& z) const;
  void GetSize(double& dx, double& dy, double& dz) const;

 private:
  void Accumulate(const double* values, int count);
  bool Readable() const { return !empty_ && dimensions_ >= 1 && dimensions_ <= 3; }
  // The corner with the coordinates beyond the dimension count read as 0.
  void Corner(const double* corner, double out[3]) const;

  std::int32_t dimensions_;
  bool empty_ = true;
  double min_[3] = {0.0, 0.0, 0.0};
  double max_[3] = {0.0, 0.0, 0.0};
};

}  // namespace Atlas
