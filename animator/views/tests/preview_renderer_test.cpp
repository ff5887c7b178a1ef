// A preview's renderer takes the window's engine, overlay and change queue
// for the preview and gives them back, also when it cannot be made.
#include "animator/views/preview_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "animator/display/drawing/view_record.h"
#include "animator/display/primitives/element_view_matrix.h"
#include "animator/handoff/preview_settings.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_time_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/shell/view_playback_services.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/plain_view_camera.h"
#include "animator/views/tests/preview_frame_hook.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_preview.h"
#include "base/fw_exception.h"
#include "base/math/matrix.h"
#include "base/math/matrix4.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

// Stands in for the overlay a window owned before a preview. It ignores the draw context, so a
// test may pass null as long as the call only has to be counted.
class CountingOverlay : public FrontLayerProc {
 public:
  void Draw(FWDrawContext*, const FWRect&) override { ++draws; }
  int draws = 0;
};

// Every test starts from the same window, engine, overlay and range, and compares against the
// pointers saved here. The engine has to be read in SetUp, before a renderer exists, because an
// off-screen renderer swaps it.
class PreviewRendererTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    w = MakeShownView(3, 10, 10, 400, 300);
    engine = w->GetShadeRec().GetEngine();
    ASSERT_NE(engine, nullptr);
    w->GetShadeRec().SetOverlayProc(&previous);
    // These settings are global. Without the reset, a frameRateMode set by one test would carry
    // over into the next.
    GetPreviewRendererSettings() = PreviewRendererSettings{};
    Time_ResetDefaults();
    // With this mode the renderer takes its ends from the two fields below, so the frames run from
    // 1 to 5.
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 5;
    // Drops the changes the setup itself posted, so that later reads see only what the test
    // caused.
    TakeChanges();
  }
  void TearDown() override {
    // The window holds a bare pointer to a member of this fixture, so it must let go before the
    // fixture is destroyed.
    w->GetShadeRec().SetOverlayProc(nullptr);
    // Matters when a test stops early between setting NoViewEngine and putting the default maker
    // back.
    SetViewEngineMaker(nullptr);
    Time_ResetDefaults();
    ViewsTest::TearDown();
  }
  // Whether a change posted now reaches the queue's reader.
  bool QueueRuns() {
    // Posts a change and reads the queue at once. Taking the changes also empties the queue, so
    // anything a test still wants to look at must be taken before this call.
    Element_PostChange(36);
    for (const PostedChange& c : TakeChanges())
      if (c.code == 36) return true;
    return false;
  }
  // What the window holds when no preview runs.
  void ExpectWindowAsBefore() {
    // Compares pointers, not just behaviour: the window must hold the very same engine and overlay
    // again, not equal replacements.
    EXPECT_EQ(w->GetShadeRec().GetEngine(), engine);
    EXPECT_EQ(w->GetShadeRec().GetOverlayProc(), &previous);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_TRUE(QueueRuns());
  }
  TWWindowView* w = nullptr;
  Engine3D::TriD_Engine* engine = nullptr;
  CountingOverlay previous;
};

TEST_F(PreviewRendererTest, AnOffscreenPreviewHoldsTheWindowOnlyWhileItRuns) {
  {
    // The last argument selects where frames go: 1 draws into an off-screen image, 0 leaves
    // drawing to the window. The inner scope makes the destructor run before the window is checked
    // again.
    PreviewRenderer renderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 1);
    ASSERT_NE(renderer.GetOffscreenImage(), nullptr);
    EXPECT_EQ(renderer.GetOffscreenImage()->Width(), w->GetDrawArea().Width());
    EXPECT_NE(w->GetShadeRec().GetEngine(), engine) << "drawing moved off screen";
    EXPECT_TRUE(PreviewRunning());
    EXPECT_FALSE(QueueRuns()) << "edits wait while the preview runs";
    FrontLayerProc* overlay = w->GetShadeRec().GetOverlayProc();
    ASSERT_NE(overlay, &previous);
    // Goes in through the renderer's overlay, which passes the call on to the one it replaced; the
    // count moves from 0 to 1.
    overlay->Draw(nullptr, FWRect(0, 0, 10, 10));
    EXPECT_EQ(previous.draws, 1) << "the window's own overlay draws first";
  }
  ExpectWindowAsBefore();
  // Still 1, so giving the window back did not draw the old overlay another time.
  EXPECT_EQ(previous.draws, 1);
}

TEST_F(PreviewRendererTest, AFailedConstructionGivesEverythingBack) {
  SetViewEngineMaker(NoViewEngine);
  // When a constructor throws, the object's own destructor never runs. Whatever was already taken
  // from the window has to be returned on the way out of the constructor.
  EXPECT_THROW(PreviewRenderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 1), FWException);
  ExpectWindowAsBefore();
  SetViewEngineMaker(nullptr);
  {
    PreviewRenderer onScreen(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 0);
    EXPECT_EQ(onScreen.GetOffscreenImage(), nullptr);
    EXPECT_EQ(w->GetShadeRec().GetEngine(), engine) << "on screen the window's engine draws";
  }
  ExpectWindowAsBefore();
}

TEST_F(PreviewRendererTest, FramesWrapAtBothEndsOfTheOutputRange) {
  PreviewRenderer renderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 0);
  EXPECT_EQ(renderer.FirstFrame(), 1);
  EXPECT_EQ(renderer.LastFrame(), 5);
  EXPECT_EQ(renderer.FrameIndex(), 0) << "one before the first until a frame is set";
  renderer.GoToFirst();
  // Reading the flag clears it, so a caller gets one true for a frame and must act on it then.
  EXPECT_TRUE(renderer.FrameChanged());
  EXPECT_FALSE(renderer.FrameChanged()) << "told once";
  struct Move {
    std::int32_t n;
    int direction;
    std::int32_t frame;
  } moves[] = {{1, -1, 5}, {1, 1, 1}, {3, 1, 4}, {2, 1, 1}, {0, 1, 1}};
  for (const Move& m : moves) {
    // Starting at 1: one back wraps to 5, one on wraps to 1, three on gives 4, two on passes the
    // end and lands on 1, and a step of zero stays there.
    renderer.Step(m.n, m.direction);
    EXPECT_EQ(renderer.FrameIndex(), m.frame) << m.n << " by " << m.direction;
  }
  // Setting a frame clamps where stepping wraps: 99 becomes 5, while wrapping round the five
  // frames would have given 4.
  renderer.SetFrame(99);
  EXPECT_EQ(renderer.FrameIndex(), 5);
  renderer.GoToFirst();
  EXPECT_EQ(renderer.FrameIndex(), 1);
}

// Ranges at the ends of the int range (a damaged project's) step and wrap
// inside themselves, and big jumps stay in the range.
TEST_F(PreviewRendererTest, RangesAtTheIntLimitsStepAndWrapInsideThemselves) {
  // One past INT32_MAX or one before INT32_MIN does not fit the type, the full range holds 2^32
  // frames, which no 32-bit count can hold, and a range of one frame must map each step onto
  // itself.
  struct Case {
    std::int32_t first, last;
  } cases[] = {{INT32_MAX - 2, INT32_MAX}, {INT32_MIN, INT32_MIN + 2}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) {
    gProjectTime.frameCount = INT32_MAX;
    gProjectTime.rangeFirst = c.first;
    gProjectTime.rangeLast = c.last;
    PreviewRenderer renderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 0);
    // The bounds come from the renderer rather than from the case, so the check does not depend on
    // whether it adjusts the range or on the order of its ends.
    const std::int32_t low = std::min(renderer.FirstFrame(), renderer.LastFrame());
    const std::int32_t high = std::max(renderer.FirstFrame(), renderer.LastFrame());
    // "First minus one" cannot be represented when the first frame is INT32_MIN, so the test asks
    // only for a value that differs from the first.
    EXPECT_NE(renderer.FrameIndex(), renderer.FirstFrame()) << c.first << " the first frame counts as new";
    renderer.GoToFirst();
    // The large steps pass a three-frame range many times over, and INT32_MAX added to a positive
    // frame would overflow 32-bit arithmetic. Four repeats try each step from different starting
    // frames.
    for (const std::int32_t n : {1, 2, 1000000, INT32_MAX}) {
      for (const int direction : {1, -1}) {
        for (int i = 0; i < 4; ++i) {
          renderer.Step(n, direction);
          EXPECT_GE(renderer.FrameIndex(), low) << c.first << "-" << c.last << " " << n << " by " << direction;
          EXPECT_LE(renderer.FrameIndex(), high) << c.first << "-" << c.last << " " << n << " by " << direction;
        }
      }
    }
  }
}

// Times are handed to RateText, so a second passes without waiting. Five counted frames read as 4
// fps and three as 2 fps, one less than the count each time. The text is recomputed after 60 ticks
// and the count then starts afresh.
TEST_F(PreviewRendererTest, TheMeasuredRateChangesAtMostOnceASecond) {
  GetPreviewRendererSettings().frameRateMode = 0;
  std::uint32_t now = FWTickCount();
  PreviewRenderer renderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, 0);
  for (int i = 0; i < 5; ++i) renderer.CountFrame();
  EXPECT_EQ(std::string(renderer.RateText(now + 59).Data()), "0") << "before the first second";
  EXPECT_EQ(std::string(renderer.RateText(now + 60).Data()), "4 fps");
  renderer.CountFrame();
  renderer.CountFrame();
  renderer.CountFrame();
  // Three more frames are already counted here, yet the old text stays until the full 60 ticks are
  // over.
  EXPECT_EQ(std::string(renderer.RateText(now + 119).Data()), "4 fps") << "held for 60 ticks";
  EXPECT_EQ(std::string(renderer.RateText(now + 120).Data()), "2 fps");
  EXPECT_EQ(std::string(renderer.RateText(now + 180).Data()), "-- fps") << "no frame drawn";
  GetPreviewRendererSettings().frameRateMode = 1;
  // An earlier time than the previous call's is fine here, since the nominal rate does not depend
  // on the measurement.
  EXPECT_EQ(std::string(renderer.RateText(now).Data()), "30") << "the nominal rate";
}

TEST_F(PreviewRendererTest, TheOverlayLabelsEachFrameOnScreenWhileAFilesFramesAreLabelledInTheImage) {
  // The overlay drawn at frames 1 and 3 into pictures of the window's size.
  const auto drawn = [this](std::int32_t offscreenKind) {
    PreviewRenderer renderer(w, w->GetViewArea(), w->GetDrawArea(), 8, 0, offscreenKind);
    std::vector<std::vector<std::uint32_t>> pictures;
    for (std::int32_t frame : {1, 3}) {
      renderer.SetFrame(frame);
      ImageBuffer image(FWRect(0, 0, 400, 300), 32);
      FWDrawContext pen(&image);
      // Both pictures get the same ground, so any difference between them comes from the overlay
      // alone.
      pen.PaintRectWithColor(nullptr, FWColor::RGB(64, 64, 64));
      w->GetShadeRec().GetOverlayProc()->Draw(&pen, FWRect(0, 0, 400, 300));
      std::vector<std::uint32_t> pixels;
      // Copies each row through its own pointer, which assumes nothing about how rows follow one
      // another in memory.
      for (int y = 0; y < 300; ++y) pixels.insert(pixels.end(), image.Row32(y), image.Row32(y) + 400);
      pictures.push_back(std::move(pixels));
    }
    return pictures[0] != pictures[1];
  };
  EXPECT_TRUE(drawn(0)) << "the frame number differs";
  EXPECT_FALSE(drawn(1)) << "only the rate box, the same for both";
}


// Runs whole previews through the window. RunPreview returns only when the preview has ended, so a
// test acts from inside the loop, through the hook the window holds as its overlay.
class InteractivePreviewTest : public PreviewRendererTest {
 protected:
  void SetUp() override {
    PreviewRendererTest::SetUp();
    InitPreviewSettings();
    // Frames still wrap from 5 to 1 with this off, as the key test expects.
    GetPreviewSettings().loop = false;
    w->GetShadeRec().SetOverlayProc(&hook);
    ViewPreview_Install(true);
    Pump();  // the window's own move and size, which would end a preview
    TakeChanges();
  }
  void TearDown() override {
    // Ends a preview a failed test may have left before the playback support is removed. The base
    // class then clears the overlay while the hook still exists.
    EndPreviewInAllViews();
    ViewPreview_Install(false);
    PreviewRendererTest::TearDown();
  }
  // Reads the queue before calling QueueRuns, which posts code 36 itself and would otherwise hide
  // a missing evaluation.
  void ExpectEnded() {
    EXPECT_EQ(Preview_Window(), nullptr);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_EQ(w->GetShadeRec().GetOverlayProc(), &hook) << "the window's overlay is back";
    bool evaluated = false;
    for (const PostedChange& c : TakeChanges()) evaluated |= c.code == 36;
    EXPECT_TRUE(evaluated) << "the scene returns to the current time";
    EXPECT_TRUE(QueueRuns());
  }
  FrameHook hook;
};

TEST_F(InteractivePreviewTest, AKeyEndsThePreviewAfterTheFramesPlayedInOrderWrapping) {
  hook.at = 9;
  hook.action = [this] { ws->InjectKeyDown('A'); };
  EXPECT_TRUE(w->RunPreview(8, 1, 0));
  // The window's own paint may draw the current frame once more.
  std::vector<std::int32_t> played = hook.frames;
  // Only neighbouring repeats are dropped, so the 1 that follows 5 after the wrap stays in the
  // list.
  played.erase(std::unique(played.begin(), played.end()), played.end());
  ASSERT_GE(played.size(), 7u);
  EXPECT_EQ(std::vector<std::int32_t>(played.begin(), played.begin() + 7),
            (std::vector<std::int32_t>{1, 2, 3, 4, 5, 1, 2}))
      << "one frame a tick without real time, from the first to the last and round";
  ExpectEnded();
}

// Windows shrunk to a pixel or to no draw area at all: the preview plays or
// ends, and gives the window and the change queue back.
TEST_F(InteractivePreviewTest, ATinyWindowPlaysAndEndsItsPreviewAndGivesEverythingBack) {
  for (const int height : {30, 10}) {
    SCOPED_TRACE(testing::Message() << "height " << height);
    TWWindowView* tiny = MakeShownView(3, 500, 10, 40, height);
    Pump();
    // A new hook for each height starts counting at zero, so its action is due at the third draw
    // again.
    FrameHook tinyHook;
    tinyHook.at = 3;
    tinyHook.action = [this] { ws->InjectKeyDown('A'); };
    tiny->GetShadeRec().SetOverlayProc(&tinyHook);
    // A key before any frame ends a preview that draws nothing.
    ws->InjectKeyDown('B');
    // The result is left unchecked because a window this small may either play or end at once;
    // what counts is the state afterwards.
    tiny->RunPreview(8, 1, 0);
    // Releases both keys so that the next height does not start with one held down.
    ws->InjectKeyUp('A');
    ws->InjectKeyUp('B');
    Pump();
    EXPECT_EQ(Preview_Window(), nullptr);
    EXPECT_FALSE(PreviewRunning());
    EXPECT_EQ(tiny->GetShadeRec().GetOverlayProc(), &tinyHook);
    EXPECT_TRUE(QueueRuns());
    // The hook lives only for this pass of the loop, so the window drops it before either goes
    // away.
    tiny->GetShadeRec().SetOverlayProc(nullptr);
    delete tiny;
    Pump();
  }
}

TEST_F(InteractivePreviewTest, APressInTheViewOnlyStopsThePreview) {
  hook.at = 3;
  hook.action = [this] {
    ws->InjectButtonDown(w->GetNativeWindow(), FWPixelPoint{100, 100});
    ws->InjectButtonUp(w->GetNativeWindow(), FWPixelPoint{100, 100});
  };
  EXPECT_TRUE(w->RunPreviewFrom(8, 1, 0, 4));
  // Also guards the call to back() below, which is undefined on an empty vector.
  ASSERT_GE(hook.frames.size(), 2u);
  // One more step would have wrapped to 1, so ending on 5 shows that the press stopped the loop
  // there.
  EXPECT_EQ(hook.frames.back(), 5) << "from the frame asked for, one frame on";
  ExpectEnded();
}

TEST_F(InteractivePreviewTest, TheMenusStopEndsARunningPreviewAndASecondOneIsRefused) {
  hook.at = 1;
  hook.action = [this] {
    EXPECT_EQ(Preview_Window(), w);
    // Called while the outer RunPreview is still on the stack: the second call must return false
    // instead of nesting a loop.
    EXPECT_FALSE(w->RunPreview(8, 1, 0)) << "one preview at a time";
    // A failure here leaves only the lambda; the outer preview then runs on until the hook's own
    // frame limit stops it.
    ASSERT_NE(ViewPlayback::Get(), nullptr);
    ViewPlayback::Get()->Views_StopPlayback();
  };
  EXPECT_TRUE(w->RunPreview(8, 1, 0));
  // The stop comes at the first draw; one further draw is allowed for.
  EXPECT_LE(hook.frames.size(), 2u) << "the loop ends with the preview";
  ExpectEnded();
}

// The camera a scene evaluation moves to x = frame.
class MovingCamera : public SceneTimeServices {
 public:
  void Element_PrepareChannelsAll() override {}
  void Element_EvaluateAllPaths() override {
    if (!camera) return;
    // Starting from identity makes the placement depend on the current frame alone: at frame 3 the
    // camera is at x = 3, z = 10, whatever stood there before.
    Atlas::MatrixSetIdentity(camera->transform.m[kWorldMatrixIndex]);
    Atlas::MatrixTranslate(camera->transform.m[kWorldMatrixIndex], gProjectTime.currentFrame, 0, 10);
  }
  void Group_UpdateAttachmentsAll(std::int32_t, bool) override {}
  void Group_UpdateFromMasterAll() override {}
  void Element_EvaluateAtCurrentTime(Element*) override {}
  void Element_ReloadBones(Element*, bool) override {}
  void Hierarchy_MarkStale() override {}
  std::int32_t Element_CountAnimated() override { return 0; }
  std::int32_t Element_CountKeyed() override { return 0; }
  void Render_UseFrameRange() override {}
  Element* camera = nullptr;
};

// Records the camera window's placement for each frame drawn, and the one
// its view element has then.
class PlacementHook : public FrontLayerProc {
 public:
  // Paints outside a preview are skipped, so the list holds preview frames only. The expected
  // record is a copy of the shown one with just the camera transform replaced, so a mismatch can
  // come only from the placement.
  void Draw(FWDrawContext*, const FWRect&) override {
    if (!Preview_Window()) return;
    ViewRecord shown;
    window->GetView(0, &shown);
    Atlas::Matrix4 expected;
    Element_ViewMatrix(camera, &expected);
    ViewRecord wanted = shown;
    wanted.SetCameraTransform(expected);
    const Atlas::Matrix4 a = shown.GetInverseMatrix(), b = wanted.GetInverseMatrix();
    bool same = true;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) same = same && std::abs(a.m[r][c] - b.m[r][c]) < 1e-9;
    followed.push_back(same);
    // Stops from inside the loop, which is why the test expects exactly four entries.
    if (followed.size() == 4) window->StopPreview();
  }
  TWWindowView* window = nullptr;
  Element* camera = nullptr;
  std::vector<bool> followed;
};

// Built on ViewsTest directly, so the test sets the range and preview settings itself and undoes
// its global changes at the end.
class CameraPreviewTest : public ViewsTest {};

TEST_F(CameraPreviewTest, TheCameraWindowFollowsItsMovingCameraFrameByFrame) {
  PlainViewCamera looked;
  Element* camera = looked.camera;
  ASSERT_NE(camera, nullptr);
  MovingCamera moving;
  moving.camera = camera;
  // Has to be in place before the preview runs, so that evaluating the scene for a frame moves
  // this camera.
  SceneTime::Install(&moving);
  Time_ResetDefaults();
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 5;
  InitPreviewSettings();
  GetPreviewSettings().loop = false;
  TWWindowView* w = MakeShownView(4, 10, 10, 400, 300);
  PlacementHook hook;
  hook.window = w, hook.camera = camera;
  w->GetShadeRec().SetOverlayProc(&hook);
  Pump();
  // The window shows the camera where it is before the preview.
  moving.Element_EvaluateAllPaths();
  // The camera must be moved first; syncing before that would give the window the old placement.
  SyncCameraWindowToViewElement();
  EXPECT_TRUE(w->RunPreview(8, 1, 0));
  EXPECT_EQ(hook.followed, (std::vector<bool>{true, true, true, true}));
  // The hook and the time services are locals of this test, so the window and the global slot must
  // release them before it returns.
  w->GetShadeRec().SetOverlayProc(nullptr);
  SceneTime::Install(nullptr);
  Time_ResetDefaults();
}

}  // namespace
