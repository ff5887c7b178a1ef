/*
 * Runs one control file through the renderer and turns what it leaves in the host record into an
 * outcome, an error text and the slave block's result. RunRender fills in the record, then calls
 * RunCamera64 or CameraMain according to the architecture setting. Meanwhile the progress callback
 * and the bridge wait hook handle window events and carry a quit or a slave's abort into the
 * record's abort field. The block, view and pause flag they use are file-level state set through
 * the functions below.
 */
#include "front_end/render_run.h"

#include <atomic>
#include <csignal>
#include <exception>

#include "animator/plugin_host/api/host_handles.h"
#include "farm/slave_block/camera_block.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/draw/image_buffer.h"
#include "framework/window.h"
#include "framework/window_system.h"
#include "front_end/camera64_link.h"
#include "front_end/host_record_state.h"
#include "front_end/renderer_settings.h"
#include "front_end/statistics_view.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/host_api/HostServices.h"

namespace Radeda {

namespace {

// Used by the callbacks only. RunRender reports to the block passed to it and does not set this
// one, so the caller has to set it for aborts and progress text to get through.
Rs_CameraBlock* gBlock = nullptr;
Cam_InterfaceRecView* gView = nullptr;
bool gPaused = false;
// Written from a signal handler, hence volatile sig_atomic_t.
volatile std::sig_atomic_t gQuitSignal = 0;

std::string CountedText(std::uint32_t offset) { return RecordText(offset); }

void Counted(const std::string& text, unsigned char (&out)[256]) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::copy_n(text.data(), n, out + 1);
}

// A block whose lock the slave's side spoiled raises on every access; the
// render goes on without it: nothing may raise through the renderer, whose
// callback this runs in, nor out of a render.
template <class F>
bool BlockCall(F call) {
  try {
    call();
    return true;
  } catch (const Comm_SharedMemX&) {
    // Only the shared-memory exception stops here; others go on to the caller.
    return false;
  }
}

void ReportFailure(Rs_CameraBlock* block, std::int32_t code, std::int32_t value1, std::int32_t value2,
                   const std::string& text) {
  if (!block) return;
  unsigned char counted[256];
  Counted(text, counted);
  BlockCall([&] { Rs_CameraBlock_SetResult(*block, code, value1, value2, counted); });
}

bool QuitRequested() { return FWGetEventManager()->IsQuit(); }

void ClearOutcomeFields() {
  RecordSet32(kHRAbortRequest, 0);
  RecordSet32(kHRErrorNumber, 0);
  RecordSet32(kHRErrorModule, 0);
  RecordSet32(kHRErrorKind, 0);
  RecordSetText(kHRErrorText, "");
}

// What the job's plug-ins make through the host API and leave is theirs:
// it goes when the render returns, before its outcome is told, not with
// the program.
struct JobHostObjects {
  JobHostObjects() { HostHandleBeginJob(); }
  // Runs on an exception as well, before RunRender's handler reports the failure.
  ~JobHostObjects() { HostHandleEndJob(); }
  JobHostObjects(const JobHostObjects&) = delete;
  JobHostObjects& operator=(const JobHostObjects&) = delete;
};

}  // namespace

void SetProgressBlock(Rs_CameraBlock* block) { gBlock = block; }
void SetStatisticsView(Cam_InterfaceRecView* view) { gView = view; }
Cam_InterfaceRecView* StatisticsView() { return gView; }
void SetPaused(bool paused) { gPaused = paused; }
bool IsPaused() { return gPaused; }

void RequestQuitFromSignal() {
  // The flag is set before the wake-up, so a loop that wakes finds it set. A signal may also come
  // before there is a window system to wake.
  gQuitSignal = 1;
  if (FWHasWindowSystem()) FWGetWindowSystem().Wake();
}
bool QuitSignalled() { return gQuitSignal != 0; }

std::int64_t MemoryLimitBytes(std::int32_t limitMB, bool is64) {
  if (!is64 && limitMB > kMemoryCap32) limitMB = kMemoryCap32;
  // Widened before multiplying: 4096 MB is 4294967296 bytes, which does not fit in 32 bits.
  return static_cast<std::int64_t>(limitMB) * 1024 * 1024;
}

void TakeWindowEvent() {
  FWEvent event;
  PumpMessageNonBlocking(&event);
  if (event.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&event);
}

void TakeAbortRequests() {
  // Turns a signal into the ordinary quit, and only while no quit is under way, since this runs
  // again and again during a render.
  if (QuitSignalled() && !QuitRequested()) FWGetEventDispatcher()->Quit();
  if (QuitRequested()) {
    RecordSet32(kHRAbortRequest, 1);
    if (gBlock) BlockCall([] { Rs_CameraBlock_SetRendererAborted(*gBlock); });
  } else if (gBlock) {
    // Stays false when the block raises, so a spoiled block does not count as a request to stop.
    bool abort = false;
    BlockCall([&] { abort = Rs_CameraBlock_IsAbortRequested(*gBlock); });
    // Only the record is marked here; RunRender tells the block of the abort once the renderer has
    // returned.
    if (abort) RecordSet32(kHRAbortRequest, 1);
  }
}

void RenderProgressCallback() {
  if (gBlock && (RecordGet32(kSRProgressChanged) & 1)) {
    unsigned char text[256];
    Counted(CountedText(kSRTitle1), text);
    BlockCall([&] { Rs_CameraBlock_SetProgressText(*gBlock, text); });
  }
  TakeWindowEvent();
  FWEvent event;
  // The renderer waits inside this callback for as long as the pause lasts. A dispatched event may
  // clear gPaused, and a quit or a signal ends the loop too, so a paused render can still be
  // stopped.
  while (gPaused && !QuitRequested() && !QuitSignalled()) {
    PumpMessageBlocking(&event);
    if (event.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&event);
  }
  if (gView && gView->GetWindow() && gView->GetWindow()->IsVisible()) gView->RefreshChanged();
  // Comes after the pause loop, so a quit that ended the pause is in the record before the
  // renderer goes on.
  TakeAbortRequests();
  // The ticker thread sets this field to 1 again through TickHostRecord.
  RecordSet32(kHRProgressTick, 0);
}

std::int32_t RenderTextCallback(const char*) { return 0; }

RenderOutcome RunRender(const Atlas::FS_Locator& controlFile, Rs_CameraBlock* block, std::string& errorText) {
  errorText.clear();
  // An earlier render's abort or error must not stop this one at once.
  ClearOutcomeFields();
  if (block) BlockCall([&] { Rs_CameraBlock_ClearOutcome(*block); });
  const bool is64 = RendererArchitecture() == 64;
  RecordSet64(kHRMemoryLimit, MemoryLimitBytes(RendererMemoryLimit(), is64));
  RecordSet32(kHRThreadCount, RendererThreadCount());
  const std::string path = controlFile.PathString();
  if (!RecordSetPath(kHRControlFileBuffer, path)) {
    // A longer path would reach the renderer cut to another file's name.
    errorText = "Radeda Error: The control file path is too long: " + path;
    ReportFailure(block, -1, 0, 0, errorText);
    return RenderOutcome::kFailed;
  }
  // While a 32-bit plug-in runs in the bridge, on either route, the window
  // stays alive and the user's or the slave's stop reaches the bridge client.
  SetBridgeWaitHook([] {
    TakeWindowEvent();
    TakeAbortRequests();
    return RecordGet32(kHRAbortRequest) != 0;
  });
  RenderOutcome outcome = RenderOutcome::kDone;
  try {
    ImageBuffer* preview = gView ? gView->Preview() : nullptr;
    // Keeps a preview address from an earlier render out of this one when there is no image to
    // draw into.
    if (!preview || !preview->HasPixels()) RecordSet32(kHRPreviewBase, 0);
    std::int32_t result = 0;
    {
      // The inner scope ends the job's host objects before the outcome is worked out below.
      const JobHostObjects objects;
      if (is64) {
        result = RunCamera64(CurrentHostRecord());
      } else {
        // The callbacks and the preview image are registered for the CameraMain route only; the
        // other route is handed just the record.
        SetHostCallbacks(RenderProgressCallback, RenderTextCallback);
        if (preview && preview->HasPixels())
          SetHostPreviewImage(preview->GetPixels(),
                              static_cast<std::size_t>(preview->GetRowBytes()) * kPreviewHeight);
        else
          SetHostPreviewImage(nullptr, 0);
        result = CameraMain(CurrentHostRecord());
      }
    }
    // A result of 0 means an unopened file on the CameraMain route only. The other route is judged
    // by the record's error and abort fields.
    if (!is64 && result == 0) {
      errorText = "Radeda Error: The control file could not be opened: " + path;
      ReportFailure(block, -1, 0, 0, errorText);
      // The order of these tests decides the outcome: a record with both an error number and an
      // abort request counts as failed, not aborted.
      outcome = RenderOutcome::kFailed;
    } else if (RecordGet32(kHRErrorNumber) != 0) {
      const std::string text = CountedText(kHRErrorText);
      errorText = "Radeda Error: " + text;
      // The slave gets the bare text; the "Radeda Error: " prefix is for errorText alone.
      ReportFailure(block, RecordGet32(kHRErrorNumber), RecordGet32(kHRErrorModule), RecordGet32(kHRErrorKind),
                    text);
      outcome = RenderOutcome::kFailed;
    } else if (RecordGet32(kHRAbortRequest) != 0) {
      if (block) BlockCall([&] { Rs_CameraBlock_SetRendererAborted(*block); });
      outcome = RenderOutcome::kAborted;
    } else if (block) {
      BlockCall([&] { Rs_CameraBlock_SetRenderDone(*block, true); });
    }
  } catch (...) {
    // Nothing may raise out of a render, so an exception of whatever type becomes a failed outcome
    // with code -1.
    errorText = "An OS exception occurred inside Radeda.";
    ReportFailure(block, -1, 0, 0, errorText);
    outcome = RenderOutcome::kFailed;
  }
  RecordSetPath(kHRControlFileBuffer, "");
  return outcome;
}

}  // namespace Radeda
