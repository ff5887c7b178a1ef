/*
 * Grows a minimum and a maximum corner as values arrive. The adders meet in Accumulate, which also
 * marks the extent as set; the readers test Readable first and leave their outputs alone when it
 * fails.
 */
#include "base/math/extent.h"

#include <cmath>

namespace Atlas {

Extent::Extent(std::int32_t dimensions) : dimensions_(dimensions) {}

void Extent::Accumulate(const double* values, int count) {
  if (empty_) {
    empty_ = false;
    // The first values replace the initial zeros, so adding 5 and then 7 gives 5..7 and not 0..7.
    for (int i = 0; i < count; ++i) min_[i] = max_[i] = values[i];
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (values[i] < min_[i]) min_[i] = values[i];
    if (values[i] > max_[i]) max_[i] = values[i];
  }
}

void Extent::Add(double x, double y, double z) {
  // A dimension count of 0 leaves the extent unset.
  if (dimensions_ == 0) return;
  const double values[3] = {x, y, z};
  // A count outside 1..3 still marks the extent as set, storing nothing.
  Accumulate(values, dimensions_ >= 1 && dimensions_ <= 3 ? dimensions_ : 0);
}

void Extent::AddValue(double x) { Accumulate(&x, 1); }

// Stores three coordinates even when fewer are kept; Corner hides the extra ones when reading.
void Extent::AddPointF(float x, float y, float z) {
  const double values[3] = {x, y, z};
  Accumulate(values, 3);
}

void Extent::Corner(const double* corner, double out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = i < dimensions_ ? corner[i] : 0.0;
}

void Extent::GetMin(double& x) const {
  if (Readable()) x = min_[0];
}

void Extent::GetMax(double& x) const {
  if (Readable()) x = max_[0];
}

void Extent::GetMinCorner(double& x, double& y, double& z) const {
  if (!Readable()) return;
  double c[3];
  Corner(min_, c);
  x = c[0], y = c[1], z = c[2];
}

void Extent::GetMaxCorner(double& x, double& y, double& z) const {
  if (!Readable()) return;
  double c[3];
  Corner(max_, c);
  x = c[0], y = c[1], z = c[2];
}

void Extent::GetMinCornerF(float& x, float& y, float& z) const {
  // Without this test the conversions below would read dx, dy and dz uninitialised, because
  // GetMinCorner writes nothing for an unreadable extent.
  if (!Readable()) return;
  double dx, dy, dz;
  GetMinCorner(dx, dy, dz);
  x = float(dx), y = float(dy), z = float(dz);
}

void Extent::GetMaxCornerF(float& x, float& y, float& z) const {
  // Guards the uninitialised locals as in GetMinCornerF.
  if (!Readable()) return;
  double dx, dy, dz;
  GetMaxCorner(dx, dy, dz);
  x = float(dx), y = float(dy), z = float(dz);
}

void Extent::GetSize(double& dx, double& dy, double& dz) const {
  if (!Readable()) return;
  double lo[3], hi[3];
  Corner(min_, lo);
  Corner(max_, hi);
  dx = std::fabs(hi[0] - lo[0]);
  dy = std::fabs(hi[1] - lo[1]);
  dz = std::fabs(hi[2] - lo[2]);
}

}  // namespace Atlas
