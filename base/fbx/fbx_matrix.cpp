/*
 * Builds, multiplies and takes apart 4 x 4 transforms. Plain matrix work is done here on
 * column-vector matrices, while Euler angles and inversion go to the base math library, whose
 * matrices are transposed. Data therefore crosses through ToRowVectors and FromRowVectors on each
 * such call, and angles change between degrees and radians at the same border.
 */
#include "base/fbx/fbx_matrix.h"

#include <cmath>
#include <numbers>

#include "base/math/euler_angles.h"

namespace Atlas {

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;

// The base library's orders for the files' 0-6; the base matrices are row
// vectors, the transposes of ours.
std::int16_t BaseOrder(int order) {
  // Spheric XYZ (6) and unknown numbers are treated as XYZ.
  switch (order) {
    case 1: return kRotateXZY;
    case 2: return kRotateYZX;
    case 3: return kRotateYXZ;
    case 4: return kRotateZXY;
    case 5: return kRotateZYX;
    default: return kRotateXYZ;
  }
}

FbxMatrix FromRowVectors(const Matrix4& r) {
  FbxMatrix out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = r.m[j][i];
  return out;
}

Matrix4 ToRowVectors(const FbxMatrix& c) {
  Matrix4 out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = c.m[j][i];
  return out;
}

}  // namespace

FbxMatrix FbxMatrix::Translation(const FbxVector3& t) {
  FbxMatrix out;
  out.SetTranslation(t);
  return out;
}

FbxMatrix FbxMatrix::Scaling(const FbxVector3& s) {
  FbxMatrix out;
  out.m[0][0] = s[0];
  out.m[1][1] = s[1];
  out.m[2][2] = s[2];
  return out;
}

FbxMatrix FbxMatrix::Rotation(const FbxVector3& d, int order) {
  Matrix4 r;
  EulerAngles(d[0] * kRadians, d[1] * kRadians, d[2] * kRadians, BaseOrder(order)).ToMatrix(r);
  return FromRowVectors(r);
}

FbxMatrix FbxMatrix::FromColumns(const double* v) {
  FbxMatrix out;
  // The last four values are the translation: v[12] lands in m[0][3].
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out.m[r][c] = v[c * 4 + r];
  return out;
}

FbxMatrix FbxMatrix::Compose(const FbxVector3& t, const FbxVector3& r, const FbxVector3& s) {
  // Scales first, then rotates, then moves, so the translation is not scaled.
  return Translation(t) * Rotation(r) * Scaling(s);
}

FbxMatrix FbxMatrix::operator*(const FbxMatrix& b) const {
  FbxMatrix out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * b.m[k][j];
      out.m[i][j] = sum;
    }
  return out;
}

FbxMatrix FbxMatrix::Inverse() const {
  Matrix4 r = ToRowVectors(*this);
  // Callers can't tell a singular matrix from a true identity by the result.
  if (!r.Invert()) return FbxMatrix{};
  return FromRowVectors(r);
}

FbxVector3 FbxMatrix::TransformPoint(const FbxVector3& p) const {
  FbxVector3 out{};
  // The bottom row is ignored, with no division by w, so this suits affine matrices only.
  for (int i = 0; i < 3; ++i) out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
  return out;
}

FbxVector3 FbxMatrix::GetScaling() const {
  FbxVector3 s{};
  // The length of each column, so signs are lost: a scaling of -2 reads back as 2, and
  // RotationPart keeps the flipped column.
  for (int c = 0; c < 3; ++c) s[c] = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
  return s;
}

FbxMatrix FbxMatrix::RotationPart() const {
  const FbxVector3 s = GetScaling();
  FbxMatrix out;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out.m[r][c] = s[c] != 0 ? m[r][c] / s[c] : (r == c ? 1.0 : 0.0);
  return out;
}

FbxVector3 FbxMatrix::GetRotation(int order) const {
  EulerAngles e(0, 0, 0, BaseOrder(order));
  // Scaling is removed first, since the angles are read from a pure rotation.
  e.SetFromMatrix(ToRowVectors(RotationPart()));
  return {e.x / kRadians, e.y / kRadians, e.z / kRadians};
}

}  // namespace Atlas
