#pragma once
// 4x4 matrices: sixteen doubles in row-major order, element [r][c] is entry
// 4r + c.  Points are row vectors multiplied from the left, p' = p·M; the
// translation is the fourth row; an affine matrix keeps its fourth column at
// (0, 0, 0, 1).  A product A·B applies A first, then B.
//
// The member operations are the object-style interface of the IK and
// constraint code; the free functions of matrix.h are the rest of the program's.
namespace Atlas {

struct Matrix4 {
  double m[4][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}};

  Matrix4& SetIdentity();
  Matrix4& CopyFrom(const Matrix4& other) { return *this = other; }
  double* Row(int i) { return m[i]; }
  const double* Row(int i) const { return m[i]; }
  // Exact comparison of all sixteen entries.
  bool Equals(const Matrix4& other) const;

  // out := a·b (out may be a or b).
  static Matrix4& Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
  // this := this·b.
  Matrix4& PostMultiply(const Matrix4& b);
  // Inverts in place; false, leaving the matrix unchanged, when it is singular.
  bool Invert();
  // this := T(x, y, z)·this: a move along the matrix's own axes.
  Matrix4& Translate(double x, double y, double z);
  // this := diag(sx, sy, sz, 1)·this; an exactly zero factor becomes 1e-16 so
  // the matrix stays invertible.
  Matrix4& Scale(double sx, double sy, double sz);
};

inline constexpr Matrix4 kIdentityMatrix4{};

// Single-precision 4x4 matrix; constructed as the identity.
struct Matrix4F {
  float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
};

inline constexpr Matrix4F kIdentityMatrix4F{};

// Identity fillers for plain blocks.
void MatrixSetIdentity(Matrix4& m);
void Matrix44FSetIdentity(Matrix4F& m);
void Matrix33SetIdentity(double (&m)[3][3]);
void Matrix33FSetIdentity(float (&m)[3][3]);

}  // namespace Atlas
