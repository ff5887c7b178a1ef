// The transform record of full elements through the hierarchy.
#include <gtest/gtest.h>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "base/math/matrix.h"

namespace {

using Atlas::Matrix4;

struct TestElement {
  TestElement() { Element_InitFull(&e, kKindEffector); }
  Element e;
};

Matrix4 Translation(double x, double y, double z) {
  Matrix4 m;
  Atlas::MatrixTranslate(m, x, y, z);
  return m;
}

Matrix4 RotationZ(double degrees) {
  Matrix4 m;
  Atlas::MatrixRotateZ(m, degrees * kLinkRadiansPerDegree);
  return m;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-12) << what << " [" << r << "][" << c << "]";
}

TEST(ElementTransformTest, ARootWithNothingSetIsPlacedAtTheIdentity) {
  TestElement root;
  Atlas::MatrixTranslate(root.e.transform.m[1], 9, 9, 9);  // stale values are replaced
  ASSERT_EQ(Element_UpdateMatrices(&root.e), 1);
  for (int n : {1, 4, 5, 6}) EXPECT_TRUE(Atlas::MatrixIsIdentity(root.e.transform.m[n])) << "M" << n + 1;
  EXPECT_EQ(Element_UpdateMatrices(nullptr), 0);
  ObjectNodeSetLinkMode(&root.e, 0);
  root.e.transform.m[5].m[3][0] = 4;
  EXPECT_EQ(Element_UpdateMatrices(&root.e), 0);
  EXPECT_EQ(root.e.transform.m[5].m[3][0], 4) << "link mode 0 changes nothing";
}

// A parent turned 90 degrees about Z and moved to (5, 0, 0); the child moved
// (1, 0, 0) by its animated matrix.  Its world position and orientation by
// the flags that keep the parent's rotation or position out.
TEST(ElementTransformTest, LinkFlagsFilterWhatTheChildTakesFromItsParent) {
  struct Case {
    uint32_t flags;
    double x, y;           // world position of the child
    bool turnedWithParent;
  };
  const Case cases[] = {
      {0, 5, 1, true},                       // everything: (1, 0, 0) turned, then moved
      {1u << 2, 0, 1, true},                 // bit 2: the parent's rotation only
      {1u << 1, 6, 0, false},                // bit 1: the parent's position only
      {1u << 1 | 1u << 2, 1, 0, false},      // both: nothing
  };
  for (const Case& c : cases) {
    TestElement parent, child;
    parent.e.transform.m[2] = RotationZ(90);
    Atlas::MatrixTranslate(parent.e.transform.m[2], 5, 0, 0);
    Element_UpdateMatrices(&parent.e);
    ObjectNodeSetParent(&child.e, &parent.e);
    Element_SetHierarchyFlags(&child.e, c.flags);
    child.e.transform.m[2] = Translation(1, 0, 0);
    Element_UpdateMatrices(&child.e);
    const Matrix4& world = child.e.transform.m[5];
    EXPECT_NEAR(world.m[3][0], c.x, 1e-7) << c.flags;
    EXPECT_NEAR(world.m[3][1], c.y, 1e-7) << c.flags;
    EXPECT_NEAR(world.m[0][1], c.turnedWithParent ? 1.0 : 0.0, 1e-7) << c.flags;
    EXPECT_NEAR(child.e.transform.m[1].m[3][0], c.x, 1e-7) << "M2 places it the same without scale";
  }
}

TEST(ElementTransformTest, AnOwnScaleChildOfAHierarchicalParentDoesNotInheritItsScale) {
  TestElement parent, child;
  for (double& s : parent.e.transform.ownScale) s = 2;
  Element_UpdateMatrices(&parent.e);
  EXPECT_EQ(parent.e.transform.accumulatedScale[0], 2);
  ObjectNodeSetParent(&child.e, &parent.e);
  ObjectNodeSetLinkMode(&child.e, 2);
  for (double& s : child.e.transform.ownScale) s = 3;
  Element_UpdateMatrices(&child.e);
  EXPECT_EQ(child.e.transform.accumulatedScale[1], 1) << "mode 2 under mode 1";

  // A hierarchical child multiplies the scales, unless bit 0 keeps the
  // parent's out; bit 3 leaves the accumulated scale alone.
  ObjectNodeSetLinkMode(&child.e, 1);
  Element_UpdateMatrices(&child.e);
  EXPECT_EQ(child.e.transform.accumulatedScale[1], 6);
  EXPECT_NEAR(child.e.transform.m[5].m[1][1], 6, 1e-12) << "the world matrix carries the accumulated scale";
  Element_SetHierarchyFlags(&child.e, 1u << 0);
  Element_UpdateMatrices(&child.e);
  EXPECT_EQ(child.e.transform.accumulatedScale[1], 3);
  Element_SetHierarchyFlags(&child.e, 1u << 3);
  for (double& s : child.e.transform.ownScale) s = 7;
  Element_UpdateMatrices(&child.e);
  EXPECT_EQ(child.e.transform.accumulatedScale[1], 3);
  EXPECT_NEAR(child.e.transform.m[5].m[1][1], 1, 1e-12) << "bit 3: unit scale";
}

TEST(ElementTransformTest, Bit31PutsTheAnimatedMatrixFirstInModes1And3Only) {
  for (int32_t mode : {1, 2, 3}) {
    TestElement a, b;
    for (Element* e : {&a.e, &b.e}) {
      ObjectNodeSetLinkMode(e, mode);
      e->link.restMatrix = RotationZ(90);
      e->transform.m[2] = Translation(1, 0, 0);
    }
    Element_SetHierarchyFlags(&b.e, 1u << 31);
    Element_UpdateMatrices(&a.e);
    Element_UpdateMatrices(&b.e);
    // rest x animated keeps the move along X; animated x rest turns it to Y.
    if (mode == 2) {
      ExpectNear(b.e.transform.m[5], a.e.transform.m[5], "mode 2 ignores bit 31");
    } else {
      EXPECT_NEAR(a.e.transform.m[5].m[3][0], 1, 1e-7) << mode;
      EXPECT_NEAR(b.e.transform.m[5].m[3][1], 1, 1e-7) << mode;
    }
  }
}

TEST(ElementTransformTest, ScaledTranslationGrowsTheOffsetFromTheParentWithItsScale) {
  TestElement parent, child;
  for (double& s : parent.e.transform.ownScale) s = 2;
  parent.e.transform.m[2] = Translation(1, 0, 0);
  Element_UpdateMatrices(&parent.e);
  ObjectNodeSetParent(&child.e, &parent.e);
  ObjectNodeSetLinkMode(&child.e, 3);
  child.e.transform.m[2] = Translation(1, 0, 0);
  Element_UpdateMatrices(&child.e);
  // The parent at 1; the child 1 further along its unscaled placement (at 2),
  // an offset the parent's scale doubles: at 3.
  EXPECT_NEAR(parent.e.transform.m[5].m[3][0], 1, 1e-12);
  EXPECT_NEAR(child.e.transform.m[5].m[3][0], 3, 1e-12);
  EXPECT_NEAR(child.e.transform.m[4].m[3][0], 1, 1e-12) << "M5 keeps the unchanged placement";
}

TEST(ElementTransformTest, PivotFrameAndDirectionMatrixFollowTheParent) {
  TestElement parent, child;
  parent.e.transform.m[2] = RotationZ(90);
  Atlas::MatrixTranslate(parent.e.transform.m[2], 0, 0, 5);
  Element_UpdateMatrices(&parent.e);
  ObjectNodeSetParent(&child.e, &parent.e);
  child.e.link.poff[0] = 2;
  Element_UpdateMatrices(&child.e);
  Matrix4 frame;
  Element_ComputeTransform(&child.e, &frame);
  double x = 0, y = 0, z = 0;
  Atlas::TransformPointInPlace(x, y, z, frame);
  // The pivot (2, 0, 0) through the parent: turned to Y, moved up 5.
  EXPECT_NEAR(x, 0, 1e-7);
  EXPECT_NEAR(y, 2, 1e-7);
  EXPECT_NEAR(z, 5, 1e-7);
  Matrix4 direction;
  Element_ParentDirectionMatrix(&child.e, &direction);
  double dx = 0, dy = 1, dz = 0;
  Atlas::TransformPointInPlace(dx, dy, dz, direction);
  EXPECT_NEAR(dx, 1, 1e-7) << "world Y is the parent's X";
  EXPECT_NEAR(dz, 0, 1e-7);
  double scale[3] = {4, 5, 6}, out[3];
  LinkScaleOrUnit(1u << 3, scale, out);
  EXPECT_EQ(out[2], 1);
  LinkScaleOrUnit(0, scale, out);
  EXPECT_EQ(out[2], 6);
}

}  // namespace
