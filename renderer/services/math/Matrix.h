#pragma once
// Matrices of the renderer: row-major, points are row vectors multiplied from
// the left, so the fourth row of a 4x4 matrix holds the translation and
// applying A then B is A x B.
#include <cstdint>

struct Matrix4 {
  double m[4][4];
  double* operator[](int row) { return m[row]; }
  const double* operator[](int row) const { return m[row]; }
};
struct Matrix3 {
  double m[3][3];
  double* operator[](int row) { return m[row]; }
  const double* operator[](int row) const { return m[row]; }
};
struct RMatrix4 {
  float m[4][4];
  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
};
struct RMatrix3 {
  float m[3][3];
  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }
};

void IdentityMatrix4(Matrix4* m);
void IdentityRMatrix4(RMatrix4* m);
void IdentityRMatrix3(RMatrix3* m);
void TransposeRMatrix3(RMatrix3* dest, const RMatrix3* src);
// 1 when the upper-left 3x3 has a positive determinant (no mirroring).
int SenseMatrix4(const Matrix4* m);
void AppendMatrix4(Matrix4* m, const Matrix4* n);     // M = M x N
void AppendRMatrix4(RMatrix4* m, const RMatrix4* n);  // M = M x N
void AppendRMatrix3(RMatrix3* m, const RMatrix3* n);  // M = M x N
void InsertMatrix4(Matrix4* m, const Matrix4* n);     // M = N x M
void TranslateMatrix4(Matrix4* m, double x, double y, double z);
void ScaleMatrix4(Matrix4* m, double sx, double sy, double sz);
// Inverses of affine (4x4) and 3x3 matrices.  The source is left as it was;
// false for a singular matrix, the destination then unchanged.
bool InvertMatrix4(Matrix4* dest, const Matrix4* src);
bool InvertRMatrix4(RMatrix4* dest, const RMatrix4* src);
bool InvertMatrix3(Matrix3* dest, const Matrix3* src);
void NormalizeRMatrix3(RMatrix3* m);
void TransformXPoint(double* x, double* y, double* z, const Matrix4* m);
void TransformRPoint(float p[3], const Matrix4* m);
