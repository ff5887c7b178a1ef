// Colours, matrices and the camera and material records.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/views/TriD/trid_math.h"

namespace {

using namespace Engine3D;

// The tolerance is absolute and holds for each of the 16 elements on its own. EXPECT_NEAR does not
// stop the loop, so one failing call lists every element that is off.
void ExpectMatrixNear(const Fmat44& a, const Fmat44& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Writes the diagonal only; the zeros elsewhere come from the default constructor, which makes an
// identity matrix.
Fmat44 Diagonal(float a, float b, float c, float d) {
  Fmat44 m;
  m(0, 0) = a, m(1, 1) = b, m(2, 2) = c, m(3, 3) = d;
  return m;
}

TEST(TriDMath, ColourBytesAndComparison) {
  Fcolor c;
  c.SetRGBBytes(255, 0, 128);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_NEAR(c.b, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  Fcolor d = c;
  // The tolerance lies between these two steps: 0.0009 on blue still counts as equal, a further
  // 0.002 on alpha does not, so alpha takes part too.
  d.b += 0.0009f;
  EXPECT_TRUE(c.Equals(d));
  d.a -= 0.002f;
  EXPECT_TRUE(c.Differs(d));
  // The inputs are not clamped: blue is 2 * 0.5 = 1, where a 2 cut to 1 first would give 0.5.
  const Fcolor p = Fcolor::Multiply({0.5f, 1, 2, 1}, {0.5f, 0.5f, 0.5f, 0.25f});
  EXPECT_TRUE(p.Equals({0.25f, 0.5f, 1.0f, 0.25f}));
}

TEST(TriDMath, InvertCases) {
  Fmat44 identity;
  Fmat44 m = identity;
  m.Invert();
  ExpectMatrixNear(m, identity);

  m = Diagonal(2, 4, 8, 1);
  m.Invert();
  ExpectMatrixNear(m, Diagonal(0.5f, 0.25f, 0.125f, 1));

  // First column (0, 1, 0, 0): row 1 must be the first pivot, else the
  // zero divides.
  Fmat44 permuted;
  // The 3 keeps the inverse apart from the transpose: it has to hold 1/3, so swapping rows and
  // columns would not pass.
  const float rows[16] = {0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) permuted.m[i] = rows[i];
  Fmat44 inverse = permuted;
  inverse.Invert();
  Fmat44 product = permuted;
  product.Multiply(inverse);
  ExpectMatrixNear(product, identity);

  // A general matrix with a translation.
  Fmat44 general;
  general.SetAxisRotation(0.0f, 0.6f, 0.8f, 0.7f);
  general.Scale(2, 3, 0.5f);
  general.Translate(5, -2, 7);
  inverse = general;
  inverse.Invert();
  product = general;
  product.Multiply(inverse);
  ExpectMatrixNear(product, identity, 1e-4f);

  // A zero row leaves the matrix without an inverse. The result shows it by at least one infinite
  // or NaN element, which a caller with a possibly singular matrix has to look for.
  Fmat44 zeroRow;
  zeroRow(1, 0) = zeroRow(1, 1) = zeroRow(1, 2) = zeroRow(1, 3) = 0.0f;
  zeroRow.Invert();
  bool allFinite = true;
  for (float f : zeroRow.m) allFinite = allFinite && std::isfinite(f);
  EXPECT_FALSE(allFinite);
}

TEST(TriDMath, ScaleColumnsKeepsInvertible) {
  Fmat44 m;
  m.ScaleColumns(2, 0, 1);
  EXPECT_FLOAT_EQ(m(0, 0), 2.0f);
  // A factor of 0 becomes 1e-16, so the column does not vanish. EXPECT_FLOAT_EQ compares relative
  // to the value, so a plain 0 would fail here.
  EXPECT_FLOAT_EQ(m(1, 1), 1e-16f);
  EXPECT_FLOAT_EQ(m(2, 2), 1.0f);
}

TEST(TriDMath, TranslateAndTransform) {
  Fmat44 m;
  m.Scale(2, 2, 2);
  m.Translate(1, 2, 3);  // scale first, then move
  // 2 * 1 + (1, 2, 3) gives (3, 4, 5); moving before scaling would give (4, 6, 8).
  const Fxyz p = m.TransformPoint({1, 1, 1});
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  EXPECT_FLOAT_EQ(p.z, 5.0f);
}

TEST(TriDMath, RotationFromZ) {
  Fmat44 m;
  // False covers two cases without a turn: a vector already on +Z, and below a zero vector, which
  // has no direction.
  EXPECT_FALSE(m.SetRotationFromZ({0, 0, 5}));
  ExpectMatrixNear(m, Fmat44());
  EXPECT_FALSE(m.SetRotationFromZ({0, 0, 0}));
  ASSERT_TRUE(m.SetRotationFromZ({1, 0, 0}));
  const Fxyz turned = m.TransformPoint({0, 0, 1});
  EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
  ASSERT_TRUE(m.SetRotationFromZ({0, -2, 0}));
  const Fxyz down = m.TransformPoint({0, 0, 1});
  EXPECT_NEAR(down.y, -1.0f, 1e-6f);
}

TEST(TriDMath, LengthPreserving) {
  Fmat44 m;
  m.SetAxisRotation(0, 0, 1, 0.3f);
  m.Translate(10, 0, 0);
  EXPECT_TRUE(m.IsLengthPreserving());
  m.Scale(2, 2, 2);
  EXPECT_FALSE(m.IsLengthPreserving());
}

TEST(TriDMath, ViewMatrixLooksDownTheAxis) {
  Fmat44 v;
  v.SetViewMatrix({0, 0, 5}, {0, 0, 1}, {0, 1, 0});  // the testers pass the negated direction
  // Side = axis x up, back = -axis: the frame is mirrored in x, which the
  // negative x scale of the projection undoes.
  const Fxyz p = v.TransformPoint({1, 2, 0});
  // The point lies at (1, 2, -5) from the eye. Side is (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), giving
  // x = -1; back is (0, 0, -1), giving z = 5.
  EXPECT_NEAR(p.x, -1.0f, 1e-6f);
  EXPECT_NEAR(p.y, 2.0f, 1e-6f);
  EXPECT_NEAR(p.z, 5.0f, 1e-6f);

  Dmat44 d;
  // Dmat44 takes the viewing direction itself, Fmat44 above its negative; both yield z = 5.
  d.SetViewMatrix({0, 0, 5}, {0, 0, -1}, {0, 1, 0});
  const double in[3] = {1, 2, 0};
  double out[3];
  d.TransformPoint(in, out);
  // Eye z grows away from the eye; x stays to the right on screen.
  EXPECT_NEAR(out[2], 5.0, 1e-9);
  EXPECT_NEAR(out[1], 2.0, 1e-9);
  EXPECT_NEAR(std::fabs(out[0]), 1.0, 1e-9);
}

TEST(TriDMath, CameraFieldOfView) {
  TriD_CameraRecord camera;
  camera.perspective = 1;
  camera.SetFrustum(-1.5f, 1.5f, -1.0f, 1.0f, 0.1f, 100.0f);
  // The angle is vertical and ignores the near distance: 2 * atan(1.0) = 90 degrees. Dividing by
  // the near value 0.1 would give about 169.
  EXPECT_NEAR(camera.FieldOfView(), 90.0, 1e-9);
  EXPECT_NEAR(camera.Aspect(), 1.5, 1e-9);
  const Fxyz look = camera.GetLookAtPoint();
  EXPECT_FLOAT_EQ(look.z, 0.0f);
}

TEST(TriDMath, MaterialColoursAndComparison) {
  TriD_MaterialRecord m(Fcolor{0.5f, 0.25f, 1.0f, 0.5f});
  EXPECT_TRUE(m.DiffuseColor().Equals({0.25f, 0.125f, 0.5f, 0.5f}));
  m.specular[0] = 1.0f, m.specularAmount = 0.5f;
  EXPECT_TRUE(m.SpecularColor().Equals({0.5f, 0, 0, 1}));
  m.luminance[1] = 0.8f, m.luminanceIntensity = 0.5f;
  // The intensity of 0.5 has no effect until luminanceScaled is set; then 0.8 becomes 0.4.
  EXPECT_TRUE(m.EmissionColor().Equals({0, 0.8f, 0, 1}));
  m.luminanceScaled = 1;
  EXPECT_TRUE(m.EmissionColor().Equals({0, 0.4f, 0, 1}));
  m.ambientFilter = {0.5f, 0.5f, 0.5f, 1}, m.ambientAdd = {0.2f, 0, 0, 1};
  // Red is 0.2, not the 0.3 of a plain 0.5 * 0.2 + 0.2. The alpha of -1 passed in does not come
  // through.
  EXPECT_TRUE(m.AmbientColor({0.2f, 0.4f, 0, -1}).Equals({0.2f, 0.2f, 0, 1}));

  TriD_MaterialRecord n = m;
  n.diffuse[0] += 0.0005f;
  EXPECT_TRUE(m.Equals(n));
  n.specularPower += 0.0001f;  // exact fields
  EXPECT_FALSE(m.Equals(n));
  // Starts again from m, so that edgeDropoff alone makes the records differ.
  n = m;
  n.edgeDropoff = 0.5f;
  EXPECT_FALSE(m.Equals(n));
  EXPECT_TRUE(n.HasTransmissionEdge());
  EXPECT_FALSE(m.HasTransmissionEdge());
}

}  // namespace
