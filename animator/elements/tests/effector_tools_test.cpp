// The effector tool: a cross at a click, a region spanning a dragged
// rectangle, and an effector placed on an element.
#include "animator/elements/effector_tools.h"

#include <gtest/gtest.h>

#include "animator/elements/tests/effector_test_support.h"
#include "animator/elements/tests/placement_test_support.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"

namespace {

using effector_test::EffectorTest;
using ::testing::_;

// Drives the effector tool through a click, a drag and a call for a given element, then checks the
// subtype, box or position of the result. The placement fixture wrapped around the effector
// fixture supplies the views. Rectangles must give regions, the other two ways crosses.
class EffectorToolTest : public placement_test::WithPlacementViews<EffectorTest> {
 protected:
  static void ExpectBox(Element* e, double x, double y, double z) {
    EXPECT_EQ(e->kindData.boxSize[0], x);
    EXPECT_EQ(e->kindData.boxSize[1], y);
    EXPECT_EQ(e->kindData.boxSize[2], z);
    // The corner at minus half the size centres the box on the element: a size of 4 needs a corner
    // of -2.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e->kindData.boxCorner[k], -e->kindData.boxSize[k] / 2) << k;
  }
};

TEST_F(EffectorToolTest, AClickMakesAUnitCrossAtTheSnappedPoint) {
  ViewOfKind(3);
  // FWPoint takes v before h, so (3, 2) lands at x 2, y 3.
  Element* cross = EffectorToolClick(nullptr, FWPoint(3, 2));
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(Element_GetSubtype(cross), kEffectorSubtypeCross);
  ExpectBox(cross, 1, 1, 1);
  ExpectAt(cross, 2, 3, 0);
}

TEST_F(EffectorToolTest, ADraggedRectangleMakesARegionWhoseDepthIsTheSmallerSide) {
  struct Case {
    std::int32_t kind;
    FWRect rect;  // left, top, right, bottom
    double size[3], centre[3];
  };
  // View kind 3 maps the 4 by 2 rectangle to x and y with depth 2 on z; kind 1 maps 4 by 6 to x
  // and z with depth 4 on y.
  const Case cases[] = {
      {3, FWRect(0, 0, 4, 2), {4, 2, 2}, {2, 1, 0}},
      {1, FWRect(0, 0, 4, 6), {4, 4, 6}, {2, 0, 3}},
  };
  for (const Case& c : cases) {
    ViewOfKind(c.kind);
    Element* region = EffectorToolDrag(nullptr, c.rect);
    ASSERT_NE(region, nullptr) << c.kind;
    EXPECT_EQ(Element_GetSubtype(region), kEffectorSubtypeRegion);
    ExpectBox(region, c.size[0], c.size[1], c.size[2]);
    ExpectAt(region, c.centre[0], c.centre[1], c.centre[2]);
  }
}

TEST_F(EffectorToolTest, AnEffectorForAnElementSitsOnIt) {
  Element* none = EffectorCreateFor(nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Element_GetSubtype(none), kEffectorSubtypeCross);
  ExpectAt(none, 0, 0, 0);
  Element* camera = Add(kKindCamera);
  const double at[3] = {5, -1, 2};
  Element_SetPosition(camera, at, 7, 0);
  // The position just set has to reach the camera's matrices before an effector is placed on it.
  Element_Update(camera);
  Element_UpdateMatrices(camera);
  Element* onCamera = EffectorCreateFor(camera);
  ASSERT_NE(onCamera, nullptr);
  EXPECT_EQ(Element_GetSubtype(onCamera), kEffectorSubtypeCross);
  ExpectAt(onCamera, 5, -1, 2);
}

}  // namespace
