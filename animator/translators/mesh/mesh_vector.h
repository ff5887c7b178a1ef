#pragma once
// Three-float vector arithmetic of the mesh import.
#include <cmath>

#include "base/mesh_import_helpers.h"

inline MeshPoint3 Sub3(const MeshPoint3& a, const MeshPoint3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline MeshPoint3 Add3(const MeshPoint3& a, const MeshPoint3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline MeshPoint3 Mul3(const MeshPoint3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float Dot3(const MeshPoint3& a, const MeshPoint3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline MeshPoint3 Cross3(const MeshPoint3& a, const MeshPoint3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float Length3(const MeshPoint3& a) { return std::sqrt(Dot3(a, a)); }
// Normalises in place unless shorter than the limit; whether it did.
// The length is taken in double: squares of finite floats far from 1 pass
// the float range (a model at 1e20 got zero or NaN normals); an infinite
// component (a difference past the range) or NaN normalises to nothing.
inline bool Normalize3(MeshPoint3& a, float limit = 0.00001f) {
  const double l = std::sqrt(double(a[0]) * a[0] + double(a[1]) * a[1] + double(a[2]) * a[2]);
  if (!(l >= limit) || !std::isfinite(l)) return false;
  a = {float(a[0] / l), float(a[1] / l), float(a[2] / l)};
  return true;
}
