// A rigid-body simulation in the running program: a box over a static
// floor, a session from the Dynamics menu, the run started by a view's
// Play button while the session settings are open, the keys written,
// taken back by one Undo, and kept by the project saved and opened again.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_session_dialogs.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_simulation.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/animation_menu.h"
#include "animator/rigging/force_element.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tw_dialog.h"
#include "animator/views/tw_window_view.h"
#include "framework/controls/static_text.h"
#include "framework/dialogs.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"
#include "simulation_road.h"
#include "started_program.h"

namespace {

constexpr std::int32_t kLastFrame = 60;

class Naming : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t) override {
    name = "Drop";
    return true;
  }
};

// Every bad-element dialog while it runs: its message read, then OK.
class AnswerBadElements : public FWIdleTimer {
 public:
  void Fire() override {
    auto* dialog = dynamic_cast<FWModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    auto* text = dynamic_cast<StaticText*>(dialog->ViewMngr().FindViewById(4));
    messages.push_back(text ? text->GetLabelText().CString() : "");
    dialog->DoControl(dialog->ViewMngr().FindViewById(1));
  }
  std::vector<std::string> messages;
};

class SimulationRunRoad : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    project_ = (scratch_ / "drop.prj").string();
    files_.next = project_;
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    AskForNameDialogs::Install(&naming_);
    // The views' playback stands in here: each frame of the output range
    // brought to as the interactive preview does, through the program's
    // own time update and so its frame hook.
    BulletSetPlayback([this](TWWindowView* view, bool) {
      played_ = view != nullptr;
      for (std::int32_t f = gProjectTime.rangeFirst; f <= gProjectTime.rangeLast; ++f) {
        gProjectTime.currentFrame = f;
        gProjectTime.currentTime = Time_FrameToTime(f);
        App_UpdateSceneToCurrentTime();
      }
    });
  }
  void TearDown() override {
    BulletSetPlayback(nullptr);
    AskForNameDialogs::Install(nullptr);
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    StartedProgram::TearDown();
  }
  Element* Import(const char* name, float side) {
    return simulation_road::ImportBox(scratch_ / (std::string(name) + ".fact"), {side, side, side});
  }
  static void Place(Element* e, double y) { simulation_road::PlaceAt(e, 0, y, 0); }
  static double HeightAt(Element* e, std::int32_t frame) {
    double v[3] = {};
    simulation_road::PositionAt(e, frame, v);
    return v[1];
  }
  static bool KeyedAt(Element* e, std::int32_t frame) {
    return Channel_KeyOnFrame(Channel_FindById(Element_GetChannels(e), 1010), frame) != 0;
  }
  // The floor (a static 20-unit cube whose top is at 0) and a unit box
  // above it, both in a set the new session simulates.
  void BuildScene() {
    floor_ = Import("floor", 20);
    ASSERT_NE(floor_, nullptr);
    Element_SetName(floor_, FWDynamicString("floor"));
    Place(floor_, -10);
    box_ = Import("box", 1);
    ASSERT_NE(box_, nullptr);
    ASSERT_NE(box_, floor_);
    Element_SetName(box_, FWDynamicString("box"));
    Place(box_, 10);
    RigidBodyPropertiesOf(floor_)->kind = kRigidBodyStatic;
    RigidBodyPropertiesOf(box_)->kind = kRigidBodyDynamic;
    ASSERT_NE(simulation_road::NewSessionOf({floor_, box_}, kLastFrame), nullptr);
    ASSERT_EQ(BulletSessionCount(), 1);
  }
  static void Run() { simulation_road::PressPlay(); }
  // A click at the middle of a world view, as the pointer gives it.
  static void ClickInView(TWWindowView* view) {
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    const FWRect area = view->GetViewArea();
    const int h = (area.left + area.right) / 2, v = (area.top + area.bottom) / 2;
    FWPoint p;
    p.Set(h, v);
    view->LocalToGlobal(p);
    const FWPixelPoint at{p.h, p.v};
    ws.ScriptPointer({FWPointerState{ws.MapPoint(ws.MainWindow(), 0, at), true},
                      FWPointerState{ws.MapPoint(ws.MainWindow(), 0, at), false}});
    FWEvent press(kMouseDownEvent, view, 0);
    press.where.Set(h, v);
    view->DoMouseDown(&press);
    ws.EndPointerScript();
  }
  static double ComponentAt(Element* e, std::int32_t frame, int component) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 2, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
    double v[3] = {};
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 1010), &timing, ValueTypeThree, v);
    return v[component];
  }

  Naming naming_;
  std::string project_;
  Element* floor_ = nullptr;
  Element* box_ = nullptr;
  bool played_ = false;
};

TEST_F(SimulationRunRoad, TheBoxIsKeyedOntoTheFloorUndoneInOneStepAndKeptByTheProject) {
  BuildScene();
  ASSERT_TRUE(Element_FlagBit2(box_)) << "an imported group's animation starts locked";
  AnswerBadElements answer;
  FWIdleTimer::Start(&answer, 10);
  Run();
  // The locked box is named and unlocked on OK, and the run goes on.
  ASSERT_EQ(answer.messages.size(), 1u);
  EXPECT_NE(answer.messages[0].find("dynamic elements"), std::string::npos) << answer.messages[0];
  EXPECT_FALSE(Element_FlagBit2(box_));
  EXPECT_TRUE(played_) << "the run plays in the view";
  EXPECT_FALSE(BulletSessionRunning());
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  // Free fall over the first half second, then at rest on the floor.
  EXPECT_NEAR(HeightAt(box_, 16), 10 - 0.5 * 9.81 * 0.25, 0.05);
  EXPECT_NEAR(HeightAt(box_, kLastFrame), 0.5, 0.05);
  for (std::int32_t f = 2; f <= kLastFrame; ++f) ASSERT_TRUE(KeyedAt(box_, f)) << f;
  EXPECT_FALSE(KeyedAt(floor_, 30));
  EXPECT_GT(Project_State().changeCount, 0);

  // One step takes the keys back, the next the unlock.
  Undo_PerformStep();
  for (std::int32_t f : {2, 30, kLastFrame}) EXPECT_FALSE(KeyedAt(box_, f)) << f;
  EXPECT_NEAR(HeightAt(box_, kLastFrame), 10, 1e-6);
  Undo_PerformStep();
  EXPECT_TRUE(Element_FlagBit2(box_));

  Place(box_, 10);
  Run();
  EXPECT_EQ(answer.messages.size(), 2u);
  std::vector<double> heights;
  for (std::int32_t f = 1; f <= kLastFrame; ++f) heights.push_back(HeightAt(box_, f));
  ASSERT_NEAR(heights.back(), 0.5, 0.05);
  FWIdleTimer::Stop(&answer);
  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = project_;
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  Element* read = nullptr;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    FWDynamicString name;
    Element_GetName(e, name);
    if (Atlas::ObjectNodeKind(e) == kKindGroup && std::string(name.CString()) == "box") read = e;
  }
  ASSERT_NE(read, nullptr);
  for (std::int32_t f = 1; f <= kLastFrame; ++f) EXPECT_NEAR(HeightAt(read, f), heights[std::size_t(f - 1)], 1e-5) << f;
}

// A force made with the Element menu's tool, acting on the box: the run
// pushes the box sideways while it falls, and one Undo takes every key back.
TEST_F(SimulationRunRoad, AForceFromTheElementMenuPushesTheFallingBoxSideways) {
  BuildScene();
  TWWindowView* view = nullptr;
  for (std::int32_t kind = 1; kind <= 3 && !view; ++kind) view = FindTWWindowViewByKind(kind);
  ASSERT_NE(view, nullptr);
  ElementMenu_Command(kMenuElement, 24);  // New Force
  ASSERT_EQ(App_ToolState().current, 290);
  ClickInView(view);
  Element* force = Element_FirstOfKind(kKindForce);
  ASSERT_NE(force, nullptr) << "the click makes a force";
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  // It pushes the members of a set of its own, and takes part in the session.
  SelectionSet* pushed = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, pushed);
  SelectionSet_AddElement(pushed, box_);
  Force_Record(force)->affectedSet = pushed;
  SelectionSet_AddElement(static_cast<SelectionSet*>(BulletCurrentSession()->selectionSet), force);

  AnswerBadElements answer;
  FWIdleTimer::Start(&answer, 10);
  Run();
  FWIdleTimer::Stop(&answer);
  EXPECT_FALSE(BulletSessionRunning());
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  // Strength 1 along the force's axis: half a unit in the first second of
  // the fall, the height as without a force.
  const double sideways = std::hypot(ComponentAt(box_, 31, 0), ComponentAt(box_, 31, 2));
  EXPECT_NEAR(sideways, 0.5, 0.02);
  EXPECT_NEAR(HeightAt(box_, 16), 10 - 0.5 * 9.81 * 0.25, 0.05);
  EXPECT_FALSE(Channel_KeyOnFrame(Channel_FindById(Element_GetChannels(force), 1010), 30)) << "the force is no body";

  Undo_PerformStep();
  for (std::int32_t f : {2, 31, kLastFrame}) EXPECT_FALSE(KeyedAt(box_, f)) << f;
  EXPECT_NEAR(ComponentAt(box_, kLastFrame, 0), 0, 1e-9);
}

}  // namespace
