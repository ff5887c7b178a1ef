// The motion-blurred view frame: its passes through the accumulation
// buffer, the times they sample, the wait for a press that keeps serving
// paints, and the scene put back at the current time afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/preview_settings.h"
#include "animator/handoff/sub_frame_times.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/camera_jitter_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/plain_view_camera.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tests/window_pixels.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_set.h"
#include "base/value_stack.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

// A window that counts its paints and presses; its first paint can act.
class PaintedWindow : public FWWindow {
 public:
  PaintedWindow() : FWWindow(0) {}
  void Draw(FWEvent* event, FWDrawContext* context) override {
    FWWindow::Draw(event, context);
    // The count goes up before the call, so a paint nested inside the callback cannot start it a
    // second time.
    if (++paints == 1 && onFirstPaint) onFirstPaint();
  }
  bool DoMouseDown(FWEvent*) override {
    // A press counted here has reached the window through normal dispatch, so 0 shows that
    // something else took it.
    ++presses;
    return true;
  }
  int paints = 0;
  int presses = 0;
  std::function<void()> onFirstPaint;
};

class MotionBlurFrameTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    Time_ResetDefaults();
    window = new PaintedWindow;
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    window->Show();
    Pump();
    rec = std::make_unique<WShadeRec>(window, nullptr);
    ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
    engine = std::make_unique<FrameRecordingEngine>();
    // The record draws into the recording engine from here on; the engine it had made is unlisted
    // and deleted, as the record no longer refers to it.
    Engine3D::TriD_Engine* made = rec->SetEngine(engine.get());
    LiveEngines_Remove(made);
    delete made;
    // The evaluation services and the default output settings are shared by the process, so both
    // are saved here and put back in TearDown.
    previousScene = SceneEvaluation::Get();
    SceneEvaluation::Install(&scene);
    GetDefaultImageOutputSpec(&savedSpec);
    // Drops the changes posted while setting up, so that Posted sees those of the test's own
    // drawing.
    TakeChanges();
  }
  void TearDown() override {
    SetDefaultImageOutputSpec(savedSpec);
    SceneEvaluation::Install(previousScene);
    // The record lets go of the engine before either is destroyed: first detach, then the record,
    // then the engine.
    rec->SetEngine(nullptr);
    rec.reset();
    engine.reset();
    Time_ResetDefaults();
    ViewsTest::TearDown();
  }
  // The press that ends the wait, queued before the frame is drawn.
  void PressLater() { ws->InjectButtonDown(window->GetNativeWindow(), FWPixelPoint{50, 50}); }
  bool Draw(std::int32_t passes, std::uint32_t flags) {
    // The call comes back only after a press, so PressLater, or a paint that calls it, has to be
    // arranged first. Bit 1 of flags asks for time sampling and bit 2 for depth of field.
    return rec->DrawMotionBlurFrame(set, nullptr, Atlas::ValueStack(), 1, -1, passes, flags, false);
  }
  bool Posted(std::int32_t code) {
    // Looking takes the changes out of the queue, so ask once for each drawing.
    for (const PostedChange& c : TakeChanges())
      if (c.code == code) return true;
    return false;
  }

  PaintedWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  std::unique_ptr<FrameRecordingEngine> engine;
  SceneTimesDouble scene;
  SceneEvaluationServices* previousScene = nullptr;
  ImageOutputSpec savedSpec;
  ViewSet set{false};
};

TEST_F(MotionBlurFrameTest, WithoutAnAccumulationBufferItAlertsAndDrawsNothing) {
  engine->hasAccumulation = false;
  PressLater();
  EXPECT_FALSE(Draw(4, 1));
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_FALSE(alerts.alerts[0].empty()) << "the alert says why";
  // Turning accumulation on is not logged by the engine double, so MakeCurrent is the one entry
  // even though the mode was tried.
  EXPECT_EQ(engine->frame, std::vector<std::string>{"MakeCurrent"}) << "nothing drawn";
  EXPECT_TRUE(scene.times.empty());
  // The press queued above is still there: the failure returns before the wait begins.
  EXPECT_EQ(ws->QueuedCount(), 1u) << "no wait for a press";
}

TEST_F(MotionBlurFrameTest, PassesSampleTheShutterAndTheSceneComesBackAfterThePress) {
  gProjectTime.framesPerSecond = 30;
  gProjectTime.currentTime = 1.0;
  ImageOutputSpec spec = savedSpec;
  // The shutter is a fraction of a frame: half of 1/30 second stays open.
  spec.shutter = 0.5;
  SetDefaultImageOutputSpec(spec);
  // A value that no pass uses, so finding it again afterwards proves that it was restored and not
  // merely left at a sampled time.
  CurrentJobBlur().sampleTime = 7;
  PressLater();
  EXPECT_TRUE(Draw(4, 1));
  // 0.5 / 30 / 4 is about 0.00417, so the passes fall at 1.0, 1.00417, 1.00833 and 1.0125. The
  // last lies one gap before the shutter closes at 1.01667.
  const double gap = 0.5 / 30 / 4;
  ASSERT_EQ(scene.times.size(), 4u) << "the scene at each pass's time";
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(scene.times[std::size_t(i)], 1.0 + i * gap, 1e-12) << i;
  // 1/4 is exact in binary, so the weights can be compared without a tolerance.
  EXPECT_EQ(engine->weights, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(std::count(engine->frame.begin(), engine->frame.end(), "ClearAll"), 4) << "each pass from a clear frame";
  EXPECT_EQ(std::count(engine->frame.begin(), engine->frame.end(), "ReturnAccumulation"), 1);
  EXPECT_EQ(engine->frame.back(), "EndScene");
  EXPECT_EQ(scene.restores, 1);
  EXPECT_TRUE(Posted(36)) << "the scene is evaluated at the current time again";
  EXPECT_EQ(CurrentJobBlur().sampleTime, 7) << "the time sampling as it was";
  EXPECT_FALSE(engine->accumulating) << "accumulation off afterwards";
  // The blurred picture must not pass for the ordinary frame, so the next ordinary draw starts
  // afresh.
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
}

TEST_F(MotionBlurFrameTest, OnePassWithoutFlagsIsTheFrameAtTheCurrentTime) {
  // With flags 0 the scene is never moved in time, so there is nothing to restore and no change to
  // post, but the single pass still goes through accumulation with weight 1.
  PressLater();
  EXPECT_TRUE(Draw(1, 0));
  EXPECT_TRUE(scene.times.empty()) << "no time sampling";
  EXPECT_EQ(scene.restores, 0);
  EXPECT_EQ(engine->weights, std::vector<float>{1.0f});
  EXPECT_FALSE(Posted(36));
  EXPECT_FALSE(engine->accumulating);
}

TEST_F(MotionBlurFrameTest, ADamagedPassCountIsKeptInBounds) {
  struct Row {
    std::int32_t asked;
    // Zero and negative counts become one pass, and the largest int is cut to 1000, which keeps
    // the weight 1 / passes finite and the loop short.
    std::size_t passes;
  } rows[] = {{0, 1}, {-5, 1}, {INT32_MAX, 1000}};
  for (const Row& r : rows) {
    // The engine and the scene double live through all rows, so their lists are emptied before
    // each drawing.
    engine->weights.clear();
    scene.times.clear();
    PressLater();
    EXPECT_TRUE(Draw(r.asked, 1));
    EXPECT_EQ(engine->weights.size(), r.passes) << r.asked;
    EXPECT_EQ(scene.times.size(), r.passes) << r.asked;
    // 1/1000 has no exact float, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(engine->weights.front(), 1.0f / float(r.passes)) << "the passes average";
  }
}

TEST_F(MotionBlurFrameTest, ThePictureStaysWithPaintsServedUntilAPressWhichIsTaken) {
  // The paint comes while the frame waits; the press only then.
  window->onFirstPaint = [this] { PressLater(); };
  // The damage is left pending for the wait to find. The press exists only once that paint has
  // run, so a wait that served no paints would never end.
  window->InvalidateRect(nullptr);
  EXPECT_TRUE(Draw(2, 0));
  EXPECT_GE(window->paints, 1) << "paints are served during the wait";
  // Delivers whatever is still queued; a press left behind by the wait would reach the window now
  // and be counted.
  Pump();
  EXPECT_EQ(window->presses, 0) << "the press that ended the wait goes no further";
}

TEST_F(MotionBlurFrameTest, ThePassCountComesFromTheSettingsOrTheOutputSettings) {
  ImageOutputSpec spec = savedSpec;
  spec.blurSubFrames = 6;
  SetDefaultImageOutputSpec(spec);
  struct Row {
    std::uint32_t bits;
    std::int32_t stored;
    std::int32_t passes;
  } rows[] = {{0, 20, 20}, {kPreblurFromOutput, 20, 6}, {kPreblurFromOutput | 1, 3, 6}, {1, 3, 3}};
  // Only kPreblurFromOutput switches the source: with it the output settings' 6 wins over a stored
  // 20 or 3, with or without bit 1. Bit 1 alone keeps the stored count.
  for (const Row& r : rows) {
    PreblurSettings settings;
    settings.optionBits = r.bits;
    settings.subFrameCount = r.stored;
    EXPECT_EQ(MotionBlurPassCount(settings), r.passes) << std::hex << r.bits;
  }
}

TEST(SubFrameSampleTimesTest, SamplesSpreadOverTheOpenShutter) {
  // The step is 0.4 / 4 = 0.1 from the start time, so the closing time 2.4 is not sampled. A
  // single sample falls on the start itself.
  EXPECT_EQ(SubFrameSampleTimes(2.0, 0.4, 4), (std::vector<double>{2.0, 2.1, 2.2, 2.3}));
  EXPECT_EQ(SubFrameSampleTimes(2.0, 0.4, 1), std::vector<double>{2.0});
  EXPECT_TRUE(SubFrameSampleTimes(2.0, 0.4, 0).empty()) << "no samples, and no division by zero";
}

// Through the window's own z-buffer engine, the picture itself.
class MotionBlurPictureTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    w = MakeShownView(3, 10, 10, 300, 220);
    ASSERT_NE(w->GetShadeRec().GetEngine(), nullptr);
    Pump();
  }
  // The engine's part of the window: its draw area.
  std::vector<std::uint32_t> Pixels() { return WindowPixels(w, w->GetDrawArea()); }
  TWWindowView* w = nullptr;
};

TEST_F(MotionBlurPictureTest, OneUnblurredPassShowsTheOrdinaryFrame) {
  WShadeRec& rec = w->GetShadeRec();
  // Pixels outside the engine's port keep this on both pictures.
  {
    const FWSurface surface = FWGetWindowSystem().GetSurface(w->GetNativeWindow());
    std::memset(surface.pixels, 0x7f, std::size_t(surface.rowBytes) * std::size_t(surface.height));
  }
  rec.Invalidate();
  ASSERT_TRUE(rec.DrawComplete(w->GetViewSet(), nullptr, w->GetKind(), w->GetViewOptions()));
  const std::vector<std::uint32_t> ordinary = Pixels();
  // Something else on screen first, so the blurred frame must draw it all.
  const FWSurface surface = FWGetWindowSystem().GetSurface(w->GetNativeWindow());
  std::memset(surface.pixels, 0x7f, std::size_t(surface.rowBytes) * std::size_t(surface.height));
  // Shows that the fill really changed the draw area; otherwise the final comparison could pass on
  // pixels left from the ordinary frame.
  ASSERT_NE(Pixels(), ordinary);
  // Queued beforehand because the blurred frame waits for a press before it returns.
  ws->InjectButtonDown(w->GetNativeWindow(), FWPixelPoint{100, 100});
  ASSERT_TRUE(rec.DrawMotionBlurFrame(w->GetViewSet(), nullptr, Atlas::ValueStack(), w->GetKind(),
                                      w->GetViewOptions(), 1, 0, false));
  EXPECT_EQ(Pixels(), ordinary);
}

// Depth of field moves the camera by the pass number along x.
class JitterDouble : public CameraJitterServices {
 public:
  bool Camera_DepthOfFieldOn(const Element*) override { return on; }
  void Camera_MakeJitterSlots(Element*, std::int32_t count) override { slots = count; }
  void Camera_JitterPlacement(Element*, std::int32_t pass, Atlas::Matrix4* placement) override {
    passes.push_back(pass);
    // Pass 0 leaves the placement as it was and pass 2 shifts it by 2, so the first and last
    // cameras differ exactly when the jitter reached the engine.
    placement->m[3][0] += pass;
  }
  void Camera_FreeJitterSlots(Element*) override { ++freed; }
  bool on = true;
  std::int32_t slots = 0;
  int freed = 0;
  std::vector<std::int32_t> passes;
};

TEST_F(MotionBlurFrameTest, DepthOfFieldJittersTheCameraWindowsCameraOncePerPassAndPutsItBack) {
  // Supplies the camera element that the camera view looks through; it has to live as long as the
  // drawings below.
  PlainViewCamera looked;
  Element* camera = looked.camera;
  ASSERT_NE(camera, nullptr);
  JitterDouble jitter;
  CameraJitter::Install(&jitter);
  struct Case {
    std::uint32_t flags;
    bool on;
    std::int32_t window;
    bool jittered;
  } cases[] = {{2, true, 4, true},     // depth of field in the camera window
               {0, true, 4, false},    // not asked for
               {2, false, 4, false},   // the camera's switch is off
               {2, true, 1, false}};   // only the camera window
  for (const Case& c : cases) {
    ViewSet cameraSet{true};
    Atlas::Matrix4 before;
    cameraSet.GetInverseMatrix(&before);
    // Assigned in place: the installed pointer stays good while the counters and the pass list
    // start again.
    jitter = JitterDouble();
    jitter.on = c.on;
    engine->cameras.clear();
    PressLater();
    // Three passes in every case, so only the flags, the camera's switch and the window kind
    // decide whether there is jitter.
    EXPECT_TRUE(rec->DrawMotionBlurFrame(cameraSet, nullptr, Atlas::ValueStack(), c.window, -1, 3, c.flags, false));
    const std::vector<std::int32_t> passes = c.jittered ? std::vector<std::int32_t>{0, 1, 2} : std::vector<std::int32_t>{};
    EXPECT_EQ(jitter.passes, passes) << c.flags << " " << c.on << " " << c.window;
    EXPECT_EQ(jitter.slots, c.jittered ? 3 : 0);
    EXPECT_EQ(jitter.freed, c.jittered ? 1 : 0);
    // Guards the indexing below, and shows that the camera is set once per pass whether or not it
    // is jittered.
    ASSERT_EQ(engine->cameras.size(), 3u);
    const bool moved = engine->cameras[0].position.x != engine->cameras[2].position.x;
    EXPECT_EQ(moved, c.jittered) << "the passes see the jittered placements";
    Atlas::Matrix4 after;
    cameraSet.GetInverseMatrix(&after);
    // Compared byte for byte, so a placement that was shifted back with rounding error would not
    // pass.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the window's own placement is back";
  }
  // The double is a local object, so it is uninstalled before it goes out of scope.
  CameraJitter::Install(nullptr);
}

}  // namespace
