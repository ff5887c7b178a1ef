/*
 * Keeps the 3-D windows moving during a time drag by redrawing one visible window per time change.
 * ScrubBegin sets up the shared gScrub state, ScrubStep picks the next window and draws it,
 * ScrubFinish brings the scene to the settled time, and ScrubEnd restores the activity saved by
 * ScrubBegin. The class at the end forwards the drag service to these functions once it is
 * installed in the slot.
 */
#include "animator/views/time_scrub.h"

#include "animator/scene/project_time_ops.h"
#include "animator/shell/change_messages.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/time_drag_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_redraw_job.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

struct ScrubState {
  bool previousActive = false;
  bool active = false;
  TWWindowView* lastView = nullptr;
  std::int32_t deadline = 0;
};
ScrubState gScrub;

constexpr std::int32_t kStoredStepLimit = 20;

std::int32_t Now() { return std::int32_t(FWTickCount()); }
std::int32_t DeadlineFromNow() { return Now() + RedrawSecondsToTicks(RedrawDelay()); }

TWWindowView* AsVisibleView(FWWindow* window) {
  auto* view = dynamic_cast<TWWindowView*>(window);
  if (!view || view->GetKind() < 1 || view->GetKind() > 4 || !view->IsVisible()) return nullptr;
  return view;
}

TWWindowView* FirstVisibleView() {
  if (!FWHasApp()) return nullptr;
  for (FWWindow* w : FWGetApp()->Windows())
    if (TWWindowView* view = AsVisibleView(w)) return view;
  return nullptr;
}

}  // namespace

void InitScrubState() { gScrub = ScrubState(); }
bool ScrubActive() { return gScrub.active; }

// With windows A, B, C and B drawn last, the search tries C, then A, then B again, so a single
// visible window keeps getting the turn.
TWWindowView* NextScrubView(TWWindowView* lastView) {
  if (FWIsKeyDown(FWKey::kShift) || !lastView) {
    TWWindowView* camera = FindTWWindowViewByKind(kCameraView);
    if (camera && camera->IsVisible()) return camera;
    if (!lastView) return FirstVisibleView();
  }
  if (!FWHasApp()) return nullptr;
  const std::vector<FWWindow*>& windows = FWGetApp()->Windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] != lastView) continue;
    for (std::size_t k = 1; k <= windows.size(); ++k)
      if (TWWindowView* view = AsVisibleView(windows[(i + k) % windows.size()])) return view;
    return nullptr;
  }
  // The last window is only compared by address, never dereferenced, so one that has left the list
  // simply restarts the round here.
  return FirstVisibleView();
}

void ScrubBegin() {
  gScrub.previousActive = gScrub.active;
  if (FWIsKeyDown(FWKey::kAlt)) gScrub.active = true;
  if (!gScrub.active) return;
  gScrub.lastView = nullptr;
  gScrub.deadline = DeadlineFromNow();
}

void ScrubStep() {
  if (!gScrub.active) return;
  TWWindowView* view = NextScrubView(gScrub.lastView);
  // The turn advances before the checks below, so a window with nothing to draw does not hold up
  // the others.
  gScrub.lastView = view;
  if (!view) return;
  WShadeRec& record = view->GetShadeRec();
  ViewSet& viewSet = view->GetViewSet();
  Engine3D::TriD_Engine* engine = record.GetEngine();
  if (!engine || record.IsUpToDate(viewSet, nullptr)) return;
  TWInteractiveScrubInterrupt interrupt;
  // Declared after the interrupt, so the scope is destroyed first and the interrupt outlives its
  // use by the record.
  ShadeRecInterruptScope scope(record, &interrupt);
  const Atlas::ValueStack defaultList;
  // Wireframe serves only until the deadline, which steps never extend; later steps draw stored or
  // complete images.
  if (RedrawDelay() > 0 && Now() < gScrub.deadline) {
    interrupt.Restart();
    record.DrawWireframe(viewSet, nullptr, defaultList, view->GetKind(), view->GetViewOptions());
    view->InvalidateView();
  } else if (engine->HasBackingStore()) {
    interrupt.RestartWithLimit(kStoredStepLimit);
    record.DrawStepStored(viewSet, nullptr, view->GetKind(), view->GetViewOptions());
  } else {
    interrupt.Restart();
    record.DrawComplete(viewSet, nullptr, view->GetKind(), view->GetViewOptions());
    // A draw that left the record out of date needs another pass, so the view is invalidated.
    if (!record.IsUpToDate(viewSet, nullptr)) view->InvalidateView();
  }
}

void ScrubFinish() {
  if (gScrub.active) {
    // The time is clamped first, so the scene is never updated to the unclamped value.
    Time_ClampCurrent();
    App_UpdateSceneToCurrentTime();
    SyncCameraWindowToViewElement();
    InvalidateAllViews();
    UpdateRulersInAllViews();
  }
  gScrub.lastView = nullptr;
  gScrub.deadline = DeadlineFromNow();
}

void ScrubEnd() {
  if (gScrub.active) gScrub.lastView = nullptr;
  gScrub.active = gScrub.previousActive;
}

namespace {

class TimeScrubViews : public TimeDragServices {
 public:
  // The leading :: selects the free function; without it the method would call itself.
  bool FWWaitMouseMoved(FWWindow* window, FWPoint point) override { return ::FWWaitMouseMoved(window, point); }
  void ScrubBegin() override { ::ScrubBegin(); }
  void ScrubStep() override { ::ScrubStep(); }
  void ScrubFinish() override { ::ScrubFinish(); }
  void ScrubEnd() override { ::ScrubEnd(); }
};

TimeScrubViews gTimeScrub;

}  // namespace

void TimeScrub_Install(bool on) { TimeDragViews::Install(on ? &gTimeScrub : nullptr); }
