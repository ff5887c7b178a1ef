// The world views of the started program zoom and fit within the scene:
// a new project's views take the scene's box as their limits, the zoom keys
// and the zoom tool change their scale, and fitting frames the scene after
// New, after Open and after the scene grew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/display/bounds/scene_bounds.h"
#include "animator/display/bounds/scene_extents.h"
#include "animator/files/project_state.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/program/tests/started_program.h"
#include "animator/program/tests/view_clicks.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_navigation.h"
#include "framework/event.h"

namespace {

constexpr std::int32_t kWorldWindows[] = {kTopView, kFrontView, kSideView};

class ViewZoomInProgram : public started_program::StartedProgram {
 protected:
  // An ASSERT that fails here leaves only this helper, so the calling test goes on after it.
  void NewProject() {
    files_.next = (scratch_ / "zoom.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    App_ProcessAllChangeMessages();
  }
  // The record is a copy, so it has to be read again after a key or click to see the new scale.
  static ViewRecord Current(TWWindowView* view) {
    ViewRecord r;
    view->GetView(0, &r);
    return r;
  }
  static void Key(TWWindowView* view, char c) {
    FWEvent e(kKeyDownEvent, view, 0);
    // The cast through an unsigned byte keeps a character above 127 from becoming a negative
    // message.
    e.message = std::uint8_t(c);
    view->DoKeyDown(&e);
  }
  // Fitted: the scene's box lies inside the port and fills the fitting
  // frame along one of its sides.
  static void ExpectFramesTheScene(TWWindowView* view, const std::string& road) {
    double min[3], max[3];
    Scene_GetBounds(kBoundsEverything, -1, min, max);
    ExpectFrames(view, min, max, road);
  }
  // Takes the box from world space to a rectangle in the view's plane, then to window pixels, and
  // compares that with the view's port and fitting frame. The box is a parameter so that a test
  // can expect something other than the scene's own bounds.
  static void ExpectFrames(TWWindowView* view, const double min[3], const double max[3], const std::string& road) {
    const ViewRecord r = Current(view);
    float box[4];
    ASSERT_TRUE(FrameBoxInViewPlane(r.kind, min, max, box)) << road;
    double h[2], v[2];
    r.PlaneToWindow(box[0], box[1], &h[0], &v[0]);
    r.PlaneToWindow(box[2], box[3], &h[1], &v[1]);
    // The corners are sorted because an axis may run the other way in the window, which would make
    // the width or height negative.
    const double left = std::min(h[0], h[1]), right = std::max(h[0], h[1]);
    const double top = std::min(v[0], v[1]), bottom = std::max(v[0], v[1]);
    EXPECT_GE(left, -1) << road << ", window " << view->GetKind();
    EXPECT_GE(top, -1) << road << ", window " << view->GetKind();
    EXPECT_LE(right, r.viewport.Width() + 1) << road << ", window " << view->GetKind();
    EXPECT_LE(bottom, r.viewport.Height() + 1) << road << ", window " << view->GetKind();
    // A fit is limited by its tighter side, so the larger ratio counts. A 300 by 100 pixel box in
    // a 300 by 200 frame gives 1.0 and 0.5, hence 1.0; the same box drawn at half the scale gives
    // 0.5 and fails.
    const double filled = std::max((right - left) / r.frame.Width(), (bottom - top) / r.frame.Height());
    EXPECT_NEAR(filled, 1.0, 0.02) << road << ", window " << view->GetKind();
  }
  // The first light far along x, through the channel edit a dialog makes.
  static void MoveLightTo(double x) {
    Element* light = Element_FirstOfKind(kKindLight);
    ASSERT_NE(light, nullptr);
    const double at[3] = {x, 0, 0};
    // A light's position is either one channel of three values or a separate channel for x. The
    // first case also sets y and z to 0, the second leaves them as they are.
    if (Channel* c = Channel_FindById(Element_GetChannels(light), 1010))
      Channel_SetValue(c, ValueTypeThree, at, 0);
    else if (Channel* cx = Channel_FindById(Element_GetChannels(light), 1030))
      Channel_SetValue(cx, ValueTypeDouble, &x, 0);
    else
      FAIL() << "the light has no position channel";
    App_ProcessAllChangeMessages();
  }
};

TEST_F(ViewZoomInProgram, TheZoomKeysAndTheZoomToolChangeTheScaleOfANewProjectsViews) {
  ASSERT_TRUE(Start()->Started());
  NewProject();
  for (std::int32_t kind : kWorldWindows) {
    TWWindowView* view = FindTWWindowViewByKind(kind);
    ASSERT_NE(view, nullptr) << kind;
    const float start = Current(view).GetScale();
    Key(view, ']');
    EXPECT_FLOAT_EQ(Current(view).GetScale(), start * 2) << "zoom in, window " << kind;
    // Two presses, because the view stands at twice its start: a start of 1 goes from 2 to 1 to
    // 0.5.
    Key(view, '[');
    Key(view, '[');
    EXPECT_FLOAT_EQ(Current(view).GetScale(), start / 2) << "zoom out, window " << kind;

    ToolsPaletteZoomTool();
    ASSERT_EQ(App_ToolState().current, kToolPalette110);
    // Read afresh, since the keys have left the view at half its starting scale.
    const float before = Current(view).GetScale();
    program_test::ClickInViewMiddle(view);
    EXPECT_FLOAT_EQ(Current(view).GetScale(), before * 2) << "the zoom tool's click, window " << kind;
    // The tool mode belongs to the program and not to one view, so it is ended before the next
    // window gets its keys.
    App_CancelToolMode(true);
  }
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
}

TEST_F(ViewZoomInProgram, FittingFramesTheSceneAfterNewAfterOpenAndAfterTheSceneGrew) {
  ASSERT_TRUE(Start()->Started());
  struct Fit {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*run)(TWWindowView*);
  };
  const Fit fits[] = {
      {"refit", [](TWWindowView*) { RefitAllViewWindows(); }},
      {"the fit key", [](TWWindowView* view) { Key(view, '='); }},
  };
  // Zoomed far in first, so that a fit that does nothing shows.
  const auto zoomInAndFit = [&](const std::string& when) {
    for (const Fit& fit : fits)
      for (std::int32_t kind : kWorldWindows) {
        TWWindowView* view = FindTWWindowViewByKind(kind);
        ASSERT_NE(view, nullptr) << kind;
        // Each key doubles the scale, so four make it 16 times as large, far outside the 2 percent
        // that the check allows.
        for (int i = 0; i < 4; ++i) Key(view, ']');
        fit.run(view);
        ExpectFramesTheScene(view, when + ", " + fit.name);
      }
  };
  NewProject();
  zoomInAndFit("new");
  MoveLightTo(5000);
  zoomInAndFit("grown");
  Menu(9);  // Save
  Menu(5);  // Close
  files_.next = (scratch_ / "zoom.prj").string();
  Menu(2);  // Open
  ASSERT_TRUE(Project_State().open);
  App_ProcessAllChangeMessages();
  double min[3], max[3];
  // Checked apart from the fit: had the light been lost on the way through the file, the views
  // would still frame the smaller scene and pass.
  Scene_GetBounds(kBoundsEverything, -1, min, max);
  EXPECT_GE(max[0], 5000) << "the opened scene holds the far light";
  zoomInAndFit("opened");
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

// With the scene's extent switched off the views keep the default box
// however far the scene reaches.
TEST_F(ViewZoomInProgram, WithTheSceneExtentOffTheViewsFitTheDefaultBox) {
  // A reference to the program's shared settings, so the change below would reach later tests if
  // it were not undone.
  SceneExtentSettings& settings = GetSceneExtentSettings();
  struct Restore {
    SceneExtentSettings& settings;
    const SceneExtentSettings kept;
    // Runs on every way out of the test, including the early return of a failed ASSERT. The copy
    // in `kept` is made before fromScene is changed.
    ~Restore() { settings = kept; }
  } restore{settings, settings};
  // Set before the start, so that New already runs with the extent off.
  settings.fromScene = false;
  ASSERT_TRUE(Start()->Started());
  NewProject();
  MoveLightTo(5000);
  RefitAllViewWindows();
  // Measured against the default box and not the scene's bounds, which the light at 5000 has
  // stretched.
  for (std::int32_t kind : kWorldWindows) ExpectFrames(FindTWWindowViewByKind(kind), settings.defaultMin,
                                                       settings.defaultMax, "default box");
}

}  // namespace
