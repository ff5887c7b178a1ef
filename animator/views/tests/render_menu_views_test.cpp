// The Render menu's items that act on the view windows: the preview and the
// motion-blurred frame of the world view in front, the camera window's area
// snapshots, the render region tool while the view camera renders a
// region, and the dialogs behind items 3, 16 and 19 once installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/handoff/preview_dialog_services.h"
#include "animator/handoff/preview_settings.h"
#include "animator/materials/environment_dialog_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_action_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/render_menu.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/shade_rec.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_preview.h"
#include "framework/op_menu.h"

namespace {

constexpr std::int16_t kMenuRender = 136;

class PreviewDialogsDouble : public PreviewDialogServices {
 public:
  bool DFWModalPreblur() override { return ++preblurs, true; }
  PreviewDialogAnswer DFWModalPreview() override { return ++previews, answer; }
  PreviewDialogAnswer answer = kPreviewDialogCancelled;
  int preblurs = 0, previews = 0;
};

class EnvironmentDouble : public EnvironmentDialogServices {
 public:
  void OpenEnvironmentDialog(Element* world) override { opened.push_back(world); }
  std::vector<Element*> opened;
};

class PaletteDouble : public PaletteActionServices {
 public:
  void ToolsPaletteClick(std::int32_t button) override { clicked.push_back(button); }
  bool ToolsPaletteCanRun(std::int32_t) override { return true; }
  std::vector<std::int32_t> clicked;
};

// Cameras whose output renders a region while `region` is set.
class CamerasDouble : public CameraLightServices {
 public:
  int CameraBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  int LightBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override {
    *out = ImageOutputSpec();
    if (region) out->outputFlags |= 1u << kOutputRegion;
  }
  bool region = false;
};

// The frames the preview draws, each once.
class FramesDrawn : public FrontLayerProc {
 public:
  void Draw(FWDrawContext*, const FWRect&) override {
    if (frames.empty() || frames.back() != gProjectTime.currentFrame) frames.push_back(gProjectTime.currentFrame);
    if (frames.size() > 40 && Preview_Window()) Preview_Window()->StopPreview();
  }
  std::vector<std::int32_t> frames;
};

class RenderMenuViews : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    Project_State().open = true;
    Time_ResetDefaults();
    InitPreviewSettings();
    GetPreviewSettings().loop = false;
    top = MakeShownView(3, 10, 10, 400, 300);
    Pump();
    previousScene = SceneEvaluation::Get();
    SceneEvaluation::Install(&scene);
    ViewPreview_Install(true);
    TakeChanges();
  }
  void TearDown() override {
    EndPreviewInAllViews();
    PreviewDialogs::Install(nullptr);
    EnvironmentDialogs::Install(nullptr);
    PaletteActions::Install(nullptr);
    CameraLights::Install(nullptr);
    SetViewElement(nullptr);
    ViewPreview_Install(false);
    SceneEvaluation::Install(previousScene);
    InitPreviewSettings();
    Time_ResetDefaults();
    Project_State() = ProjectState();
    ViewsTest::TearDown();
  }
  static bool Enabled(std::int16_t item) {
    FWUserOp op("item", MenuCommandNumber(kMenuRender, item), kOpDisabled);
    RenderMenu_Update(&op);
    return !(op.flags & kOpDisabled);
  }
  TWWindowView* top = nullptr;
  SceneTimesDouble scene;
  SceneEvaluationServices* previousScene = nullptr;
};

TEST_F(RenderMenuViews, PreviewAndMotionBlurPreviewRunInTheWorldViewInFront) {
  ASSERT_TRUE(Enabled(17));
  ASSERT_TRUE(Enabled(20));
  // A single frame is no preview: the note says so and nothing plays.
  gProjectTime.rangeMode = 3;
  RenderMenu_Command(kMenuRender, 17);
  EXPECT_TRUE(scene.times.empty());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  // A range plays once through, from its first frame.
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 5;
  FramesDrawn drawn;
  top->GetShadeRec().SetOverlayProc(&drawn);
  RenderMenu_Command(kMenuRender, 17);
  top->GetShadeRec().SetOverlayProc(nullptr);
  ASSERT_FALSE(drawn.frames.empty()) << "the preview ran";
  EXPECT_EQ(drawn.frames.front(), 1);
  EXPECT_EQ(Preview_Window(), nullptr) << "and ended";
  scene.times.clear();

  GetPreblurSettings().optionBits = 1;  // the stored sub-frame count
  GetPreblurSettings().subFrameCount = 3;
  ws->InjectButtonDown(top->GetNativeWindow(), FWPixelPoint{100, 100});
  RenderMenu_Command(kMenuRender, 20);
  EXPECT_EQ(scene.times.size(), 3u) << "one pass per sub-frame";

  top->Hide();
  Pump();
  EXPECT_FALSE(Enabled(17)) << "no world view in front";
  EXPECT_FALSE(Enabled(20));
}

TEST_F(RenderMenuViews, TheAreaSnapshotsArmTheCameraWindowsSnapshotTool) {
  EXPECT_FALSE(Enabled(13)) << "no camera window";
  MakeShownView(4, 420, 10, 400, 300);
  Pump();
  App_ResetToolState();
  ASSERT_TRUE(Enabled(13));
  ASSERT_TRUE(Enabled(14));
  RenderMenu_Command(kMenuRender, 13);
  EXPECT_EQ(SnapshotArmedKind(4), 1);
  EXPECT_EQ(App_ToolState().current, kToolSnapshot);
  RenderMenu_Command(kMenuRender, 14);
  EXPECT_EQ(SnapshotArmedKind(4), 2);
  RenderMenu_Command(kMenuRender, 14);
  EXPECT_EQ(SnapshotArmedKind(4), 0) << "chosen again it disarms";
  App_ResetToolState();
}

TEST_F(RenderMenuViews, TheRegionToolStartsOnlyWhileTheViewCameraRendersARegion) {
  PaletteDouble palette;
  PaletteActions::Install(&palette);
  CamerasDouble cameras;
  CameraLights::Install(&cameras);
  Element camera;
  Element_InitFull(&camera, kKindCamera);
  SetViewElement(&camera);
  EXPECT_FALSE(Enabled(8));
  RenderMenu_Command(kMenuRender, 8);
  EXPECT_TRUE(palette.clicked.empty()) << "a key equivalent with no region";
  cameras.region = true;
  ASSERT_TRUE(Enabled(8));
  RenderMenu_Command(kMenuRender, 8);
  EXPECT_EQ(palette.clicked, (std::vector<std::int32_t>{kPaletteButtonRegion}));
  SetViewElement(nullptr);
}

TEST_F(RenderMenuViews, TheEnvironmentAndOptionDialogsOpenOnceInstalled) {
  for (std::int16_t item : {3, 16, 19}) EXPECT_FALSE(Enabled(item)) << item;
  EnvironmentDouble environment;
  EnvironmentDialogs::Install(&environment);
  EXPECT_FALSE(Enabled(3)) << "no world";
  Element_RegisterKind(kKindWorld);
  Element world;
  Element_InitFull(&world, kKindWorld);
  Element_AddToScene(&world);
  const bool enabled = Enabled(3);
  RenderMenu_Command(kMenuRender, 3);
  ElementList_Remove(&world);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(environment.opened, (std::vector<Element*>{&world}));

  // The preview options are preferences: written when the dialog changed
  // them, left when it was cancelled unchanged.  No preferences file is
  // named here, so a write fails, and the failure is shown, not lost.
  PreviewDialogsDouble dialogs;
  PreviewDialogs::Install(&dialogs);
  ASSERT_TRUE(Enabled(16));
  RenderMenu_Command(kMenuRender, 16);
  EXPECT_TRUE(alerts.alerts.empty()) << "nothing to write";
  dialogs.answer = kPreviewDialogCancelledChanged;
  RenderMenu_Command(kMenuRender, 16);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].find("could not be saved"), std::string::npos) << alerts.alerts[0];
  EXPECT_EQ(dialogs.previews, 2);
  ASSERT_TRUE(Enabled(19));
  RenderMenu_Command(kMenuRender, 19);
  EXPECT_EQ(dialogs.preblurs, 1);
}

}  // namespace
