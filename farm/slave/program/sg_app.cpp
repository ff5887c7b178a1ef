/*
 * Runs the slave's user interface: the constructor installs the menu, creates the core, then
 * builds the window and starts the idle timer last. From then on Fire moves queued events into the
 * shared status lines and the window redraws those that changed. A new port is stored, not applied
 * to the running core, so both menu commands drop the core and quit.
 */
#include "farm/slave/program/sg_app.h"

#include "base/files/process_info.h"
#include "base/fw_string.h"
#include "farm/slave_block/camera_block.h"
#include "framework/alerts.h"
#include "framework/controls/static_text.h"
#include "framework/event_dispatcher.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform.h"
#include "framework/text_dialogs.h"

namespace {

// Menu callbacks are plain functions, so they reach the application through this pointer; it is
// null outside the lifetime of Sg_App.
Sg_App* gApp = nullptr;

enum Command : std::int32_t { kSetPort = 1, kSeparator, kQuit };
constexpr std::uint16_t kControlModifier = 0x0100;

void Quit() { FWGetEventDispatcher()->Quit(); }

// Cancelling the dialog or typing an invalid port leaves the listener running.
std::int32_t DoSetPort(FWUserOp*) {
  if (AskSlavePort("Enter the port number")) {
    if (gApp) gApp->StopListener();
    Quit();
  }
  return 0;
}

std::int32_t DoQuit(FWUserOp*) {
  if (gApp) gApp->StopListener();
  Quit();
  return 0;
}

void InstallMenu() {
  auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
  auto* file = new FWOpMenu("File", 128, 0);
  file->AppendItem(new FWOpItem("Set Port Number...", kSetPort, 0, 0, 0, nullptr, DoSetPort));
  file->AppendItem(new FWOpItem("-----------", kSeparator, kOpSeparator));
  file->AppendItem(new FWOpItem("Quit", kQuit, 0, 0, 0, nullptr, DoQuit, nullptr, 'Q', kControlModifier));
  root->AppendItem(file);
  FWGetMenuMgr()->SetRoot(root);
}

StaticText* Line(FWWindow* window, const FWRect& frame, const std::string& text) {
  auto* line = new StaticText;
  const FWDynamicString t(text.c_str());
  line->Create(window, frame, &t, 0);  // one line, as wide as its text
  window->ViewMngr().GetViewTree()->AddLastChild(line);
  return line;
}

}  // namespace

bool AskSlavePort(const char* prompt) {
  std::uint16_t current = 0;
  try {
    current = ReadSlavePort();
  } catch (const std::exception&) {
    // A stored port that can't be read must not block the dialog that replaces it.
    current = kDefaultSlavePort;
  }
  FWDynamicString text(std::to_string(current).c_str());
  FWGetTextDlog dialog(prompt, text, nullptr);
  if (!dialog.RunModal()) return false;
  std::uint16_t port = 0;
  if (!Sg_ParsePort(std::string(text.Data(), text.Length()), port)) {
    FWShowError(FWDynamicString("Invalid Port Number!"));
    return false;
  }
  WriteSlavePort(port);
  FWShowWarning(FWDynamicString("Please restart Kestrova Slave!"));
  return true;
}

void Sg_Window::Build(const std::string& slaveLine) {
  CreateInRect(nullptr, FWRect(50, 50, 450, 200));
  SetTitle(FWDynamicString("Tarnwell Kestrova Slave 9.0"), true);
  SetBackgroundColor(FWColor::RGB(90, 90, 30));
  // Left, top, right, bottom in the content area.
  Line(this, FWRect(10, 15, 80, 29), slaveLine);
  master_ = Line(this, FWRect(10, 40, 60, 54), "None");
  job_ = Line(this, FWRect(10, 65, 60, 79), "None");
  status_ = Line(this, FWRect(10, 90, 60, 104), "None");
}

void Sg_Window::UpdateLines(Sg_StatusLines& lines) {
  for (const std::string& line : lines.TakeChangedLines()) {
    // rfind with position 0 matches only at the start: "Job: a" goes to job_, and text with
    // neither prefix falls to status_.
    StaticText* view = line.rfind("Master:", 0) == 0 ? master_ : line.rfind("Job:", 0) == 0 ? job_ : status_;
    view->SetText(FWDynamicString(line.c_str()));
    view->Invalidate();
  }
}

Sg_App::Sg_App() {
  gApp = this;
  if (FWGetPlatform().startFailed) return;
  InstallMenu();
  std::string folder;
  GetAppPath(&folder);
  try {
    core_ = std::make_unique<Sg_SlaveCore>(Atlas::FS_Locator(folder.c_str()));
  } catch (const Sg_StartFailure& failure) {
    // A port in use can be cured by choosing another, so the failure text becomes the dialog's
    // prompt. Either way this run ends, with no window and no timer.
    if (failure.message.find("already in use") != std::string::npos) {
      AskSlavePort(failure.message.c_str());
    } else {
      FWShowError(FWDynamicString(failure.message.c_str()));
    }
    Quit();
    return;
  }
  window_ = new Sg_Window;
  window_->Build(core_->SlaveLine());
  window_->Show();
  lines_.Set("No Master", "No Job", "Waiting");
  window_->UpdateLines(lines_);
  FWIdleTimer::Start(this, 20);
}

Sg_App::~Sg_App() {
  // The timer stops before the core goes, because Fire drains a queue the core provides.
  FWIdleTimer::Stop(this);
  core_.reset();
  gApp = nullptr;
}

void Sg_App::Fire() {
  // StopListener empties core_ while the window still exists, so a late tick must do nothing.
  if (!core_ || !window_) return;
  Comm_DrainQueue(core_->Queue(), lines_);
  window_->UpdateLines(lines_);
}
