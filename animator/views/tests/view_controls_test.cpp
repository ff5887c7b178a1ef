// The 3-D window's strip controls for previews and the view size, and the
// click time every press leaves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/window_size_services.h"
#include "animator/handoff/preview_dialog_services.h"
#include "animator/handoff/preview_settings.h"
#include "animator/palettes/snapshot_indicator_services.h"
#include "animator/palettes/view_popup_services.h"
#include "animator/scene/click_time.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/view_context_menu_services.h"
#include "animator/views/tests/views_test_support.h"
#include "framework/controls/icon_buttons.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_popups.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_set.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_strip_layout.h"
#include "framework/event.h"
#include "framework/view.h"

namespace {

// Drives the strip controls, mouse presses and snapshot indicator of a shown view window, with the
// dialogs and pop-ups replaced by doubles that answer from preset fields and record how they were
// called. The fixture installs the doubles before each test and removes them afterwards. Hit
// passes a press straight to the window's control handler; the tests then look at the window, the
// doubles and the posted changes. Reading the posted changes empties their queue, so each count
// covers only what came since the last look.
class Dialogs : public PreviewDialogServices, public WindowSizeServices {
 public:
  bool DFWModalPreblur() override {
    ++preblurs;
    return confirmBlur;
  }
  PreviewDialogAnswer DFWModalPreview() override {
    ++previews;
    return previewAnswer;
  }
  bool DFWModalWindowSize(std::int32_t, std::int32_t* width, std::int32_t* height) override {
    asked = {*width, *height};
    // The comma keeps both assignments under the one if, so a cancelled dialog leaves the caller's
    // width and height as they came in. A size that is not empty must hold two values.
    if (!size.empty()) *width = size[0], *height = size[1];
    return !size.empty();
  }
  bool confirmBlur = false;
  PreviewDialogAnswer previewAnswer = kPreviewDialogCancelled;
  std::vector<std::int32_t> size;  // empty: cancelled
  std::vector<std::int32_t> asked;
  int preblurs = 0, previews = 0;
};

// Records every pop-up and menu opened, with what it was told.
class Popups : public ViewPopupServices, public ViewContextMenuServices {
 public:
  void ShadeModePopup(TWWindowView*, FWPoint, std::int32_t options, bool shift) override {
    Note("shading " + std::to_string(options) + (shift ? " shift" : ""));
  }
  void TakeSnapshotPopup(std::int32_t kind, FWPoint) override { Note("snapshot " + std::to_string(kind)); }
  // The comma operator records the opening first and then returns the preset answer, so a menu
  // that is opened and left without a choice is still noted.
  bool RotoscopePopup(FWPoint) override { return Note("rotoscope"), chosen; }
  bool RotoscopePopupB(FWPoint) override { return Note("rotoscope B"), chosen; }
  std::int32_t CameraViewPopup(FWPoint) override { return Note("camera mode"), 3; }  // mode 2
  void CameraViewEffectorPopup(FWPoint) override { Note("effectors"); }
  bool FieldChartPopup(FWPoint) override { return Note("field chart"), chosen; }
  void CameraViewEffectorPopupAtMouse(std::int32_t kind) override {
    Note("effectors at mouse " + std::to_string(kind));
  }
  // The note takes the kind the set shows while the menu is open, before the window acts on the
  // returned index.
  std::int32_t ViewIndexPopup(const ViewSet& set, FWPoint) override {
    return Note("directions from " + std::to_string(set.Current().kind)), index;
  }
  std::int32_t ViewIndexPopupAtMouse(const ViewSet& set) override {
    return Note("directions at mouse from " + std::to_string(set.Current().kind)), index;
  }
  void ShowElementContextMenu(Element*, FWPoint) override { Note("element menu"); }
  void ShowViewContextMenu(FWPoint at) override {
    Note("view menu at " + std::to_string(at.h) + "," + std::to_string(at.v));
  }
  // Hands over the notes and leaves the list empty, so the next check sees only menus opened after
  // this call.
  std::vector<std::string> Take() { return std::exchange(opened, {}); }
  bool chosen = false;
  std::int32_t index = 0;

 private:
  void Note(std::string what) { opened.push_back(std::move(what)); }
  std::vector<std::string> opened;
};

class ViewControlsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    Time_ResetDefaults();
    InitPreviewSettings();
    GetPreviewSettings().loop = false;
    w = MakeShownView(3, 10, 10, 400, 300);
    ASSERT_NE(w->GetShadeRec().GetEngine(), nullptr);
    Pump();
    PreviewDialogs::Install(&dialogs);
    WindowSizeDialog::Install(&dialogs);
    // Another evaluation service may already be in place, so it is kept here and put back in
    // TearDown, where the dialogs and pop-ups are simply set to null.
    previousScene = SceneEvaluation::Get();
    SceneEvaluation::Install(&scene);
    ViewPreview_Install(true);
    ViewPopups::Install(&popups);
    ViewContextMenus::Install(&popups);
    // Comes last, to drop the changes that making the window and installing the services may have
    // posted; otherwise the first count of a test could include them.
    TakeChanges();
  }
  void TearDown() override {
    ViewContextMenus::Install(nullptr);
    ViewPopups::Install(nullptr);
    ViewPreview_Install(false);
    SceneEvaluation::Install(previousScene);
    WindowSizeDialog::Install(nullptr);
    PreviewDialogs::Install(nullptr);
    // The view size test swaps the engine maker. Resetting it here also covers a test that a
    // failed ASSERT ends early, since TearDown still runs then.
    SetViewEngineMaker(nullptr);
    InitPreviewSettings();
    Time_ResetDefaults();
    ViewsTest::TearDown();
  }
  void Hit(std::int32_t id, std::uint16_t modifiers) { Hit(w, id, modifiers); }
  void Hit(TWWindowView* in, std::int32_t id, std::uint16_t modifiers) {
    FWView* control = in->FindControl(id);
    // A failed ASSERT in a helper returns from the helper only. The test is marked as failed, but
    // its next lines still run.
    ASSERT_NE(control, nullptr) << id;
    FWEvent event(kMouseDownEvent, in, modifiers);
    in->HandleControlHit(control, &event);
  }
  // Empties the whole queue, not just the changes with this code: a second call for another code
  // straight afterwards finds nothing. Ask for one code per step.
  int Posted(std::int32_t code) {
    int n = 0;
    for (const PostedChange& c : TakeChanges()) n += c.code == code;
    return n;
  }
  TWWindowView* w = nullptr;
  Dialogs dialogs;
  SceneTimesDouble scene;
  SceneEvaluationServices* previousScene = nullptr;
  Popups popups;
};

TEST_F(ViewControlsTest, AltOnThePreviewControlShowsTheBlurredFrameOnlyWhenItsDialogIsConfirmed) {
  GetPreblurSettings().optionBits = 1;  // time sampling, the stored count
  GetPreblurSettings().subFrameCount = 3;
  Hit(kPreviewControl, kAltModifier);
  EXPECT_EQ(dialogs.preblurs, 1);
  EXPECT_TRUE(scene.times.empty()) << "cancelled: nothing drawn";
  EXPECT_EQ(Posted(39), 0);

  dialogs.confirmBlur = true;
  // The press has to be queued before the hit, because the blurred frame stays up inside that call
  // until an event ends it and the test gets no turn in between.
  ws->InjectButtonDown(w->GetNativeWindow(), FWPixelPoint{100, 100});
  Hit(kPreviewControl, kAltModifier);
  EXPECT_EQ(scene.times.size(), 3u) << "one pass per stored sub-frame";
  EXPECT_EQ(Posted(39), 1);
  EXPECT_EQ(ws->QueuedCount(), 0u) << "the press ended the frame";
}

TEST_F(ViewControlsTest, ThePreviewControlPlaysOnlyARangeOfFramesAfterAConfirmedDialog) {
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 5;
  // A context click whose dialog is cancelled unchanged starts nothing.
  Hit(kPreviewControl, kContextModifier);
  EXPECT_EQ(dialogs.previews, 1);
  EXPECT_EQ(Posted(39), 0);
  // A single frame is no preview, and the note says so.
  gProjectTime.rangeMode = 3;
  Hit(kPreviewControl, 0);
  EXPECT_EQ(Posted(39), 0);
  EXPECT_EQ(Preview_Window(), nullptr);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].find("more than one frame"), std::string::npos) << alerts.alerts[0];
  // A plain click plays the range; a key ends it.
  gProjectTime.rangeMode = 2;
  // Queued ahead for the same reason as a press for the blurred frame: playback runs inside Hit,
  // and this key is what ends it.
  ws->InjectKeyDown('A');
  Hit(kPreviewControl, 0);
  // The counter runs through the whole test, so 1 is still the context click from the start.
  EXPECT_EQ(dialogs.previews, 1) << "no dialog without a context click";
  EXPECT_EQ(Posted(39), 1);
  EXPECT_EQ(Preview_Window(), nullptr) << "the preview ran and ended";
}

TEST_F(ViewControlsTest, TheViewSizeDialogSizesTheDrawAreaOrKeepsTheOldSize) {
  const FWRect before = w->GetDrawArea();
  Hit(kViewSizeControl, 0);
  // The double notes width and height before it changes them, so this is what the window passed
  // in.
  EXPECT_EQ(dialogs.asked, (std::vector<std::int32_t>{before.Width(), before.Height()}))
      << "the dialog opens with the draw area's size";
  EXPECT_EQ(w->GetDrawArea(), before) << "cancelled";
  EXPECT_EQ(Posted(39), 0);

  // The double keeps this answer for later hits until the test sets another one.
  dialogs.size = {320, 200};
  Hit(kViewSizeControl, 0);
  EXPECT_EQ(w->GetDrawArea().Width(), 320);
  EXPECT_EQ(w->GetDrawArea().Height(), 200);
  EXPECT_EQ(Posted(39), 1);

  // A size the window cannot show: the old one comes back.
  const FWRect shown = w->GetDrawArea();
  // With this maker the window gets no engine for the new size, so the resize to 350 by 250 fails
  // and the 320 by 200 area must return without a posted change.
  SetViewEngineMaker(NoViewEngine);
  dialogs.size = {350, 250};
  Hit(kViewSizeControl, 0);
  EXPECT_EQ(w->GetDrawArea(), shown);
  EXPECT_EQ(Posted(39), 0);
}

TEST_F(ViewControlsTest, EveryPressLeavesItsTimeAndMixesItIntoTheAccumulator) {
  Click_Reset();
  App_ToolState().current = 9999;  // a tool that does nothing
  FWEvent press(kMouseDownEvent, w, 0);
  press.where = FWPoint(100, 100);
  press.when = 0x1234;
  w->DoMouseDown(&press);
  press.when = 0x00ff;
  w->DoMouseDown(&press);
  EXPECT_EQ(Click_LastTime(), 0x00ffu);
  // From a reset accumulator the two times give 0x1234 ^ 0x00ff = 0x12cb, so a press that
  // overwrote the accumulator instead of mixing into it would show 0x00ff.
  EXPECT_EQ(Click_Accumulator(), 0x1234u ^ 0x00ffu);
  // The tool state and the click time are global and the TearDown above does not reset them, so
  // the test does it itself.
  App_ResetToolState();
  Click_Reset();
}

TEST_F(ViewControlsTest, TheProjectionControlAndTheFrameSwitchTheDirectionOnlyToAnotherIndex) {
  w->SetViewKind(1);
  struct Row {
    std::int32_t chosen;
    std::int32_t kind;
    // Index 0 is no choice, 1 is the current direction and 7 is not taken; all three leave kind 1
    // and post nothing. The row that switches stands last, as the rows before it and the frame
    // click below rely on the kind it finds.
    int steps;
  } rows[] = {{0, 1, 0}, {1, 1, 0}, {7, 1, 0}, {2, 2, 1}};
  for (const Row& r : rows) {
    popups.index = r.chosen;
    Hit(kProjectionControl, 0);
    EXPECT_EQ(w->GetCurrentViewKind(), r.kind) << r.chosen;
    EXPECT_EQ(Posted(39), r.steps) << r.chosen;
  }
  EXPECT_EQ(popups.Take().front(), "directions from 1") << "the menu marks the current index";

  // A context click on the frame: the same menu at the mouse.
  popups.index = 3;
  FWEvent frame(kMouseDownEvent, w, kContextModifier);
  // FWPoint takes the vertical value first, so this point is 10 above the content and 20 across,
  // which puts it on the frame.
  frame.where = FWPoint(-10, 20);
  EXPECT_FALSE(w->DoContextClick(&frame));
  EXPECT_EQ(w->GetCurrentViewKind(), 3);
  EXPECT_EQ(popups.Take(), std::vector<std::string>{"directions at mouse from 2"});
  EXPECT_EQ(Posted(39), 1);
}

TEST_F(ViewControlsTest, ContextClicksInTheContentShowTheViewsMenuOrPressWithAModifier) {
  App_ToolState().current = 9999;
  Click_Reset();
  FWEvent click(kMouseDownEvent, w, kContextModifier);
  click.where = FWPoint(100, 150);
  click.globalWhere = FWPoint(300, 400);
  click.when = 77;
  EXPECT_TRUE(w->DoContextClick(&click));
  EXPECT_EQ(popups.Take(), std::vector<std::string>{"view menu at 400,300"}) << "nothing under the point";
  // The click carries the time 77, so a last time of 0 shows that it never went through the press
  // path.
  EXPECT_EQ(Click_LastTime(), 0u) << "no press";
  for (std::uint16_t m : {kShiftModifier, kAltModifier, kControlModifier, kSpaceModifier}) {
    click.modifiers = std::uint16_t(kContextModifier | m);
    // The modifier's own value serves as the click time, so each round expects a different time
    // and cannot pass on the one left by the round before.
    click.when = m;
    EXPECT_TRUE(w->DoContextClick(&click));
    EXPECT_TRUE(popups.Take().empty()) << m;
    EXPECT_EQ(Click_LastTime(), m) << "handled as a press";
  }
  App_ResetToolState();
  Click_Reset();
}

TEST_F(ViewControlsTest, TheStripsPopupsOpenForTheirControls) {
  w->SetViewOptions(6);
  Hit(kShadingControl, kShiftModifier);
  Hit(kSnapshotControl, 0);
  EXPECT_EQ(popups.Take(), (std::vector<std::string>{"shading 6 shift", "snapshot 3"}));

  TWWindowView* camera = MakeShownView(4, 500, 10, 300, 240);
  // Making the camera window may post changes of its own; they are dropped so that the counts
  // below belong to the hits.
  TakeChanges();
  Hit(camera, kRotoscopeControl, 0);
  EXPECT_EQ(popups.Take(), std::vector<std::string>{"rotoscope"});
  EXPECT_EQ(Posted(10), 0) << "nothing chosen";
  popups.chosen = true;
  Hit(camera, kRotoscopeControl, kContextModifier);
  EXPECT_EQ(popups.Take(), std::vector<std::string>{"rotoscope B"});
  EXPECT_EQ(Posted(10), 1);
  Hit(camera, kCameraModeControl, 0);
  auto* mode = dynamic_cast<FWMultiIconButton*>(camera->FindControl(kCameraModeControl));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->ShownIconId(), 172) << "the chosen mode's icon";
  Hit(camera, kCameraEffectorControl, 0);
  FWEvent frame(kMouseDownEvent, camera, kContextModifier);
  frame.where = FWPoint(-10, 20);
  EXPECT_FALSE(camera->DoContextClick(&frame));
  // The same frame click that offers directions in the other window opens the effector menu here,
  // with the camera window's kind, 4.
  EXPECT_EQ(popups.Take(), (std::vector<std::string>{"camera mode", "effectors", "effectors at mouse 4"}));
  TakeChanges();
  Hit(camera, kFieldChartControl, 0);
  EXPECT_EQ(popups.Take(), std::vector<std::string>{}) << "a plain click opens no menu";
  popups.chosen = false;
  Hit(camera, kFieldChartControl, kContextModifier);
  // This count also covers the plain click above, made while chosen was still true: neither click
  // may ask for a redraw.
  EXPECT_EQ(Posted(kChangeRedrawView), 0) << "nothing chosen";
  popups.chosen = true;
  Hit(camera, kFieldChartControl, kContextModifier);
  EXPECT_EQ(popups.Take(), (std::vector<std::string>{"field chart", "field chart"}));
  EXPECT_EQ(Posted(kChangeRedrawView), 1);
  delete camera;
}

TEST_F(ViewControlsTest, AContextClickOnTheShadingControlDrawsTheShadedPictureOnceInTheSameMode) {
  w->GetViewSet().SetShadeMode(2);
  // Makes the stored picture out of date first; without this the check below could pass on a
  // picture drawn earlier.
  w->GetShadeRec().Invalidate();
  Hit(kShadingControl, kContextModifier);
  EXPECT_TRUE(popups.Take().empty()) << "no menu";
  EXPECT_TRUE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "drawn at once";
  EXPECT_EQ(w->GetViewSet().GetShadeMode(), 2) << "the mode comes back";
}

// The strip's snapshot control is the indicator of its window's snapshots:
// state 1 switches it (a blink), 2 puts it out; other windows and states
// leave it alone.
TEST_F(ViewControlsTest, TheSnapshotIndicatorBlinksAndGoesOutOnItsOwnWindowOnly) {
  ViewPopups_Install(true);
  SnapshotIndicatorServices* indicators = SnapshotIndicators::Get();
  ASSERT_NE(indicators, nullptr);
  auto* button = dynamic_cast<FWIconPushButton*>(w->FindControl(kSnapshotControl));
  ASSERT_NE(button, nullptr);
  struct Step {
    std::int32_t kind, state;
    // State 1 takes the button on, off and on again. Kind 2 and state 0 then find it on and leave
    // it so, and the second state 2 shows that putting it out twice does not switch it back on.
    bool on;
  } steps[] = {{3, 1, true}, {3, 1, false}, {3, 1, true}, {2, 2, true}, {3, 0, true}, {3, 2, false}, {3, 2, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.kind) + " " + std::to_string(s.state));
    indicators->SnapshotViewIndicator(s.kind, s.state);
    EXPECT_EQ(button->IsOn(), s.on);
  }
  // No window of kind 4 is opened in this test, so the call has no button to reach and must simply
  // return.
  indicators->SnapshotViewIndicator(4, 1);
  ViewPopups_Install(false);
  EXPECT_EQ(SnapshotIndicators::Get(), nullptr);
}

}  // namespace
