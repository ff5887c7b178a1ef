/*
 * Plays a range of frames in a 3-D window, or writes it into a file, from a modal loop that pumps
 * events while an idle timer draws the frames. One global record holds the window, renderer, timer
 * and file, so one preview runs at a time. RunPreview and MakePreviewFile fill that record, start
 * the timer and loop until the stop flag is set by an event, a stop request or the last written
 * frame. EndPreview merely sets the flag while the loop runs; the function that owns the loop
 * tears the preview down afterwards.
 */
#include "animator/views/view_preview.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/preview_settings.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/movie_sound_services.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_services.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/view_playback_services.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/camera_view_sync.h"
#include "animator/views/preview_file.h"
#include "animator/views/preview_playback.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/rotoscope_plate.h"
#include "animator/views/shade_rec.h"
#include "animator/views/simulation_playback_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_mouse_tracking.h"
#include "animator/views/view_strip_layout.h"
#include "animator/views/window_draw_interrupts.h"
#include "base/files/fs_exceptions.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/string_lists.h"
#include "base/ticks.h"
#include "base/value_stack.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/jog_controller.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/file_dialog_services.h"
#include "framework/idle.h"
#include "framework/window_system.h"

namespace {

constexpr std::uint32_t kTimerPeriodMs = 83;  // 5 ticks
constexpr int kAlertStrings = 25102;
constexpr int kPreviewFailed = 38;
constexpr std::int32_t kEvaluateScene = 36;
constexpr int kStatusStrings = 25107, kStatusPreviewFile = 11;
constexpr int kUnitStrings = 25108, kUnitFrame = 4;
constexpr std::int16_t kBusyCursor = 7000;
constexpr std::int32_t kImageSequence = 1, kMovie = 3;
constexpr std::int16_t kWindowMenu = 131;  // rebuilt when an analysis window opens

// Draws the renderer's frame when it has changed, then steps on while playing. PreviewControlHit
// changes playing (0 or 1) and direction (1 or -1) between fires. The window and renderer are
// borrowed, so the timer must be destroyed before the renderer.
class PreviewInteractiveTimer : public FWIdleTimer {
 public:
  PreviewInteractiveTimer(TWWindowView* window, PreviewRenderer* renderer) : window_(window), renderer_(renderer) {}
  void Fire() override;
  // One frame against the playing direction: where the timer stepped from.
  void StepBack() { renderer_->Step(1, direction > 0 ? -1 : 1); }
  std::int16_t playing = 1;
  std::int16_t direction = 1;

 private:
  TWWindowView* window_;
  PreviewRenderer* renderer_;
  std::uint32_t nextSliderTick_ = 0;
};

// The preview's strip: its buttons in creation order with their icons, then
// the frame slider.
constexpr std::int32_t kFrameSlider = 10000, kPlayPause = 10001, kStepBack = 10002, kStepForward = 10003,
                       kFirstFrame = 10004, kLastFrame = 10005;
struct PreviewButton {
  std::int32_t id, icon;
};
constexpr PreviewButton kPreviewButtons[] = {
    {kFirstFrame, 134}, {kStepBack, 132}, {kPlayPause, 130}, {kStepForward, 131}, {kLastFrame, 133}};
// The strip's own controls, hidden while the preview's show.
constexpr std::int32_t kNormalControls[] = {kPreviewControl,       kShadingControl,    kSnapshotControl,
                                           kFieldChartControl,    kCameraModeControl, kCameraEffectorControl,
                                           kViewSizeControl,      kProjectionControl, kZoomControl,
                                           kRotoscopeControl};
constexpr std::int32_t kPreviewCell = 14, kSliderHeight = 16, kSliderRightGap = 16;
// Counted in ticks, 60 to the second, so during playback the slider moves about once a second and
// not with each frame.
constexpr std::uint32_t kSliderPeriod = 60;

// The slider names frames with the project's display offset, which a damaged
// project may make as large as it likes: held to the numbers the slider has.
std::int32_t SliderValueOf(std::int32_t frame) {
  // The sum is made in 64 bits so it cannot overflow before the clamp. Frame 2147483647 with
  // offset 1 gives 2147483648, which is held to 2147483647.
  const std::int64_t v = std::int64_t(frame) + gProjectTime.frameNumberOffset;
  return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
// Undoes SliderValueOf as long as nothing was clamped: with offset 100, frame 5 shows as 105 and
// 105 reads back as 5.
std::int32_t FrameOfSliderValue(std::int32_t value) {
  const std::int64_t f = std::int64_t(value) - gProjectTime.frameNumberOffset;
  return std::int32_t(std::clamp<std::int64_t>(f, INT32_MIN, INT32_MAX));
}
// Ticks, as it is added to FWTickCount for a deadline: ten seconds for a frame drawn during a
// slider drag.
constexpr std::int32_t kTrackingInterval = 600;

// The one running preview.
struct RunningPreview {
  // Set before the renderer is made, so a window here does not yet mean a running preview.
  // Preview_Window and PreviewRunsHere test the renderer too.
  TWWindowView* window = nullptr;
  std::unique_ptr<PreviewRenderer> renderer;
  // The timer keeps raw pointers to the renderer and, for a file preview, to the file. EndPreview
  // therefore resets it before either of them.
  std::unique_ptr<FWIdleTimer> timer;
  PreviewInteractiveTimer* interactive = nullptr;  // the timer, when it is one
  std::unique_ptr<PreviewFile> file;               // a preview into a file
  // Set by RunPreviewFrom ahead of the start and cleared when a preview ends or is refused, so
  // that it cannot leak into the next one. While set, it is also where the first-frame button
  // goes.
  std::optional<std::int32_t> startFrame;
  // Borrowed, and the window may be closed during the preview, so EndPreview checks that it is
  // still live before making it the target again.
  FWWindow* previousTarget = nullptr;
  // True whenever no preview runs. The batch timer holds a pointer to this flag and ends the modal
  // loop by setting it.
  bool stop = true;
  // While the modal loop runs, ending only stops it: the loop ends the
  // preview once nothing of it is on the stack.
  bool looping = false;
};
RunningPreview gPreview;

// Ends a preview whose renderer may not have been made.
void EndPreviewMadeOrNot(TWWindowView* window) {
  // An exception that leaves the modal loop leaves this flag true. EndPreview would then only ask
  // a loop that is gone to stop, and the timer and renderer would stay alive.
  gPreview.looping = false;
  if (window->PreviewRunsHere()) {
    window->EndPreview();
    return;
  }
  // Reached when the renderer's constructor, or something before it, threw. No timer was started
  // and no controls were swapped, so only the plain fields need putting back.
  gPreview.window = nullptr;
  gPreview.startFrame.reset();
  gPreview.stop = true;
  Element_PostChange(kEvaluateScene);
}

// The plate of the camera window knows the preview frame while it is drawn.
class PlatePreviewFrame {
 public:
  // The window is handed a pointer to the frame, not a copy, so the frame has to outlive this
  // object. The earlier pointer is kept and put back by the destructor, also when drawing throws.
  PlatePreviewFrame(TWWindowView* window, const OutputFrame& frame) : window_(window) {
    if (window_->GetKind() != kCameraView) return;
    previous_ = window_->GetRotoscope() ? window_->GetRotoscope()->PreviewFrame() : nullptr;
    window_->SetRotoscopePreviewFrame(&frame);
  }
  ~PlatePreviewFrame() {
    if (window_->GetKind() == kCameraView) window_->SetRotoscopePreviewFrame(previous_);
  }
  PlatePreviewFrame(const PlatePreviewFrame&) = delete;
  PlatePreviewFrame& operator=(const PlatePreviewFrame&) = delete;

 private:
  TWWindowView* window_;
  const OutputFrame* previous_ = nullptr;
};

// The scene at the renderer's frame, drawn through the window's shading
// record; true when the drawing was not interrupted.
// played: a frame of the playback (not of a scrub or a jump), on which the
// plug-ins that simulate advance one frame.
bool DrawPreviewFrame(TWWindowView* window, PreviewRenderer& renderer, bool played) {
  const OutputFrame& frame = renderer.Timing();
  const PlatePreviewFrame drawing(window, frame);
  // The clock is set before the scene is updated, since the update for a scrub or a jump takes no
  // time argument.
  gProjectTime.currentFrame = frame.frame;
  gProjectTime.currentTime = frame.time;
  if (played) {
    ChannelTiming timing;
    ChannelTiming_Init(&timing, 2, 0, frame.frame, frame.time, Time_FrameDuration());
    App_UpdateSceneToPlayedFrame(timing);
  } else {
    App_UpdateSceneToCurrentTime();
  }
  // The draw list passed below is read after this call, so the frame is prepared only once the
  // scene stands at its new time.
  renderer.PrepareFrame();
  // The change queue rests during a preview, so the camera window would not
  // follow its view element by itself.
  if (window->GetKind() == kCameraView) SyncCameraWindowToViewElement();
  // Every frame is a new picture.
  window->GetShadeRec().Invalidate();
  return window->GetShadeRec().DrawPreviewFrame(window->GetViewSet(), nullptr, renderer.DrawList(), window->GetKind(),
                                                GetPreviewRendererSettings().viewOptions, renderer.ShadeMode(),
                                                frame.frame, frame.time);
}

// Frame after frame into the file, each drawn to the end off screen.
class PreviewBatchTimer : public FWIdleTimer {
 public:
  // The pointers are borrowed. The stop flag is the preview's own, so setting it through this
  // pointer ends the loop in MakePreviewFile.
  PreviewBatchTimer(TWWindowView* window, PreviewRenderer* renderer, PreviewFile* file, bool* stop)
      : window_(window), renderer_(renderer), file_(file), stop_(stop) {}
  void Fire() override;
  // The first failure, passed on by the preview's loop.
  std::exception_ptr failure;

 private:
  void WriteFrame();
  TWWindowView* window_;
  PreviewRenderer* renderer_;
  PreviewFile* file_;
  bool* stop_;
};

void PreviewBatchTimer::Fire() {
  // A fire can still come between the stop and the timer's destruction, for instance while the
  // file is being committed. Without this test it would write a frame past the last one or after a
  // failure.
  if (*stop_ || failure) return;
  try {
    WriteFrame();
  } catch (...) {
    // An idle timer cannot raise through the window system's pump.
    failure = std::current_exception();
    *stop_ = true;
  }
}

// Makes one frame of the file: the scene is drawn off screen, the time labels go on top, the
// result is copied to the window and the same image is written. The labels must come before
// WriteFrame to be part of the file.
void PreviewBatchTimer::WriteFrame() {
  if (UserFeedbackServices* user = UserFeedback::Get()) user->User_SetProgress(renderer_->FrameIndex());
  window_->GetDrawInterrupt().Restart();
  ImageBuffer* image = renderer_->GetOffscreenImage();
  if (!image) throw FWException("the preview has no off-screen image");
  {
    // The file's frames are always drawn to the end.
    ShadeRecInterruptScope whole(window_->GetShadeRec(), nullptr);
    // Passing true makes simulating plug-ins advance one frame for each frame written.
    DrawPreviewFrame(window_, *renderer_, true);
  }
  const OutputFrame frame = renderer_->Timing();
  const FWRect area = window_->GetDrawArea();
  {
    // The pen's block ends before the image is copied and written, so the image is read only after
    // drawing into it has finished.
    FWDrawContext pen(image);
    FWRect labels = renderer_->LabelFrame();
    // The label frame is in window coordinates while the image begins at 0, 0. With the draw area
    // at left 10, top 20, a label corner at 30, 50 moves to 20, 30.
    labels.Offset(-area.left, -area.top);
    DrawPreviewTimeLabels(&pen, labels, frame.time);
  }
  {
    FWDrawContext pen(static_cast<FWWindow*>(window_));
    pen.CopyBits(image, FWRect(0, 0, image->Width(), image->Height()), area);
  }
  file_->WriteFrame(*image, float(frame.time));
  renderer_->CountFrame();
  // Compared before Step moves the renderer on. The last frame is thus written and counted before
  // the stop flag goes up.
  const bool last = frame.frame == renderer_->LastFrame();
  renderer_->Step(1, 1);
  if (last) *stop_ = true;
}

void PreviewInteractiveTimer::Fire() {
  std::uint32_t elapsed = 0;
  // Asking also uses up the change, so a paused preview is not drawn again on each fire. elapsed
  // then stays 0 for the pacing below.
  if (renderer_->FrameChanged()) {
    window_->GetDrawInterrupt().Restart();
    const std::uint32_t start = FWTickCount();
    // An interrupted drawing is not counted. While paused, playing is 0, so a jump or a single
    // step is drawn without advancing the simulating plug-ins.
    if (DrawPreviewFrame(window_, *renderer_, playing)) renderer_->CountFrame();
    elapsed = FWTickCount() - start;
  }
  if (playing) {
    // A simulation steps once per frame shown: slow frames skip only without one.
    SimulationPlaybackServices* simulation = SimulationPlayback::Get();
    // The pace turns the drawing time into ticks to wait and frames to step, so playback can keep
    // near the project's frame rate whether drawing is fast or slow.
    const PreviewPace pace = PreviewPace_After(elapsed, gProjectTime.framesPerSecond, GetPreviewSettings().loop,
                                               simulation && simulation->SimulationRunning());
    if (pace.waitTicks) FWDelayTicks(pace.waitTicks);
    renderer_->Step(pace.frames, direction);
  }
  const std::uint32_t now = FWTickCount();
  // The signed difference stays right when the tick counter wraps: now 5 against a due tick of
  // 0xFFFFFFFB gives 10, which counts as due. A plain comparison would hold the slider still.
  if (std::int32_t(now - nextSliderTick_) >= 0) {
    if (auto* slider = dynamic_cast<FWJogController*>(window_->FindControl(kFrameSlider))) {
      FWDrawContext pen(static_cast<FWWindow*>(window_));
      slider->SetValue(SliderValueOf(renderer_->FrameIndex()), &pen);
    }
    nextSliderTick_ = now + kSliderPeriod;
  }
}

void ShowStopAlert(const FWString& text) {
  if (UserFeedbackServices* user = UserFeedback::Get()) user->ShowAlert(kAlertStop, text);
}

void ShowPreviewFailed() {
  FWDynamicString text;
  GetIndStringToFWString(text, kAlertStrings, kPreviewFailed);
  ShowStopAlert(text);
}

// The name the next preview file is offered under.
FWDynamicString gLastPreviewName;

// Answers false without a dialog service, on cancel and for an empty locator. The remembered name
// changes only on success, so a cancelled dialog offers the same name next time.
bool ChoosePreviewFile(std::int32_t fileKind, Atlas::FS_Locator* out) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  // The same type code filters the dialog and is set as the locator's kind, which keeps the chosen
  // file and its kind in step.
  const Atlas::FourCC type = Atlas::MakeFourCC(fileKind == kMovie ? "MooV" : "TWDI");
  std::string path;
  if (!dialogs->RunSaveDialog("", gLastPreviewName.CString(), {FWFileFilter{"", {type}}}, path)) return false;
  *out = Atlas::FS_Locator(path.c_str());
  if (out->IsEmpty()) return false;
  out->SetKind(type);
  gLastPreviewName = out->Leaf();
  return true;
}

// The status line, progress phase and busy cursor of a preview into a file.
class PreviewFileFeedback {
 public:
  // The service is looked up once and kept, so the destructor pops from the one that was pushed
  // to. The destructor undoes the two pushes in reverse order.
  PreviewFileFeedback(std::int32_t first, std::int32_t last) : user_(UserFeedback::Get()) {
    if (!user_) return;
    FWDynamicString status, unit;
    GetIndStringToFWString(status, kStatusStrings, kStatusPreviewFile);
    GetIndStringToFWString(unit, kUnitStrings, kUnitFrame);
    user_->StatusStackPush(status);
    user_->User_PushProgressPhase(status, unit, first, last, 60);
  }
  ~PreviewFileFeedback() {
    if (!user_) return;
    user_->User_PopProgressPhase();
    user_->User_PopStatus();
  }
  PreviewFileFeedback(const PreviewFileFeedback&) = delete;
  PreviewFileFeedback& operator=(const PreviewFileFeedback&) = delete;

 private:
  UserFeedbackServices* user_;
  // Members are built before the constructor's body and destroyed after the destructor's, so the
  // busy cursor spans the whole feedback and runs even without a feedback service.
  BusyCursorScope cursor_{60, kBusyCursor};
};

// The visible sound elements' parts that fall inside the preview's span.
void AddPreviewSounds(const Atlas::FS_Locator& movie, double first, double last) {
  MovieSoundServices* movieSound = MovieSound::Get();
  SoundElementServices* sounds = SoundElements::Get();
  if (!movieSound || !sounds) return;
  for (Element* e = Element_FirstOfKind(kKindSound); e; e = Element_NextOfKind(e)) {
    if (!Element_IsVisible(e)) continue;
    PreviewSoundPart part;
    // A false answer skips the sound, and part is read only after a true one.
    if (!PreviewSound_Part(sounds->SoundElementStartTime(e), sounds->SoundElement_Length(e),
                           movieSound->SoundElement_SampleCount(e), first, last, &part))
      continue;
    movieSound->Vid_AddSoundToMovie(movie, e, part.firstSample, part.endSample, part.movieTime);
  }
}

void ShowPreviewFileError(const Atlas::FS_Locator& file, const char* reason) {
  // Paths run to thousands of bytes: a fixed buffer would cut off the reason.
  const std::string text = "Couldn't create the preview " + file.PathString() + " because " + reason + ".";
  ShowStopAlert(FWDynamicString(text.c_str()));
}

class PreviewPlayback : public ViewPlaybackServices {
 public:
  // May be called from inside the modal loop, where EndPreview only raises the stop flag.
  void Views_StopPlayback() override { EndPreviewInAllViews(); }
};
PreviewPlayback gPlayback;

}  // namespace

// Takes messages until handle answers false or a quit arrives. The translated event goes to handle
// alone and nothing is dispatched here, so each caller decides what still reaches the windows.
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
    // Updates are passed on so that windows still repaint during the wait. Other events are
    // dropped.
    if (event.kind == kUpdateEvent && dispatcher) dispatcher->Dispatch(&event);
    return true;
  });
}

TWWindowView* Preview_Window() { return gPreview.renderer ? gPreview.window : nullptr; }

void EndPreviewInAllViews() {
  if (TWWindowView* window = Preview_Window()) window->EndPreview();
}

void ViewPreview_Install(bool on) { ViewPlayback::Install(on ? &gPlayback : nullptr); }

// Sends the stored settings to the chosen destination: 1 plays in the window, 2 writes an image
// sequence, 3 a movie, and anything else answers false. fromCurrent matters for destination 1
// only.
bool TWWindowView::StartPreview(bool fromCurrent, std::int32_t) {
  const PreviewSettings& settings = GetPreviewSettings();
  const std::int16_t mode = std::int16_t(settings.fileOption);
  switch (settings.destination) {
    case 1:
      if (fromCurrent)
        return RunPreviewFrom(settings.displayMode, settings.drawOption, mode, gProjectTime.currentFrame);
      return RunPreview(settings.displayMode, settings.drawOption, mode);
    case 2: return MakePreviewFile(settings.displayMode, settings.drawOption, mode, kImageSequence);
    case 3: return MakePreviewFile(settings.displayMode, settings.drawOption, mode, kMovie);
    default: return false;
  }
}

// Asks for a file, writes the frames from a modal loop and commits them. The answer is true only
// if Commit succeeded; each exception handler leaves written false, so a failed file is not opened
// afterwards.
bool TWWindowView::MakePreviewFile(std::int32_t settingA, std::int32_t settingB, std::int16_t mode,
                                   std::int32_t fileKind) {
  if (Preview_Window() || (fileKind != kImageSequence && fileKind != kMovie)) {
    gPreview.startFrame.reset();
    return false;
  }
  Atlas::FS_Locator chosen;
  // The dialog runs before the record gets a window, file or renderer, so on cancel the start
  // frame is all there is to clear.
  if (!ChoosePreviewFile(fileKind, &chosen)) {
    gPreview.startFrame.reset();
    return false;
  }
  // The release of the button that chose the command must be over before the loop starts, because
  // the loop takes a mouse-up as a request to stop.
  FWWaitMouseUp();
  // A movie's frames last one frame of the project each.
  if (fileKind == kMovie) VideoImage::Vid_CompressorQTV::Instance().SetFrameRate(gProjectTime.framesPerSecond);
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  bool written = false;
  try {
    gPreview.window = this;
    gPreview.file = std::make_unique<PreviewFile>(chosen);
    // The last argument is 2 for mode 2 and 1 for any other mode, while playback in the window
    // passes 0.
    gPreview.renderer = std::make_unique<PreviewRenderer>(this, GetViewArea(), GetDrawArea(), std::int16_t(settingA),
                                                          std::int16_t(settingB), mode == 2 ? 2 : 1);
    gPreview.stop = false;
    gPreview.previousTarget = dispatcher ? dispatcher->SetTargetWindow(this) : nullptr;
    // Lives inside the try block, so the status line, progress phase and busy cursor are gone
    // before a handler shows its alert.
    PreviewFileFeedback feedback(gPreview.renderer->FirstFrame(), gPreview.renderer->LastFrame());
    if (gPreview.startFrame)
      gPreview.renderer->SetFrame(*gPreview.startFrame);
    else
      gPreview.renderer->GoToFirst();
    auto timer = std::make_unique<PreviewBatchTimer>(this, gPreview.renderer.get(), gPreview.file.get(),
                                                     &gPreview.stop);
    // Still valid after the move below, since the record then owns the same object. It is kept to
    // reach failure, which the base-class pointer does not offer.
    PreviewBatchTimer* batch = timer.get();
    gPreview.timer = std::move(timer);
    FWIdleTimer::Start(batch, kTimerPeriodMs);

    gPreview.looping = true;
    View_ModalPump([&](FWEvent& event) {
      switch (event.kind) {
        case kNoEvent: case 10: break;
        case kUpdateEvent: if (dispatcher) dispatcher->Dispatch(&event); break;
        // Any press, release or key stops the writing, whichever window it belongs to.
        case kMouseDownEvent: case kMouseUpEvent: case kKeyDownEvent: case kAutoKeyEvent:
          gPreview.stop = true;
          break;
        default:
          if (event.window == this && dispatcher) dispatcher->Dispatch(&event);
          break;
      }
      return !gPreview.stop;
    });
    gPreview.looping = false;
    // Raised again here, outside the window system's pump, so the handlers below can pick the
    // alert. A stop by the user sets no failure and goes on to Commit with the frames written so
    // far.
    if (batch->failure) std::rethrow_exception(batch->failure);
    const double firstTime = Time_OutputFrameInfo(gPreview.renderer->FirstFrame()).time;
    const double lastTime = Time_OutputFrameInfo(gPreview.renderer->LastFrame()).time;
    // The callback adds sounds to the locator Commit hands it, not to the chosen one. An image
    // sequence gets none.
    written = gPreview.file->Commit([&](const Atlas::FS_Locator& movie) {
      if (fileKind == kMovie) AddPreviewSounds(movie, std::min(firstTime, lastTime), std::max(firstTime, lastTime));
    });
  } catch (const Atlas::FS_Exception&) {
    ShowPreviewFileError(chosen, "a file error occured");
  } catch (const FWException& e) {
    ShowStopAlert(FWDynamicString(e.GetMessage()));
  } catch (...) {
    ShowPreviewFileError(chosen, "an unknown error occured");
  }
  // Whatever was not committed goes; the chosen file keeps its old bytes.
  gPreview.file.reset();
  EndPreviewMadeOrNot(this);
  // The result is opened after the preview has ended, so the analysis window comes up with no
  // modal loop or timer running.
  if (written && GetPreviewSettings().openResult) {
    SnapshotServices* snapshots = Snapshots::Get();
    if (snapshots && snapshots->ImageShowAnalysisWindow(chosen)) {
      // The pointer argument carries the menu's number itself, not an address, and must not be
      // dereferenced.
      Element_PostChange(kChangeRebuildMenu, reinterpret_cast<void*>(std::intptr_t(kWindowMenu)));
      Element_PostChange(kChangeProject);
    }
  }
  return written;
}

bool TWWindowView::RunPreviewFrom(std::int32_t settingA, std::int32_t settingB, std::int16_t mode,
                                  std::int32_t frame) {
  gPreview.startFrame = frame;
  return RunPreview(settingA, settingB, mode);
}

// Plays in the window until stopped. Unlike the file preview it swaps in its own strip of
// controls, so events meant for that strip have to pass through the loop.
bool TWWindowView::RunPreview(std::int32_t settingA, std::int32_t settingB, std::int16_t) {
  if (Preview_Window()) {
    gPreview.startFrame.reset();
    return false;
  }
  // Otherwise the release that ends the starting click could reach the loop and stop the preview
  // at once.
  FWWaitMouseUp();
  FWEventDispatcher* dispatcher = FWGetEventDispatcher();
  // Presses inside the content reach the preview's controls and the view.
  const FWRect content = GetContentRect();
  try {
    gPreview.window = this;
    gPreview.renderer = std::make_unique<PreviewRenderer>(this, GetViewArea(), GetDrawArea(), std::int16_t(settingA),
                                                          std::int16_t(settingB), 0);
    gPreview.stop = false;
    EnterPreviewMode(gPreview.renderer->FirstFrame(), gPreview.renderer->LastFrame());
    gPreview.previousTarget = dispatcher ? dispatcher->SetTargetWindow(this) : nullptr;
    if (gPreview.startFrame)
      gPreview.renderer->SetFrame(*gPreview.startFrame);
    else
      gPreview.renderer->GoToFirst();
    auto timer = std::make_unique<PreviewInteractiveTimer>(this, gPreview.renderer.get());
    // Beyond giving the buttons access to the timer, this pointer tells EndPreview that the strip
    // was swapped. It stays null for a file preview.
    gPreview.interactive = timer.get();
    gPreview.timer = std::move(timer);
    FWIdleTimer::Start(gPreview.timer.get(), kTimerPeriodMs);

    gPreview.looping = true;
    View_ModalPump([&](FWEvent& event) {
      switch (event.kind) {
        case kNoEvent: case 10: break;
        case kUpdateEvent: dispatcher->Dispatch(&event); break;
        case kMouseDownEvent: case kMouseUpEvent:
          // A press in another window stops the preview. In this window only points strictly
          // inside the content are dispatched: with left 0 and right 100, h from 1 to 98. Presses
          // on the border or outside are swallowed and neither stop nor reach anything.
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
    // Cleared first, since EndPreview would otherwise only set the stop flag and return.
    gPreview.looping = false;
    EndPreview();
    return true;
  } catch (...) {
    // The preview is ended before the alert, so no timer draws behind it.
    EndPreviewMadeOrNot(this);
    ShowPreviewFailed();
    return false;
  }
}

// The count comes from the motion blur settings unless they defer to the output. In that case the
// camera looked through supplies it, and a light, no view element or no camera service falls back
// to the default output spec.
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
  // The option bits are split in two: the bits under kPreblurFlags go on as they are, and
  // presenting each pass becomes a separate bool.
  return shadeRec_->DrawMotionBlurFrame(*viewSet_, nullptr, Atlas::ValueStack(), GetKind(), viewOptions_,
                                        MotionBlurPassCount(settings), settings.optionBits & kPreblurFlags,
                                        (settings.optionBits & kPreblurPresentEachPass) != 0);
}

bool TWWindowView::PreviewRunsHere() const { return gPreview.renderer && gPreview.window == this; }

// Only raises the flag. The loop notices it after the next event it handles, and the teardown
// follows there.
void TWWindowView::StopPreview() {
  if (PreviewRunsHere()) gPreview.stop = true;
}

// Does nothing when the preview belongs to another window, so a window may call it without asking
// first. Within the loop it defers the teardown, because the caller may itself be running from the
// timer or a control.
void TWWindowView::EndPreview() {
  if (!PreviewRunsHere()) return;
  if (gPreview.looping) {
    gPreview.stop = true;
    return;
  }
  // Decided before the pointer is cleared below. A file preview never hid the normal controls and
  // so has none to restore.
  if (gPreview.interactive) LeavePreviewMode();
  gPreview.timer.reset();  // a destroyed timer never fires again
  gPreview.interactive = nullptr;
  gPreview.file.reset();
  gPreview.renderer.reset();
  gPreview.startFrame.reset();
  if (FWEventDispatcher* dispatcher = FWGetEventDispatcher()) {
    FWWindow* previous = gPreview.previousTarget;
    // A target window closed in the meantime is replaced by null, which avoids handing the
    // dispatcher a dangling pointer.
    dispatcher->SetTargetWindow(FWIsLiveWindow(previous) ? previous : nullptr);
    dispatcher->WindowListChanged();
  }
  gPreview.previousTarget = nullptr;
  gPreview.window = nullptr;
  gPreview.stop = true;
  Element_PostChange(kEvaluateScene);
  InvalidateView();
}

void TWWindowView::EnterPreviewMode(std::int32_t first, std::int32_t last) {
  for (std::int32_t id : kNormalControls)
    if (FWView* control = FindControl(id)) control->SetVisible(false);
  FWView* jog = FindControl(kJogControl);
  // The jog control may already be hidden, so its state is remembered for LeavePreviewMode. The
  // other normal controls are simply shown again.
  jogShownBeforePreview_ = jog && jog->IsVisible();
  if (jog) jog->SetVisible(false);
  const FWRect content = GetContentRect();
  FWRect cell(content.left, content.bottom - kPreviewCell, content.left + kPreviewCell, content.bottom);
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  for (const PreviewButton& b : kPreviewButtons) {
    auto* button = new FWIconPushButton(this, cell, b.icon, b.icon, false);
    // The view tree holds the new controls until LeavePreviewMode finds them by id and deletes
    // them, so each needs its item id set.
    ViewMngr().GetViewTree()->AddLastChild(button);
    button->SetItemId(b.id);
    cell.Offset(kPreviewCell, 0);
  }
  // The slider takes what the five buttons leave: with content from 0 to 300 they cover 0 to 70
  // and the slider 70 to 284. In a window 60 wide, max turns the right edge from 44 into 70, an
  // empty slider instead of a reversed one.
  const FWRect slider(cell.left, content.bottom - kSliderHeight, std::max<int>(cell.left, content.right - kSliderRightGap),
                      content.bottom);
  // The first frame may be greater than the last, so the ends are sorted for the slider while its
  // starting value remains the first frame.
  auto* jogger = new FWJogController(this, slider, SliderValueOf(std::min(first, last)),
                                     SliderValueOf(std::max(first, last)), SliderValueOf(first), true);
  ViewMngr().GetViewTree()->AddLastChild(jogger);
  jogger->SetItemId(kFrameSlider);
  InvalidateRect(nullptr);
}

void TWWindowView::LeavePreviewMode() {
  // Relies on the strip's ids being consecutive, 10000 to 10005; a control numbered outside that
  // run would be left behind. Deleting the null of a missing control does nothing.
  for (std::int32_t id = kFrameSlider; id <= kLastFrame; ++id) delete FindControl(id);
  for (std::int32_t id : kNormalControls)
    if (FWView* control = FindControl(id)) control->SetVisible(true);
  if (FWView* jog = FindControl(kJogControl)) jog->SetVisible(jogShownBeforePreview_);
  InvalidateRect(nullptr);
}

void TWWindowView::EnablePreviewControls(bool on) {
  for (std::int32_t id = kFrameSlider; id <= kLastFrame; ++id)
    if (FWView* control = FindControl(id)) control->SetDisabled(!on);
}

// True means the id belongs to the preview's strip, even when no preview runs here and nothing is
// done. Most cases only move the renderer; the timer's next fire sees the change and draws it.
bool TWWindowView::PreviewControlHit(std::int32_t id) {
  if (id < kFrameSlider || id > kLastFrame) return false;
  if (!PreviewRunsHere()) return true;
  PreviewRenderer& renderer = *gPreview.renderer;
  PreviewInteractiveTimer* timer = gPreview.interactive;
  switch (id) {
    case kFrameSlider:
      drawInterrupt_->Restart();
      if (auto* slider = dynamic_cast<FWJogController*>(FindControl(kFrameSlider)))
        renderer.SetFrame(FrameOfSliderValue(slider->GetValue()));
      break;
    case kPlayPause:
      if (!timer) break;
      timer->playing = timer->playing ? 0 : 1;
      // At one frame per fire the renderer already stands past the picture on screen: with frame
      // 12 shown and direction 1 it is at 13, and stepping back makes the pause rest on 12.
      timer->StepBack();
      break;
    case kStepBack: case kStepForward:
      if (!timer) break;
      timer->direction = id == kStepBack ? -1 : 1;
      // During playback the step buttons only turn the direction. When paused they also move one
      // frame that way.
      if (!timer->playing) renderer.Step(1, timer->direction);
      break;
    case kFirstFrame:
      if (gPreview.startFrame)
        renderer.SetFrame(*gPreview.startFrame);
      else
        renderer.GoToFirst();
      break;
    case kLastFrame: renderer.GoToLast(); break;
    default: break;
  }
  return true;
}

bool TWWindowView::PreviewSliderTracking(FWEventHandler* control, FWEvent* phaseWord) {
  auto* slider = dynamic_cast<FWJogController*>(control);
  if (!slider || slider->GetItemId() != kFrameSlider || !phaseWord || !PreviewRunsHere()) return false;
  // The argument carries a 32-bit phase number and not a real event: 0 begins the drag, 1 moves it
  // and 2 ends it.
  const std::int32_t phase = *reinterpret_cast<std::int32_t*>(phaseWord);
  // Static because the phases arrive in separate calls. The initial value serves an end that comes
  // without a beginning.
  static std::int32_t savedInterval = kViewInterruptInterval;
  switch (phase) {
    case 0:
      // While the button is held the interrupt would cut every frame short.
      savedInterval = drawInterrupt_->interval;
      drawInterrupt_->interval = kTrackingInterval;
      // The deadline is moved along with the interval, since a new interval alone would leave the
      // earlier deadline in force.
      drawInterrupt_->deadline = std::int32_t(FWTickCount()) + kTrackingInterval;
      // The timer rests during the drag, so it neither steps the renderer away from the slider nor
      // moves the slider under the mouse. Phase 2 starts it again.
      FWIdleTimer::Stop(gPreview.timer.get());
      break;
    case 1: {
      PreviewRenderer& renderer = *gPreview.renderer;
      renderer.SetFrame(FrameOfSliderValue(slider->GetValue()));
      renderer.FrameChanged();  // drawn here, not again by the timer
      // Drawn as not played, so dragging back and forth does not advance the simulating plug-ins.
      const bool complete = DrawPreviewFrame(this, renderer, false);
      drawInterrupt_->Restart();
      // Labels go only onto a finished picture, and only in the camera window, whose image frame
      // places them.
      if (complete && GetKind() == 4) {
        FWDrawContext pen(static_cast<FWWindow*>(this));
        DrawPreviewTimeLabels(&pen, GetCameraImageFrame(), renderer.Timing().time);
      }
      break;
    }
    case 2:
      drawInterrupt_->interval = savedInterval;
      drawInterrupt_->deadline = std::int32_t(FWTickCount()) + savedInterval;
      FWIdleTimer::Start(gPreview.timer.get(), kTimerPeriodMs);
      break;
    default: break;
  }
  return true;
}
