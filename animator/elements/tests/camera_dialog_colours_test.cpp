// The camera dialog's colour buttons and its artificial horizon on the
// headless window system: colours into their channels with the group's bit,
// the icon colour, and the roll dragged on the horizon.
#include <algorithm>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/view_redraw_job_services.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/horizon_controls.h"
#include "framework/view_manager.h"

namespace {

using camera_test::CameraDialogTest;


// Counts the redraw steps of the camera view while the roll is dragged.
class RedrawDouble : public DragViewServices {
 public:
  int32_t DragView_Kind(TWWindowView*) override { return 0; }
  void DragView_Matrix(TWWindowView*, Atlas::Matrix4*) override {}
  FWPoint DragView_Local(TWWindowView*, FWPoint p) override { return p; }
  void Drag_FreeMove(TWWindowView*, const DragEntry&, FWPoint, const Atlas::Matrix4*, const double*,
                     double*) override {}
  void Drag_AimedMove(DragEntry&) override {}
  void Drag_AimedApply(DragEntry&) override {}
  void DragFrame_SetupForView(DragFrame&, TWWindowView*, int32_t, const Atlas::Matrix4&, FWPoint) override {}
  Element* DragView_ManipulatedElement(TWWindowView*) override { return nullptr; }
  void Manipulator_SetScaleMode(int32_t) override {}
  void Manipulator_StretchArm(double) override {}
  void Manipulator_ResetArm() override {}
  void PlugIn_BeginInteractive(TWWindowView*) override {}
  void PlugIn_EndInteractive() override {}
  void Drag_ApplyToList(const DependencyList&) override {}
  ViewRedrawJob* DragView_StartRedraw(TWWindowView*) override { return nullptr; }
  // Neither counter looks at the job it is handed, so a test can pass any non-null pointer as the
  // job.
  void RedrawJob_Continue(ViewRedrawJob*) override { ++steps; }
  void RedrawJob_Finish(ViewRedrawJob*) override { ++finished; }
  int steps = 0, finished = 0;
};

// Starts a redraw job for the camera views (kind 4) only.
class RedrawJobsDouble : public ViewRedrawJobServices {
 public:
  explicit RedrawJobsDouble(ViewRedrawJob* job) : job_(job) {}
  // The job is returned for kind 4 only. A start for another window kind gets null, so it cannot
  // add to the counts through this job.
  ViewRedrawJob* ViewRedrawJob_Start(std::int32_t windowKind, const std::vector<DependencyRecord>&) override {
    return windowKind == 4 ? job_ : nullptr;
  }
  void ViewRedrawJob_AddElement(std::int32_t, Element*) override {}

 private:
  ViewRedrawJob* job_;
};

// Each row gives a colour button, its channel, the group's bit and the group's check box. Buttons
// 72 and 73 share bit 2 and check box 71, as 86 and 87 share bit 4 and check box 85, so either
// colour of a pair must switch the same group on.
TEST_F(CameraDialogTest, ABackgroundColourGoesIntoItsChannelAndSwitchesItsGroupOnInOneStep) {
  struct Case {
    std::int32_t button, channel;
    std::uint32_t bit;
    std::int32_t check;
  } cases[] = {{79, 3070, 1, 78}, {72, 3080, 2, 71}, {73, 3090, 2, 71}, {86, 4010, 4, 85}, {87, 4020, 4, 85}};
  for (const Case& k : cases) {
    CameraElement* c = Shown();
    DFWDialogCamera* d = CameraDialog();
    // Filled from the channel.
    std::uint32_t shown = 0;
    FWGetColorButtonColor(&shown, d, k.button);
    EXPECT_EQ(shown, camera_test::ChannelColourWord(c, k.channel)) << k.button;
    // Bits and colour are read before any edit, because the undo at the end of the round is
    // compared with them.
    const std::uint32_t bitsBefore = c->renderOptionBits;
    const std::uint32_t colourBefore = camera_test::ChannelColourWord(c, k.channel);
    // The box is cleared first, so finding it ticked later shows that the new colour ticked it.
    FWSetCheckBoxValue(d, k.check, false, nullptr);
    // The same colour changes nothing.
    const std::int32_t depth = Undo_Depth();
    Click(k.button);
    EXPECT_EQ(Undo_Depth(), depth) << k.button;
    // Setting the button only changes what the control holds; the click after it makes the dialog
    // take the colour over.
    FWSetColorButtonColor(d, k.button, 0xFF204060, nullptr);
    Click(k.button);
    EXPECT_EQ(camera_test::ChannelColourWord(c, k.channel), 0xFF204060u) << k.button;
    // The bit is added to those already set: 1 with bit 4 gives 5, so other groups stay on.
    EXPECT_EQ(c->renderOptionBits, bitsBefore | k.bit) << k.button;
    EXPECT_TRUE(FWGetCheckBoxValue(d, k.check)) << k.button;
    EXPECT_EQ(Undo_Depth(), depth + 1) << k.button;
    // One step back has to restore both the colour and the group bits, which is why they must be
    // recorded together.
    Undo_PerformStep();
    EXPECT_EQ(camera_test::ChannelColourWord(c, k.channel), colourBefore) << k.button;
    EXPECT_EQ(c->renderOptionBits, bitsBefore) << k.button;
  }
}

TEST_F(CameraDialogTest, TheIconColourIsStoredWithoutUndoAndRedrawsTheViews) {
  CameraElement* c = Shown();
  DFWDialogCamera* d = CameraDialog();
  std::uint32_t shown = 0;
  FWGetColorButtonColor(&shown, d, 153);
  EXPECT_EQ(shown, 0xFF7F7F7Fu);
  const std::int32_t depth = Undo_Depth();
  FWSetColorButtonColor(d, 153, 0xFF10A020, nullptr);
  Click(153);
  // The icon colour is kept as four bytes, the word's highest byte first: 0xFF10A020 is stored as
  // FF, 10, A0, 20.
  const std::uint8_t expected[4] = {0xFF, 0x10, 0xA0, 0x20};
  EXPECT_TRUE(std::equal(expected, expected + 4, c->iconColour));
  EXPECT_EQ(Undo_Depth(), depth);
  // Only the presence of code 1 is checked, so other notices may come with it in any order.
  const std::vector<std::int32_t> codes = Codes(Drain());
  EXPECT_NE(std::find(codes.begin(), codes.end(), 1), codes.end());
}

TEST_F(CameraDialogTest, ARollDragKeysTheRollOnceInOneUndoStepAndTheFieldsFollow) {
  CameraElement* c = Shown();
  DFWDialogCamera* d = CameraDialog();
  auto* horizon = FWFindControl<FWArtificialHorizon>(d, 1025);
  ASSERT_NE(horizon, nullptr);
  EXPECT_EQ(horizon->GetParent(), d->ViewMngr().FindViewById(25));
  const std::int32_t depth = Undo_Depth();
  camera_test::DragHorizon(ws_, d, 1025, 90);
  EXPECT_NEAR(Scalar(c, 1110), 90, 1);
  // The drag may end up to 1 away from 90, so the field is compared with the stored roll and not
  // with 90.
  EXPECT_NEAR(FieldValue(23), Scalar(c, 1110), 1e-3);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // The channel is evaluated again after the undo, so that the value read next comes from the
  // restored state.
  Channel_ReevaluateForTimeMode(ChannelById(c, 1110));
  EXPECT_NEAR(Scalar(c, 1110), 0, 1e-9);
  // Typing the roll turns the horizon.
  Type(23, "45");
  EXPECT_DOUBLE_EQ(horizon->GetAngle(), 45);
}

TEST_F(CameraDialogTest, TheViewCameraRedrawsTheViewWhileItsRollIsDraggedAndAnOtherDialogsDragDoesNothing) {
  CameraElement* c = Shown();
  RedrawDouble redraws;
  DragViews::Install(&redraws);
  // The address of this int serves as a non-null job; the doubles pass it on or ignore it and
  // never read through it.
  int job = 0;
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(c));
  RedrawJobsDouble jobs(reinterpret_cast<ViewRedrawJob*>(&job));
  ViewRedrawJobs::Install(&jobs);
  // The four steps expected below are the press and three moves; the finish is counted apart.
  camera_test::DragHorizon(ws_, CameraDialog(), 1025, 45);
  // One step at the press and one per move; finished once.
  EXPECT_EQ(redraws.steps, 4);
  EXPECT_EQ(redraws.finished, 1);
  // Phases from a horizon of another id, or a release without a press, change nothing.
  FWArtificialHorizon stray(CameraDialog(), FWRect(0, 0, 63, 63));
  stray.SetItemId(77);
  // The tracking call takes the phase through its event argument, hence the casts; 2 is the
  // release.
  std::int32_t phase = 2;
  // Read after the first drag, which may have added a step of its own.
  const std::int32_t depth = Undo_Depth();
  CameraDialog()->DoControlTracking(&stray, reinterpret_cast<FWEvent*>(&phase));
  // Now the id matches, so only the lack of a press is left to make the dialog ignore the release.
  stray.SetItemId(1025);
  CameraDialog()->DoControlTracking(&stray, reinterpret_cast<FWEvent*>(&phase));
  EXPECT_EQ(Undo_Depth(), depth);
  // Both slots point at doubles local to this test and must be emptied before those go out of
  // scope. The checks above are all EXPECTs, so a failing one still gets here.
  ViewRedrawJobs::Install(nullptr);
  DragViews::Install(nullptr);
}

}  // namespace
