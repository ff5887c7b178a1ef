// Redraw jobs of a shown 3-D window on the virtual clock, with a scripted
// pointer and keys and an engine that records the frame calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "animator/files/grid_display_services.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/object_list.h"
#include "animator/shell/prefs_record.h"
#include "animator/plugin_host/plugin_update_services.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_drags.h"
#include "animator/views/view_redraw_job.h"
#include "animator/scene/view_redraw_job_services.h"
#include "animator/views/views_slots.h"
#include "framework/window_system.h"

namespace {

// Runs a hook as each frame is cleared: the clock moves on as if the frame
// took time, or the drawing throws.
class HookedEngine : public FrameRecordingEngine {
 public:
  // The call is recorded before the hook runs, so a hook that throws still leaves this clear in
  // the log, and a hook that moves the clock does so after the frame has begun.
  void BeginSceneClear() override {
    FrameRecordingEngine::BeginSceneClear();
    if (onClear) onClear();
  }
  // Matches a whole entry, not a part of one, and looks only at what was recorded since the frame
  // log was last cleared.
  bool Logged(const std::string& what) const { return std::find(frame.begin(), frame.end(), what) != frame.end(); }
  std::function<void()> onClear;
};

// A grid that is switched on, installed by the fixture for every test that uses the window.
class ShownGrid : public GridDisplayServices {
 public:
  GridDisplaySettings GetGridDisplaySettings() override {
    GridDisplaySettings s;
    s.shown = true;
    s.lines = 10;
    s.extent = 10;
    return s;
  }
};

// The two pointer states differ only in x, by 10, so a stop after switching from one to the other
// comes from the movement alone.
FWPointerState Still() { return FWPointerState{{300, 300}, false, false}; }
FWPointerState Moved() { return FWPointerState{{310, 300}, false, false}; }

// Shows one window of kind 1 with the recording engine in place of its own. A job made with kind 1
// therefore finds this view, and whatever it draws can be read from the engine's log.
class RedrawJobTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The preferences record outlives a test, so the redraw part is reset here and again in
    // TearDown; otherwise a delay set by one test would change when the next one's first picture
    // is drawn.
    Prefs_Record().redraw = PrefsRedraw();
    GridDisplay::Install(&grid);
    view = new TWWindowView(1);
    view->MoveTo(10, 10);
    view->SetSize(320, 255);
    view->Resized();
    view->Show();
    // SetEngine hands back the engine it replaces. It is kept because TearDown has to reinstall
    // it.
    own = view->GetShadeRec().SetEngine(&engine);
    ASSERT_NE(own, nullptr);
    ws->ScriptPointer({Still()});
  }
  void TearDown() override {
    // The recording engine is a member of this fixture, so the window gets its own engine back
    // before the base class tears down and before the member is destroyed.
    view->GetShadeRec().SetEngine(own);
    GridDisplay::Install(nullptr);
    Prefs_Record().redraw = PrefsRedraw();
    ws->EndPointerScript();
    ViewsTest::TearDown();
  }
  // The frame calls since the last look.
  HookedEngine& Fresh() {
    // Returns the same engine, emptied, so a check can be chained on the call; the hook stays set.
    engine.frame.clear();
    return engine;
  }
  // Each frame takes 13 ticks: past the 12 of the interrupt's first poll.
  void SlowFrames() {
    engine.onClear = [this] { Ticks(13); };
  }

  ShownGrid grid;
  HookedEngine engine;
  Engine3D::TriD_Engine* own = nullptr;
  TWWindowView* view = nullptr;
};

TEST_F(RedrawJobTest, TheInteractiveInterruptsStopForTheirOwnSignals) {
  struct Case {
    const char* what;
    bool scrub;
    bool arrow;
    FWPointerState then;
    int wait;
    std::int32_t limit;
    bool stops;
  };
  for (const Case& c : {
           Case{"draw: still", false, false, Still(), 0, 0, false},
           Case{"draw: arrow held", false, true, Still(), 0, 0, true},
           Case{"draw: mouse moved", false, false, Moved(), 0, 0, true},
           Case{"scrub: arrow held is ignored", true, true, Still(), 30, 0, false},
           Case{"scrub: moved, looked at only after 20 ticks", true, false, Moved(), 19, 0, false},
           Case{"scrub: moved, 20 ticks on", true, false, Moved(), 20, 0, true},
           Case{"scrub: still, 19 ticks of a 20-tick limit", true, false, Still(), 19, 20, false},
           Case{"scrub: still, at a 20-tick limit", true, false, Still(), 20, 20, true},
       }) {
    // The pointer is back at rest before the interrupts are built and restarted, so each case
    // measures movement from the same starting point and not from where the previous case left it.
    ws->ScriptPointer({Still()});
    TWInteractiveDrawInterrupt draw;
    TWInteractiveScrubInterrupt scrub;
    // Both interrupts exist in every case; the reference picks one through the base class, so the
    // same lines below exercise either.
    DisplayDrawInterrupt& interrupt = c.scrub ? static_cast<DisplayDrawInterrupt&>(scrub) : draw;
    // A limit of 0 means no time limit: the scrub case that waits 30 ticks with limit 0 does not
    // stop, while a still pointer with limit 20 stops at tick 20 but not at 19.
    interrupt.RestartWithLimit(c.limit);
    // The new pointer state is scripted only after the restart, so it counts as a change since the
    // interrupt began.
    ws->ScriptPointer({c.then});
    if (c.arrow) ws->InjectKeyDown(FWKey::kLeft);
    Ticks(c.wait);
    EXPECT_EQ(interrupt.ShouldInterrupt(), c.stops) << c.what;
    // The key is released again, or the following cases would see it held as well.
    if (c.arrow) ws->InjectKeyUp(FWKey::kLeft);
  }
}

TEST_F(RedrawJobTest, TheJobsInterruptChecksOnThePreferencesInterval) {
  // Seconds become ticks at 60 to the second: 0.2 * 60 = 12 and 0.5 * 60 = 30.
  for (auto [seconds, ticks] : {std::pair{0.2, 12}, std::pair{0.5, 30}, std::pair{0.0, 0}}) {
    Prefs_Record().redraw.interruptTime = seconds;
    // A new interrupt is built on each pass because the interval is taken from the preference when
    // the interrupt is made.
    EXPECT_EQ(TWInteractiveDrawInterrupt().interval, ticks) << seconds;
  }
  // The preference is 0.0 at this point, so the scrub interval of 10 does not come from it.
  EXPECT_EQ(TWInteractiveScrubInterrupt().interval, 10);
  EXPECT_EQ(RedrawSecondsToTicks(std::nan("")), 0) << "a damaged preference gives no delay";
  // The result is capped at 1000000 ticks; 1e300 seconds would not fit an integer.
  EXPECT_EQ(RedrawSecondsToTicks(1e300), 1000000);
}

TEST_F(RedrawJobTest, AStepAnswersNothingFinishedOrInterrupted) {
  ViewRedrawJob job(1, false);
  // No delay: the first start draws a shaded step at once.
  EXPECT_EQ(job.Start(nullptr), kRedrawFinished);
  EXPECT_TRUE(engine.Logged("BeginLightPasses"));
  EXPECT_TRUE(engine.Logged("EndScene")) << "a step leaves the picture for the complete redraw";
  // Nothing changed since: still out of date, so the step draws again;
  // an up to date picture draws nothing.
  view->GetShadeRec().MarkUpToDate();
  // kRedrawNothing here means the picture was current, so the log checked next must stay empty
  // too.
  EXPECT_EQ(job.Continue(), kRedrawNothing);
  EXPECT_TRUE(Fresh().frame.empty());
  // An arrow key held while a slow frame draws stops the step at its poll.
  view->GetShadeRec().Invalidate();
  SlowFrames();
  // The key goes down before the step starts, yet the step is stopped only at a poll. The 13 ticks
  // each frame takes are what make that poll fall due.
  ws->InjectKeyDown(FWKey::kRight);
  EXPECT_EQ(job.Continue(), kRedrawInterrupted);
  ws->InjectKeyUp(FWKey::kRight);
  // The frames are still slow, so the poll still takes place; with no key held it finds no reason
  // to stop.
  EXPECT_EQ(job.Continue(), kRedrawFinished) << "the key released, the next step goes through";
}

TEST_F(RedrawJobTest, WithADelayTheFirstStartDrawsTheQuickPictureAndShadedStepsWait) {
  // Set before the job is made. Half a second is 30 ticks, which is why the step after 29 ticks
  // draws nothing and the one after a further tick draws.
  Prefs_Record().redraw.redrawLimit = 0.5;
  ViewRedrawJob job(1, false);
  EXPECT_EQ(job.Start(nullptr), kRedrawFinished);
  EXPECT_FALSE(engine.Logged("BeginLightPasses")) << "the quick picture has no light passes";
  EXPECT_TRUE(engine.Logged("EndScene"));
  // Clears the quick picture's calls, so that the shaded step's are the only ones the checks below
  // can find.
  Fresh();
  Ticks(29);
  EXPECT_EQ(job.Continue(), kRedrawNothing);
  EXPECT_TRUE(engine.frame.empty());
  Ticks(1);
  EXPECT_EQ(job.Continue(), kRedrawFinished);
  EXPECT_TRUE(engine.Logged("BeginLightPasses"));
}

TEST_F(RedrawJobTest, TheJobOwnsTheInterruptUntilFinishRestoresTheWindow) {
  WShadeRec& record = view->GetShadeRec();
  DisplayDrawInterrupt* windowOwn = record.GetInterrupt();
  // Mode 5 is in place before the job is made, so it is the mode to come back; the 2 set below
  // stands for a change during the steps.
  view->GetViewSet().SetShadeMode(5);
  {
    ViewRedrawJob job(1, true);
    EXPECT_NE(record.GetInterrupt(), windowOwn);
    EXPECT_EQ(RunningRedrawJobFor(view), &job);
    view->GetViewSet().SetShadeMode(2);
    job.Finish();
    EXPECT_EQ(record.GetInterrupt(), windowOwn);
    EXPECT_EQ(view->GetViewSet().GetShadeMode(), 5) << "the mode a stepped job changed comes back";
    EXPECT_EQ(RunningRedrawJobFor(view), nullptr);
    EXPECT_FALSE(record.IsUpToDate(view->GetViewSet(), nullptr)) << "the normal update draws the final picture";
  }
  // The job has now been destroyed as well as finished: the destructor after an explicit Finish
  // must leave the window's interrupt alone.
  EXPECT_EQ(record.GetInterrupt(), windowOwn);
}

// A rotation in the camera window runs two jobs of that window and ends them
// in the order they began.
TEST_F(RedrawJobTest, TwoJobsOfOneWindowFinishedInEitherOrderLeaveItsOwnInterrupt) {
  WShadeRec& record = view->GetShadeRec();
  DisplayDrawInterrupt* windowOwn = record.GetInterrupt();
  // Simply saving the interrupt found and putting it back would work only for last begun, first
  // ended. With the first job ended first, the second would later restore the first job's
  // interrupt, which is deleted by then. Both orders are therefore run.
  for (bool firstFirst : {true, false}) {
    auto* first = new ViewRedrawJob(1, false);
    auto* second = new ViewRedrawJob(1, false);
    ViewRedrawJob* early = firstFirst ? first : second;
    ViewRedrawJob* late = firstFirst ? second : first;
    early->Finish();
    // Deleted at once, while the other job still runs, so nothing the window keeps may refer to
    // this job any longer.
    delete early;
    EXPECT_NE(record.GetInterrupt(), windowOwn) << "the other job still runs; first first " << firstFirst;
    late->Finish();
    delete late;
    EXPECT_EQ(record.GetInterrupt(), windowOwn) << "first first " << firstFirst;
  }
}

// A drag that throws leaves its job without Finish: the window must not keep
// the job's interrupt, nor a quick picture's null one.
TEST_F(RedrawJobTest, AThrowingDrawingLeavesTheWindowsOwnInterruptInstalled) {
  WShadeRec& record = view->GetShadeRec();
  DisplayDrawInterrupt* windowOwn = record.GetInterrupt();
  engine.onClear = [] { throw std::runtime_error("drawer"); };
  // The job lives inside the braces, so the exception destroys it on the way out, and its
  // destructor is what has to restore the window.
  EXPECT_THROW(
      {
        ViewRedrawJob job(1, false);
        job.Start(nullptr);
      },
      std::runtime_error);
  EXPECT_EQ(record.GetInterrupt(), windowOwn);
  EXPECT_TRUE(RunningRedrawJobs().empty());
  // With a delay set, the final drawing below takes the quick picture's path; the hook still
  // throws as the frame is cleared.
  Prefs_Record().redraw.redrawLimit = 0.5;
  ViewRedrawJob job(1, false);
  // Read after the job is made, so this is the job's interrupt and not the window's own.
  DisplayDrawInterrupt* jobs = record.GetInterrupt();
  EXPECT_THROW(job.DrawFinal(), std::runtime_error);
  EXPECT_EQ(record.GetInterrupt(), jobs) << "the quick picture puts the job's interrupt back";
}

TEST_F(RedrawJobTest, AJobForAWindowKindWithoutAViewDrawsNothing) {
  // No window of these kinds is open here. The job then reports kind 0 whatever it was asked for,
  // each drawing call answers kRedrawNothing, and Finish is still allowed.
  for (std::int32_t kind : {0, 2, 101}) {
    ViewRedrawJob job(kind, true);
    EXPECT_EQ(job.GetWindowKind(), 0) << kind;
    EXPECT_EQ(job.Start(nullptr), kRedrawNothing) << kind;
    EXPECT_EQ(job.Continue(), kRedrawNothing) << kind;
    EXPECT_EQ(job.DrawFinal(), kRedrawNothing) << kind;
    job.Finish();
  }
  EXPECT_TRUE(engine.frame.empty());
  EXPECT_TRUE(RunningRedrawJobs().empty());
}

TEST_F(RedrawJobTest, AHiddenWindowsStepsDrawNothing) {
  ViewRedrawJob job(1, false);
  Fresh();
  // The window's own engine is back while it is hidden and shown, so nothing those two calls draw
  // lands in the recording.
  view->GetShadeRec().SetEngine(own);
  view->Hide();
  EXPECT_EQ(job.Continue(), kRedrawNothing);
  EXPECT_EQ(job.DrawFinal(), kRedrawNothing);
  view->Show();
  // The returned engine is stored again, since TearDown reinstalls whatever `own` holds.
  own = view->GetShadeRec().SetEngine(&engine);
  EXPECT_TRUE(engine.frame.empty());
}

// The program ending in the middle of a drag destroys the windows before
// the drag's job: the job is left without a view and touches no freed one.
TEST_F(RedrawJobTest, AJobWhoseWindowIsDestroyedDrawsNothingAndEndsWithoutIt) {
  TWWindowView* doomed = MakeShownView(2, 400, 10, 200, 200);
  auto job = std::make_unique<ViewRedrawJob>(2, true);
  ASSERT_EQ(job->GetView(), doomed);
  // Destroyed while the job is still running; from here on the job must answer as one that never
  // had a view.
  delete doomed;
  EXPECT_EQ(job->GetView(), nullptr);
  EXPECT_EQ(job->GetWindowKind(), 0);
  EXPECT_EQ(job->Continue(), kRedrawNothing);
  EXPECT_EQ(job->Restart(), kRedrawNothing);
  // The destructor finishes a running job, so it too has to cope with the missing view and still
  // take the job off the running list.
  job.reset();
  EXPECT_TRUE(RunningRedrawJobs().empty());
}

TEST_F(RedrawJobTest, AStoredStepDrawsThroughTheBackingStoreAndAnswersNothing) {
  engine.backingStore = true;
  ViewRedrawJob job(1, false);
  // The answer is kRedrawNothing although frame calls were made, so a caller can't read that value
  // as proof that the engine was untouched.
  EXPECT_EQ(job.Continue(), kRedrawNothing);
  EXPECT_TRUE(engine.Logged("SaveBackingStore"));
  EXPECT_TRUE(engine.Logged("EndSceneRead saved"));
}

// The element drags start, step and finish a job of the dragging window
// through the drag slot; the window then draws through the job.
TEST_F(RedrawJobTest, ADragsRedrawRunsAJobOfItsWindow) {
  ViewDrags_Install(true);
  DragViewServices* drags = DragViews::Get();
  ASSERT_NE(drags, nullptr);
  DisplayDrawInterrupt* windowOwn = view->GetShadeRec().GetInterrupt();
  ViewRedrawJob* job = drags->DragView_StartRedraw(view);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetWindowKind(), 1);
  EXPECT_TRUE(engine.Logged("BeginLightPasses"));
  // With the record marked current, the drawing below can come only from the `true` that reports a
  // change.
  view->GetShadeRec().MarkUpToDate();
  Fresh();
  drags->DragView_Redraw(view, true);
  EXPECT_TRUE(engine.Logged("EndScene")) << "a moving step draws a job's step, not the complete frame";
  EXPECT_FALSE(engine.Logged("EndSceneRead saved"));
  // Ends the job through the slot, as a drag does; the pointer is not used after this.
  drags->RedrawJob_Finish(job);
  EXPECT_EQ(view->GetShadeRec().GetInterrupt(), windowOwn);
  EXPECT_TRUE(RunningRedrawJobs().empty());
  // Without a view there is no job, so callers have to expect null.
  EXPECT_EQ(drags->DragView_StartRedraw(nullptr), nullptr);
  ViewDrags_Install(false);
}

TEST_F(RedrawJobTest, AMovingDragStepRedrawsTheCameraWindowsJobToo) {
  auto* camera = new TWWindowView(4);
  camera->MoveTo(400, 10);
  camera->SetSize(320, 255);
  camera->Resized();
  camera->Show();
  HookedEngine cameraEngine;
  Engine3D::TriD_Engine* cameraOwn = camera->GetShadeRec().SetEngine(&cameraEngine);
  ViewDrags_Install(true);
  ViewsSlots_Install(true);
  DragViewServices* drags = DragViews::Get();
  ViewRedrawJob* own = drags->DragView_StartRedraw(view);
  ViewRedrawJob* follow = ViewRedrawJobs::Get()->ViewRedrawJob_Start(4, {});
  // Both windows are marked current, so a frame in the camera's log can come only from the redraw
  // calls that follow.
  view->GetShadeRec().MarkUpToDate();
  camera->GetShadeRec().MarkUpToDate();
  cameraEngine.frame.clear();
  drags->DragView_Redraw(view, false);
  EXPECT_TRUE(cameraEngine.frame.empty()) << "a poll without a change draws nothing";
  drags->DragView_Redraw(view, true);
  EXPECT_TRUE(cameraEngine.Logged("BeginLightPasses")) << "the camera window follows the change";
  // A loop that restarts its own jobs (and may hold the camera window's
  // back) has only the others restarted by the poll; its restart draws.
  camera->GetShadeRec().MarkUpToDate();
  cameraEngine.frame.clear();
  ViewRedrawJob* const both[2] = {own, follow};
  // Jobs in the array are left out of the poll. Both are listed, so even a reported change draws
  // nothing in the camera window.
  drags->DragView_RedrawBeside(view, true, both);
  EXPECT_TRUE(cameraEngine.frame.empty()) << "the loop decides when the camera window's job draws";
  EXPECT_NE(drags->RedrawJob_Restart(follow), kRedrawNothing);
  EXPECT_TRUE(cameraEngine.Logged("BeginLightPasses")) << "a restart draws the changed picture";
  drags->RedrawJob_Finish(follow);
  drags->RedrawJob_Finish(own);
  // The camera's recording engine is a local of this test, so the window must let go of it before
  // the test returns.
  camera->GetShadeRec().SetEngine(cameraOwn);
  ViewDrags_Install(false);
}

namespace {

// Logs the notice passes a drag asks of the plug-in host.
class NoticePassLog final : public PlugInUpdateServices {
 public:
  void PlugInBeginTimePass() override { calls.push_back("time"); }
  // A missing record is logged as frame -1, which keeps it apart from a pass for frame 0.
  void PlugInBeginTimeRecordPass(const ChannelTiming* time) override {
    calls.push_back("time record " + std::to_string(time ? time->frame : -1));
  }
  void PlugInDeliverTimePass() override { calls.push_back("deliver time"); }
  void PlugInDeliverAll() override { calls.push_back("all"); }
  void PlugInDeliverQueued() override { calls.push_back("queued"); }
  void PlugInDeliverSelection() override { calls.push_back("selection"); }
  void PlugInBeginDragPass(std::int32_t viewIndex) override { calls.push_back("drag " + std::to_string(viewIndex)); }
  void PlugInDeliverDuringSolve() override { calls.push_back("solve"); }
  void PlugInEndPass() override { calls.push_back("end"); }
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(RedrawJobTest, AnElementDragIsAPlugInDragPassWhoseSolvesDeliverInsideIt) {
  NoticePassLog log;
  PlugInUpdates::Install(&log);
  ViewDrags_Install(true);
  DragViewServices* drags = DragViews::Get();
  drags->PlugIn_BeginInteractive(view);
  drags->Drag_ApplyToList({});
  drags->Drag_ApplyToList({});
  drags->PlugIn_EndInteractive();
  // The whole list is compared, so an extra or misplaced pass fails as well: one drag pass opens,
  // each of the two list applications delivers once inside it, and one end closes it.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"drag " + std::to_string(view->GetKind()), "solve", "solve", "end"}));
  ViewDrags_Install(false);
  PlugInUpdates::Install(nullptr);
}

TEST_F(RedrawJobTest, TheRedrawJobSlotStartsAJobForTheListsElements) {
  ViewsSlots_Install(true);
  ViewRedrawJobServices* jobs = ViewRedrawJobs::Get();
  ASSERT_NE(jobs, nullptr);
  ViewRedrawJob* job = jobs->ViewRedrawJob_Start(1, {});
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE(engine.Logged("BeginLightPasses")) << "started at once";
  delete job;
  EXPECT_TRUE(RunningRedrawJobs().empty()) << "deleting an unfinished job finishes it";
}

// A job the slots make and start is theirs until it is handed over: a
// drawing that throws in its first step must not leave it running.
TEST_F(RedrawJobTest, AJobWhoseFirstStepThrowsIsNotLeftRunning) {
  ViewsSlots_Install(true);
  ViewDrags_Install(true);
  WShadeRec& record = view->GetShadeRec();
  DisplayDrawInterrupt* windowOwn = record.GetInterrupt();
  engine.onClear = [] { throw std::runtime_error("drawer"); };
  struct Case {
    const char* what;
    std::function<ViewRedrawJob*()> start;
  };
  // Three ways to get a started job, all drawing their first step before they return.
  for (const Case& c : {
           Case{"drag slot", [&] { return DragViews::Get()->DragView_StartRedraw(view); }},
           Case{"job slot, list", [] { return ViewRedrawJobs::Get()->ViewRedrawJob_Start(1, {}); }},
           Case{"job slot, element", [] { return ViewRedrawJobs::Get()->ViewRedrawJob_StartFor(1, nullptr); }},
       }) {
    // The exception means no pointer reaches the caller, who therefore can't finish the job; the
    // slot has to do it before the exception leaves.
    EXPECT_THROW(c.start(), std::runtime_error) << c.what;
    EXPECT_EQ(record.GetInterrupt(), windowOwn) << c.what;
    EXPECT_TRUE(RunningRedrawJobs().empty()) << c.what;
  }
  ViewDrags_Install(false);
}

// Opens no window, so the jobs below are looked at only for the draw list they build from the
// scene's elements.
class RedrawJobListTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
  }
  void TearDown() override {
    SceneTest::TearDown();
    // Comes after the scene is torn down, so that an order built from this test's elements is not
    // carried into the next.
    HierarchyOrder_Invalidate();
  }
};

// TopIndex is the index of the last entry, not a count, hence the inclusive loop.
std::vector<Atlas::ValueStack::Value> Values(const Atlas::ValueStack& stack) {
  std::vector<Atlas::ValueStack::Value> out;
  for (std::int32_t i = 0; i <= stack.TopIndex(); ++i) out.push_back(stack.At(i));
  return out;
}

TEST_F(RedrawJobListTest, TheDrawListHoldsEachElementOnceThenTheGridEntry) {
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  {
    // Forces the element order to be built again with the two groups just added.
    HierarchyOrder_Invalidate();
    ViewRedrawJob job(1, DependencyList{{a, nullptr, 0}}, false);
    EXPECT_EQ(Values(job.DrawList()), (std::vector{reinterpret_cast<Atlas::ValueStack::Value>(a)}))
        << "no scene-wide element: no grid entry";
  }
  // The scene's element order has no scene-wide entry here.
  const auto va = reinterpret_cast<Atlas::ValueStack::Value>(a), vb = reinterpret_cast<Atlas::ValueStack::Value>(b);
  // The element `a` is listed twice but kept once, at its first place, so three list entries give
  // two values.
  ViewRedrawJob job(1, DependencyList{{a, nullptr, 0}, {b, a, 1}, {a, nullptr, 0}}, false);
  EXPECT_EQ(Values(job.DrawList()), (std::vector{va, vb}));
  Element minimal{};
  ObjectNodeInit(&minimal, 11, kStorageMinimal);
  job.AddElement(a);
  // Refused for its minimal storage, although it is not in the list yet; `a` is refused as already
  // known, and null is ignored.
  job.AddElement(&minimal);
  job.AddElement(nullptr);
  EXPECT_EQ(Values(job.DrawList()), (std::vector{va, vb})) << "known and minimal elements are not added";
  job.AddElement(Add(kKindGroup));
  // Index 2 is the third entry: a, b and the group just added.
  EXPECT_EQ(job.DrawList().TopIndex(), 2) << "a new element is";
  ViewRedrawJob one(1, b, false);
  ASSERT_GE(one.DrawList().TopIndex(), 0);
  EXPECT_EQ(one.DrawList().At(0), vb) << "the element leads its dependants";
  // Finishing also empties the draw list, so a finished job holds no element pointers.
  job.Finish();
  EXPECT_TRUE(job.DrawList().IsEmpty());
}

}  // namespace

namespace {

// The scene pass draws from the scene's element order: once every element is
// deleted (a project closed), the order must not hold a freed one.
bool Holds(const ElementStack& stack, const Element* e) {
  for (std::int32_t i = 0; i <= IntStack_TopIndex(stack); ++i)
    if (IntStack_At(stack, i) == e) return true;
  return false;
}

TEST_F(RedrawJobListTest, DeletingEveryElementLeavesNoneInTheDrawingOrder) {
  Element* group = Add(kKindGroup);
  Add(kKindGroup);
  HierarchyOrder_Invalidate();
  // Asking for the order here makes sure it is built and holds the group. An order never built
  // would be empty afterwards without the deletion having done anything.
  ASSERT_TRUE(Holds(ElementStack_HierarchyOrder(), group));
  ElementList_DeleteAll();
  // There is no invalidation in between: the deletion itself has to empty the order. The group's
  // pointer is dangling by now, so the check asks for an empty stack and not for that element.
  EXPECT_TRUE(ElementStack_HierarchyOrder().IsEmpty());
}

}  // namespace
