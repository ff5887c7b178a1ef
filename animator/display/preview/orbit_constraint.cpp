/*
 * Takes an orbit's Euler angles through one trackball step: angles to matrix, its transpose
 * through the arcball, and the turned matrix back to angles. SetArea has to come before Track,
 * which reads the area and order it stores.
 */
#include "animator/display/preview/orbit_constraint.h"

#include "animator/scene/arcball.h"
#include "base/math/matrix.h"
#include "base/math/matrix4.h"
#include "base/math/rotation_order.h"

namespace {
constexpr double kDegreesToRadians = 0.017453292;
}

DragConstraintOrbit::DragConstraintOrbit(const ViewRecord*) {}

void DragConstraintOrbit::SetArea(const FWRect& area, std::int32_t rotationOrder) {
  area_ = area;
  order_ = rotationOrder;
}

void DragConstraintOrbit::Track(FWPoint previous, FWPoint current, const double in[3], double out[3]) const {
  Atlas::Matrix4 rotation;
  Atlas::MatrixRotateEuler(rotation, order_, in[0] * kDegreesToRadians, in[1] * kDegreesToRadians,
                           in[2] * kDegreesToRadians);
  Atlas::Matrix4 transposed;
  Atlas::MatrixTranspose(rotation, transposed);
  Atlas::Matrix4 turned;
  ArcballRotate(area_, previous, current, turned, &transposed);
  // No turn keeps the angles as given: decomposing would rewrite a triple
  // outside the decomposition's ranges as an equal rotation's other angles.
  if (turned.Equals(transposed)) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
    return;
  }
  // Undoes the transpose made for the arcball. The angles come out in XYZ order whatever order_
  // is, so feeding them back in keeps the rotation only when order_ means XYZ too.
  Atlas::MatrixTranspose(turned, rotation);
  double x = in[0], y = in[1], z = in[2];
  Atlas::MatrixDecompose(rotation, Atlas::kRotateXYZ, x, y, z);
  out[0] = x, out[1] = y, out[2] = z;
}
