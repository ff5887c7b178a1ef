#pragma once
// The virtual trackball of a dialog preview's orbit: mouse motion inside an
// area turns a rotation kept as three Euler angles in degrees.
#include <cstdint>

#include "base/fw_rect.h"

struct ViewRecord;

class DragConstraintOrbit {
 public:
  // The view record is not kept.
  explicit DragConstraintOrbit(const ViewRecord* view = nullptr);
  virtual ~DragConstraintOrbit() = default;

  void SetArea(const FWRect& area, std::int32_t rotationOrder);
  // Turns the rotation of `in` (built in the stored order) by the trackball
  // motion from `previous` to `current`; `out` (in rotation order 1) may be
  // `in`.  A point outside the circle through the area's corners, or no
  // motion, leaves the angles as they were.
  void Track(FWPoint previous, FWPoint current, const double in[3], double out[3]) const;

  const FWRect& GetArea() const { return area_; }
  std::int32_t GetRotationOrder() const { return order_; }

 private:
  FWRect area_;
  std::int32_t order_ = 0;
};
