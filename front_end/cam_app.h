#pragma once
// The front end's application: it opens the slave block, reads the
// settings, chooses its mode (one-shot, slave-driven or interactive), keeps
// the render queue and its timer, and quits when its mode says so.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/thds_thread.h"
#include "farm/slave_block/camera_block.h"
#include "framework/application.h"
#include "framework/idle.h"
#include "framework/window.h"

namespace Radeda {

class Cam_InterfaceRecView;

enum Mode : std::int32_t { kModeOneShot = 0, kModeSlave = 1, kModeInteractive = 2 };
// The mode from what lies in the renderer folder and what the block says.
Mode ChooseMode(bool controlFileExists, bool slaveAttached, bool renderRequested);

// Quit control: the delay (ms) after which the program quits by itself;
// negative: never.
void SetQuitDelay(std::int32_t ms);
std::int32_t QuitDelay();
void RearmQuitTimer();
void StopQuitTimer();

class Cam_QuitTimer : public FWIdleTimer {
 public:
  void Fire() override;
};

class Cam_RenderTimer : public FWIdleTimer {
 public:
  explicit Cam_RenderTimer(Rs_CameraBlock* block) : block_(block) {}
  void Fire() override;
  // Stops the quit timer and queues the control file.
  void Queue(const Atlas::FS_Locator& file);
  void Start() { FWIdleTimer::Start(this, 100); }
  void Stop() { FWIdleTimer::Stop(this); }
  std::size_t Pending() const { return queue_.size(); }

 private:
  std::deque<Atlas::FS_Locator> queue_;
  Rs_CameraBlock* block_;
  const bool stopOnError_ = true;
};

// Polls the slave's render request once a second.
class Cam_KestrovaTimer : public FWIdleTimer {
 public:
  Cam_KestrovaTimer(Rs_CameraBlock* block, Cam_RenderTimer* render, Atlas::FS_Locator controlFile)
      : block_(block), render_(render), controlFile_(std::move(controlFile)) {}
  void Fire() override;

 private:
  Rs_CameraBlock* block_;
  Cam_RenderTimer* render_;
  Atlas::FS_Locator controlFile_;
};

// Turns a quit signal into the loop's quit.
class Cam_SignalWatch : public FWIdleTimer {
 public:
  void Fire() override;
};

// Sets the record's two ticks once a second.
class Cam_TaskTimeThread : public Atlas::Thds_Thread {
 protected:
  int Run() override;
};

class Cam_FWWindow : public FWWindow {
 public:
  Cam_FWWindow() : FWWindow(0) {}
  // Closing only hides the window.
  bool CanClose() override;
};

class Cam_App : public FWApp {
 public:
  Cam_App();
  ~Cam_App() override;
  void OpenFiles(const std::vector<std::string>& paths) override;

  Mode GetMode() const { return mode_; }
  Cam_RenderTimer& RenderTimer() { return renderTimer_; }
  Cam_FWWindow* MainWindow() const { return window_; }
  bool BlockOpen() const { return blockOpen_; }

  // Menu actions.
  void TogglePause();
  void ToggleWindow();

 private:
  void StartUp();

  Rs_CameraBlock block_;
  bool blockOpen_ = false;
  Cam_RenderTimer renderTimer_;
  Cam_KestrovaTimer kestrovaTimer_;
  Atlas::FS_Locator pluginFolder_;
  Mode mode_ = kModeInteractive;
  Cam_TaskTimeThread ticker_;
  Cam_SignalWatch signalWatch_;
  Cam_FWWindow* window_ = nullptr;
  Cam_InterfaceRecView* view_ = nullptr;
};

// The renderer folder's control file and the program path the renderer is
// given (its home: the renderer folder).
Atlas::FS_Locator ControlFileLocator();
std::string RendererProgramPath();

// The exit status: 1 after a start-up failure or when the last render was
// not done.
int ExitStatus();
void SetExitStatus(int status);
// Shows a message: a box on a display, standard error without one (and
// always on standard error).
void ShowMessage(const std::string& text);
void SetHeadless(bool headless);

}  // namespace Radeda
