// The smoke's texture matrix against the world matrix its scale divided by
// the texture scale would give, and texture scales it cannot divide by.
#include "animator/elements/smoke_texture_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/elements/tests/smoke_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_transform.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

class SmokeTextureMatrixTest : public smoke_test::SmokeTest {
 protected:
  // A smoke turned, moved and scaled, with a link offset and rotation.
  SmokeElement* Placed(double scale) {
    SmokeElement* s = NewSmoke();
    HierarchyLink link;
    Element_GetBaseFrame(s, &link);
    link.loff[0] = 0.5, link.loff[1] = -1, link.loff[2] = 2;
    link.lrot[0] = 10, link.lrot[1] = 20, link.lrot[2] = -30;
    Element_SetBaseFrame(s, link);
    Atlas::Matrix4& local = s->transform.m[kLocalMatrixIndex];
    Atlas::MatrixSetIdentity(local);
    Atlas::MatrixRotateEuler(local, Atlas::kRotateZXY, 0.3, -0.2, 0.7);
    Atlas::MatrixTranslate(local, 4, 5, -6);
    SetScale(s, scale);
    return s;
  }
  static void SetScale(SmokeElement* s, double scale) {
    for (double& v : s->transform.ownScale) v = scale;
    Element_UpdateMatrices(s);
  }
  static Atlas::Matrix4 InverseWorld(Element* e) {
    Atlas::Matrix4 w, inverse;
    Element_GetWorldMatrix(e, &w);
    EXPECT_TRUE(Atlas::MatrixInvert(w, inverse));
    return inverse;
  }
  static void ExpectNear(const Atlas::Matrix4& a, const Atlas::Matrix4& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9) << r << "," << c;
  }
};

TEST_F(SmokeTextureMatrixTest, IsTheInverseWorldMatrixWithTheScaleDividedByTheTextureScale) {
  for (int mode : {1, 2}) {
    SmokeElement* s = Placed(2);
    Atlas::ObjectNodeSetLinkMode(s, mode);
    SetScale(s, 2);
    s->secondVector[0] = 2;
    const Atlas::Matrix4 before = s->transform.m[kWorldMatrixIndex];
    Atlas::Matrix4 texture;
    SmokeWorldToTextureMatrix(s, &texture);
    // The element's own matrices stay as they were.
    ExpectNear(s->transform.m[kWorldMatrixIndex], before);
    SetScale(s, 1);
    ExpectNear(texture, InverseWorld(s));

    s->secondVector[0] = 4;
    SetScale(s, 3);
    SmokeWorldToTextureMatrix(s, &texture);
    SetScale(s, 0.75);
    ExpectNear(texture, InverseWorld(s));
  }
}

TEST_F(SmokeTextureMatrixTest, ATextureScaleOfZeroBelowOrNotANumberStaysFinite) {
  for (double scale : {0.0, -3.0, std::nan("")}) {
    SCOPED_TRACE(scale);
    SmokeElement* s = Placed(1);
    s->secondVector[0] = scale;
    Atlas::Matrix4 texture;
    SmokeWorldToTextureMatrix(s, &texture);
    for (auto& row : texture.m)
      for (double v : row) EXPECT_TRUE(std::isfinite(v));
    // The stored value is what the file holds.
    EXPECT_TRUE(s->secondVector[0] == scale || std::isnan(scale));
  }
}

}  // namespace
