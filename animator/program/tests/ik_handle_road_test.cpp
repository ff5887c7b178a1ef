// The IK handle on the user's road through the started program: a chain of
// three joints clicked with the Skin & IK menu's bone tool in the front
// view, New IK Handle from that menu, the handle let go by the layout
// window's animation switch, dragged in the view at two frames (each drag
// keys it), the time stepped frame by frame as playing does, and the project
// saved and opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/files/project_state.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/layout_rows.h"
#include "animator/palettes/timing_keys.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/rigging_menus.h"
#include "animator/shell/scene_command_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/timeline/layout_grid_clicks.h"
#include "animator/views/tw_window_view.h"
#include "base/math/matrix4.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"

namespace {

constexpr std::int16_t kItemBoneTool = 1;
constexpr std::int16_t kItemNewIKHandle = 14;
constexpr std::int32_t kFrontView = 3;  // x across, y up

class IKHandleRoad : public started_program::StartedProgram {
 protected:
  static Atlas::Vector3 WorldOf(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return Atlas::Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  static double Distance(const Atlas::Vector3& a, const Atlas::Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  // The view's window point of a world point.
  static FWPoint WindowPoint(TWWindowView* view, const Atlas::Vector3& at) {
    ViewRecord record;
    view->GetView(0, &record);
    const double p[3] = {at.x, at.y, at.z};
    double h = 0, v = 0;
    EXPECT_TRUE(ViewProjection::Get()->View_ProjectPoint(&record, p, &h, &v));
    FWPoint w;
    w.Set(int(std::lround(h)), int(std::lround(v)));
    return w;
  }
  // A press at `from` moved to `to` in steps and let go there, as the
  // pointer gives it to the view.
  static void Drag(TWWindowView* view, FWPoint from, FWPoint to, int steps = 12) {
    program_test::DragInView(view, from, to, steps);
  }
  static float Scale(TWWindowView* view) {
    ViewRecord record;
    view->GetView(0, &record);
    return record.GetScale();
  }
  static void Click(TWWindowView* view, FWPoint at) { Drag(view, at, at, 0); }
  // Control with the right arrow: one frame on, the scene brought to it.
  static void StepFrame() {
    TimingStepFrame(29, false, false);
    App_ProcessAllChangeMessages();
  }
  static void GoToFrame(std::int32_t frame) {
    while (gProjectTime.currentFrame > frame) {
      TimingStepFrame(28, false, false);
      App_ProcessAllChangeMessages();
    }
    while (gProjectTime.currentFrame < frame) StepFrame();
  }
  static std::vector<Atlas::Vector3> Places(const std::vector<Element*>& chain) {
    std::vector<Atlas::Vector3> out;
    for (Element* e : chain) out.push_back(WorldOf(e));
    return out;
  }
  static std::vector<double> Angles(const std::vector<Element*>& chain) {
    std::vector<double> out;
    for (Element* e : chain)
      for (std::int32_t id : {1120, 1130, 1140}) {
        double v = 0;
        Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
        out.push_back(v);
      }
    return out;
  }
};

TEST_F(IKHandleRoad, AChainClickedInAViewFollowsItsHandleDraggedAndKeyedAtTwoFramesAndReopens) {
  ASSERT_TRUE(Start()->Started());
  const std::string project = NewProjectNamed("arm.prj");
  ASSERT_TRUE(Project_State().open);
  TWWindowView* view = FindTWWindowViewByKind(kFrontView);
  ASSERT_NE(view, nullptr);

  // Three clicks of the bone tool: a chain from (-80, -160) over (-80, 0) to
  // (-240, 80), clear of the camera's aim line, large for the new project's
  // view of about a unit a pixel (its zoom keys and tool change nothing
  // until the view has limits, which a new project's views lack).
  SkinIKMenu_Command(kMenuSkinIK, kItemBoneTool);
  ASSERT_EQ(App_ToolState().current, kToolSkin);
  const Atlas::Vector3 clicks[3] = {{-80, -160, 0}, {-80, 0, 0}, {-240, 80, 0}};
  for (const Atlas::Vector3& c : clicks) Click(view, WindowPoint(view, c));
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 3);
  SkinIKMenu_Command(kMenuSkinIK, kItemBoneTool);  // chosen again: left
  EXPECT_NE(App_ToolState().current, kToolSkin);
  std::vector<Element*> chain;
  for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e)) chain.push_back(e);
  Element* tip = nullptr;
  for (Element* e : chain)
    if (Element_GetParent(e) && Element_GetParent(Element_GetParent(e))) tip = e;
  ASSERT_NE(tip, nullptr) << "the clicks made one chain";
  Element* root = Element_GetParent(Element_GetParent(tip));
  // Where the clicks resolved to, on the grid.
  const double pixel = 1000.0 / (WindowPoint(view, {1000, 0, 0}).h - WindowPoint(view, {0, 0, 0}).h);
  EXPECT_LT(Distance(WorldOf(tip), clicks[2]), 2 * pixel);
  EXPECT_LT(Distance(WorldOf(root), clicks[0]), 2 * pixel);
  const double reach = Distance(WorldOf(root), WorldOf(Element_GetParent(tip))) +
                       Distance(WorldOf(Element_GetParent(tip)), WorldOf(tip));
  EXPECT_GT(reach, 300);

  // The tip taken by a band dragged round it in the view, then the handle
  // from the menu.
  Selection_Clear();
  const Atlas::Vector3 at = WorldOf(tip);
  Drag(view, WindowPoint(view, {at.x - 5 * pixel, at.y + 5 * pixel, 0}),
       WindowPoint(view, {at.x + 5 * pixel, at.y - 5 * pixel, 0}));
  ASSERT_EQ(Selection_Count(), 1);
  ASSERT_EQ(Selection_Head()->element, tip) << "picked kind " << Selection_Head()->element->kind;
  SkinIKMenu_Command(kMenuSkinIK, kItemNewIKHandle);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Element* handle = Element_FirstOfKind(kKindIKHandle);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(IKHandleGetEndEffector(handle), tip);
  EXPECT_EQ(IKHandleGetChainRoot(handle), root);
  EXPECT_TRUE(IKHandleIsActive(handle));

  // Its row in the layout window: the animation switch lets it go.
  LayoutModel* layout = Layout_Model();
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(LayoutWindowState::Get(), nullptr);
  const std::int32_t row = LayoutModel_FindChannelRow(layout, handle, 0, 1);
  ASSERT_GT(row, 0);
  LayoutRow* cells = LayoutGrid_Row(&layout->grid, 1, row);
  ASSERT_NE(cells, nullptr);
  std::int32_t animationSwitch = 0;
  for (std::int32_t n = 1; n <= cells->CellCount(); ++n) {
    const LayoutCell& c = cells->cells[std::size_t(n - 1)];
    if (c.Type() == kCellIcon && c.SubCode() == 5 && !Channel_FindById(Element_GetChannels(handle), c.value))
      animationSwitch = n;
  }
  ASSERT_GT(animationSwitch, 0);
  GoToFrame(1);
  const std::vector<Element*> joints{root, Element_GetParent(tip), tip};
  const std::vector<Atlas::Vector3> before = Places(joints);
  {
    FWEvent press(kMouseDownEvent, nullptr, 0);
    LayoutClick_IconCell(layout, &press, {1, row, animationSwitch}, LayoutWindowState::Get()->orderMode);
    App_ProcessAllChangeMessages();
  }
  ASSERT_FALSE(IKHandleIsActive(handle));
  EXPECT_LT(Distance(WorldOf(handle), WorldOf(tip)), 1e-5 * reach) << "let go where the chain ends";
  const std::vector<Atlas::Vector3> held = Places(joints);
  for (std::size_t k = 0; k < held.size(); ++k)
    EXPECT_LT(Distance(held[k], before[k]), 1e-5 * reach) << "the chain stays: " << k;

  // Dragged at frame 1 and at frame 20, each drag a key.
  const std::int32_t frames[2] = {1, 20};
  const Atlas::Vector3 goals[2] = {{-160, 80, 0}, {-280, -80, 0}};
  Atlas::Vector3 keyed[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(frames[i]);
    GoToFrame(frames[i]);
    Drag(view, WindowPoint(view, WorldOf(handle)), WindowPoint(view, goals[i]));
    for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
    keyed[i] = WorldOf(handle);
    EXPECT_LT(Distance(keyed[i], goals[i]), 8 * pixel) << "the handle went where it was dragged";
    EXPECT_LT(Distance(WorldOf(tip), keyed[i]), 1e-5 * reach) << "the end followed the drag";
  }
  Channel* position = Channel_FindById(Element_GetChannels(handle), 1010);
  ASSERT_NE(position, nullptr);
  EXPECT_GE(Channel_MainKeyCount(position), 2);

  // Played: every frame from 1 to 20, the end on the handle; at the keyed
  // frames the handle where it was keyed.
  GoToFrame(1);
  std::vector<double> angles[2];
  for (std::int32_t frame = 1; frame <= 20; frame = (StepFrame(), frame + 1)) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(gProjectTime.currentFrame, frame);
    EXPECT_LT(Distance(WorldOf(tip), WorldOf(handle)), 1e-5 * reach);
    for (int i = 0; i < 2; ++i)
      if (frame == frames[i]) {
        EXPECT_LT(Distance(WorldOf(handle), keyed[i]), 1e-9);
        angles[i] = Angles(joints);
      }
  }
  EXPECT_NE(angles[0], angles[1]);

  Menu(9);  // Save
  Menu(5);  // Close
  EXPECT_EQ(Element_CountOfKind(kKindIKHandle), 0);
  files_.next = project;
  Menu(2);  // Open
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* reopened = Element_FirstOfKind(kKindIKHandle);
  ASSERT_NE(reopened, nullptr);
  Element* end = IKHandleGetEndEffector(reopened);
  ASSERT_NE(end, nullptr);
  ASSERT_NE(IKHandleGetChainRoot(reopened), nullptr);
  const std::vector<Element*> again{IKHandleGetChainRoot(reopened), Element_GetParent(end), end};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(frames[i]);
    GoToFrame(frames[i]);
    const std::vector<double> back = Angles(again);
    ASSERT_EQ(back.size(), angles[i].size());
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], angles[i][k], 1e-9) << k;
    EXPECT_LT(Distance(WorldOf(end), keyed[i]), 1e-5 * reach);
  }
  Menu(5);
}

}  // namespace
