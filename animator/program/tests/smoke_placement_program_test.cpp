// A smoke placed with the Objects menu's smoke tool by a drag in a world view
// of the started program: the tool makes it in the band, ends itself, undoes
// in one step, and the smoke is saved and opened again with its place and size.
#include <gtest/gtest.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_state.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_tools.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"

namespace {

// Drives one smoke through placing, undo, placing again, save, close and open, and compares the
// reopened one with the first. The helpers find a view, feed it a scripted drag, and read the
// element's channels at time 0. The test keeps the first smoke's position and scale as plain
// numbers, since the element itself is undone and the project later closed. Both placements use
// the same view and the same drag, so those numbers also hold for the second smoke, the one that
// is saved.
class SmokePlacementInProgram : public started_program::StartedProgram {
 protected:
  // Takes the first of the view kinds 1 to 3 that exists, and gives null when there is none, so
  // callers check before dragging.
  static TWWindowView* AWorldView() {
    for (std::int32_t kind = 1; kind <= 3; ++kind)
      if (TWWindowView* view = FindTWWindowViewByKind(kind)) return view;
    return nullptr;
  }
  // A press at the middle of the view's area dragged by (40, 20) pixels and
  // let go, as the pointer gives it.
  static void DragInView(TWWindowView* view) {
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    const FWRect area = view->GetViewArea();
    const int h = (area.left + area.right) / 2, v = (area.top + area.bottom) / 2;
    // Turns a point of the view into a pointer state in screen pixels, going through global
    // coordinates. In an area 200 wide and 100 high starting at 0, the press is at (100, 50) and
    // the release at (140, 70).
    const auto at = [&](int ph, int pv, bool down) {
      FWPoint p;
      p.Set(ph, pv);
      view->LocalToGlobal(p);
      return FWPointerState{ws.MapPoint(ws.MainWindow(), 0, FWPixelPoint{p.h, p.v}), down};
    };
    // The script is 32 states: one press, 30 with the button held at the end point, and one
    // release there. It is handed over before DoMouseDown, and ended only after that call returns.
    std::vector<FWPointerState> script{at(h, v, true)};
    for (int i = 0; i < 30; ++i) script.push_back(at(h + 40, v + 20, true));
    script.push_back(at(h + 40, v + 20, false));
    ws.ScriptPointer(script);
    FWEvent press(kMouseDownEvent, view, 0);
    // The event carries the point in the view's own coordinates, unlike the script's mapped
    // pixels.
    press.where.Set(h, v);
    view->DoMouseDown(&press);
    ws.EndPointerScript();
  }
  // A channel's value at time 0, as a render of the first frame takes it.
  static double At0(Element* e, std::int32_t id) {
    double v = 0;
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 1, 0, 1, 0, Time_FrameDuration());
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), id), &timing, ValueTypeDouble, &v);
    return v;
  }
  // Channel 1010 is read as three doubles, so `out` needs room for all of them.
  static void PositionAt0(Element* e, double out[3]) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 1, 0, 1, 0, Time_FrameDuration());
    Channel_Evaluate(Channel_FindById(Element_GetChannels(e), 1010), &timing, ValueTypeThree, out);
  }
  static double Scale(Element* e) { return At0(e, 1200); }
};

TEST_F(SmokePlacementInProgram, TheSmokeToolPlacesASmokeThatIsSavedAndOpenedAgain) {
  TWApp* app = Start();
  ASSERT_TRUE(app->Started());
  const std::string project = (scratch_ / "smoke.prj").string();
  files_.next = project;
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  TWWindowView* view = AWorldView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(ViewTools::Get(), nullptr) << "the program routes the views' tools";

  ElementMenu_Command(kMenuElement, 9);  // the smoke tool
  ASSERT_EQ(App_ToolState().current, 170);
  // Taken after the tool is chosen, so the difference checked below counts the placement alone.
  const std::int32_t depth = Undo_Depth();
  DragInView(view);
  // Alerts are reported before the assertion that can end the test, so their texts appear with a
  // failed placement.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 1);
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one undo step";
  EXPECT_NE(App_ToolState().current, 170) << "the one-shot tool ends";
  Element* smoke = Element_FirstOfKind(kKindSmoke);
  FWDynamicString name;
  Element_GetName(smoke, name);
  EXPECT_STREQ(name.CString(), "Smoke 1");
  double at[3] = {};
  PositionAt0(smoke, at);
  EXPECT_NE(at[0], 0) << "the band's centre is off the origin";
  const double scale = Scale(smoke);
  EXPECT_GT(scale, 0);

  UndoSceneStep();
  EXPECT_EQ(Element_CountOfKind(kKindSmoke), 0);
  // The tool ended itself after the first smoke, so it has to be chosen again.
  ElementMenu_Command(kMenuElement, 9);
  DragInView(view);
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 1);

  Menu(9);  // Save
  Menu(5);  // Close
  // With none left after Close, the smoke counted after Open can only come from the file.
  EXPECT_EQ(Element_CountOfKind(kKindSmoke), 0);
  files_.next = project;
  Menu(2);  // Open
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 1) << "the smoke comes back";
  Element* opened = Element_FirstOfKind(kKindSmoke);
  double again[3] = {};
  PositionAt0(opened, again);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(again[k], at[k]) << k;
  EXPECT_DOUBLE_EQ(Scale(opened), scale);
  // The cast is unchecked and relies on the element having been looked up by the smoke kind.
  const SmokeElement* record = static_cast<const SmokeElement*>(opened);
  EXPECT_EQ(record->sizes[0], 1.0);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

}  // namespace
