/*
 * A job takes over the interrupt of one 3-D window's shading record for as long as it lives, and
 * draws a list of elements without duplicates into that window. Begin saves the window's interrupt
 * and shade mode and Finish puts them back, so each construction must be matched by Finish or
 * destruction. In between, Start chooses between an immediate wireframe and a shaded step by the
 * delay preference, and Continue carries on with steps once the deadline has passed. The list of
 * running jobs lets jobs on one window hand their saved interrupts on, and lets a closing window
 * be dropped from them.
 */
#include "animator/views/view_redraw_job.h"

#include <algorithm>
#include <cmath>

#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/shell/prefs_record.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/scene/view_redraw_job_services.h"
#include "base/object_list.h"
#include "base/ticks.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

// Pointers without ownership, in order of construction: Begin appends a job and Finish takes it
// out.
std::vector<ViewRedrawJob*> gRunning;

std::int32_t Now() { return std::int32_t(FWTickCount()); }

FWPoint GlobalMouse() {
  FWPoint p;
  FWGetGlobalMouse(p);
  return p;
}

// Samples the keys as they are at this moment, so a key pressed and released between two checks
// goes unnoticed.
bool ArrowKeyHeld() {
  return FWIsKeyDown(FWKey::kLeft) || FWIsKeyDown(FWKey::kRight) || FWIsKeyDown(FWKey::kUp) ||
         FWIsKeyDown(FWKey::kDown);
}

constexpr std::int32_t kScrubInterval = 10;
constexpr std::int32_t kScrubMouseTicks = 20;
constexpr std::int32_t kStoredStepLimit = 20;
constexpr std::uint16_t kSceneWideKind = 11;

}  // namespace

double RedrawDelay() { return Prefs_Record().redraw.redrawLimit; }
double RedrawInterruptCheck() { return Prefs_Record().redraw.interruptTime; }
std::int32_t RedrawSecondsToTicks(double seconds) {
  // Rounds to the nearest tick at 60 a second: 0.26 s is 15.6 ticks and gives 16.
  const double ticks = std::floor(seconds * 60 + 0.5);
  // A damaged preference must not overflow the tick arithmetic.
  if (!std::isfinite(ticks)) return 0;
  // The clamp has to come before the cast, because converting a double outside the integer's range
  // is undefined.
  return std::int32_t(std::clamp(ticks, -1e6, 1e6));
}

TWInteractiveDrawInterrupt::TWInteractiveDrawInterrupt() {
  interval = RedrawSecondsToTicks(RedrawInterruptCheck());
}

// Once `fired` is set, every further call answers true without looking at the mouse or keys. The
// arrow keys are asked only when the drag test says no, and the last line both stores and returns
// their answer.
bool TWInteractiveDrawInterrupt::ShouldInterrupt() {
  if (fired) return true;
  if (TWWindowDragInterrupt::ShouldInterrupt()) return true;
  return fired = ArrowKeyHeld();
}

TWInteractiveScrubInterrupt::TWInteractiveScrubInterrupt() {
  interval = kScrubInterval;
  nextMouseCheck = Now() + kScrubMouseTicks;
}

// Replaces the drag test rather than extending it. The mouse is compared with its place at the
// previous look: after a look at tick 100, a movement at 105 is noticed by the first call at tick
// 120 or later. The hard limit is an absolute tick tested on each call, and zero or less means
// none.
bool TWInteractiveScrubInterrupt::ShouldInterrupt() {
  if (fired) return true;
  const std::int32_t now = Now();
  if (now >= nextMouseCheck) {
    const FWPoint p = GlobalMouse();
    fired = !(p == mousePoint);
    mousePoint = p;
    nextMouseCheck = now + kScrubMouseTicks;
  }
  if (hardLimit > 0 && now >= hardLimit) fired = true;
  return fired;
}

void TWInteractiveScrubInterrupt::RestartWithLimit(std::int32_t limit) {
  TWWindowDragInterrupt::RestartWithLimit(limit);
  // Puts the next mouse look a full 20 ticks away, so a movement already under way cannot stop the
  // new step at once; the hard limit still can.
  nextMouseCheck = Now() + kScrubMouseTicks;
}

void TWInteractiveScrubInterrupt::Restart() {
  TWWindowDragInterrupt::Restart();
  nextMouseCheck = Now() + kScrubMouseTicks;
}

ViewRedrawJob::ViewRedrawJob(std::int32_t windowKind, bool stepped) : stepped_(stepped) { Begin(windowKind); }

ViewRedrawJob::ViewRedrawJob(std::int32_t windowKind, Element* element, bool stepped) : stepped_(stepped) {
  Begin(windowKind);
  // The element itself even when its dependants cannot be collected: a list
  // of the grid entry alone would leave it out of the picture.
  AddElement(element);
  // The collected list may name the element again; AddElement drops the repeat.
  DependencyList list;
  if (element && Constraints_Collect(element, &list))
    for (const DependencyRecord& entry : list) AddElement(static_cast<Element*>(entry.node));
  PushGridEntry();
}

ViewRedrawJob::ViewRedrawJob(std::int32_t windowKind, const DependencyList& list, bool stepped)
    : stepped_(stepped) {
  Begin(windowKind);
  for (const DependencyRecord& entry : list) AddElement(static_cast<Element*>(entry.node));
  PushGridEntry();
}

void ViewRedrawJob::Begin(std::int32_t windowKind) {
  // A window of a kind that is no 3-D window leaves the job without a view.
  view_ = FindTWWindowViewByKind(windowKind);
  if (view_) {
    WShadeRec& record = view_->GetShadeRec();
    // With another job already on this window, this is that job's interrupt, which Finish must
    // later keep from dangling.
    savedInterrupt_ = record.GetInterrupt();
    record.SetInterrupt(&interrupt_);
    savedShadeMode_ = stepShadeMode_ = view_->GetViewSet().GetShadeMode();
  }
  // The first tick at which DrawStep may draw. A delay of 0.5 s begun at tick 1000 gives 1030;
  // with no delay the time is up at once.
  deadline_ = Now() + RedrawSecondsToTicks(RedrawDelay());
  timeUp_ = Now() >= deadline_;
  gRunning.push_back(this);
}

ViewRedrawJob::~ViewRedrawJob() {
  if (!finished_) Finish();
}

void ViewRedrawJob::PushGridEntry() {
  const Atlas::ValueStack& order = ElementStack_HierarchyOrder();
  // Entry 0 is the scene-wide element when the scene has one.
  if (order.IsEmpty() || ObjectNodeKind(IntStack_At(order, 0)) != kSceneWideKind) return;
  const Atlas::ValueStack::Value grid = order.At(0);
  if (drawList_.Find(grid) < 0) drawList_.Push(grid);
}

// Keeps the order of first insertion. Null, elements of the minimal storage class and repeats are
// ignored, so callers may add freely while the job runs.
void ViewRedrawJob::AddElement(Element* element) {
  if (!element || ObjectNodeClass(element) == kStorageMinimal) return;
  const auto value = reinterpret_cast<Atlas::ValueStack::Value>(element);
  if (drawList_.Find(value) < 0) drawList_.Push(value);
}

std::int32_t ViewRedrawJob::GetWindowKind() const { return view_ ? view_->GetKind() : 0; }

bool ViewRedrawJob::Visible() const { return view_ && view_->IsVisible(); }

// May be called again for each change, as Restart does, and every call sets a new deadline. With a
// delay, the wireframe appears now and shading waits for Continue. Without one, a shaded step is
// drawn now, except that a stepped job whose shade mode is zero or less gets the wireframe.
std::int32_t ViewRedrawJob::Start(const void*) {
  if (!view_) return kRedrawNothing;
  // The camera window looks through the camera element, so its placement is fetched anew before
  // anything is drawn.
  if (view_->GetKind() == kCameraView) {
    Atlas::Matrix4 placement;
    GetViewElementMatrix(&placement);
    view_->GetViewSet().SetCameraPlacement(placement);
  }
  const double delay = RedrawDelay();
  deadline_ = Now() + RedrawSecondsToTicks(delay);
  timeUp_ = Now() >= deadline_;
  view_->InvalidateView();
  if (delay > 0) return Visible() ? DrawFinal() : kRedrawNothing;
  if (!stepped_) return DrawStep();
  if (stepShadeMode_ > 0) {
    view_->GetViewSet().SetShadeMode(stepShadeMode_);
    return DrawStep();
  }
  return DrawFinal();
}

// Reads the clock again but leaves the deadline of Start alone, so calls before it draw nothing
// when a delay is set. The shade mode is set again on each stepped call because the view set may
// have changed since the last.
std::int32_t ViewRedrawJob::Continue() {
  if (!view_) return kRedrawNothing;
  timeUp_ = Now() >= deadline_;
  if (!(RedrawDelay() > 0) && stepped_) {
    if (stepShadeMode_ <= 0) return DrawFinal();
    view_->GetViewSet().SetShadeMode(stepShadeMode_);
  }
  return DrawStep();
}

std::int32_t ViewRedrawJob::DrawStep() {
  if (!timeUp_ || !Visible()) return kRedrawNothing;
  WShadeRec& record = view_->GetShadeRec();
  if (record.IsUpToDate(view_->GetViewSet(), nullptr)) return kRedrawNothing;
  Engine3D::TriD_Engine* engine = record.GetEngine();
  if (!engine) return kRedrawNothing;
  if (!engine->HasBackingStore()) {
    // Restarted before every step, since an interrupt still fired from the last one would stop
    // this one immediately.
    interrupt_.Restart();
    const bool done = record.DrawStep(view_->GetViewSet(), nullptr, drawList_, view_->GetKind(),
                                      view_->GetViewOptions());
    return done ? kRedrawFinished : kRedrawInterrupted;
  }
  // With a backing store the step runs under a limit, which the second Restart is there to end.
  // The answer is kRedrawNothing whatever was drawn, so a caller cannot tell completion from it.
  interrupt_.RestartWithLimit(kStoredStepLimit);
  record.DrawStepStored(view_->GetViewSet(), nullptr, view_->GetKind(), view_->GetViewOptions());
  interrupt_.Restart();
  return kRedrawNothing;
}

// Ignores the deadline, which is how Start can show a picture while the delay still runs.
std::int32_t ViewRedrawJob::DrawFinal() {
  if (!Visible()) return kRedrawNothing;
  WShadeRec& record = view_->GetShadeRec();
  // The quick picture is drawn whole, without asking anyone.
  ShadeRecInterruptScope whole(record, nullptr);
  record.DrawWireframe(view_->GetViewSet(), nullptr, drawList_, view_->GetKind(), view_->GetViewOptions());
  return kRedrawFinished;
}

// Safe to repeat: the flag is set first, and later calls return at once. After ForgetView only the
// draw list and the registration are left to clear.
void ViewRedrawJob::Finish() {
  if (finished_) return;
  finished_ = true;
  if (view_) {
    view_->GetViewSet().SetShadeMode(savedShadeMode_);
    // Two jobs of one window (a rotation in the camera window runs the
    // window's job and the camera job) may finish in either order: a later
    // job that saved this one's interrupt takes what this one saved.
    for (ViewRedrawJob* job : gRunning)
      if (job != this && job->view_ == view_ && job->savedInterrupt_ == &interrupt_)
        job->savedInterrupt_ = savedInterrupt_;
    WShadeRec& record = view_->GetShadeRec();
    // Suppose job A saved X and job B then saved A's interrupt. If A finishes first, B's saved
    // pointer becomes X and the record keeps B's interrupt; B's own Finish then installs X. If B
    // finishes first, A's interrupt returns and A restores X.
    if (record.GetInterrupt() == &interrupt_) record.SetInterrupt(savedInterrupt_);
    if (view_->IsVisible()) view_->InvalidateView();
  }
  drawList_.Clear();
  gRunning.erase(std::remove(gRunning.begin(), gRunning.end(), this), gRunning.end());
}

ViewRedrawJob* StartRedrawJob(std::unique_ptr<ViewRedrawJob> job) {
  job->Start(nullptr);
  return job.release();
}

const std::vector<ViewRedrawJob*>& RunningRedrawJobs() { return gRunning; }

// When several jobs draw the view, the one begun first is returned.
ViewRedrawJob* RunningRedrawJobFor(const TWWindowView* view) {
  if (!view) return nullptr;
  for (ViewRedrawJob* job : gRunning)
    if (job->GetView() == view) return job;
  return nullptr;
}

// The jobs stay registered and still have to be finished or deleted; they only lose the pointers
// that Finish would otherwise follow into a destroyed window.
void RedrawJobs_ForgetView(const TWWindowView* view) {
  for (ViewRedrawJob* job : gRunning)
    if (view && job->GetView() == view) job->ForgetView();
}

namespace {

// Jobs started here are never stepped, and the caller owns the pointer it receives.
class RedrawJobs : public ViewRedrawJobServices {
 public:
  ViewRedrawJob* ViewRedrawJob_Start(std::int32_t windowKind, const std::vector<DependencyRecord>& list) override {
    return StartRedrawJob(std::make_unique<ViewRedrawJob>(windowKind, list, false));
  }
  ViewRedrawJob* ViewRedrawJob_StartFor(std::int32_t windowKind, Element* element) override {
    return StartRedrawJob(std::make_unique<ViewRedrawJob>(windowKind, element, false));
  }
  // Reaches every running job of that kind, not just the newest. A job without a view reports kind
  // 0.
  void ViewRedrawJob_AddElement(std::int32_t windowKind, Element* element) override {
    for (ViewRedrawJob* job : gRunning)
      if (job->GetWindowKind() == windowKind) job->AddElement(element);
  }
};

RedrawJobs gJobs;

}  // namespace

void ViewRedrawJobs_Install(bool on) { ViewRedrawJobs::Install(on ? &gJobs : nullptr); }
