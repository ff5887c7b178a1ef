/*
 * Ties the manager's window, menu and session together and drives the session's control from a
 * timer. Menu handlers are plain functions, so they find the application through gApp; its methods
 * ask the user for what is needed and pass the work to Control(). Display changes come back
 * through Update, which hands them to the window while there is one. A quit signal is only noted
 * in a flag, and the next timer tick acts on it.
 */
#include "farm/manager/window/fwg_app.h"

#include <csignal>
#include <cctype>

#include "base/files/fs_folders.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"
#include "base/fourcc.h"
#include "base/thds_thread.h"
#include "framework/event_dispatcher.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/quicktime_services.h"
#include "framework/window_system.h"

namespace {

Fwg_App* gApp = nullptr;
// volatile sig_atomic_t is the type that a signal handler may portably write.
volatile sig_atomic_t gQuitSignal = 0;

enum Command : std::int32_t { kStitch = 1, kSaveLog, kSeparator, kQuit };
constexpr std::uint16_t kCommandModifier = 0x0100;
constexpr std::uint32_t kControllerTickMs = 10;

std::int32_t DoStitch(FWUserOp*) {
  if (gApp) gApp->StitchFolder();
  return 0;
}

std::int32_t DoSaveLog(FWUserOp*) {
  if (gApp) gApp->SaveLog();
  return 0;
}

std::int32_t DoQuit(FWUserOp*) {
  if (gApp) gApp->Quit();
  return 0;
}

void InstallMenu() {
  auto* root = new FWOpMenu("Root", 0, kOpSubMenu);
  auto* file = new FWOpMenu("File", 128, 0);
  file->AppendItem(new FWOpItem("Stitch...", kStitch, 0, 0, 0, nullptr, DoStitch, nullptr, 'S', kCommandModifier));
  file->AppendItem(new FWOpItem("Save Log...", kSaveLog, 0, 0, 0, nullptr, DoSaveLog, nullptr, 'L', kCommandModifier));
  file->AppendItem(new FWOpItem("-----------", kSeparator, kOpSeparator));
  file->AppendItem(new FWOpItem("Quit", kQuit, 0, 0, 0, nullptr, DoQuit, nullptr, 'Q', kCommandModifier));
  root->AppendItem(file);
  FWGetMenuMgr()->SetRoot(root);
}

Atlas::FS_Locator ProgramFolder() {
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgram, folder);
  return folder;
}

}  // namespace

// Takes digits from the very start only: "29.97" gives 29, while "", "abc" and " 30" give 0. The
// 64-bit sum is capped at each step, so a long digit string ends at 2147483647 instead of
// overflowing.
std::int32_t Fwg_LeadingNumber(const std::string& text) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    n = std::min<std::int64_t>(n * 10 + (text[i] - '0'), INT32_MAX);
  return std::int32_t(n);
}

void Fwg_WriteLog(const Atlas::FS_Locator& file, const std::vector<std::string>& lines) {
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
  for (const std::string& line : lines) {
    const std::string text = line + "\n";
    save.Stream().Write(text.data(), std::uint32_t(text.size()));
  }
  // Reached only when each write has succeeded; an exception leaves the function before the
  // commit.
  save.Commit();
}

// The order matters: gApp is set before the menu that relies on it, the window exists before the
// session is given this object to report to, and the timer starts last, when there is a session to
// run.
Fwg_App::Fwg_App(SessionMaker makeSession, std::unique_ptr<Fwg_Dialogs> dialogs) : dialogs_(std::move(dialogs)) {
  gApp = this;
  InstallMenu();
  window_ = new Fwg_Window(*this);
  window_->CreateInRect(nullptr, FWRect(50, 50, 790, 570));
  FWStartQuickTime();  // the movie services, once per program
  session_ = makeSession(display_, *this);
  window_->Show();
  FWIdleTimer::Start(this, kControllerTickMs);
}

Fwg_App::~Fwg_App() {
  // The timer stops first so that no tick meets an application being taken down. The session goes
  // next, while the movie services are still running.
  FWIdleTimer::Stop(this);
  session_.reset();
  FWStopQuickTime();
  if (gApp == this) gApp = nullptr;
}

void Fwg_App::ShowAbout() {
  dialogs_->ShowMessage("Tarnwell Kestrova 9.0\nThe render manager: it hands the frames of render jobs to render "
                        "slaves and to this machine, and makes movies of the finished jobs.");
}

const FWString& Fwg_App::GetShortName() {
  static const FWStr<31> name("Kestrova");
  return name;
}

const FWString& Fwg_App::GetLongName() { return GetShortName(); }

void Fwg_App::WindowClosing(FWWindow* window) {
  // The pointer is dropped here because the program can outlive its window; Update and SaveLog
  // test for null.
  if (window == window_) window_ = nullptr;
}

void Fwg_App::Update(Fwg_DisplayState& state) {
  if (window_) window_->Update(state);
  else state.ClearChanges();
}

// Does no quitting itself: it sets the flag and wakes the event loop, and Fire calls Quit outside
// the signal.
void Fwg_App::RequestQuitFromSignal() {
  gQuitSignal = 1;
  if (FWHasWindowSystem()) FWGetWindowSystem().Wake();
}

void Fwg_App::Fire() {
  if (gQuitSignal) {
    // Reset first, so that one signal asks to quit once; this tick then skips the session's work.
    gQuitSignal = 0;
    Quit();
    return;
  }
  if (session_) Control().Idle(Atlas::Thds_ClockMs());
}

void Fwg_App::StopGo() { Control().StopGoButton(); }

void Fwg_App::RemoveJob(std::int32_t i) { Control().RemoveJob(i); }

void Fwg_App::ReorderJobs(const std::vector<std::int32_t>& order) {
  // Preferences are saved only if the new order was accepted.
  if (Control().ReorderJobs(order)) session_->SavePrefs();
}

void Fwg_App::ToggleJob(std::int32_t i) { Control().ToggleJob(i); }

void Fwg_App::ToggleSlave(std::int32_t i) { Control().ToggleSlave(i); }

void Fwg_App::AddSlave() {
  std::string address;
  if (!dialogs_->AskText("Enter the IP address of the slave machine", address)) return;
  // The preferences are saved only after the slave was accepted, and a failure of either step
  // shows the same message.
  if (!Control().AddSlave(address) || !session_->SavePrefs()) dialogs_->ShowMessage("Couldn't use that slave machine\n");
}

void Fwg_App::RemoveSlave(std::int32_t i) {
  Control().RemoveSlave(i);
  session_->SavePrefs();
}

void Fwg_App::Quit() { FWGetEventDispatcher()->Quit(); }

// Cancelling any of the three dialogs ends the command before anything is started. The rate may
// carry trailing text, so "24 fps" gives 24; text without a leading digit passes 0 on.
void Fwg_App::StitchFolder() {
  const Atlas::FS_Locator home = ProgramFolder();
  Atlas::FS_Locator folder, movie;
  if (!dialogs_->ChooseFolder(home, "Select the folder with the frames to be stitched", folder)) return;
  if (!dialogs_->SaveFile(home, "Movie", "Save movie as", Atlas::MakeFourCC("TWDI"), movie)) return;
  std::string rate = "30";
  if (!dialogs_->AskText("Enter the frame rate for the movie", rate)) return;
  Control().StitchFolder(folder, movie, Fwg_LeadingNumber(rate));
}

void Fwg_App::SaveLog() {
  // The lines are copied before the file dialog opens, so the log is saved as it stood when the
  // command was chosen. A closed window counts as an empty log.
  const std::vector<std::string> lines = window_ ? window_->LogLines() : std::vector<std::string>{};
  if (lines.empty()) {
    dialogs_->ShowMessage("No text available");
    return;
  }
  Atlas::FS_Locator file;
  if (!dialogs_->SaveFile(ProgramFolder(), "KestLog", "Create log fie", Atlas::MakeFourCC("TEXT"), file)) return;
  // Failures end in a message and do not leave the menu command; only the file exception can add
  // its reason.
  try {
    Fwg_WriteLog(file, lines);
  } catch (const Atlas::FS_Exception& e) {
    dialogs_->ShowMessage(std::string("Could not save the log because ") + e.Reason() + ".");
  } catch (const std::exception&) {
    dialogs_->ShowMessage("Could not save the log because an I/O error occurred.");
  }
}
