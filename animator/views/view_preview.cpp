#include "animator/views/view_preview.h"

#include <functional>
#include <memory>
#include <optional>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_light_services.h"
#include "animator/handoff/image_output_spec.h"
#include "animator/handoff/preview_settings.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/user_feedback_services.h"
#include "animator/views/preview_playback.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_playback_services.h"
#include "animator/views/window_draw_interrupts.h"
#include "base/string_lists.h"
#include "base/value_stack.h"
#include "base/ticks.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/window_system.h"

namespace {

constexpr std::uint32_t kTimerPeriodMs = 83;  // 5 ticks
constexpr int kAlertStrings = 25102;
constexpr int kPreviewFailed = 37;
constexpr std::int32_t kEvaluateScene = 36;

class PreviewInteractiveTimer : public FWIdleTimer {
 public:
  PreviewInteractiveTimer(TWWindowView* window, PreviewRenderer* renderer) : window_(window), renderer_(renderer) {}
  void Fire() override;
  std::int16_t playing = 1;
  std::int16_t direction = 1;

 private:
  TWWindowView* window_;
  PreviewRenderer* renderer_;
};

// The one running preview.
struct RunningPreview {
  TWWindowView* window = nullptr;
  std::unique_ptr<PreviewRenderer> renderer;
  std::unique_ptr<PreviewInteractiveTimer> timer;
  std::optional<std::int32_t> startFrame;
  FWWindow* previousTarget = nullptr;
  bool stop = true;
  // While the modal loop runs, ending only stops it: the loop ends the
  // preview once nothing of it is on the stack.
  bool looping = false;
};
RunningPreview gPreview;

// The scene at the renderer's frame, drawn through the window's shading
// record; true when the drawing was not interrupted.
bool DrawPreviewFrame(TWWindowView* window, PreviewRenderer& renderer) {
  const OutputFrame& frame = renderer.Timing();
  gProjectTime.currentFrame = frame.frame;
  gProjectTime.currentTime = frame.time;
  App_UpdateSceneToCurrentTime();
  // Every frame is a new picture.
  window->GetShadeRec().Invalidate();
  return window->GetShadeRec().DrawStep(window->GetViewSet(), nullptr, renderer.DrawList(), window->GetKind(),
                                        GetPreviewRendererSettings().viewOptions);
}

void PreviewInteractiveTimer::Fire() {
  std::uint32_t elapsed = 0;
  if (renderer_->FrameChanged()) {
    window_->GetDrawInterrupt().Restart();
    const std::uint32_t start = FWTickCount();
    if (DrawPreviewFrame(window_, *renderer_)) renderer_->CountFrame();
    elapsed = FWTickCount() - start;
  }
  if (!playing) return;
  // No rigid-body simulation runs in the program yet, so slow frames skip.
  const PreviewPace pace = PreviewPace_After(elapsed, gProjectTime.framesPerSecond, GetPreviewSettings().loop, false);
  if (pace.waitTicks) FWDelayTicks(pace.waitTicks);
  renderer_->Step(pace.frames, direction);
}

void ShowPreviewFailed() {
  UserFeedbackServices* user = UserFeedback::Get();
  if (!user) return;
  FWDynamicString text;
  GetIndStringToFWString(text, kAlertStrings, kPreviewFailed);
  user->ShowAlert(kAlertStop, text);
}

class PreviewPlayback : public ViewPlaybackServices {
 public:
  void Views_StopPlayback() override { EndPreviewInAllViews(); }
};
PreviewPlayback gPlayback;

}  // namespace

void View_ModalPump(const std::function<bool(FWEvent&)>& handle) {
  FWWindowSystem& ws = FWGetWindowSystem();
  for (;;) {
    FWNativeMessage m;
    ws.GetMessage(m);
    if (m.kind == FWNativeKind::kQuit) {
      // The program's own loop must still see a real quit.
      if (FWGetEventManager()->IsQuit()) ws.PostQuit();
      return;
    }
    FWEvent event;
    bool keepPumping = true;
    TranslateNativeMessage(m, &event, keepPumping);
    if (!handle(event)) return;
  }
}

void View_WaitForPress() {
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  View_ModalPump([dispatcher](FWEvent& event) {
    if (event.kind == kMouseDownEvent) return false;  // taken here, not passed on
    if (event.kind == kUpdateEvent && dispatcher) dispatcher->Dispatch(&event);
    return true;
  });
}

TWWindowView* Preview_Window() { return gPreview.renderer ? gPreview.window : nullptr; }

void EndPreviewInAllViews() {
  if (TWWindowView* window = Preview_Window()) window->EndPreview();
}

void ViewPreview_Install(bool on) { ViewPlayback::Install(on ? &gPlayback : nullptr); }

bool TWWindowView::StartPreview(bool fromCurrent, std::int32_t) {
  const PreviewSettings& settings = GetPreviewSettings();
  if (settings.destination != 1) return false;  // previews into files are not built
  if (fromCurrent) return RunPreviewFrom(settings.displayMode, settings.drawOption, 0, gProjectTime.currentFrame);
  return RunPreview(settings.displayMode, settings.drawOption, 0);
}

bool TWWindowView::RunPreviewFrom(std::int32_t settingA, std::int32_t settingB, std::int16_t mode,
                                  std::int32_t frame) {
  gPreview.startFrame = frame;
  return RunPreview(settingA, settingB, mode);
}

bool TWWindowView::RunPreview(std::int32_t settingA, std::int32_t settingB, std::int16_t) {
  if (Preview_Window()) {
    gPreview.startFrame.reset();
    return false;
  }
  FWWaitMouseUp();
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  const FWRect content = GetDrawArea();
  try {
    gPreview.window = this;
    gPreview.renderer = std::make_unique<PreviewRenderer>(this, GetViewArea(), content, std::int16_t(settingA),
                                                          std::int16_t(settingB), 0);
    gPreview.stop = false;
    gPreview.previousTarget = dispatcher ? dispatcher->SetTargetWindow(this) : nullptr;
    if (gPreview.startFrame)
      gPreview.renderer->SetFrame(*gPreview.startFrame);
    else
      gPreview.renderer->GoToFirst();
    gPreview.timer = std::make_unique<PreviewInteractiveTimer>(this, gPreview.renderer.get());
    FWIdleTimer::Start(gPreview.timer.get(), kTimerPeriodMs);

    gPreview.looping = true;
    View_ModalPump([&](FWEvent& event) {
      switch (event.kind) {
        case kNoEvent: case 10: break;
        case kUpdateEvent: dispatcher->Dispatch(&event); break;
        case kMouseDownEvent: case kMouseUpEvent:
          if (event.window != this)
            gPreview.stop = true;
          else if (event.where.h > content.left && event.where.h < content.right - 1 &&
                   event.where.v > content.top && event.where.v < content.bottom - 1)
            dispatcher->Dispatch(&event);
          break;
        case kKeyDownEvent: case kAutoKeyEvent: gPreview.stop = true; break;
        default:
          if (event.window == this) dispatcher->Dispatch(&event);
          break;
      }
      return !gPreview.stop;
    });
    gPreview.looping = false;
    EndPreview();
    return true;
  } catch (...) {
    gPreview.looping = false;
    if (PreviewRunsHere()) {
      EndPreview();
    } else {
      gPreview.window = nullptr;
      gPreview.startFrame.reset();
      gPreview.stop = true;
      Element_PostChange(kEvaluateScene);
    }
    ShowPreviewFailed();
    return false;
  }
}

std::int32_t MotionBlurPassCount(const PreblurSettings& settings) {
  if (!(settings.optionBits & kPreblurFromOutput)) return settings.subFrameCount;
  ImageOutputSpec spec;
  Element* viewElement = GetViewElement();
  if (CameraLightServices* cameras = CameraLights::Get(); cameras && viewElement && viewElement->kind == kKindCamera)
    cameras->CameraGetImageOutputSpec(viewElement, &spec);
  else
    GetDefaultImageOutputSpec(&spec);
  return spec.blurSubFrames;
}

bool TWWindowView::ShowMotionBlurFrame() {
  const PreblurSettings& settings = GetPreblurSettings();
  drawInterrupt_->Restart();
  return shadeRec_->DrawMotionBlurFrame(*viewSet_, nullptr, Atlas::ValueStack(), GetKind(), viewOptions_,
                                        MotionBlurPassCount(settings), settings.optionBits & kPreblurFlags,
                                        (settings.optionBits & kPreblurPresentEachPass) != 0);
}

bool TWWindowView::PreviewRunsHere() const { return gPreview.renderer && gPreview.window == this; }

void TWWindowView::StopPreview() {
  if (PreviewRunsHere()) gPreview.stop = true;
}

void TWWindowView::EndPreview() {
  if (!PreviewRunsHere()) return;
  if (gPreview.looping) {
    gPreview.stop = true;
    return;
  }
  gPreview.timer.reset();  // a destroyed timer never fires again
  gPreview.renderer.reset();
  gPreview.startFrame.reset();
  if (FWEventDispatcher* dispatcher = FWGetEventDispatcher()) {
    FWWindow* previous = gPreview.previousTarget;
    dispatcher->SetTargetWindow(FWIsLiveWindow(previous) ? previous : nullptr);
    dispatcher->WindowListChanged();
  }
  gPreview.previousTarget = nullptr;
  gPreview.window = nullptr;
  gPreview.stop = true;
  Element_PostChange(kEvaluateScene);
  InvalidateView();
}
