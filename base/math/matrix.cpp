/*
 * Builds, combines and takes apart 4 x 4 transforms for row vectors, so a factor multiplied on the
 * right acts after what the matrix already does. Several functions fill a local Matrix4, which
 * starts as the identity, and assign it last; this lets the output be one of the inputs and leaves
 * the entries they do not set at identity values. The in-place translate, scale and rotate steps
 * work on columns instead. Scale removal rests on one Gram-Schmidt pass over the rows, and the
 * view matrices on cross products written into columns.
 */
#include "base/math/matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace Atlas {

void MatrixMultiply(const Matrix4& a, const Matrix4& b, Matrix4& out) {
  Matrix4 product;  // formed apart so that out may be a or b
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
  out = product;
}

// Passes m as both input and output, which relies on MatrixMultiply finishing its product before
// it writes.
void MatrixPostMultiply(Matrix4& m, const Matrix4& b) { MatrixMultiply(m, b, m); }

void MatrixPreMultiply(Matrix4& m, const Matrix4& a) { MatrixMultiply(a, m, m); }

void MatrixTranspose(const Matrix4& m, Matrix4& out) {
  Matrix4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[c][r] = m.m[r][c];
  out = t;
}

bool MatrixIsFinite(const Matrix4& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

bool MatrixNormalMatrix(const Matrix4& m, Matrix4& out) {
  Matrix4 inverse;
  // Inverting into a local keeps out unchanged on failure.
  if (!MatrixInvert(m, inverse)) return false;
  // Transposing moves the inverse's translation into the fourth column, where MatrixRotationPart
  // then drops it.
  MatrixTranspose(inverse, inverse);
  MatrixRotationPart(inverse, out);
  return true;
}

void MatrixRotationPart(const Matrix4& m, Matrix4& out) {
  Matrix4 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[i][j];
  out = r;
}

void MatrixSetTranslation(const Matrix4& m, Matrix4& out) {
  Matrix4 t;
  for (int c = 0; c < 3; ++c) t.m[3][c] = m.m[3][c];
  out = t;
}

void MatrixTranslationPart(const Matrix4& m, double& x, double& y, double& z) {
  x = m.m[3][0];
  y = m.m[3][1];
  z = m.m[3][2];
}

void MatrixFromRotationAndTranslation(Matrix4& out, const Matrix4& r, const Matrix4& t) {
  Matrix4 result;
  MatrixRotationPart(r, result);
  // The translation is read from t before out is written, so out may be r or t.
  for (int c = 0; c < 3; ++c) result.m[3][c] = t.m[3][c];
  out = result;
}

void MatrixFromColumns(Matrix4& out, const double (&values)[16]) {
  // For example, values[3] lands in m[3][0] and values[12] in m[0][3].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = values[4 * c + r];
}

void MatrixGetAxis(const Matrix4& m, int code, double& x, double& y, double& z) {
  // Codes 1 to 3 read a column, which in a view matrix is a camera axis in world coordinates; code
  // 4 reads a row instead.
  if (code >= 1 && code <= 3) {
    const int c = code - 1;
    x = m.m[0][c];
    y = m.m[1][c];
    z = m.m[2][c];
  } else if (code == 4) {
    x = m.m[2][0];
    y = m.m[2][1];
    z = m.m[2][2];
  }
}

bool MatrixGetCameraFrame(const Matrix4& m, double& ex, double& ey, double& ez, double& bx, double& by, double& bz,
                          double& ux, double& uy, double& uz) {
  Matrix4 inverse;
  if (!MatrixInvert(m, inverse)) return false;
  // A view matrix carries the eye to the origin, so its inverse carries the origin to the eye, and
  // that image is the inverse's translation row.
  MatrixTranslationPart(inverse, ex, ey, ez);
  MatrixGetAxis(m, 3, bx, by, bz);
  MatrixGetAxis(m, 2, ux, uy, uz);
  return true;
}

void MatrixTranslate(Matrix4& m, double x, double y, double z) {
  for (int i = 0; i < 4; ++i) {
    // Each row gains its fourth entry times the offset. In an affine matrix that entry is 0 in
    // rows 0 to 2 and 1 in row 3, so just the translation changes; a projective matrix needs all
    // four rows.
    const double w = m.m[i][3];
    m.m[i][0] += x * w;
    m.m[i][1] += y * w;
    m.m[i][2] += z * w;
  }
}

namespace {

void ScaleColumns(Matrix4& m, const double (&s)[3]) {
  // Row 3 is included, so an existing translation is scaled along with the axes, unlike in
  // Matrix4::Scale.
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) m.m[i][c] *= s[c];
}

double AtLeastTinyMagnitude(double s) {
  if (std::fabs(s) >= 1e-10) return s;
  // The sign survives: -1e-12 becomes -1e-10. Negative zero and NaN both fail the comparison and
  // become +1e-10.
  return s < 0.0 ? -1e-10 : 1e-10;
}

// Row i: (m[i][a], m[i][b]) := (c·m[i][a] - s·m[i][b], s·m[i][a] + c·m[i][b]).
void RotateColumns(Matrix4& m, int a, int b, double sine, double cosine) {
  for (int i = 0; i < 4; ++i) {
    // Both entries are copied first because each new value needs both old ones. Row 3 turns too,
    // so the translation swings about the origin.
    const double u = m.m[i][a], v = m.m[i][b];
    m.m[i][a] = cosine * u - sine * v;
    m.m[i][b] = sine * u + cosine * v;
  }
}

}  // namespace

void MatrixScale(Matrix4& m, double sx, double sy, double sz) {
  const double s[3] = {sx == 0.0 ? 1e-16 : sx, sy == 0.0 ? 1e-16 : sy, sz == 0.0 ? 1e-16 : sz};
  ScaleColumns(m, s);
}

void MatrixScaleNonZero(Matrix4& m, double sx, double sy, double sz) {
  const double s[3] = {AtLeastTinyMagnitude(sx), AtLeastTinyMagnitude(sy), AtLeastTinyMagnitude(sz)};
  ScaleColumns(m, s);
}

void RotateFrameX(Matrix4& m, double sine, double cosine) { RotateColumns(m, 1, 2, sine, cosine); }
// About Y the pair is (column 2, column 0): +Z turns towards +X.
void RotateFrameY(Matrix4& m, double sine, double cosine) { RotateColumns(m, 2, 0, sine, cosine); }
void RotateFrameZ(Matrix4& m, double sine, double cosine) { RotateColumns(m, 0, 1, sine, cosine); }

void MatrixRotateX(Matrix4& m, double angle) { RotateFrameX(m, std::sin(angle), std::cos(angle)); }
void MatrixRotateY(Matrix4& m, double angle) { RotateFrameY(m, std::sin(angle), std::cos(angle)); }
void MatrixRotateZ(Matrix4& m, double angle) { RotateFrameZ(m, std::sin(angle), std::cos(angle)); }

void MatrixExtractScaleShear(Matrix4& m, double& sx, double& sy, double& sz, double& sxy, double& sxz, double& syz) {
  Vector3 r0(m.m[0][0], m.m[0][1], m.m[0][2]);
  Vector3 r1(m.m[1][0], m.m[1][1], m.m[1][2]);
  Vector3 r2(m.m[2][0], m.m[2][1], m.m[2][2]);
  // A shear is measured in units of the row's own scale; a null row has none.
  auto perScale = [](double shear, double scale) { return scale == 0.0 ? 0.0 : shear / scale; };

  // Gram-Schmidt on the rows: each is stripped of its parts along the earlier unit rows, then
  // normalized. Rows (2, 0, 0), (3, 4, 0), (0, 0, 5) give sx = 2, a raw shear of 3, sy = 4, hence
  // sxy = 3 / 4 = 0.75, and sz = 5.
  sx = Vector3Normalize(r0);

  sxy = Vector3Dot(r0, r1);
  Vector3MultiplyAdd(r0, r1, -sxy, r1);
  sy = Vector3Normalize(r1);
  sxy = perScale(sxy, sy);

  sxz = Vector3Dot(r0, r2);
  Vector3MultiplyAdd(r0, r2, -sxz, r2);
  // Taken after the part along r0 has been removed from r2; r1 is already a unit vector here.
  syz = Vector3Dot(r1, r2);
  Vector3MultiplyAdd(r1, r2, -syz, r2);
  sz = Vector3Normalize(r2);
  sxz = perScale(sxz, sz);
  syz = perScale(syz, sz);

  Vector3 c;
  Vector3Cross(r1, r2, c);
  // A negative triple product marks a reflection. Negating three rows flips the determinant's
  // sign, which negating two would not. A null row makes the product 0, so nothing is flipped.
  if (Vector3Dot(r0, c) < 0.0) {
    Vector3Scaled(r0, -1.0, r0);
    Vector3Scaled(r1, -1.0, r1);
    Vector3Scaled(r2, -1.0, r2);
    sx = -sx, sy = -sy, sz = -sz;
    sxy = -sxy, sxz = -sxz, syz = -syz;
  }
  const Vector3* rows[3] = {&r0, &r1, &r2};
  for (int i = 0; i < 3; ++i) {
    m.m[i][0] = rows[i]->x;
    m.m[i][1] = rows[i]->y;
    m.m[i][2] = rows[i]->z;
  }
}

void MatrixOrthonormalize(const Matrix4& m, Matrix4& out) {
  double sx, sy, sz, sxy, sxz, syz;
  out = m;
  MatrixExtractScaleShear(out, sx, sy, sz, sxy, sxz, syz);
}

// Works on a copy, so m keeps its scale. A mirrored matrix reports negative scales whichever axis
// was mirrored: diag(1, 1, -1) gives -1, -1, -1.
void MatrixGetScale(const Matrix4& m, double& sx, double& sy, double& sz) {
  Matrix4 copy = m;
  double sxy, sxz, syz;
  MatrixExtractScaleShear(copy, sx, sy, sz, sxy, sxz, syz);
}

// Each valid code is its own inverse and reverses handedness. The translation row is remapped with
// the others.
void MatrixRemapAxes(Matrix4& m, int code) {
  for (int i = 0; i < 4; ++i) {
    double* row = m.m[i];
    switch (code) {
      case 1: std::swap(row[0], row[1]); break;
      case 2: std::swap(row[0], row[2]); break;
      case 3: std::swap(row[1], row[2]); break;
      case 4: row[0] = -row[0]; break;
      case 5: row[1] = -row[1]; break;
      case 6: row[2] = -row[2]; break;
      default: return;
    }
  }
}

void MatrixFromAxisAngle(Matrix4& out, double ax, double ay, double az, double angle) {
  Matrix4 r;
  const double squared = ax * ax + ay * ay + az * az;
  if (squared < 1e-12) {
    // A point reflection: it carries +Z onto -Z, which MatrixAlignZ relies on.
    r.m[0][0] = r.m[1][1] = r.m[2][2] = -1.0;
    out = r;
    return;
  }
  const double length = std::sqrt(squared);
  const double x = ax / length, y = ay / length, z = az / length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  // Rodrigues' formula with the sine terms signed for the transpose: a quarter turn about +Z makes
  // row 0 (0, -1, 0), so +X goes to -Y.
  r.m[0][0] = x * x + (1.0 - x * x) * c;
  r.m[0][1] = t * x * y - s * z;
  r.m[0][2] = t * x * z + s * y;
  r.m[1][0] = t * x * y + s * z;
  r.m[1][1] = y * y + (1.0 - y * y) * c;
  r.m[1][2] = t * y * z - s * x;
  r.m[2][0] = t * x * z - s * y;
  r.m[2][1] = t * y * z + s * x;
  r.m[2][2] = z * z + (1.0 - z * z) * c;
  out = r;
}

bool MatrixAlignZ(Matrix4& out, double dx, double dy, double dz) {
  Vector3 n(dx, dy, dz);
  // Written as a negated comparison so that a NaN direction also takes this exit.
  if (!(Vector3Dot(n, n) > 0.0)) {
    MatrixSetIdentity(out);
    return false;
  }
  Vector3Normalize(n);
  const double g = n.z;  // n·(0, 0, 1)
  if (g == 1.0) {
    MatrixSetIdentity(out);
    return false;
  }
  Vector3 axis;
  Vector3Cross(n, Vector3(0.0, 0.0, 1.0), axis);
  // The axis is n x Z, and the transposed convention of MatrixFromAxisAngle turns +Z towards n.
  // For n = (1, 0, 0) the axis is (0, -1, 0), the angle a quarter turn, and row 2 comes out as (1,
  // 0, 0).
  MatrixFromAxisAngle(out, axis.x, axis.y, axis.z, std::acos(std::clamp(g, -1.0, 1.0)));
  return true;
}

void MatrixLookRotation(Matrix4& out, double dx, double dy, double dz, double upx, double upy, double upz) {
  // Null vectors give null axes rather than NaN.
  const Vector3 d(dx, dy, dz), up(upx, upy, upz);
  Vector3 right, back, trueUp;
  // The up vector need not be perpendicular to d, since trueUp is rebuilt from the other two axes.
  // If it is parallel to d, right and trueUp are both null and the matrix is singular.
  Vector3Cross(d, up, right);
  Vector3Normalize(right);
  Vector3Scaled(d, -1.0, back);
  Vector3Normalize(back);
  Vector3Cross(back, right, trueUp);
  Matrix4 r;
  const Vector3* columns[3] = {&right, &trueUp, &back};
  // The axes go into columns so that a row vector times the matrix yields its dot product with
  // each axis, which are its camera coordinates.
  for (int c = 0; c < 3; ++c) {
    r.m[0][c] = columns[c]->x;
    r.m[1][c] = columns[c]->y;
    r.m[2][c] = columns[c]->z;
  }
  out = r;
}

void MatrixLookAt(Matrix4& out, double eyex, double eyey, double eyez, double dx, double dy, double dz, double upx,
                  double upy, double upz) {
  Matrix4 m;
  // The eye must move to the origin before the rotation. With the eye at (0, 0, 5) looking along
  // -Z with +Y up, the world origin maps to (0, 0, -5).
  MatrixTranslate(m, -eyex, -eyey, -eyez);
  Matrix4 rotation;
  MatrixLookRotation(rotation, dx, dy, dz, upx, upy, upz);
  MatrixMultiply(m, rotation, out);
}

// The tolerance is absolute, whatever the size of the entries, and a NaN entry makes the matrices
// unequal.
bool MatrixNearlyEqual(const Matrix4& a, const Matrix4& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= 1e-6)) return false;
  return true;
}

bool MatrixIsIdentity(const Matrix4& m) { return MatrixNearlyEqual(m, kIdentityMatrix4); }

void TransformPointInPlace(double& x, double& y, double& z, const Matrix4& m) {
  Vector3 p(x, y, z);
  p.TransformPoint(m);
  x = p.x;
  y = p.y;
  z = p.z;
}

// The pointer aliases m: writes through it change the matrix, and it is valid just as long as m
// is.
double* ReturnArgument(Matrix4& m) { return &m.m[0][0]; }

double ArcTangent2(double y, double x) {
  constexpr double pi = std::numbers::pi;
  if (x == 0.0) {
    if (y == 0.0) return 0.0;
    return y < 0.0 ? -pi / 2.0 : pi / 2.0;
  }
  const double a = std::atan(y / x);
  if (x > 0.0) return a;
  // atan covers the right half-plane, so a half turn is added or taken off on the left: (y, x) =
  // (1, -1) gives -pi/4 + pi = 3pi/4. A zero y gives -pi here, where std::atan2 gives +pi for
  // positive zero.
  return y > 0.0 ? a + pi : a - pi;
}

}  // namespace Atlas
