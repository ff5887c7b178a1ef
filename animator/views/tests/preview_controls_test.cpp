// The preview's own strip: its buttons and frame slider replace the normal
// controls while an interactive preview runs, and drive its frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/handoff/preview_settings.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/cursor_idlers.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_preview.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/idle.h"
#include "framework/view.h"

namespace {

// Records the frames drawn (a paint may draw the same frame again) and runs
// the action given for the n-th new frame.
class FrameScript : public FrontLayerProc {
 public:
  // A draw counts as new when its frame differs from the last one recorded, so going back to an
  // earlier frame counts again: draws of 1, 2, 2, 3, 2 record 1, 2, 3, 2, and the last of them
  // runs actions[4]. The action runs inside the draw, after its frame is recorded.
  void Draw(FWDrawContext*, const FWRect&) override {
    const std::int32_t frame = gProjectTime.currentFrame;
    if (!frames.empty() && frames.back() == frame) return;
    frames.push_back(frame);
    if (auto it = actions.find(int(frames.size())); it != actions.end()) it->second();
    // A preview that keeps drawing new frames is stopped at the 41st, so a script that fails to
    // end it still lets RunPreview return.
    if (frames.size() > 40 && Preview_Window()) Preview_Window()->StopPreview();
  }
  std::vector<std::int32_t> frames;
  std::map<int, std::function<void()>> actions;
};

class PreviewControlsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    w = MakeShownView(3, 10, 10, 400, 300);
    Time_ResetDefaults();
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = 1;
    gProjectTime.rangeLast = 5;
    // The offset makes a slider number differ from the frame it names: range 1 to 5 reads 2 to 6.
    gProjectTime.frameNumberOffset = 1;
    InitPreviewSettings();
    GetPreviewSettings().loop = false;
    GetPreviewRendererSettings() = PreviewRendererSettings{};
    w->GetShadeRec().SetOverlayProc(&script);
    Pump();
    TakeChanges();
  }
  void TearDown() override {
    // The preview ends while its overlay is still in place; then the pointer to script is taken
    // out, because script goes with the fixture.
    EndPreviewInAllViews();
    w->GetShadeRec().SetOverlayProc(nullptr);
    Time_ResetDefaults();
    ViewsTest::TearDown();
  }
  // A click in the middle of a control, as the window system delivers it.
  void Click(std::int32_t id) {
    FWView* control = w->FindControl(id);
    // A failed ASSERT leaves Click but not the test, which then runs on without the click.
    ASSERT_NE(control, nullptr) << id;
    const FWRect r = control->GetFrame();
    // The middle is worked out in the window's own coordinates, then taken to global ones and to
    // pixels of the native window, where the button events are injected.
    FWPoint p;
    p.Set((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    w->LocalToGlobal(p);
    const FWPixelPoint at = ws->MapPoint(ws->MainWindow(), w->GetNativeWindow(), FWPixelPoint{p.h, p.v});
    ws->InjectButtonDown(w->GetNativeWindow(), at);
    ws->InjectButtonUp(w->GetNativeWindow(), at);
  }
  // Null while no strip is up, or if the control is of another class; the actions that use the
  // result unchecked run during a preview.
  FWJogController* Slider() { return dynamic_cast<FWJogController*>(w->FindControl(10000)); }
  TWWindowView* w = nullptr;
  FrameScript script;
};

TEST_F(PreviewControlsTest, ThePreviewStripReplacesTheNormalControlsOnlyWhileThePreviewRuns) {
  // An ASSERT inside the action returns from the lambda alone, so this flag, set on its last line,
  // shows that all the checks were reached.
  bool checked = false;
  script.actions[1] = [&] {
    const FWRect content = w->GetContentRect();
    // The ids from left to right, 14 wide each: 10003 is at index 3 and spans 42 to 56 from the
    // left edge. Five buttons take 70, where the slider starts.
    const std::int32_t order[] = {10004, 10002, 10001, 10003, 10005};
    for (int i = 0; i < 5; ++i) {
      FWView* button = w->FindControl(order[i]);
      ASSERT_NE(button, nullptr) << order[i];
      EXPECT_EQ(button->GetFrame(), FWRect(content.left + 14 * i, content.bottom - 14, content.left + 14 * (i + 1),
                                           content.bottom))
          << order[i];
    }
    for (std::int32_t id : {10002, 10004, 10005}) {
      auto* button = dynamic_cast<FWIconPushButton*>(w->FindControl(id));
      ASSERT_NE(button, nullptr);
      EXPECT_NE(button->ShownImage(), nullptr) << id << " has its icon";
    }
    FWJogController* slider = Slider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetFrame(), FWRect(content.left + 70, content.bottom - 16, content.right - 16, content.bottom));
    EXPECT_EQ(slider->GetMinimum(), 2) << "frames shown with the display offset";
    EXPECT_EQ(slider->GetMaximum(), 6);
    for (std::int32_t id = 1; id <= 10; ++id)
      if (FWView* normal = w->FindControl(id)) EXPECT_FALSE(normal->IsVisible()) << id;
    w->EnablePreviewControls(false);
    EXPECT_TRUE(w->FindControl(10003)->IsDisabled());
    w->EnablePreviewControls(true);
    EXPECT_FALSE(w->FindControl(10003)->IsDisabled());
    checked = true;
  };
  // The first tick shows the frame it stepped to, with the offset; the next
  // show waits a second.
  std::int32_t shown2 = 0, shown4 = 0;
  // Frame 2 plus the offset is 3. Frame 4 would read 5, but the slider still says 3 there, as long
  // as frames 2 to 4 go by within the second.
  script.actions[2] = [&] { shown2 = Slider()->GetValue(); };
  script.actions[4] = [&] {
    shown4 = Slider()->GetValue();
    w->StopPreview();
  };
  ASSERT_TRUE(w->RunPreview(8, 1, 0));
  EXPECT_TRUE(checked);
  EXPECT_EQ(shown2, 3);
  EXPECT_EQ(shown4, 3);
  for (std::int32_t id = 10000; id <= 10005; ++id) EXPECT_EQ(w->FindControl(id), nullptr) << id;
  for (std::int32_t id = 1; id <= 10; ++id)
    if (FWView* normal = w->FindControl(id)) EXPECT_TRUE(normal->IsVisible()) << id;
}

// The actions form a chain: each click or slider hit draws a new frame, and that draw runs the
// next action. A step that draws nothing new would therefore leave the later actions, and the key
// that ends the preview, waiting.
TEST_F(PreviewControlsTest, TheButtonsPauseStepAndJumpAndTheSliderShowsTheFrameItNames) {
  // Paused on frame 2, one step on, then back, to the last, to the first;
  // the slider's 4 is frame 3 with the offset of 1.
  script.actions[2] = [&] { Click(10001), Click(10003); };
  script.actions[3] = [&] { Click(10002); };
  script.actions[4] = [&] { Click(10005); };
  script.actions[5] = [&] { Click(10004); };
  script.actions[6] = [&] {
    Slider()->SetValueNoDraw(4);
    w->HandleControlHit(Slider(), nullptr);
  };
  script.actions[7] = [&] { ws->InjectKeyDown('A'); };
  ASSERT_TRUE(w->RunPreview(8, 1, 0));
  EXPECT_EQ(script.frames, (std::vector<std::int32_t>{1, 2, 3, 2, 5, 1, 3}));
  EXPECT_EQ(Preview_Window(), nullptr);
}

TEST_F(PreviewControlsTest, DraggingTheSliderDrawsItsFramesWithThePreviewTimerHeld) {
  std::int32_t interval = 0;
  bool timerHeld = false, timerBack = false;
  // The phase number travels through the event pointer, as the address of p, which is valid just
  // for the call. The drag below sends 0 to begin, 1 for each move and 2 to end.
  const auto phase = [&](std::int32_t p) { w->DoControlTracking(Slider(), reinterpret_cast<FWEvent*>(&p)); };
  // Paused after frame 2 (the click steps back to it); the drag then runs
  // from an idle tick of the loop.
  struct Drag : FWIdleTimer {
    std::function<void()> run;
    // The timer is stopped before run, so it is already out of the idle list while the drag draws.
    void Fire() override {
      FWIdleTimer::Stop(this);
      run();
    }
  } drag;
  // With the offset of 1, slider values 5 and 3 name frames 4 and 2, which follow the 1 and 2
  // already played. Frame 2 is recorded a second time because 4 came between.
  drag.run = [&] {
    interval = w->GetDrawInterrupt().interval;
    phase(0);
    timerHeld = w->GetDrawInterrupt().interval == 600;
    Slider()->SetValueNoDraw(5);
    phase(1);
    Slider()->SetValueNoDraw(3);
    phase(1);
    phase(2);
    timerBack = w->GetDrawInterrupt().interval == interval;
    ws->InjectKeyDown('A');
  };
  // This action runs inside a draw. The drag is put off to a timer so that its own draws don't
  // nest in this one.
  script.actions[2] = [&] {
    Click(10001);  // paused, so only the drag draws
    FWIdleTimer::StartOnce(&drag, 200);
  };
  ASSERT_TRUE(w->RunPreview(8, 1, 0));
  EXPECT_TRUE(timerHeld) << "the interrupt waits 600 ticks while the button is held";
  EXPECT_TRUE(timerBack);
  EXPECT_EQ(script.frames, (std::vector<std::int32_t>{1, 2, 4, 2})) << "each frame the slider passes, by its name";
}

TEST_F(PreviewControlsTest, AFrameThatThrowsEndsThePreviewWithItsAlertAndTheWindowRestored) {
  // The exception leaves through the overlay's Draw in the middle of the run; RunPreview has to
  // turn it into a false result and one alert rather than let it reach the test.
  script.actions[2] = [] { throw std::runtime_error("a frame failed"); };
  EXPECT_FALSE(w->RunPreview(8, 1, 0));
  EXPECT_EQ(Preview_Window(), nullptr);
  EXPECT_FALSE(PreviewRunning());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].find("preview could not be played"), std::string::npos) << alerts.alerts[0];
  for (std::int32_t id = 10000; id <= 10005; ++id) EXPECT_EQ(w->FindControl(id), nullptr) << id;
  EXPECT_TRUE(w->FindControl(2)->IsVisible());
  EXPECT_EQ(w->GetShadeRec().GetOverlayProc(), &script);
}

// The offset and the shading mode come from the project and preferences.
TEST_F(PreviewControlsTest, DamagedOffsetsAndShadingModesPlayWithoutOverflow) {
  // Frame 1 plus this offset is exactly the largest 32-bit number, and frames 2 to 5 would pass
  // it. Both ends of the slider then meet at that number, which is why the minimum may equal the
  // maximum.
  gProjectTime.frameNumberOffset = std::numeric_limits<std::int32_t>::max() - 1;
  std::int32_t minimum = 0, maximum = 0;
  script.actions[2] = [&] {
    minimum = Slider()->GetMinimum(), maximum = Slider()->GetMaximum();
    w->StopPreview();
  };
  // The first argument is the shading mode, here far from the 8 that the other tests pass.
  EXPECT_TRUE(w->RunPreview(40000, 1, 0));
  EXPECT_LE(minimum, maximum);
  EXPECT_EQ(maximum, std::numeric_limits<std::int32_t>::max()) << "held at the largest number";
}

}  // namespace
