/*
 * Runs the front end from start-up to exit by way of idle timers that share one quit delay and one
 * exit status. Cam_App opens the slave block, chooses a mode and starts the timers that mode
 * needs. Files to render reach the render queue from start-up, from OpenFiles or from the poll of
 * the slave's request, and the render timer takes one at each firing. Queueing a file stops the
 * quit countdown, and emptying the queue arms it again. A separate thread ticks the host record
 * and watches the renderer process.
 */
#include "front_end/cam_app.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <exception>

#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "farm/slave_block/radeda_names.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform.h"
#include "framework/user_msg.h"
#include "framework/view_manager.h"
#include "front_end/camera64_link.h"
#include "front_end/front_end_menu.h"
#include "front_end/host_record_state.h"
#include "front_end/render_run.h"
#include "front_end/renderer_settings.h"
#include "front_end/statistics_view.h"
#include "renderer/bridge/HostRecord.h"

namespace Radeda {

namespace {

// In milliseconds: 0 quits at the next RearmQuitTimer, a negative value never does.
std::int32_t gQuitDelay = 0;
Cam_QuitTimer* gQuitTimer = nullptr;
int gExitStatus = 0;
// Besides suppressing message boxes, this lets OpenFiles turn an interactive run into one that
// quits when its queue is empty.
bool gHeadless = false;

Cam_QuitTimer& QuitTimer() {
  if (!gQuitTimer) gQuitTimer = new Cam_QuitTimer;  // kept for the life of the program
  return *gQuitTimer;
}

constexpr const char* kFormatMessage =
    "Error: Incorrect shared memory block format (incompatible Kestrova Slave/Radeda)";

}  // namespace

Mode ChooseMode(bool controlFileExists, bool slaveAttached, bool renderRequested) {
  // With a control file present, an attached slave that has requested nothing still gives one-shot
  // mode; without the file, attachment alone is enough for slave mode.
  if (controlFileExists) return slaveAttached && renderRequested ? kModeSlave : kModeOneShot;
  return slaveAttached ? kModeSlave : kModeInteractive;
}

void SetQuitDelay(std::int32_t ms) {
  gQuitDelay = ms;
  // A negative delay is only stored; a countdown already running is ended by StopQuitTimer.
  if (ms >= 0) FWIdleTimer::StartOnce(&QuitTimer(), static_cast<std::uint32_t>(ms));
}

std::int32_t QuitDelay() { return gQuitDelay; }

void RearmQuitTimer() {
  QuitTimer();
  if (gQuitDelay == 0) {
    FWGetEventDispatcher()->Quit();
  } else if (gQuitDelay > 0) {
    FWIdleTimer::StartOnce(&QuitTimer(), static_cast<std::uint32_t>(gQuitDelay));
  }
}

void StopQuitTimer() {
  if (gQuitTimer) FWIdleTimer::Stop(gQuitTimer);
}

int ExitStatus() { return gExitStatus; }
void SetExitStatus(int status) { gExitStatus = status; }
void SetHeadless(bool headless) { gHeadless = headless; }

void ShowMessage(const std::string& text) {
  // Written and flushed before the modal box, so the text is out while the box still waits for the
  // user.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  if (gHeadless) return;
  FWUserMsg message("%s", text.c_str());
  message.SetTitle(FWDynamicString(kApplicationName), true);
  message.RunModal();
}

Atlas::FS_Locator ControlFileLocator() {
  Atlas::FS_Locator file;
  Atlas::FS_RendererFolder(file);
  file.Append(kControlFileName);
  return file;
}

std::string RendererProgramPath() {
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  return folder.PathString(true) + kProgramName;
}

void Cam_QuitTimer::Fire() { FWGetEventDispatcher()->Quit(); }

void Cam_RenderTimer::Queue(const Atlas::FS_Locator& file) {
  // Otherwise the countdown could run out while the file waits its turn.
  StopQuitTimer();
  queue_.push_back(file);
}

void Cam_RenderTimer::Fire() {
  if (queue_.empty()) return;
  // A render can serve window events while it runs, so the repeating timer is halted to keep Fire
  // from being entered again.
  Stop();
  StopQuitTimer();
  // Copied, because pop_front destroys the element; files queued during the render line up behind
  // the rest.
  const Atlas::FS_Locator file = queue_.front();
  queue_.pop_front();
  std::string error;
  const RenderOutcome outcome = RunRender(file, block_, error);
  // One failed render of a run fails the run.
  if (outcome != RenderOutcome::kDone) SetExitStatus(1);
  // Only a failure with a text ends the run here, leaving the remaining files unrendered. An
  // outcome other than kDone with an empty text sets the status and goes on to the next file.
  if (stopOnError_ && !error.empty()) {
    ShowMessage(error);
    SetQuitDelay(0);
    RearmQuitTimer();
    return;
  }
  Start();
  // The files still queued are rendered before the program may quit.
  if (queue_.empty()) RearmQuitTimer();
}

void Cam_KestrovaTimer::Fire() {
  if (!block_) return;
  // A block whose lock the slave's side spoiled holds no request.
  try {
    if (!Rs_CameraBlock_IsRenderRequested(*block_)) return;
    // Cleared before queueing, so the next poll does not queue the same request twice; if clearing
    // throws, nothing is queued.
    Rs_CameraBlock_RequestRender(*block_, false);
  } catch (const Comm_SharedMemX&) {
    return;
  }
  render_->Queue(controlFile_);
}

void Cam_SignalWatch::Fire() {
  // The IsQuit test keeps later firings from asking again once the loop is quitting.
  if (QuitSignalled() && !FWGetEventManager()->IsQuit()) FWGetEventDispatcher()->Quit();
}

int Cam_TaskTimeThread::Run() {
  for (;;) {
    TickHostRecord();
    // The watchdog of a link to the renderer process.
    CheckClient64Alive();
    // Real seconds, whatever clock the window system's timers follow.
    for (int i = 0; i < 10; ++i) {
      // The loop has no other exit. Checking in each 100 ms slice keeps the destructor's Join from
      // waiting out a whole second.
      CheckStop();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

bool Cam_FWWindow::CanClose() {
  Hide();
  return false;
}

Cam_App::Cam_App()
    : renderTimer_(&block_), kestrovaTimer_(&block_, &renderTimer_, ControlFileLocator()) {
  // The quit delay starts at 0: one-shot mode quits after its render.
  StopQuitTimer();
  // Set directly, since SetQuitDelay(0) would also start the timer.
  gQuitDelay = 0;
  if (FWGetPlatform().startFailed) return;
  try {
    Rs_CameraBlock_Open(block_);
    blockOpen_ = true;
  } catch (const std::exception& e) {
    // Without the block the program cannot serve a slave, nor report to one.
    std::fprintf(stderr, "Radeda: the shared block with the render slave cannot be opened (%s)\n", e.what());
    SetExitStatus(1);
    FWGetPlatform().startFailed = true;
    return;
  }
  Atlas::FS_RendererFolder(pluginFolder_);
  pluginFolder_.Append(kPluginFolderName);
  if (!Atlas::FS_DirectoryExists(pluginFolder_)) {
    // Then the folder beside the programs.
    Atlas::FS_ResolveFolder(Atlas::kFolderProgram, pluginFolder_);
    pluginFolder_.Append(kPluginFolderName);
  }
  StartUp();
  // StartUp handles its standard exceptions itself, so the signal watch and ticker run even after
  // a failed start-up.
  FWIdleTimer::Start(&signalWatch_, 100);
  ticker_.Start();
}

void Cam_App::StartUp() {
  try {
    Rs_CameraBlock_AttachRenderer(block_);
    Atlas::FS_Locator program;
    Atlas::FS_ResolveFolder(Atlas::kFolderProgramFile, program);
    InitHostRecord(RendererProgramPath(), FileDateText(program.PathString()));
    ReadRendererSettings();
    const bool exists = Atlas::FS_FileExists(ControlFileLocator());
    const bool slave = Rs_CameraBlock_IsSlaveAttached(block_);
    // The request is read only when a slave is attached.
    mode_ = ChooseMode(exists, slave, slave && Rs_CameraBlock_IsRenderRequested(block_));
    window_ = new Cam_FWWindow;
    window_->CreateInRect(nullptr, FWRect(50, 50, 690, 530));
    window_->SetTitle(FWDynamicString(kApplicationName), true);
    window_->SetBackgroundColor(FWColor::RGB(50, 100, 150));
    view_ = new Cam_InterfaceRecView(window_);
    window_->ViewMngr().GetViewTree()->AddLastChild(view_);
    window_->Show();
    SetStatisticsView(view_);
    InstallFrontEndMenu(this);
    switch (mode_) {
      case kModeOneShot:
        renderTimer_.Queue(ControlFileLocator());
        break;
      case kModeSlave:
        // The five-minute countdown starts now, so a slave that requests nothing in that time lets
        // the program quit. After the last queued render it starts afresh.
        SetQuitDelay(300000);
        FWIdleTimer::Start(&kestrovaTimer_, 1000);
        break;
      case kModeInteractive:
        SetQuitDelay(-1);
        break;
    }
    renderTimer_.Start();
    PluginHostSetHomeDirectory(pluginFolder_);
    SetProgressBlock(&block_);
  } catch (const Rs_ExceptionX&) {
    ShowMessage(kFormatMessage);
    SetExitStatus(1);
    renderTimer_.Stop();
    StopQuitTimer();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Radeda: start-up failed (%s)\n", e.what());
    SetExitStatus(1);
    renderTimer_.Stop();
    StopQuitTimer();
  }
}

Cam_App::~Cam_App() {
  // Set only once the block was opened; errors are swallowed because a destructor must not throw.
  if (blockOpen_) {
    try {
      Rs_CameraBlock_SetRendererAttached(block_, false);
    } catch (const std::exception&) {
    }
  }
  // The progress and statistics code must let go of the block and view before this object is gone.
  SetProgressBlock(nullptr);
  SetStatisticsView(nullptr);
  ticker_.RequestStop();
  // Joined before the members, the thread object among them, are destroyed.
  ticker_.Join();
  FWIdleTimer::Stop(&signalWatch_);
  FWIdleTimer::Stop(&kestrovaTimer_);
  renderTimer_.Stop();
  StopQuitTimer();
}

void Cam_App::OpenFiles(const std::vector<std::string>& paths) {
  // One-shot mode renders the control file alone.
  if (mode_ == kModeOneShot) return;
  for (const std::string& path : paths) renderTimer_.Queue(Atlas::FS_Locator(path.c_str()));
  // Without a window nobody could close the program: it quits once the
  // files handed to it are rendered.
  if (gHeadless && mode_ == kModeInteractive && !paths.empty()) gQuitDelay = 0;
}

void Cam_App::TogglePause() {
  SetPaused(!IsPaused());
  if (view_) {
    view_->SetPaused(IsPaused());
    view_->Invalidate();
  }
}

void Cam_App::ToggleWindow() {
  // Null when start-up ended before the window was created.
  if (!window_) return;
  if (window_->IsVisible()) {
    window_->Hide();
  } else {
    window_->Show();
  }
}

}  // namespace Radeda
