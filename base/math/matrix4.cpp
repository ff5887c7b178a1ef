/*
 * Supplies the identity fillers and the Matrix4 member operations. Products and inversion are
 * handed to the free matrix functions, while Translate and Scale combine rows directly and so act
 * before the transform already held.
 */
#include "base/math/matrix4.h"

#include "base/math/matrix.h"

namespace Atlas {

namespace {

constexpr double kIdentity33[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
constexpr float kIdentity33F[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// An exactly zero scale would make the matrix singular.
double NonZeroScale(double s) { return s == 0.0 ? 1e-16 : s; }

}  // namespace

void MatrixSetIdentity(Matrix4& m) { m = kIdentityMatrix4; }
void Matrix44FSetIdentity(Matrix4F& m) { m = kIdentityMatrix4F; }

void Matrix33SetIdentity(double (&m)[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = kIdentity33[r][c];
}

void Matrix33FSetIdentity(float (&m)[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = kIdentity33F[r][c];
}

Matrix4& Matrix4::SetIdentity() {
  MatrixSetIdentity(*this);
  return *this;
}

// Negative zero equals zero, and a matrix holding NaN differs even from itself.
bool Matrix4::Equals(const Matrix4& other) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != other.m[r][c]) return false;
  return true;
}

Matrix4& Matrix4::Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  MatrixMultiply(a, b, out);
  return out;
}

Matrix4& Matrix4::PostMultiply(const Matrix4& b) {
  MatrixPostMultiply(*this, b);
  return *this;
}

bool Matrix4::Invert() { return MatrixInvert(*this, *this); }

Matrix4& Matrix4::Translate(double x, double y, double z) {
  // The offset is measured along the matrix's rows: if they have length 2, moving by x = 1 shifts
  // the translation by 2. The fourth column is left alone, which suits affine matrices.
  for (int c = 0; c < 3; ++c) m[3][c] += x * m[0][c] + y * m[1][c] + z * m[2][c];
  return *this;
}

Matrix4& Matrix4::Scale(double sx, double sy, double sz) {
  const double s[3] = {NonZeroScale(sx), NonZeroScale(sy), NonZeroScale(sz)};
  // Row 3 is skipped, so the translation keeps its value.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] *= s[r];
  return *this;
}

}  // namespace Atlas
