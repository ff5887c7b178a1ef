#pragma once
// The twelve rotation orders of Euler-angle triples.  A triple is always held
// as (X angle, Y angle, Z angle); for the orders that use one axis twice, the
// third rotation takes the slot of the axis the order does not use.  The first
// rotation of the sequence acts first on a point.
#include <cstdint>

#include "base/math/matrix4.h"

namespace Atlas {

enum RotationOrder : std::int16_t {
  kRotateXYZ = 1,   // X: x, Y: y, Z: z
  kRotateXZY = 2,   // X: x, Z: z, Y: y
  kRotateYXZ = 3,   // Y: y, X: x, Z: z
  kRotateYZX = 4,   // Y: y, Z: z, X: x
  kRotateZXY = 5,   // Z: z, X: x, Y: y
  kRotateZYX = 6,   // Z: z, Y: y, X: x
  kRotateXYX = 7,   // X: x, Y: y, X: z
  kRotateXZX = 8,   // X: x, Z: z, X: y
  kRotateYXY = 9,   // Y: y, X: x, Y: z
  kRotateYZY = 10,  // Y: y, Z: z, Y: x
  kRotateZXZ = 11,  // Z: z, X: x, Z: y
  kRotateZYZ = 12,  // Z: z, Y: y, Z: x
};

constexpr bool IsRotationOrder(int order) { return order >= kRotateXYZ && order <= kRotateZYZ; }

// m := m·R1·R2·R3 in the order's sequence (radians); an unknown order leaves m
// unchanged.
void MatrixRotateEuler(Matrix4& m, int order, double x, double y, double z);

// The Euler angles, in degrees, of the rotation in m for the order; scale,
// shear and a reflection are removed first.  The middle angle lies in
// [-90, 90] for orders 1-6 and [0, 180] for orders 7-12; arguments that
// rounding pushed just past ±1 are clamped.  At a singular configuration the
// last rotation is 0 and the first carries the whole outer turn.  Degrees use the factor 57.29578
// of the stored element angles.  An unknown order writes nothing.
void MatrixDecompose(const Matrix4& m, int order, double& x, double& y, double& z);

// Shared by the decompositions (here and EulerAngles::SetFromMatrix):
// the length whose vanishing marks a singular configuration of the order,
// read from the rotation part; 0 for an unknown order.
double EulerSingularity(const Matrix4& rotation, int order);
// At a singular configuration only the sum (or difference) of the outer
// angles is defined: keeps the middle angle of `angles` (x, y, z slots,
// radians), sets the last rotation of the sequence to 0 and reads the first
// from rotation·R2(-middle).
void EulerResolveSingular(const Matrix4& rotation, int order, double (&angles)[3]);

}  // namespace Atlas
