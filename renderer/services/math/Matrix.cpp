/*
 * Builds, combines, inverts and applies the matrices in double and float form. The templates in
 * the anonymous namespace do the shared work, and the public functions choose the type and size
 * for them. Products and inverses are completed in a local result and stored last, so a
 * destination may also be a source. The inversions go through Invert3, and their callers must
 * check the returned bool, because a singular matrix leaves the destination without a new value.
 */
#include "renderer/services/math/Matrix.h"

#include <cmath>
#include <cstring>

#include "base/math/matrix.h"

namespace {

template <class M, int N>
void Identity(M* m) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) m->m[i][j] = i == j ? 1 : 0;
}

// r = a x b for N x N matrices; r may alias a or b.
template <class M, int N>
void Multiply(M* r, const M& a, const M& b) {
  M out;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      // Summing in double even for float matrices leaves a single rounding to float per element.
      double s = 0;
      for (int k = 0; k < N; ++k) s += double(a.m[i][k]) * double(b.m[k][j]);
      // Adding 0 turns the element into a plain value, so decltype yields float or double and not
      // a reference.
      out.m[i][j] = static_cast<decltype(out.m[0][0] + 0)>(s);
    }
  *r = out;
}

// Inverse of a 3x3 block, through the base library's inversion of the 4x4
// that holds it beside the identity's fourth row and column: one pivot
// tolerance, relative to the matrix's scale, so a matrix that is singular to
// rounding is refused like an exactly singular one.  False when singular.
bool Invert3(const double a[3][3], double inv[3][3]) {
  // Only the 3x3 block is assigned here, so the fourth row and column must come from Matrix4's
  // default construction.
  Atlas::Matrix4 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = a[i][j];
  Atlas::Matrix4 inverse;
  if (!Atlas::MatrixInvert(m, inverse)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv[i][j] = inverse.m[i][j];
  return true;
}

// The fourth column is taken to be (0, 0, 0, 1) and is not read. For a 3x3 block A and translation
// t, the inverse holds inv(A) and -t x inv(A): a scale by 2 with translation (6, 0, 0) becomes a
// scale by 0.5 with translation (-3, 0, 0).
template <class M>
bool InvertAffine(M* dest, const M* src) {
  double a[3][3], inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = src->m[i][j];
  if (!Invert3(a, inv)) return false;
  double t[3] = {double(src->m[3][0]), double(src->m[3][1]), double(src->m[3][2])};
  M out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.m[i][j] = static_cast<decltype(out.m[0][0] + 0)>(inv[i][j]);
    out.m[i][3] = 0;
  }
  for (int j = 0; j < 3; ++j)
    out.m[3][j] = static_cast<decltype(out.m[0][0] + 0)>(-(t[0] * inv[0][j] + t[1] * inv[1][j] + t[2] * inv[2][j]));
  out.m[3][3] = 1;
  *dest = out;
  return true;
}

}  // namespace

void IdentityMatrix4(Matrix4* m) { Identity<Matrix4, 4>(m); }
void IdentityRMatrix4(RMatrix4* m) { Identity<RMatrix4, 4>(m); }
void IdentityRMatrix3(RMatrix3* m) { Identity<RMatrix3, 3>(m); }

void TransposeRMatrix3(RMatrix3* dest, const RMatrix3* src) {
  RMatrix3 out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = src->m[j][i];
  *dest = out;
}

// Expands the determinant along the first row; a singular matrix gives 0, as a mirroring one does.
int SenseMatrix4(const Matrix4* m) {
  const auto& a = m->m;
  double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  return det > 0 ? 1 : 0;
}

void AppendMatrix4(Matrix4* m, const Matrix4* n) { Multiply<Matrix4, 4>(m, *m, *n); }
void AppendRMatrix4(RMatrix4* m, const RMatrix4* n) { Multiply<RMatrix4, 4>(m, *m, *n); }
void AppendRMatrix3(RMatrix3* m, const RMatrix3* n) { Multiply<RMatrix3, 3>(m, *m, *n); }
void InsertMatrix4(Matrix4* m, const Matrix4* n) { Multiply<Matrix4, 4>(m, *n, *m); }

// Equals appending a translation matrix. When the fourth column is (0, 0, 0, 1), only the fourth
// row changes.
void TranslateMatrix4(Matrix4* m, double x, double y, double z) {
  double t[3] = {x, y, z};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m->m[i][j] += m->m[i][3] * t[j];
}

void ScaleMatrix4(Matrix4* m, double sx, double sy, double sz) {
  double s[3] = {sx, sy, sz};
  // A zero factor would clear a whole column and make the matrix singular, so tiny factors become
  // 1e-10 with their sign kept, even that of -0.0.
  for (double& f : s)
    if (std::fabs(f) < 1e-10) f = std::signbit(f) ? -1e-10 : 1e-10;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m->m[i][j] *= s[j];
}

bool InvertMatrix4(Matrix4* dest, const Matrix4* src) { return InvertAffine(dest, src); }
bool InvertRMatrix4(RMatrix4* dest, const RMatrix4* src) { return InvertAffine(dest, src); }

bool InvertMatrix3(Matrix3* dest, const Matrix3* src) {
  double inv[3][3];
  if (!Invert3(src->m, inv)) return false;
  std::memcpy(dest->m, inv, sizeof inv);
  return true;
}

// Each row is scaled on its own; the rows are not made perpendicular to each other.
void NormalizeRMatrix3(RMatrix3* m) {
  for (auto& row : m->m) {
    float l = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
    if (l == 1.0f) continue;
    // Holds when l is too small to change 1.0f, below about 6e-8, which means a row shorter than
    // about 0.00024.
    if (1.0f + l == 1.0f) {
      row[0] = 1;
      row[1] = 0;
      row[2] = 0;
      continue;
    }
    float k = 1.0f / std::sqrt(l);
    for (int j = 0; j < 3; ++j) row[j] *= k;
  }
}

void TransformXPoint(double* x, double* y, double* z, const Matrix4* m) {
  const auto& a = m->m;
  // The inputs are also the outputs, so they are copied before the first write. There is no
  // division by a fourth coordinate.
  double px = *x, py = *y, pz = *z;
  *x = px * a[0][0] + py * a[1][0] + pz * a[2][0] + a[3][0];
  *y = px * a[0][1] + py * a[1][1] + pz * a[2][1] + a[3][1];
  *z = px * a[0][2] + py * a[1][2] + pz * a[2][2] + a[3][2];
}

void TransformRPoint(float p[3], const Matrix4* m) {
  double x = p[0], y = p[1], z = p[2];
  TransformXPoint(&x, &y, &z, m);
  p[0] = static_cast<float>(x);
  p[1] = static_cast<float>(y);
  p[2] = static_cast<float>(z);
}
