#pragma once
// The matrix module: free functions on caller-owned Matrix4 storage through
// which the program places things in space (element transforms, camera and
// view matrices, import and export, constraints).  Conventions in matrix4.h;
// angles in radians; none of these allocates.
#include "base/math/matrix4.h"
#include "base/math/vector3.h"

namespace Atlas {

// out := a·b; out may be a or b.
void MatrixMultiply(const Matrix4& a, const Matrix4& b, Matrix4& out);
// m := m·b.
void MatrixPostMultiply(Matrix4& m, const Matrix4& b);
// m := a·m.
void MatrixPreMultiply(Matrix4& m, const Matrix4& a);
// out := transpose of m; out may be m.
void MatrixTranspose(const Matrix4& m, Matrix4& out);

// out := inverse of m (LU decomposition with scaled partial pivoting); out may
// be m.  A singular matrix (a pivot that vanishes, to rounding, against both
// its row and its column) or one with non-finite entries is reported with
// false, and out is left unchanged.
bool MatrixInvert(const Matrix4& m, Matrix4& out);
// out := the upper 3x3 of the transpose of the inverse of m (identity
// elsewhere), for transforming normals.  False, out unchanged, when m is singular.
bool MatrixNormalMatrix(const Matrix4& m, Matrix4& out);

// Every entry a finite number.
bool MatrixIsFinite(const Matrix4& m);

// out := upper 3x3 of m, identity elsewhere; out may be m.
void MatrixRotationPart(const Matrix4& m, Matrix4& out);
// out := identity with the translation entries of m.
void MatrixSetTranslation(const Matrix4& m, Matrix4& out);
void MatrixTranslationPart(const Matrix4& m, double& x, double& y, double& z);
// out := identity with the upper 3x3 of r and the translation of t.
void MatrixFromRotationAndTranslation(Matrix4& out, const Matrix4& r, const Matrix4& t);
// The values list the matrix column by column: out[r][c] := values[4c + r].
void MatrixFromColumns(Matrix4& out, const double (&values)[16]);
// Code 1, 2, 3: column 0, 1, 2; code 4: row 2.  Other codes write nothing.
void MatrixGetAxis(const Matrix4& m, int code, double& x, double& y, double& z);
// Reads a view matrix back: the eye (translation of the inverse), column 2
// (the backward axis) and column 1 (up).  False, with nothing written, when m
// is singular.
bool MatrixGetCameraFrame(const Matrix4& m, double& ex, double& ey, double& ez, double& bx, double& by, double& bz,
                          double& ux, double& uy, double& uz);

// m := m·T(x, y, z).
void MatrixTranslate(Matrix4& m, double x, double y, double z);
// m := m·diag(sx, sy, sz, 1); an exactly zero factor becomes 1e-16.
void MatrixScale(Matrix4& m, double sx, double sy, double sz);
// As MatrixScale, with every factor of magnitude below 1e-10 made ±1e-10
// (zero becomes +1e-10).
void MatrixScaleNonZero(Matrix4& m, double sx, double sy, double sz);

// m := m·R(axis, angle).  Right-handed for row vectors: a positive angle
// about Z turns +X towards +Y, about X turns +Y towards +Z, about Y turns +Z
// towards +X.
void MatrixRotateX(Matrix4& m, double angle);
void MatrixRotateY(Matrix4& m, double angle);
void MatrixRotateZ(Matrix4& m, double angle);
// The same with the sine and cosine given.
void RotateFrameX(Matrix4& m, double sine, double cosine);
void RotateFrameY(Matrix4& m, double sine, double cosine);
void RotateFrameZ(Matrix4& m, double sine, double cosine);

// In place: leaves orthonormal rows in the upper 3x3 and returns the scales
// and shears; a reflection is turned into a rotation by negating the rows and
// all six outputs.  A null row keeps scale 0 and its shears 0.
void MatrixExtractScaleShear(Matrix4& m, double& sx, double& sy, double& sz, double& sxy, double& sxz, double& syz);
// out := m with scale and shear removed from its upper 3x3, translation kept.
void MatrixOrthonormalize(const Matrix4& m, Matrix4& out);
void MatrixGetScale(const Matrix4& m, double& sx, double& sy, double& sz);
// Code 1 swaps columns 0 and 1, 2 swaps 0 and 2, 3 swaps 1 and 2; 4, 5, 6
// negate column 0, 1, 2; other codes do nothing.
void MatrixRemapAxes(Matrix4& m, int code);

// Rotation about the axis by -angle for row vectors (the transpose of the
// MatrixRotateX/Y/Z convention).  A null axis gives diag(-1, -1, -1, 1).
void MatrixFromAxisAngle(Matrix4& out, double ax, double ay, double az, double angle);
// out := a rotation carrying +Z onto the direction; false with out the
// identity when the direction is null or already +Z.
bool MatrixAlignZ(Matrix4& out, double dx, double dy, double dz);
// Camera rotation for a viewing direction and an up vector: the camera looks
// along its -Z axis with +Y up.
void MatrixLookRotation(Matrix4& out, double dx, double dy, double dz, double upx, double upy, double upz);
// out := T(-eye)·MatrixLookRotation(direction, up).
void MatrixLookAt(Matrix4& out, double eyex, double eyey, double eyez, double dx, double dy, double dz, double upx,
                  double upy, double upz);

// True when no entry differs by more than 1e-6.
bool MatrixNearlyEqual(const Matrix4& a, const Matrix4& b);
bool MatrixIsIdentity(const Matrix4& m);

// (x, y, z) := (x, y, z, 1)·m.
void TransformPointInPlace(double& x, double& y, double& z, const Matrix4& m);
// The matrix as a pointer to its first entry.
double* ReturnArgument(Matrix4& m);
// The quadrant-correct angle of (x, y); ArcTangent2(0, 0) = 0 and
// ArcTangent2(0, -1) = -pi.
double ArcTangent2(double y, double x);

}  // namespace Atlas
