// The effector tools in the started program: New Effector from the Element
// menu, a click in empty space making a cross there, Undo taking it away, a
// click on the camera making a cross at its centre; and Joint Chain, whose
// clicks make a chain of joints that steps back when its last goes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "animator/elements/effector_element.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/scene/bone_chain_tool.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/selection.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window_view.h"
#include "framework/view_manager.h"

namespace {

// Picks two tools through the element menu, clicks at chosen offsets in a view, and reads the
// effectors that result: their subtype, parent, world position and direction vector. The first
// tool gives up its mode after a click, so its command is issued again before the next one. The
// second stays current, and its chain state carries over from click to click and through the
// removal of an element.
constexpr std::int16_t kItemNewEffector = 8;
constexpr std::int16_t kItemJointChain = 25;

class EffectorToolRoad : public started_program::StartedProgram {
 protected:
  // Reads the position from the fourth row of the world matrix, so elements under different
  // parents can be compared directly.
  static std::array<double, 3> WorldOf(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  static double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  }
};

TEST_F(EffectorToolRoad, NewEffectorMakesACrossInEmptySpaceAndOneOnTheClickedCamera) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "effector.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  TWWindowView* view = FindTWWindowViewByKind(1);
  ASSERT_NE(view, nullptr);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);

  ElementMenu_Command(kMenuElement, kItemNewEffector);
  ASSERT_EQ(App_ToolState().current, 160);
  // The offset has to miss the camera, because a click that hits it puts the cross at the camera's
  // centre, as the second half of this test checks.
  program_test::ClickInView(view, 60, 60);  // off the camera at the middle
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  auto* cross = static_cast<EffectorElement*>(Element_FirstOfKind(kKindEffector));
  ASSERT_NE(cross, nullptr) << "the click made an effector";
  EXPECT_EQ(Element_GetSubtype(cross), 2) << "a cross";
  EXPECT_EQ(cross->kindData.boxSize[0], 1.0);
  EXPECT_GT(Distance(WorldOf(cross), WorldOf(camera)), 1.0) << "at the click, not on the camera";
  EXPECT_NE(App_ToolState().current, 160) << "chosen from the menu, the tool serves one click";
  Undo_PerformStep();
  // The second half relies on this too: it takes the first effector it finds, which would be the
  // old cross if one were left.
  EXPECT_EQ(Element_FirstOfKind(kKindEffector), nullptr) << "one undo step";

  // The camera stands at the middle of the view: a click there is a click on it.
  ElementMenu_Command(kMenuElement, kItemNewEffector);
  program_test::ClickInViewMiddle(view);
  auto* onCamera = static_cast<EffectorElement*>(Element_FirstOfKind(kKindEffector));
  ASSERT_NE(onCamera, nullptr);
  EXPECT_EQ(Element_GetSubtype(onCamera), 2);
  EXPECT_LT(Distance(WorldOf(onCamera), WorldOf(camera)), 1e-6) << "at the camera's centre";
  Menu(5);
}

TEST_F(EffectorToolRoad, JointChainClicksMakeJointsEachReachingTheNextAndRemovingTheLastStepsBack) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "joints.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  ElementMenu_Command(kMenuElement, kItemJointChain);
  ASSERT_EQ(App_ToolState().current, 210);
  TWWindowView* view = FindTWWindowViewByKind(1);
  ASSERT_NE(view, nullptr);
  // Three clicks on one horizontal line, 40 apart, so the two steps between them are equal.
  for (int right : {-40, 0, 40}) program_test::ClickInView(view, right, 0);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(App_ToolState().current, 210) << "the chain tool stays for every click";
  std::vector<EffectorElement*> made;
  // The walk is expected to give the effectors in the order of the clicks, so made[0] belongs to
  // the click at -40.
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    made.push_back(static_cast<EffectorElement*>(e));
  ASSERT_EQ(made.size(), 3u);
  // Each further click turns the cross before it into a joint and hangs a new cross from it, so
  // three clicks leave subtypes 3, 3 and 2.
  EXPECT_EQ(Element_GetSubtype(made[0]), 3);
  EXPECT_EQ(Element_GetSubtype(made[1]), 3);
  EXPECT_EQ(Element_GetSubtype(made[2]), 2) << "the last click's cross";
  EXPECT_EQ(Element_GetParent(made[1]), made[0]);
  EXPECT_EQ(Element_GetParent(made[2]), made[1]);
  // The clicks move to the right and the reach comes out negative in z, so right in this view is
  // towards negative z.
  const double reach = made[0]->kindData.directionVector[2];
  EXPECT_LT(reach, 0.0);
  EXPECT_NEAR(made[1]->kindData.directionVector[2], reach, 1.5) << "equal steps, equal reaches, up to the grid";

  // Taking away the end of the chain makes the second joint the last again, with its reach back at
  // 0. made[2] is not used after this call.
  Element_RemoveFromScene(made[2], false);
  EXPECT_EQ(JointChain_State().lastJointId, Atlas::ObjectNodeID(made[1]));
  EXPECT_EQ(made[1]->kindData.directionVector[2], 0.0);
  // The same offset as the third click, so the second joint should regain about the reach it had.
  program_test::ClickInView(view, 40, 0);
  Element* again = nullptr;
  // The new cross is found by its parent, which does not depend on where it stands in the walk.
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
    if (Element_GetParent(e) == made[1]) again = e;
  // The two joints that stayed and the new cross make three.
  EXPECT_EQ(JointChain_State().count, 3);
  EXPECT_NE(again, nullptr) << "the new cross hangs from the second joint";
  EXPECT_NEAR(made[1]->kindData.directionVector[2], reach, 1.5) << "the chain continues from the second point";
  Menu(5);
}

}  // namespace
