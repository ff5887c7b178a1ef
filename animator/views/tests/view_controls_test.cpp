// The 3-D window's strip controls for previews and the view size, and the
// click time every press leaves.
#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/window_size_services.h"
#include "animator/handoff/preview_dialog_services.h"
#include "animator/handoff/preview_settings.h"
#include "animator/scene/click_time.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_strip_layout.h"
#include "framework/event.h"
#include "framework/view.h"

namespace {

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
  bool DFWModalWindowSize(std::int32_t* width, std::int32_t* height) override {
    asked = {*width, *height};
    if (!size.empty()) *width = size[0], *height = size[1];
    return !size.empty();
  }
  bool confirmBlur = false;
  PreviewDialogAnswer previewAnswer = kPreviewDialogCancelled;
  std::vector<std::int32_t> size;  // empty: cancelled
  std::vector<std::int32_t> asked;
  int preblurs = 0, previews = 0;
};

class SceneTimes : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double, bool) override { times.push_back(time); }
  void Scene_RestoreCurrentTime() override {}
  std::vector<double> times;
};

Engine3D::TriD_Engine* NoEngine(std::int32_t, Engine3D::TriD_EnginePort*) { return nullptr; }

class ViewControlsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    Time_ResetDefaults();
    InitPreviewSettings();
    GetPreviewSettings().loop = false;
    w = new TWWindowView(3);
    w->MoveTo(10, 10);
    w->SetSize(400, 300);
    w->Resized();
    w->Show();
    ASSERT_TRUE(w->PrepareDisplay());
    Pump();
    PreviewDialogs::Install(&dialogs);
    WindowSizeDialog::Install(&dialogs);
    previousScene = SceneEvaluation::Get();
    SceneEvaluation::Install(&scene);
    ViewPreview_Install(true);
    TakeChanges();
  }
  void TearDown() override {
    ViewPreview_Install(false);
    SceneEvaluation::Install(previousScene);
    WindowSizeDialog::Install(nullptr);
    PreviewDialogs::Install(nullptr);
    SetViewEngineMaker(nullptr);
    InitPreviewSettings();
    Time_ResetDefaults();
    ViewsTest::TearDown();
  }
  void Hit(std::int32_t id, std::uint16_t modifiers) {
    FWView* control = w->FindControl(id);
    ASSERT_NE(control, nullptr) << id;
    FWEvent event(kMouseDownEvent, w, modifiers);
    w->HandleControlHit(control, &event);
  }
  int Posted(std::int32_t code) {
    int n = 0;
    for (const PostedChange& c : TakeChanges()) n += c.code == code;
    return n;
  }
  TWWindowView* w = nullptr;
  Dialogs dialogs;
  SceneTimes scene;
  SceneEvaluationServices* previousScene = nullptr;
};

TEST_F(ViewControlsTest, AltOnThePreviewControlShowsTheBlurredFrameOnlyWhenItsDialogIsConfirmed) {
  GetPreblurSettings().optionBits = 1;  // time sampling, the stored count
  GetPreblurSettings().subFrameCount = 3;
  Hit(kPreviewControl, kAltModifier);
  EXPECT_EQ(dialogs.preblurs, 1);
  EXPECT_TRUE(scene.times.empty()) << "cancelled: nothing drawn";
  EXPECT_EQ(Posted(39), 0);

  dialogs.confirmBlur = true;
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
  // A single frame is no preview.
  gProjectTime.rangeMode = 3;
  Hit(kPreviewControl, 0);
  EXPECT_EQ(Posted(39), 0);
  EXPECT_EQ(Preview_Window(), nullptr);
  // A plain click plays the range; a key ends it.
  gProjectTime.rangeMode = 2;
  ws->InjectKeyDown('A');
  Hit(kPreviewControl, 0);
  EXPECT_EQ(dialogs.previews, 1) << "no dialog without a context click";
  EXPECT_EQ(Posted(39), 1);
  EXPECT_EQ(Preview_Window(), nullptr) << "the preview ran and ended";
}

TEST_F(ViewControlsTest, TheViewSizeDialogSizesTheDrawAreaOrKeepsTheOldSize) {
  const FWRect before = w->GetDrawArea();
  Hit(kViewSizeControl, 0);
  EXPECT_EQ(dialogs.asked, (std::vector<std::int32_t>{before.Width(), before.Height()}))
      << "the dialog opens with the draw area's size";
  EXPECT_EQ(w->GetDrawArea(), before) << "cancelled";
  EXPECT_EQ(Posted(39), 0);

  dialogs.size = {320, 200};
  Hit(kViewSizeControl, 0);
  EXPECT_EQ(w->GetDrawArea().Width(), 320);
  EXPECT_EQ(w->GetDrawArea().Height(), 200);
  EXPECT_EQ(Posted(39), 1);

  // A size the window cannot show: the old one comes back.
  const FWRect shown = w->GetDrawArea();
  SetViewEngineMaker(NoEngine);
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
  EXPECT_EQ(Click_Accumulator(), 0x1234u ^ 0x00ffu);
  App_ResetToolState();
  Click_Reset();
}

}  // namespace
