// The 3-D windows reach the display's drags and bounds through the slot the
// program installs.
#include "animator/display/install/interactive_display_install.h"

#include "animator/display/manipulators/manipulators.h"
#include "animator/groups/region_box.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/views/view_display_services.h"

namespace {

class InstallTest : public scene_test::SelectionTest {
 protected:
  void TearDown() override {
    InteractiveDisplay_Install(false);
    TransRotator::Instance()->SetMode(0);
    SelectionTest::TearDown();
  }
};

TEST_F(InstallTest, TheSlotAnswersWithTheDisplaysOwnRoutines) {
  ASSERT_EQ(ViewDisplay::Get(), nullptr);
  InteractiveDisplay_Install(true);
  ViewDisplayServices* display = ViewDisplay::Get();
  ASSERT_NE(display, nullptr);

  Element* g = Add(kKindGroup);
  RegionBox& box = Group_Record(g)->source.extent;
  box.kind = 3;
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) box.corners[i][axis] = float(((i >> axis) & 1) ? 3 : -3);
  double min[3], max[3];
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -100) << "nothing selected: the default box";
  Selection_Add(g);
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -3);
  EXPECT_EQ(max[2], 3);
  display->Scene_GetPositionBounds(2 | 0x8000, -1, min, max);
  EXPECT_EQ(min[0], -100) << "points only leaves the group out";

  EXPECT_TRUE(display->TransRotator_SetMode(3));
  EXPECT_EQ(TransRotator::Instance()->mode, 3);
  EXPECT_FALSE(display->TransRotator_SetMode(3)) << "no change, no redraw";

  EXPECT_FALSE(display->View_DragElement(nullptr, FWPoint(), nullptr, 1)) << "nothing to drag";
  EXPECT_FALSE(display->View_DragDeformerGizmo(nullptr, nullptr));

  InteractiveDisplay_Install(false);
  EXPECT_EQ(ViewDisplay::Get(), nullptr);
}

}  // namespace
