// The time scrub over shown 3-D windows on the virtual clock, with held keys
// and engines that record the frame calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "animator/shell/prefs_record.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/time_scrub.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/views_slots.h"
#include "framework/window_system.h"

namespace {

// The frame call is logged before the throw, so the exception comes from the middle of a frame
// that has already begun. Without the switch it is a plain recording engine.
class ThrowingEngine : public FrameRecordingEngine {
 public:
  void BeginSceneClear() override {
    FrameRecordingEngine::BeginSceneClear();
    if (throws) throw std::runtime_error("drawer");
  }
  bool Drew() const { return !frame.empty(); }
  bool Logged(const std::string& what) const { return std::find(frame.begin(), frame.end(), what) != frame.end(); }
  bool throws = false;
};

// Three shown windows draw through engines owned by the fixture, so a test can tell from the logs
// which window a scrub step chose and what kind of picture it drew. Stale, a step and DrawnKind
// form the usual round.
class TimeScrubTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The preferences and the scrub state are global, so both are reset here and again in
    // TearDown.
    Prefs_Record().redraw = PrefsRedraw();
    InitScrubState();
    // Window list order: kinds 1, 3, 4.
    for (std::size_t i = 0; i < views.size(); ++i) {
      TWWindowView* v = views[i] = new TWWindowView(kinds[i]);
      v->MoveTo(10, 10);
      v->SetSize(320, 255);
      v->Resized();
      v->Show();
      // The window's own engine is kept and given back in TearDown. Otherwise the record would
      // delete a member of the fixture's array.
      own[i] = v->GetShadeRec().SetEngine(&engines[i]);
      ASSERT_NE(own[i], nullptr);
    }
    ws->ScriptPointer({FWPointerState{{300, 300}, false, false}});
  }
  void TearDown() override {
    // A test may leave a scrub running, even one begun inside another. ScrubEnd goes back a single
    // level, so the state is reset as well.
    ScrubEnd();
    InitScrubState();
    for (std::size_t i = 0; i < views.size(); ++i) views[i]->GetShadeRec().SetEngine(own[i]);
    Prefs_Record().redraw = PrefsRedraw();
    ws->EndPointerScript();
    ViewsTest::TearDown();
  }
  // Alt counts only at the moment of ScrubBegin, so releasing it at once does not end the scrub.
  void BeginWithAlt() {
    ws->InjectKeyDown(FWKey::kAlt);
    ScrubBegin();
    ws->InjectKeyUp(FWKey::kAlt);
  }
  // Every picture out of date and every log empty.
  void Stale() {
    for (std::size_t i = 0; i < views.size(); ++i) {
      views[i]->GetShadeRec().Invalidate();
      engines[i].frame.clear();
    }
  }
  // The kind of the one window that drew since Stale, 0 for none, -1 for more.
  std::int32_t DrawnKind() const {
    std::int32_t kind = 0;
    for (std::size_t i = 0; i < views.size(); ++i)
      if (engines[i].Drew()) kind = kind ? -1 : kinds[i];
    return kind;
  }

  static constexpr std::array<std::int32_t, 3> kinds{1, 3, 4};
  std::array<ThrowingEngine, 3> engines;
  std::array<TWWindowView*, 3> views{};
  std::array<Engine3D::TriD_Engine*, 3> own{};
};

TEST_F(TimeScrubTest, WithoutAltNoStepDrawsAnything) {
  ScrubBegin();
  EXPECT_FALSE(ScrubActive());
  Stale();
  ScrubStep();
  EXPECT_EQ(DrawnKind(), 0);
}

TEST_F(TimeScrubTest, StepsRedrawTheCameraWindowFirstThenEachWindowInTurn) {
  BeginWithAlt();
  ASSERT_TRUE(ScrubActive());
  std::vector<std::int32_t> order;
  for (int step = 0; step < 5; ++step) {
    Stale();
    ScrubStep();
    order.push_back(DrawnKind());
  }
  // The camera window, kind 4, opens the scrub. The turn then follows the list and wraps: 1, 3, 4
  // and 1 again.
  EXPECT_EQ(order, (std::vector<std::int32_t>{4, 1, 3, 4, 1}));
  // With Shift held every step is the camera window's.
  ws->InjectKeyDown(FWKey::kShift);
  for (int step = 0; step < 3; ++step) {
    Stale();
    ScrubStep();
    EXPECT_EQ(DrawnKind(), 4) << step;
  }
  ws->InjectKeyUp(FWKey::kShift);
  // A hidden window is passed over.
  views[2]->GetShadeRec().SetEngine(own[2]);
  // The fixture's engine is out of the window while it is hidden. After Show it goes back in, and
  // own[2] is set anew to whatever engine the window then held, for TearDown to return.
  views[2]->Hide();
  EXPECT_EQ(NextScrubView(nullptr), views[0]) << "no visible camera window: the first visible one";
  EXPECT_EQ(NextScrubView(views[1]), views[0]) << "wraps past the hidden one";
  views[2]->Show();
  own[2] = views[2]->GetShadeRec().SetEngine(&engines[2]);
}

TEST_F(TimeScrubTest, AStepOnAnUpToDatePictureDrawsNothingButTakesItsTurn) {
  BeginWithAlt();
  Stale();
  // Only the camera window is current and the other two stay stale. A result of 0 therefore shows
  // that the step does not pass its turn to a window that needs drawing.
  views[2]->GetShadeRec().MarkUpToDate();
  ScrubStep();
  EXPECT_EQ(DrawnKind(), 0);
  ScrubStep();
  EXPECT_EQ(DrawnKind(), 1) << "the next step goes on to the next window";
}

TEST_F(TimeScrubTest, WhileTheDelayRunsAStepDrawsTheQuickPictureThenTheCompleteOne) {
  Prefs_Record().redraw.redrawLimit = 0.5;
  BeginWithAlt();
  Stale();
  ScrubStep();
  EXPECT_TRUE(engines[2].Drew());
  // The quick picture does without the light passes and leaves the record stale, so that a later
  // step still draws the complete one.
  EXPECT_FALSE(engines[2].Logged("BeginLightPasses")) << "quick picture";
  EXPECT_FALSE(views[2]->GetShadeRec().IsUpToDate(views[2]->GetViewSet(), nullptr));
  // Carries the virtual clock past the limit of 0.5 set above.
  Ticks(30);
  Stale();
  // The camera window has just had its turn, so the next three steps go to kinds 1, 3 and 4, and
  // only the third reaches it again.
  ScrubStep();
  ScrubStep();
  ScrubStep();
  EXPECT_TRUE(engines[2].Logged("EndSceneRead saved")) << "the complete picture once the delay ran out";
  EXPECT_TRUE(views[2]->GetShadeRec().IsUpToDate(views[2]->GetViewSet(), nullptr));
}

TEST_F(TimeScrubTest, AThrowingStepLeavesTheWindowsOwnInterruptInstalled) {
  BeginWithAlt();
  Stale();
  // A step draws under an interrupt of its own. The window's must be back even when the drawing
  // throws, or the record would be left with one meant for that step alone.
  DisplayDrawInterrupt* windowOwn = views[2]->GetShadeRec().GetInterrupt();
  engines[2].throws = true;
  EXPECT_THROW(ScrubStep(), std::runtime_error);
  EXPECT_EQ(views[2]->GetShadeRec().GetInterrupt(), windowOwn);
}

TEST_F(TimeScrubTest, FinishInvalidatesEveryViewAndRefitsTheCameraImage) {
  BeginWithAlt();
  for (TWWindowView* v : views) v->GetShadeRec().MarkUpToDate();
  // Emptied first, so that a frame with any area afterwards must come from ScrubFinish.
  SetCameraImageFrame(FWRect(0, 0, 0, 0));
  ScrubFinish();
  for (TWWindowView* v : views) EXPECT_FALSE(v->GetShadeRec().IsUpToDate(v->GetViewSet(), nullptr)) << v->GetKind();
  EXPECT_FALSE(GetCameraImageFrame().IsEmpty()) << "the camera image frame is fitted again";
  // Inactive, finishing updates nothing.
  ScrubEnd();
  for (TWWindowView* v : views) v->GetShadeRec().MarkUpToDate();
  ScrubFinish();
  EXPECT_TRUE(views[0]->GetShadeRec().IsUpToDate(views[0]->GetViewSet(), nullptr));
}

TEST_F(TimeScrubTest, EndPutsBackTheStateItsBeginFound) {
  BeginWithAlt();
  ScrubEnd();
  EXPECT_FALSE(ScrubActive());
  // A time drag begun inside a running scrub, Alt released, keeps it on.
  BeginWithAlt();
  // Alt is up now, so this begin would not start a scrub by itself. It finds one running and keeps
  // it, and its ScrubEnd returns to that state, not to inactive.
  ScrubBegin();
  EXPECT_TRUE(ScrubActive());
  ScrubEnd();
  EXPECT_TRUE(ScrubActive()) << "the outer scrub goes on";
}

TEST_F(TimeScrubTest, TheTimeDragSlotRunsTheScrub) {
  // The slots give the time drag its way to the scrub. The same begin, step and end through that
  // interface must behave as the direct calls do, with the camera window drawn first.
  ViewsSlots_Install(true);
  TimeDragServices* drags = TimeDragViews::Get();
  ASSERT_NE(drags, nullptr);
  ws->InjectKeyDown(FWKey::kAlt);
  drags->ScrubBegin();
  ws->InjectKeyUp(FWKey::kAlt);
  Stale();
  drags->ScrubStep();
  EXPECT_EQ(DrawnKind(), 4);
  drags->ScrubEnd();
  EXPECT_FALSE(ScrubActive());
}

}  // namespace
