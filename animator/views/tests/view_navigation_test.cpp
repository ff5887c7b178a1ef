// Navigation in the 3-D windows on the headless backend: a front window of
// 400 x 300 at scale 10, driven by a scripted pointer, keys and the virtual
// clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/selection.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_display_services.h"
#include "animator/views/view_navigation.h"
#include "animator/views/view_tools.h"
#include "framework/event.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/view.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

// Stands in for the display services. It logs the drags, nudges and bounds requests that the
// window makes and answers bounds requests with the box lo to hi, which a test may change.
struct DisplayDouble : ViewDisplayServices {
  // Answers true at once without following the pointer, so a camera press needs no pointer script.
  // Only the kind number is kept for comparison.
  bool View_DragElement(TWWindowView*, FWPoint, Element* element, std::int32_t kind) override {
    drags.push_back(kind);
    (void)element;
    return true;
  }
  bool View_DragSelection(TWWindowView*, FWPoint, std::int32_t) override { return false; }
  bool View_NudgeSelection(TWWindowView*, std::int16_t key) override {
    nudges.push_back(key);
    return true;
  }
  bool View_DragDeformerGizmo(TWWindowView*, FWEvent*) override { return gizmo; }
  bool TransRotator_SetMode(std::int32_t) override { return false; }
  // While set, the gizmo claims every press offered to it.
  bool gizmo = false;
  void Scene_GetBounds(std::int32_t request, std::int32_t, double min[3], double max[3]) override {
    requests.push_back(request);
    for (int i = 0; i < 3; ++i) min[i] = lo[i], max[i] = hi[i];
  }
  // Shares the log with Scene_GetBounds but adds 100, so request 0 appears as 100. A test that
  // expects {0} therefore also proves that the plain bounds were asked for.
  void Scene_GetPositionBounds(std::int32_t request, std::int32_t options, double min[3], double max[3]) override {
    Scene_GetBounds(request + 100, options, min, max);
  }
  std::vector<std::int32_t> drags, requests;
  std::vector<std::int16_t> nudges;
  double lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
};

// The helpers Drag, Press, Key and Current all act on w. A test that needs the camera window swaps
// it into w, and swaps back before using the front window again.
class NavigationTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ViewDisplay::Install(&display);
    w = Make(3);
  }
  void TearDown() override {
    // The double is a member of the fixture, so it is uninstalled before the fixture goes away.
    ViewDisplay::Install(nullptr);
    ViewsTest::TearDown();
  }
  // Makes a window with limits of -1000 to 1000 on each axis, origin 0,0 and scale 10. Most
  // expected numbers below are worked out from these values.
  TWWindowView* Make(std::int32_t kind) {
    auto* v = new TWWindowView(kind);
    v->MoveTo(10, 10);
    v->SetSize(400, 300);
    v->Resized();
    const double lo[3] = {-1000, -1000, -1000}, hi[3] = {1000, 1000, 1000};
    v->SetViewLimits(lo, hi);
    ViewRecord& r = v->GetViewSet().Record(v->GetCurrentViewIndex());
    r.SetOriginAndScale(0, 0, 10);
    // Throws away the changes posted while the window was set up, so a test sees only those of its
    // own actions.
    TakeChanges();
    return v;
  }
  // Returns a copy, so changing it does not affect the window. Number 0 selects the current view,
  // while 1 to 6 name the records.
  ViewRecord Current() const {
    ViewRecord r;
    w->GetView(0, &r);
    return r;
  }
  // A press at `from`, held while the pointer goes to `to`, released there.
  void Drag(FWPoint from, FWPoint to, std::uint16_t modifiers) {
    std::vector<FWPointerState> script{PointerAt(w, from.h, from.v, true)};
    // The pointer rests at the goal for thirty states, so a tracking loop can poll it many times
    // before it sees the release.
    for (int i = 0; i < 30; ++i) script.push_back(PointerAt(w, to.h, to.v, true));
    script.push_back(PointerAt(w, to.h, to.v, false));
    ws->ScriptPointer(script);
    Press(from, modifiers);
    // Drops the states the drag did not use, which would otherwise feed the next press.
    ws->EndPointerScript();
  }
  // The whole interaction runs inside DoMouseDown, so the pointer script and any held keys must be
  // in place before this is called.
  void Press(FWPoint where, std::uint16_t modifiers) {
    FWEvent e(kMouseDownEvent, w, modifiers);
    e.where = where;
    w->DoMouseDown(&e);
  }
  void Key(char c, std::uint16_t modifiers = 0) {
    FWEvent e(kKeyDownEvent, w, modifiers);
    // The cast to an unsigned byte keeps characters above 127 from turning into negative codes.
    e.message = std::uint8_t(c);
    EXPECT_FALSE(w->DoKeyDown(&e));
  }
  static FWPoint P(int h, int v) {
    FWPoint p;
    p.Set(h, v);
    return p;
  }
  // Takes the whole queue, whether or not the code is found. Only one question can be asked about
  // an action, and the call also clears the way for a later check that nothing was posted.
  bool Posted(std::int32_t code) {
    for (const PostedChange& c : TakeChanges())
      if (c.code == code) return true;
    return false;
  }
  DisplayDouble display;
  TWWindowView* w = nullptr;
};

TEST_F(NavigationTest, SpaceDragsPanTheViewAlongTheAxesTheKeysAllow) {
  struct Case {
    char key;
    // The pointer goes 30 right and 20 down at scale 10, so the origin moves by -30/10 = -3 and
    // 20/10 = 2. Holding X keeps only the first, holding Y only the second.
    float dx, dy;
  } cases[] = {{0, -3, 2}, {'X', -3, 0}, {'Y', 0, 2}};
  for (const Case& c : cases) {
    Current();
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 10);
    if (c.key) ws->InjectKeyDown(std::uint16_t(c.key));
    Drag(P(200, 150), P(230, 170), kSpaceModifier);
    // The key stays down for the whole drag. Its release is pumped through before the next case so
    // that the constraint does not linger.
    if (c.key) ws->InjectKeyUp(std::uint16_t(c.key)), Pump();
    float x = 0, y = 0;
    Current().GetOrigin(&x, &y);
    EXPECT_FLOAT_EQ(x, c.dx) << "key " << c.key;
    EXPECT_FLOAT_EQ(y, c.dy) << "key " << c.key;
    const std::vector<PostedChange> changes = TakeChanges();
    EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end());
    EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{1, 3, 0x7fffff00}), changes.end());
  }
  // A release without movement does nothing.
  ws->ScriptPointer({PointerAt(w, 200, 150, true), PointerAt(w, 200, 150, false)});
  Press(P(200, 150), kSpaceModifier);
  float x = 0, y = 0;
  Current().GetOrigin(&x, &y);
  // The Y case left x at 0 and no reset follows it, so this value is the untouched origin.
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_TRUE(TakeChanges().empty());
}

TEST_F(NavigationTest, ControlSpaceDragsZoomByFortyPixelsADoubling) {
  const FWRect screen = MainScreenBounds();
  // This drag is measured from the centre of the main screen and not from the press, so the script
  // uses screen pixels there.
  const int ch = (screen.left + screen.right) / 2, cv = (screen.top + screen.bottom) / 2;
  struct Case {
    int dx;
    // The factor is 2 to the power dx/40: 40 pixels turn 10 into 20, -40 turn it into 5, and 0
    // leaves it alone.
    float scale;
  } cases[] = {{40, 20}, {-40, 5}, {0, 10}};
  for (const Case& c : cases) {
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 10);
    std::vector<FWPointerState> script(3, FWPointerState{FWPixelPoint{ch, cv}, true});
    for (int i = 0; i < 30; ++i) script.push_back(FWPointerState{FWPixelPoint{ch + c.dx, cv}, true});
    script.push_back(FWPointerState{FWPixelPoint{ch + c.dx, cv}, false});
    ws->ScriptPointer(script);
    Press(P(200, 150), kSpaceModifier | kControlModifier);
    ws->EndPointerScript();
    EXPECT_FLOAT_EQ(Current().GetScale(), c.scale) << c.dx;
  }
  // However the drags treat the cursor, it must be visible again after the last release.
  EXPECT_TRUE(ws->CursorShown());
}

TEST_F(NavigationTest, BracketKeysZoomAboutTheCentreAndBackAgain) {
  Key('[');
  EXPECT_FLOAT_EQ(Current().GetScale(), 5);
  EXPECT_TRUE(Posted(39));
  Key(']');
  EXPECT_FLOAT_EQ(Current().GetScale(), 10);
  float x = 0, y = 0;
  Current().GetOrigin(&x, &y);
  // Halving and then doubling about the same point has to bring the origin back too, apart from
  // rounding.
  EXPECT_NEAR(x, 0, 1e-4);
  EXPECT_NEAR(y, 0, 1e-4);
}

TEST_F(NavigationTest, AltDigitsChooseTheDirectionOnlyInTheOrthographicWindows) {
  Key('2', kAltModifier);
  EXPECT_EQ(w->GetCurrentViewIndex(), 2);
  // Posted also empties the queue, so the check after the loop covers just the digits 7, 8 and 9,
  // which name no record.
  EXPECT_TRUE(Posted(39));
  for (char c : {'7', '8', '9'}) {
    Key(c, kAltModifier);
    EXPECT_EQ(w->GetCurrentViewIndex(), 2) << c;
  }
  EXPECT_TRUE(TakeChanges().empty());
  TWWindowView* camera = Make(4);
  // Key and Current work on w, so the camera window takes its place until the swap back at the
  // end.
  std::swap(w, camera);
  Key('1', kAltModifier);
  EXPECT_EQ(w->GetCurrentViewIndex(), 1);
  EXPECT_TRUE(TakeChanges().empty());
  std::swap(w, camera);
}

TEST_F(NavigationTest, FittingFramesTheSceneBoxAndSetsEveryRecordsLimits) {
  // A box 20 wide in x and z and flat in y. The flat side would give an extent of zero unless it
  // were widened.
  display.lo[0] = 10, display.lo[1] = 0, display.lo[2] = 20;
  display.hi[0] = 30, display.hi[1] = 0, display.hi[2] = 40;
  Key('=');
  ASSERT_EQ(display.requests, std::vector<std::int32_t>{0});
  // The box covers x 10-30 and z 20-40 in the front view (y is flat).
  ViewRecord r = Current();
  EXPECT_GT(r.GetScale(), 0);
  double px = 0, py = 0;
  const double centre[3] = {20, 0, 30};
  r.PointToWindow(&px, &py, centre);
  const FWRect port = r.viewport;
  // The middle of the box must land in the middle of the view, with 2 pixels allowed for rounding
  // and borders.
  EXPECT_NEAR(px, port.Width() / 2.0, 2.0);
  // Limits: a flat side is widened by the grid spacing.
  float box[4];
  // The result holds the low corner and then the high one, across before up. Kind 1 shows x across
  // and z up, so the first two values are 10 and 20.
  ASSERT_TRUE(FrameBoxInViewPlane(1, display.lo, display.hi, box));
  EXPECT_FLOAT_EQ(box[0], 10);
  EXPECT_FLOAT_EQ(box[1], 20);
  ASSERT_TRUE(FrameBoxInViewPlane(3, display.lo, display.hi, box));
  // Kind 3 shows y upwards, where the box runs from 0 to 0. Widening by 1 on each side gives -1 to
  // 1.
  EXPECT_FLOAT_EQ(box[1], -1);
  EXPECT_FLOAT_EQ(box[3], 1);
  ASSERT_TRUE(FrameBoxInViewPlane(2, display.lo, display.hi, box));
  EXPECT_FLOAT_EQ(box[0], 20) << "kind 2 shows z across";
  EXPECT_FALSE(FrameBoxInViewPlane(7, display.lo, display.hi, box));
  // Every orthographic window takes the limits, and a refit frames them in
  // all six records.
  SetViewLimitsInAllViewWindows(display.lo, display.hi);
  RefitAllViewWindows();
  for (std::int32_t n = 1; n <= 6; ++n) {
    ViewRecord record;
    w->GetView(n, &record);
    float width = 0, height = 0;
    record.GetExtentSize(&width, &height);
    // Each record shows either x or z across, and both sides measure 20, so one number serves all
    // six. The heights differ between the planes and are not compared.
    EXPECT_FLOAT_EQ(width, 20) << "record " << n;
    // A window 400 pixels wide over 20 units allows a scale of about 20 at most, so these loose
    // bounds catch a scale that was not fitted without fixing the margin.
    EXPECT_GT(record.GetScale(), 1) << "record " << n;
    EXPECT_LT(record.GetScale(), 100) << "record " << n;
  }
  // The F key with Shift asks for the selection only when there is one.
  ws->InjectKeyDown('F');
  display.requests.clear();
  // The button is already up at the first poll, so the press ends at once.
  ws->ScriptPointer({PointerAt(w, 5, 5, false)});
  Press(P(5, 5), kShiftModifier);
  ws->InjectKeyUp('F');
  Pump();
  EXPECT_EQ(display.requests, std::vector<std::int32_t>{0}) << "an empty selection: everything";
}

// Scene bounds beyond the float range (damaged values) leave the view as it
// was instead of giving it a scale of zero.
TEST_F(NavigationTest, ABoxBeyondTheFloatRangeIsNotFitted) {
  // The largest float is about 3.4e38, so 1e39 becomes infinity when narrowed, and a scale
  // computed from an infinite width would be 0.
  const double lo[3] = {-1e39, 0, -1e39}, hi[3] = {1e39, 1, 1e39};
  float box[4];
  EXPECT_FALSE(FrameBoxInViewPlane(1, lo, hi, box));
  w->FrameBox(0, lo, hi);
  w->SetViewLimits(lo, hi);
  EXPECT_FLOAT_EQ(Current().GetScale(), 10);
  float width = 0, height = 0;
  Current().GetExtentSize(&width, &height);
  // The width is still 1000 - (-1000) = 2000 from Make, so neither call above changed the record.
  EXPECT_FLOAT_EQ(width, 2000) << "the old limits stay";
}

// Windows shrunk to nothing and the extreme records a project may hold (the
// reader takes scales and offsets up to 1e20): zooming
// and panning never turn a usable view into one of no finite numbers, and
// fitting gives every one of them a usable view again.
TEST_F(NavigationTest, TinyWindowsAndDamagedScalesStayUsableAndFittingMendsThem) {
  // The cases near 1e20 and 1e-20 sit just inside the limits, so a single zoom step would carry
  // them past. The unusable ones start from a NaN or a zero scale, and only the fit is required to
  // repair them.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int width, height;
    float x, scale;
    bool usable;  // the record starts with finite numbers
  } cases[] = {
      {400, 300, 0, 10, true}, {1, 1, 0, 10, true}, {0, 0, 0, 10, true},
      {400, 300, 0, 9.9e19f, true}, {400, 300, 0, 1.01e-20f, true}, {400, 300, 9.9e19f, 10, true},
      {400, 300, 0, nan, false}, {400, 300, nan, 10, false}, {1, 1, 0, 0, false},
  };
  // A scale of zero is finite but still useless, since no point can be mapped back through it, so
  // the scale must also be positive.
  auto finite = [](const ViewRecord& r) {
    float x = 0, y = 0;
    r.GetOrigin(&x, &y);
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(r.GetScale()) && r.GetScale() > 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " origin " << c.x << " scale " << c.scale);
    w->SetSize(c.width, c.height);
    w->Resized();
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(c.x, 0, c.scale);
    // Two steps out and three in make a net doubling. A scale of 1.01e-20 is pushed below the
    // lower limit by the first steps, and 9.9e19 above the upper one by the last.
    for (char k : {'[', '[', ']', ']', ']'}) {
      Key(k);
      if (c.usable) {
        EXPECT_TRUE(finite(Current())) << "after " << k;
      }
    }
    Drag(P(1, 1), P(31, 21), kSpaceModifier);
    if (c.usable) {
      EXPECT_TRUE(finite(Current())) << "after a pan";
    }
    Drag(P(1, 1), P(41, 1), kSpaceModifier | kControlModifier);
    if (c.usable) {
      EXPECT_TRUE(finite(Current())) << "after a zoom drag";
    }
    Key('=');
    // Checked for every case, usable or not: a fit has to derive origin and scale from the box and
    // must not build on the damaged values.
    EXPECT_TRUE(finite(Current())) << "after fitting";
    TakeChanges();
  }
}

TEST_F(NavigationTest, ArrowsNudgeOnlyASelection) {
  Key(28);
  // With nothing selected the key must stop before View_NudgeSelection, which would have logged
  // it.
  EXPECT_TRUE(display.nudges.empty());
}

TEST_F(NavigationTest, TheCameraWindowHandsItsMovesToTheViewDrag) {
  TWWindowView* camera = Make(4);
  std::swap(w, camera);
  // Some moves can be reached in two ways: O alone gives the same kind 44 as Control-Space, and Z
  // with Space gives the same 46 as the context modifier.
  struct Case {
    std::uint16_t modifiers;
    char key;
    std::int32_t kind;
  } cases[] = {{kSpaceModifier | kControlModifier, 0, 44}, {kSpaceModifier | kAltModifier, 0, 45},
               {kSpaceModifier | kContextModifier, 0, 46}, {kSpaceModifier, 'Z', 46},
               {kSpaceModifier | kShiftModifier, 0, 43},   {kSpaceModifier, 0, 47},
               {0, 'O', 44},                               {0, 'F', 48}};
  for (const Case& c : cases) {
    display.drags.clear();
    if (c.key) ws->InjectKeyDown(std::uint16_t(c.key));
    Press(P(100, 100), c.modifiers);
    if (c.key) ws->InjectKeyUp(std::uint16_t(c.key)), Pump();
    // Compares the whole list, so a press that started a second drag would fail as well.
    EXPECT_EQ(display.drags, std::vector<std::int32_t>{c.kind}) << c.modifiers << " " << c.key;
  }
  std::swap(w, camera);
}

// The selection tool on empty space: a click, or a band under 4 x 4, clears
// the selection and posts the selection change; the deformer gizmo takes
// the press first.
TEST_F(NavigationTest, TheSelectionToolsMissesClearTheSelection) {
  struct Case {
    // The first case is released where it was pressed. The second spans 3 x 3 pixels, one short of
    // a band in each direction.
    int toH, toV;
  } cases[] = {{200, 150}, {203, 153}};
  for (const Case& c : cases) {
    std::vector<FWPointerState> script{PointerAt(w, 200, 150, true), PointerAt(w, c.toH, c.toV, true),
                                       PointerAt(w, c.toH, c.toV, false)};
    ws->ScriptPointer(script);
    Press(P(200, 150), 0);
    ws->EndPointerScript();
    const std::vector<PostedChange> changes = TakeChanges();
    EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{23, 1, 0x4fffff0}), changes.end()) << c.toH;
  }
  display.gizmo = true;
  // The gizmo takes this press, so no picking or band follows and the selection change of the
  // cases above must be missing.
  Press(P(200, 150), 0);
  EXPECT_TRUE(TakeChanges().empty());
}

// A click picks through the view's drawer, as the primitives draw: without
// it the group and icon entries pick nothing.
TEST_F(NavigationTest, AClickPicksThroughTheViewsDrawer) {
  // PickAll notes the context it is handed and reports a miss, so that the search can go on to the
  // other kinds and their contexts are seen too.
  class SeenContexts : public KindPickRoutines {
   public:
    bool PickAll(ViewRecord*, DrawContext* context, const FWPoint&, Element**, int32_t*) override {
      seen.push_back(context);
      return false;
    }
    int32_t PickOne(ViewRecord*, DrawContext*, Element*, const FWPoint&) override { return 0; }
    bool PickRect(ViewRecord*, DrawContext*, Element*, const FWRect&) override { return false; }
    bool DrawAll(ViewRecord*, DrawContext*) override { return true; }
    std::vector<DrawContext*> seen;
  } picks;
  const std::int32_t kinds[] = {kKindCamera, kKindLight, kKindIKHandle, kKindEffector, kKindGroup, kKindSmoke,
                                kKindForce, kKindLightingStage};
  for (std::int32_t kind : kinds) Kind_SetPickRoutines(kind, &picks);
  ASSERT_TRUE(w->PrepareDisplay());
  std::vector<FWPointerState> script{PointerAt(w, 200, 150, true), PointerAt(w, 200, 150, false)};
  ws->ScriptPointer(script);
  Press(P(200, 150), 0);
  ws->EndPointerScript();
  // The routines are unhooked before the assertion below, which can leave the test early while the
  // table would still point at this local object.
  for (std::int32_t kind : kinds) Kind_SetPickRoutines(kind, nullptr);
  ASSERT_FALSE(picks.seen.empty());
  for (DrawContext* context : picks.seen)
    EXPECT_EQ(context, reinterpret_cast<DrawContext*>(w->GetShadeRec().GetDrawContext()));
  // The loop above would also be satisfied by null on both sides, so the context itself is checked
  // once.
  EXPECT_NE(picks.seen.front(), nullptr);
}

// The zoom tool and the temporary pan tool act in the orthographic windows
// only; the pan tool ends itself after its drag.
TEST_F(NavigationTest, TheZoomAndPanToolsActOnlyInTheOrthographicWindows) {
  TWWindowView* camera = Make(4);
  struct Case {
    std::int16_t tool;
    bool camera;
    std::uint16_t modifiers;
    // From scale 10 the zoom tool doubles to 20 and with Shift halves to 5. The pan tool moves the
    // origin by -30/10 = -3 and keeps the scale. The camera case must change nothing.
    float scale, x;
  } cases[] = {{110, false, 0, 20, 0}, {110, false, kShiftModifier, 5, 0}, {110, true, 0, 10, 0},
               {150, false, 0, 10, -3}};
  for (const Case& c : cases) {
    TWWindowView* target = c.camera ? camera : w;
    ViewRecord& r = target->GetViewSet().Record(target->GetCurrentViewIndex());
    r.SetOriginAndScale(0, 0, 10);
    App_SetToolMode(c.tool);
    App_ToolState().oneShot = 1;  // a temporary tool
    // Puts the target where Drag looks for it. The second swap restores both pointers, and when
    // the target is already w the two swaps do nothing.
    std::swap(w, target);
    Drag(P(200, 150), P(230, 170), c.modifiers);
    std::swap(w, target);
    ViewRecord now;
    target->GetView(0, &now);
    float x = 0, y = 0;
    now.GetOrigin(&x, &y);
    if (!c.camera) {
      EXPECT_NEAR(now.GetScale(), c.scale, 1e-4) << c.tool << " " << c.modifiers;
      if (c.tool == 150) {
        EXPECT_NEAR(x, c.x, 1e-4);
      }
    } else {
      EXPECT_FLOAT_EQ(now.GetScale(), 10) << "nothing in the camera window";
    }
    if (c.tool == 150) {
      EXPECT_EQ(App_ToolState().current, 0) << "the temporary tool ended";
    }
    App_ResetToolState();
  }
}

// The other tools by window kind: the pick tools act on a hit in both
// windows, the creation tools only in the orthographic ones (a band, when
// they take one, becomes their rectangle), the render-region tool only in
// the camera window.
TEST_F(NavigationTest, TheToolsActOnlyInTheWindowKindsTheyServe) {
  // Writes each service call as a line of text, so a case can state its expected call as one
  // string, with the position and the rectangle included.
  struct Tools : ViewToolServices {
    void Tool_OperateOnPicked(std::int16_t tool, TWWindowView*, Element* picked) override {
      calls.push_back("pick " + std::to_string(tool) + (picked == element ? "" : " wrong element"));
    }
    // A null rectangle means that the tool was clicked and no band was drawn; only a band adds the
    // part starting with "in".
    void Tool_CreateAt(std::int16_t tool, TWWindowView*, FWPoint p, const FWRect* rect) override {
      std::string call = "create " + std::to_string(tool) + " at " + std::to_string(p.h) + "," + std::to_string(p.v);
      if (rect)
        call += " in " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                std::to_string(rect->right) + "," + std::to_string(rect->bottom);
      calls.push_back(call);
    }
    bool View_DragRenderRegion(TWWindowView*, FWPoint, bool constrain) override {
      calls.push_back(constrain ? "region constrained" : "region");
      return true;
    }
    std::vector<std::string> calls;
    Element* element = nullptr;
  } tools;
  // A group under every point while `hit` holds.
  struct Picks : KindPickRoutines {
    bool PickAll(ViewRecord*, DrawContext*, const FWPoint&, Element** out, int32_t* code) override {
      if (!hit) return false;
      *out = element, *code = 1;
      return true;
    }
    int32_t PickOne(ViewRecord*, DrawContext*, Element*, const FWPoint&) override { return 0; }
    bool PickRect(ViewRecord*, DrawContext*, Element*, const FWRect&) override { return false; }
    bool DrawAll(ViewRecord*, DrawContext*) override { return true; }
    bool hit = true;
    Element* element = nullptr;
  } picks;
  Element group;
  tools.element = picks.element = &group;
  Kind_SetPickRoutines(kKindGroup, &picks);
  ViewTools::Install(&tools);
  TWWindowView* camera = Make(4);
  // Kind 3 is the orthographic window and 4 the camera window. An empty call means that no service
  // may be reached, either because the window kind is not served or because nothing was hit.
  struct Case {
    std::int16_t tool;
    std::int32_t kind;
    bool drag, hit;
    std::uint16_t modifiers;
    const char* call;
  } cases[] = {
      {80, 3, false, true, 0, "pick 80"},     {80, 4, false, true, 0, "pick 80"},
      {190, 3, false, true, 0, "pick 190"},   {190, 4, false, true, 0, "pick 190"},
      {240, 3, false, true, 0, "pick 240"},   {250, 4, false, true, 0, "pick 250"},
      {260, 3, false, true, 0, "pick 260"},   {260, 4, false, true, 0, "pick 260"},
      {280, 3, false, true, 0, "pick 280"},   {280, 4, false, true, 0, "pick 280"},
      {80, 3, false, false, 0, ""},           {280, 4, false, false, 0, ""},
      {120, 3, false, true, 0, "create 120 at 200,150"},
      {130, 3, false, true, 0, "create 130 at 200,150"},
      {140, 3, false, true, 0, "create 140 at 200,150"},
      {210, 3, false, true, 0, "create 210 at 200,150"},
      {220, 3, false, true, 0, "create 220 at 200,150"},
      {120, 4, false, true, 0, ""},           {140, 4, false, true, 0, ""},
      {220, 4, false, true, 0, ""},
      {160, 3, false, true, 0, "pick 160"},   {160, 3, false, false, 0, "create 160 at 200,150"},
      {160, 3, true, true, 0, "create 160 at 200,150 in 200,150,230,170"},
      {170, 3, true, true, 0, "create 170 at 200,150 in 200,150,230,170"},
      {270, 3, true, true, 0, "create 270 at 200,150 in 200,150,230,170"},
      {270, 3, false, true, 0, "create 270 at 200,150"},
      {160, 4, true, true, 0, ""},            {270, 4, true, true, 0, ""},
      {230, 3, false, true, 0, ""},           {230, 4, false, true, 0, "region"},
      {230, 4, false, true, kShiftModifier, "region constrained"},
      {200, 3, false, true, 0, ""},           {200, 4, false, true, 0, ""},
  };
  for (const Case& c : cases) {
    tools.calls.clear();
    picks.hit = c.hit;
    // Tool 160 shows why both drag and hit are needed: a click on an element picks it, a click on
    // nothing creates at the point, and a dragged band creates even with an element under it.
    App_SetToolMode(c.tool);
    TWWindowView* target = c.kind == 4 ? camera : w;
    std::swap(w, target);
    if (c.drag) {
      Drag(P(200, 150), P(230, 170), c.modifiers);
    } else {
      ws->ScriptPointer({PointerAt(w, 200, 150, true), PointerAt(w, 200, 150, false)});
      Press(P(200, 150), c.modifiers);
      ws->EndPointerScript();
    }
    std::swap(w, target);
    // Turns the empty string into an empty list. The comparison is exact, so an additional call
    // fails a case just as a missing one does.
    const std::vector<std::string> want = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(tools.calls, want) << "tool " << c.tool << " in kind " << c.kind << (c.drag ? " dragged" : "");
    App_ResetToolState();
  }
  // Both doubles are locals of this test, so the global hooks must be cleared before it returns.
  ViewTools::Install(nullptr);
  Kind_SetPickRoutines(kKindGroup, nullptr);
}

// Shift keeps the selection in the orthographic windows; the camera window
// selects as if no modifier were held, so a Shift-click replaces the
// selection and a Shift-click on nothing clears it.
TEST_F(NavigationTest, TheCameraWindowSelectsWithoutModifiers) {
  // A null element makes every pick a miss, so each case chooses between hit and miss by setting
  // one pointer.
  struct Picks : KindPickRoutines {
    bool PickAll(ViewRecord*, DrawContext*, const FWPoint&, Element** out, int32_t* code) override {
      if (!element) return false;
      *out = element, *code = 1;
      return true;
    }
    int32_t PickOne(ViewRecord*, DrawContext*, Element*, const FWPoint&) override { return 0; }
    bool PickRect(ViewRecord*, DrawContext*, Element*, const FWRect&) override { return false; }
    bool DrawAll(ViewRecord*, DrawContext*) override { return true; }
    Element* element = nullptr;
  } picks;
  Kind_SetPickRoutines(kKindGroup, &picks);
  TWWindowView* camera = Make(4);
  Element first, second;
  struct Case {
    std::int32_t kind;
    bool hit;
    std::int32_t count;
    // Every case starts with only first selected. A Shift-click on second gives 2 in the
    // orthographic window but 1 in the camera window; a Shift-click on nothing leaves 1 and 0.
    bool firstStays;
  } cases[] = {{3, true, 2, true}, {4, true, 1, false}, {3, false, 1, true}, {4, false, 0, false}};
  for (const Case& c : cases) {
    Selection_Clear();
    Selection_Add(&first);
    picks.element = c.hit ? &second : nullptr;
    TWWindowView* target = c.kind == 4 ? camera : w;
    std::swap(w, target);
    ws->ScriptPointer({PointerAt(w, 200, 150, true), PointerAt(w, 200, 150, false)});
    Press(P(200, 150), kShiftModifier);
    ws->EndPointerScript();
    std::swap(w, target);
    EXPECT_EQ(Selection_Count(), c.count) << "kind " << c.kind << (c.hit ? " hit" : " miss");
    EXPECT_EQ(Element_IsSelected(&first), c.firstStays) << "kind " << c.kind << (c.hit ? " hit" : " miss");
    if (c.hit) {
      EXPECT_TRUE(Element_IsSelected(&second)) << "kind " << c.kind;
    }
  }
  // The selection still refers to the two local elements, so it is emptied before they go out of
  // scope.
  Selection_Clear();
  Kind_SetPickRoutines(kKindGroup, nullptr);
}

// The zoom control: a click zooms in (Shift out), Alt fits everything.
TEST_F(NavigationTest, TheZoomControlZoomsOrFits) {
  FWView* zoom = w->FindControl(1);
  ASSERT_NE(zoom, nullptr);
  struct Case {
    std::uint16_t modifiers;
    float scale;
  } cases[] = {{0, 20}, {kShiftModifier, 5}};
  for (const Case& c : cases) {
    w->GetViewSet().Record(w->GetCurrentViewIndex()).SetOriginAndScale(0, 0, 10);
    // The button counts as released at the first poll, so holding it cannot add more zoom steps
    // and each hit is worth exactly one factor of 2.
    ws->ScriptPointer({PointerAt(w, 5, 5, false)});
    FWEvent e(kMouseDownEvent, w, c.modifiers);
    w->HandleControlHit(zoom, &e);
    EXPECT_FLOAT_EQ(Current().GetScale(), c.scale) << c.modifiers;
    EXPECT_TRUE(Posted(39));
  }
  display.requests.clear();
  FWEvent alt(kMouseDownEvent, w, kAltModifier);
  w->HandleControlHit(zoom, &alt);
  EXPECT_EQ(display.requests, std::vector<std::int32_t>{0});
  // A height of 300 pixels over 2 units allows at most 150, so a scale above 50 shows a fit while
  // leaving room for margins and controls.
  EXPECT_GT(Current().GetScale(), 50) << "a box of 2 x 2 fills the view";
}

// A snapshot armed from the camera window's menu waits in the snapshot tool
// for a dragged area there; the window still navigates meanwhile, a click
// without an area and a press in another window keep it armed, and the
// dragged area ends the tool for the one before.
TEST_F(NavigationTest, AnArmedSnapshotWaitsForAnAreaDraggedInItsWindow) {
  TWWindowView* front = w;
  TWWindowView* camera = Make(4);
  App_ResetToolState();
  // The window is named by its kind, 4, and the entry is counted from 1.
  ASSERT_TRUE(SnapshotPopupChoose(4, 5)) << "entry 5 arms kind 2";
  EXPECT_EQ(App_ToolState().current, kToolSnapshot);
  EXPECT_EQ(SnapshotArmedKind(4), 2);
  EXPECT_EQ(SnapshotArmedKind(3), 0) << "for its own window only";

  w = camera;
  display.drags.clear();
  Drag(P(200, 150), P(230, 170), kSpaceModifier);
  EXPECT_EQ(display.drags, std::vector<std::int32_t>{47}) << "Space still tracks the camera";
  // Press and release fall on the same point. The snapshot must read that as no area and stay
  // armed, not take an empty one.
  ws->ScriptPointer({PointerAt(w, 200, 150, true), PointerAt(w, 200, 150, false)});
  Press(P(200, 150), 0);
  ws->EndPointerScript();
  EXPECT_EQ(SnapshotArmedKind(4), 2) << "a click spans no area";
  w = front;
  Drag(P(200, 150), P(260, 200), 0);
  EXPECT_EQ(SnapshotArmedKind(4), 2) << "another window's drag takes nothing";
  // Asking directly for the other window is refused as well, so the arming belongs to the window
  // kind and not only to the mouse handling.
  EXPECT_FALSE(SnapshotTake(3, P(200, 150)));

  w = camera;
  Drag(P(100, 100), P(200, 180), 0);
  EXPECT_EQ(SnapshotArmedKind(4), 0) << "taken";
  EXPECT_EQ(App_ToolState().current, kToolNone) << "the tool before it";
  // Taking the area used up the arming, so a second request finds nothing to take.
  EXPECT_FALSE(SnapshotTake(4, P(100, 100))) << "once";
  w = front;
}

// The camera window's Take Snapshot menu, its entries' check marks.
std::vector<bool> SnapshotMenuChecks() {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* records = FWReadMenuResource(255, table, count, nullptr, nullptr, true);
  // A menu that cannot be read gives an empty list, which differs from the six marks the callers
  // expect and so fails their comparison.
  if (!records) return {};
  FWPopupMenu popup(new FWOpMenu(255, records, count), true);
  // The popup is built anew for each call, so its check marks reflect the present arming and
  // nothing left over from an earlier one.
  SnapshotPopupEnableEntries(&popup, 4);
  std::vector<bool> out;
  for (std::int32_t i = 0; i < popup.GetMenu()->CountItems(); ++i)
    out.push_back((popup.GetMenu()->GetItem(i)->flags & kOpChecked) != 0);
  return out;
}

// Choosing the armed snapshot again, Escape (the tool cancelled) or another
// tool disarms, and the menu checks the armed one; another snapshot kind
// re-arms in the same tool.
TEST_F(NavigationTest, TheArmedSnapshotEndsWithItsToolOrASecondChoice) {
  // The pointer is not needed: the snapshot calls below refer to this window by its kind, 4.
  Make(4);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. The two fields after
    // it hold the armed kind and the current tool expected once it has run.
    void (*end)();
    std::int32_t armed;
    std::int16_t tool;
  } cases[] = {
      {"chosen again", [] { SnapshotSetOptions(4, 1); }, 0, kToolPalette110},
      {"escape", [] { App_CancelToolMode(true); }, 0, kToolPalette110},
      {"another tool", [] { App_ToggleToolMode(kToolPickFull); }, 0, kToolPickFull},
      {"another kind", [] { SnapshotSetOptions(4, 3); }, 3, kToolSnapshot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App_ResetToolState();
    // Starting from a tool other than none makes it visible whether disarming really brings back
    // the tool that was active before.
    App_SetToolMode(kToolPalette110);
    SnapshotSetOptions(4, 1);
    ASSERT_EQ(SnapshotArmedKind(4), 1);
    // The marks are indexed from 0 and kind k sits at index k + 2: kind 1 checks index 3, and kind
    // 3 below checks index 5.
    EXPECT_EQ(SnapshotMenuChecks(), (std::vector<bool>{false, false, false, true, false, false}));
    c.end();
    EXPECT_EQ(SnapshotArmedKind(4), c.armed);
    EXPECT_EQ(App_ToolState().current, c.tool);
    EXPECT_EQ(SnapshotMenuChecks(), (std::vector<bool>{false, false, false, false, false, c.armed == 3}));
    if (c.armed) {
      // Choosing another kind happens while the snapshot tool is already current. The remembered
      // tool must still be the one from before the first arming, or the cancel would return to the
      // snapshot tool itself.
      App_CancelToolMode(true);
      EXPECT_EQ(App_ToolState().current, kToolPalette110) << "the tool before the first arming";
    }
  }
  SnapshotSetOptions(4, 0);
  SnapshotSetOptions(4, 4);
  EXPECT_EQ(SnapshotArmedKind(4), 0) << "kinds 1-3 only";
  App_ResetToolState();
}

// The area is dragged in the orthographic window's view, in the camera
// window's image frame, and for the output region in the output's shape
// (640 x 480 without a view element) fitted inside that frame.
TEST_F(NavigationTest, TheSnapshotAreaLiesInTheFrameOfItsKind) {
  Make(4);
  // The frame is 400 wide and 200 high, wider than the output's 4:3 shape, so the height is what
  // limits the fitted area.
  SetCameraImageFrame(FWRect(20, 20, 420, 220));
  EXPECT_EQ(SnapshotFrame(3, 1), w->GetViewArea());
  EXPECT_EQ(SnapshotFrame(4, 1), FWRect(20, 20, 420, 220));
  EXPECT_EQ(SnapshotFrame(4, 2), FWRect(20, 20, 420, 220));
  // A height of 200 in 4:3 gives a width of 266.67. Centred on 220 this runs from 86.67 to 353.33,
  // which rounds to 87 and 353.
  EXPECT_EQ(SnapshotFrame(4, 3), FWRect(87, 20, 353, 220));
  EXPECT_TRUE(SnapshotFrame(2, 1).IsEmpty()) << "no such window";
  // The image frame is kept outside the fixture, so it is emptied again for the tests that follow.
  SetCameraImageFrame(FWRect());
}

}  // namespace
