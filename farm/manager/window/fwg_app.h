#pragma once
// The manager's application: its window, the display state and the run
// (controller, block, preferences), the File menu and the commands with
// their dialogs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "farm/manager/control/fwg_display_state.h"
#include "farm/manager/control/kestrova_session.h"
#include "farm/manager/window/fwg_dialogs.h"
#include "farm/manager/window/fwg_window.h"
#include "framework/application.h"
#include "framework/idle.h"

class Fwg_App : public FWApp, public Fwg_Commands, public Fwg_DisplayTarget, public FWIdleTimer {
 public:
  using SessionMaker = std::function<std::unique_ptr<Kestrova_Session>(Fwg_DisplayState&, Fwg_DisplayTarget&)>;
  Fwg_App(SessionMaker makeSession, std::unique_ptr<Fwg_Dialogs> dialogs);
  // Saves the preferences and stops the controller with its threads.
  ~Fwg_App() override;

  void ShowAbout() override;
  const FWString& GetShortName() override;
  const FWString& GetLongName() override;
  void WindowClosing(FWWindow* window) override;

  // The controller's changes go to the window while it exists.
  void Update(Fwg_DisplayState& state) override;
  void ShowMessage(const std::string& text) override { dialogs_->ShowMessage(text); }
  // The controller's timers.
  void Fire() override;

  void StopGo() override;
  void RemoveJob(std::int32_t i) override;
  void ReorderJobs(const std::vector<std::int32_t>& order) override;
  void ToggleJob(std::int32_t i) override;
  void AddSlave() override;
  void RemoveSlave(std::int32_t i) override;
  void ToggleSlave(std::int32_t i) override;
  void Quit() override;
  // The File menu's commands.
  void StitchFolder();
  void SaveLog();

  // Safe in a signal handler: the next timer tick quits.
  static void RequestQuitFromSignal();

  Fwg_Window* Window() const { return window_; }
  Rm_KestrovaControl& Control() { return session_->Control(); }

 private:
  Fwg_DisplayState display_;
  std::unique_ptr<Fwg_Dialogs> dialogs_;
  Fwg_Window* window_ = nullptr;  // the framework owns it
  std::unique_ptr<Kestrova_Session> session_;
};

// Writes each line and a line end through the safe-save path; raises when
// the file could not be written (an old file stays as it was).
void Fwg_WriteLog(const Atlas::FS_Locator& file, const std::vector<std::string>& lines);
// The leading decimal number of a text, 0 when there is none.
std::int32_t Fwg_LeadingNumber(const std::string& text);
