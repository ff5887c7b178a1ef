/*
 * Does the arithmetic behind the display records: matrix products and inverses, view and rotation
 * frames, and the values derived from cameras, materials and colours. Because points are row
 * vectors, a matrix multiplied on the right acts later, and the view builders depend on that
 * order. The two matrix types use different eye axes: the Fmat44 view looks along -z, the Dmat44
 * view along +z, so their view matrices are not interchangeable.
 */
#include "animator/views/TriD/trid_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/draw/image_buffer.h"

namespace Engine3D {

namespace {

constexpr float kByte = 0.003921569f;

// NaN is near nothing, itself included, so a record holding one in a field tested here never
// equals another. The relation does not chain: 0 is near 0.0009 and that is near 0.0018, but 0 is
// not near 0.0018.
bool Near(float a, float b) { return std::fabs(a - b) <= 0.001f; }

Fxyz Cross(const Fxyz& a, const Fxyz& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const Fxyz& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

}  // namespace

void Fcolor::SetRGBBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Set(red * kByte, green * kByte, blue * kByte, 1.0f);
}

void Fcolor::SetRGBABytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  Set(red * kByte, green * kByte, blue * kByte, alpha * kByte);
}

bool Fcolor::Equals(const Fcolor& o) const { return Near(r, o.r) && Near(g, o.g) && Near(b, o.b) && Near(a, o.a); }

Fcolor Fcolor::Multiply(const Fcolor& x, const Fcolor& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

Fcolor Fcolor::Add(const Fcolor& x, const Fcolor& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }

void Fmat44::SetIdentity() { *this = Fmat44(); }

void Fmat44::FromDoubles(const Dmat44& d) {
  for (int i = 0; i < 16; ++i) m[i] = float(d.m[i]);
}

void Fmat44::ToDoubles(Dmat44& d) const {
  for (int i = 0; i < 16; ++i) d.m[i] = m[i];
}

void Fmat44::Multiply(const Fmat44& n) {
  // Collected in a separate matrix because every element of a row is needed until the row is
  // finished, and n may be this very matrix.
  Fmat44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += (*this)(i, k) * n(k, j);
      r(i, j) = s;
    }
  *this = r;
}

// Multiplies by a diagonal matrix on the right, so the scale acts after the existing transform and
// stretches its translation too: a translation of (1, 2, 3) scaled by 2 becomes (2, 4, 6).
void Fmat44::Scale(float sx, float sy, float sz) {
  for (int i = 0; i < 4; ++i) (*this)(i, 0) *= sx, (*this)(i, 1) *= sy, (*this)(i, 2) *= sz;
}

void Fmat44::ScaleColumns(float sx, float sy, float sz) {
  auto nonZero = [](float f) { return f == 0.0f ? 1e-16f : f; };
  Scale(nonZero(sx), nonZero(sy), nonZero(sz));
}

void Fmat44::Translate(float tx, float ty, float tz) {
  for (int i = 0; i < 4; ++i) {
    // Column 3 weights the shift. In an affine matrix it is 0, 0, 0, 1, so only the translation
    // row changes; a projective matrix has its other rows altered as well.
    const float w = (*this)(i, 3);
    (*this)(i, 0) += w * tx, (*this)(i, 1) += w * ty, (*this)(i, 2) += w * tz;
  }
}

// Column 3 is not used and nothing is divided by w, so the result is the full transform only for
// affine matrices.
Fxyz Fmat44::TransformPoint(const Fxyz& p) const {
  return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

void Fmat44::Transpose() {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap((*this)(i, j), (*this)(j, i));
}

void Fmat44::Invert() {
  float a[4][4];
  std::memcpy(a, m, sizeof a);
  // The largest magnitude of each original row; dividing by it keeps a row with large numbers from
  // winning the pivot choice by its size alone.
  float scale[4];
  int perm[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    float s = 0.0f;
    for (int j = 0; j < 4; ++j) s = std::max(s, std::fabs(a[i][j]));
    scale[i] = s;
  }
  for (int k = 0; k < 3; ++k) {
    int best = k;
    float bestQuotient = 0.0f;
    for (int i = k; i < 4; ++i) {
      const int row = perm[i];
      const float q = std::fabs(a[row][k]) / scale[row];
      if (q > bestQuotient) bestQuotient = q, best = i;
    }
    // Rows stay where they are in a; only their order in perm changes, so later accesses must go
    // through perm.
    std::swap(perm[k], perm[best]);
    const int p = perm[k];
    for (int i = k + 1; i < 4; ++i) {
      const int row = perm[i];
      const float mult = a[row][k] / a[p][k];
      // The eliminated element would be 0, so its slot stores the multiplier that the forward
      // substitution below needs.
      a[row][k] = mult;
      for (int j = k + 1; j < 4; ++j) a[row][j] -= mult * a[p][j];
    }
  }
  float inverse[4][4];
  for (int j = 0; j < 4; ++j) {
    float y[4];
    for (int i = 0; i < 4; ++i) {
      // The right-hand side is column j of the identity, read in pivot order. Forward substitution
      // needs no division because the lower factor has ones on its diagonal.
      float s = perm[i] == j ? 1.0f : 0.0f;
      for (int k = 0; k < i; ++k) s -= a[perm[i]][k] * y[k];
      y[i] = s;
    }
    for (int i = 3; i >= 0; --i) {
      float s = y[i];
      for (int k = i + 1; k < 4; ++k) s -= a[perm[i]][k] * y[k];
      y[i] = s / a[perm[i]][i];
    }
    for (int i = 0; i < 4; ++i) inverse[i][j] = y[i];
  }
  std::memcpy(m, inverse, sizeof m);
}

// The axis must be non-zero and not parallel to up, since both lengths are divisors. An axis of
// (0, 0, -1) with up (0, 1, 0) gives side (1, 0, 0) and back (0, 0, 1), which is the identity.
void Fmat44::SetLookAt(const Fxyz& axis, const Fxyz& up) {
  const float n = Length(axis);
  Fxyz side = Cross(axis, up);
  const float sideLength = Length(side);
  side = {side.x / sideLength, side.y / sideLength, side.z / sideLength};
  const Fxyz back{-axis.x / n, -axis.y / n, -axis.z / n};
  const Fxyz trueUp = Cross(back, side);
  SetIdentity();
  const Fxyz columns[3] = {side, trueUp, back};
  for (int c = 0; c < 3; ++c) (*this)(0, c) = columns[c].x, (*this)(1, c) = columns[c].y, (*this)(2, c) = columns[c].z;
}

void Fmat44::SetViewMatrix(const Fxyz& eye, const Fxyz& axis, const Fxyz& up) {
  SetIdentity();
  // The eye moves to the origin before the axes are applied; in the other order the offset would
  // have to be given in eye coordinates.
  Translate(-eye.x, -eye.y, -eye.z);
  Fmat44 look;
  look.SetLookAt(axis, up);
  Multiply(look);
}

// With row vectors a positive angle turns clockwise when seen from the tip of the axis: 90 degrees
// about +z takes +x to -y. The axis must have unit length.
void Fmat44::SetAxisRotation(float x, float y, float z, float angle) {
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  SetIdentity();
  (*this)(0, 0) = x * x + (1 - x * x) * c, (*this)(0, 1) = x * y * t - z * s, (*this)(0, 2) = x * z * t + y * s;
  (*this)(1, 0) = x * y * t + z * s, (*this)(1, 1) = y * y + c * (1 - y * y), (*this)(1, 2) = y * z * t - x * s;
  (*this)(2, 0) = x * z * t - y * s, (*this)(2, 1) = y * z * t + x * s, (*this)(2, 2) = z * z + c * (1 - z * z);
}

bool Fmat44::SetRotationFromZ(const Fxyz& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  // Set before the tests, so both early returns leave the identity behind.
  SetIdentity();
  if (!(squared > 0.0f)) return false;
  const float length = std::sqrt(squared);
  if (v.x == 0.0f && v.y == 0.0f && v.z > 0.0f) return false;
  // Rounding can push the quotient just beyond 1, where acos would return NaN.
  const float angle = std::acos(std::clamp(v.z / length, -1.0f, 1.0f));
  // The axis is v x z rather than z x v, to suit the turning sense of SetAxisRotation. For v = (1,
  // 0, 0) it is (0, -1, 0) and the angle 90 degrees, which takes +z to +x.
  float ax = v.y, ay = -v.x;
  const float axisLength = std::sqrt(ax * ax + ay * ay);
  if (axisLength > 0.0f) {
    ax /= axisLength, ay /= axisLength;
  } else {
    ax = 1.0f, ay = 0.0f;  // straight down -z: any axis in the xy plane
  }
  SetAxisRotation(ax, ay, 0.0f, angle);
  return true;
}

// Compares the squared lengths of the three axis rows with 1; the angles between the rows and the
// translation do not enter.
bool Fmat44::IsLengthPreserving() const {
  for (int row = 2; row >= 0; --row) {
    const float x = (*this)(row, 0), y = (*this)(row, 1), z = (*this)(row, 2);
    if (std::fabs(x * x + y * y + z * z - 1.0f) > 0.001f) return false;
  }
  return true;
}

void Dmat44::SetIdentity() { *this = Dmat44(); }

void Dmat44::Multiply(const Dmat44& n) {
  Dmat44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * n.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  *this = r;
}

bool Dmat44::Invert() {
  // Gauss-Jordan with partial pivoting.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = m[i * 4 + j], a[i][j + 4] = i == j ? 1.0 : 0.0;
  for (int k = 0; k < 4; ++k) {
    int p = k;
    for (int i = k + 1; i < 4; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    // Leaving here keeps m untouched, as all work is done in a. Only an exact zero or a non-finite
    // pivot counts as singular.
    if (a[p][k] == 0.0 || !std::isfinite(a[p][k])) return false;
    if (p != k)
      for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[k][j]);
    const double r = 1.0 / a[k][k];
    for (int j = 0; j < 8; ++j) a[k][j] *= r;
    // Clears the column above the pivot as well as below it, so the left half ends as the identity
    // and the right half as the inverse, with no back substitution.
    for (int i = 0; i < 4; ++i)
      if (i != k) {
        const double f = a[i][k];
        if (f != 0.0)
          for (int j = 0; j < 8; ++j) a[i][j] -= f * a[k][j];
      }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i * 4 + j] = a[i][j + 4];
  return true;
}

void Dmat44::Transpose() {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) std::swap(m[i * 4 + j], m[j * 4 + i]);
}

void Dmat44::SetViewMatrix(const Fxyz& eye, const Fxyz& direction, const Fxyz& up) {
  auto normalised = [](double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN. If up is parallel to the direction, x and
    // y are therefore zero and the matrix is singular.
    if (l > 0.0) v[0] /= l, v[1] /= l, v[2] /= l;
  };
  double z[3] = {direction.x, direction.y, direction.z};
  normalised(z);
  // For direction (0, 0, -1) and up (0, 1, 0) this is (-1, 0, 0), opposite to the side axis of
  // Fmat44::SetLookAt.
  double x[3] = {up.y * z[2] - up.z * z[1], up.z * z[0] - up.x * z[2], up.x * z[1] - up.y * z[0]};
  normalised(x);
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  SetIdentity();
  for (int r = 0; r < 3; ++r) m[r * 4 + 0] = x[r], m[r * 4 + 1] = y[r], m[r * 4 + 2] = z[r];
  const double e[3] = {eye.x, eye.y, eye.z};
  // Equals a translation by -eye followed by the rotation: each element is minus the eye's
  // coordinate along that axis, so the eye lands on the origin.
  for (int c = 0; c < 3; ++c) m[12 + c] = -(e[0] * m[c] + e[1] * m[4 + c] + e[2] * m[8 + c]);
}

void Dmat44::TransformPoint(const double in[3], double out[3]) const {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + m[12 + c];
}

// For directions: the translation row is left out.
void Dmat44::TransformVector(const double in[3], double out[3]) const {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c];
}

// Takes bottom before top, whereas the fields are declared top first.
void TriD_CameraRecord::SetFrustum(float l, float r, float b, float t, float n, float f) {
  left = l, right = r, bottom = b, top = t, nearPlane = n, farPlane = f;
}

Fxyz TriD_CameraRecord::GetLookAtPoint() const {
  return {position.x + direction.x, position.y + direction.y, position.z + direction.z};
}

// The extents are read at distance 1 from the eye, so nearPlane plays no part: top 1 and bottom -1
// give 90 degrees.
double TriD_CameraRecord::FieldOfView() const { return 2.0 * std::atan((top - bottom) / 2.0) * 57.29577951308232; }

double TriD_CameraRecord::Aspect() const { return double(right - left) / double(top - bottom); }

// Alpha becomes both the diffuse multiplier and the opacity, so DiffuseColor returns colour
// already scaled by it: red 0.8 with alpha 0.5 yields red 0.4, alpha 0.5.
TriD_MaterialRecord::TriD_MaterialRecord(const Fcolor& c) {
  diffuse[0] = c.r, diffuse[1] = c.g, diffuse[2] = c.b;
  diffuseMultiplier = c.a;
  furtherColour[0] = c.r, furtherColour[1] = c.g, furtherColour[2] = c.b;
  opacity = c.a;
}

// Opacity and furtherColour keep their values, unlike in the constructor.
void TriD_MaterialRecord::SetDiffuse(const Fcolor& c, float terminator) {
  diffuse[0] = c.r, diffuse[1] = c.g, diffuse[2] = c.b;
  diffuseMultiplier = c.a;
  diffuseTerminator = terminator;
}

Fcolor TriD_MaterialRecord::DiffuseColor() const {
  return {diffuse[0] * diffuseMultiplier, diffuse[1] * diffuseMultiplier, diffuse[2] * diffuseMultiplier, opacity};
}

Fcolor TriD_MaterialRecord::AmbientColor(const Fcolor& ambient) const {
  // The addition comes before the filter, so the default black filter gives black whatever the
  // scene's ambient light.
  return {(ambient.r + ambientAdd.r) * ambientFilter.r, (ambient.g + ambientAdd.g) * ambientFilter.g,
          (ambient.b + ambientAdd.b) * ambientFilter.b, 1.0f};
}

Fcolor TriD_MaterialRecord::SpecularColor() const {
  return {specular[0] * specularAmount, specular[1] * specularAmount, specular[2] * specularAmount, 1.0f};
}

Fcolor TriD_MaterialRecord::EmissionColor() const {
  // The intensity counts only while luminanceScaled is set.
  const float k = luminanceScaled ? luminanceIntensity : 1.0f;
  return {luminance[0] * k, luminance[1] * k, luminance[2] * k, 1.0f};
}

bool TriD_MaterialRecord::Equals(const TriD_MaterialRecord& o) const {
  // Reads each Fcolor as four floats in a row from r, so its member order matters. The two pointer
  // lists and counts must stay in step.
  const float* mine[] = {diffuse,         specular,         luminance,         furtherColour,
                         &ambientFilter.r, &ambientAdd.r,   &transmission.r};
  const float* theirs[] = {o.diffuse,         o.specular,         o.luminance,         o.furtherColour,
                           &o.ambientFilter.r, &o.ambientAdd.r,   &o.transmission.r};
  const int counts[] = {3, 3, 3, 3, 4, 4, 4};
  for (int g = 0; g < 7; ++g)
    for (int i = 0; i < counts[g]; ++i)
      if (!Near(mine[g][i], theirs[g][i])) return false;
  const float scalars[] = {diffuseMultiplier, diffuseTerminator, specularAmount, specularGloss,
                           luminanceIntensity, opacity};
  const float others[] = {o.diffuseMultiplier, o.diffuseTerminator, o.specularAmount, o.specularGloss,
                          o.luminanceIntensity, o.opacity};
  for (int i = 0; i < 6; ++i)
    if (!Near(scalars[i], others[i])) return false;
  // These fields are compared exactly, without the tolerance.
  return specularPower == o.specularPower && specularFlag == o.specularFlag && luminanceScaled == o.luminanceScaled &&
         glow == o.glow && edgeAmount == o.edgeAmount && edgeDropoff == o.edgeDropoff;
}

void TriD_ImageRecord::SetFromImage(std::int32_t mode, const ImageBuffer* img) {
  image = img;
  // Cleared so that a reused record does not keep an earlier matte. The image is held by plain
  // pointer and must outlive the record's use.
  matte = nullptr;
  drawMode = mode;
  source = destination = img ? img->GetRect() : FWRect();
}

}  // namespace Engine3D
