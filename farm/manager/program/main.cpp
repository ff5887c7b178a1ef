// Kestrova: the render manager.  It lists the render jobs of the job
// folder, hands their frames to the local renderer and to render slaves and
// turns finished jobs into their outputs.  It opens its window on the
// display; run without one ("--headless", or no display reachable), it
// renders at once, writes each log line to standard output and its messages
// to standard error, and "--add-slave ADDRESS" (repeatable) adds a slave.
// SIGINT and SIGTERM quit.  The farm key, when its file is there, answers
// the challenges of slaves that have one; "--new-farm-key" writes a new one
// and quits.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/files/atlas_modules.h"
#include "base/files/process_info.h"
#include "base/program_command_line.h"
#include "base/thds_thread.h"
#include "farm/manager/control/kestrova_module.h"
#include "farm/manager/control/kestrova_session.h"
#include "farm/manager/farm_key.h"
#include "farm/manager/farm_services.h"
#include "farm/manager/window/fwg_app.h"
#include "farm/manager/window/fwg_status_windows.h"
#include "framework/program_entry.h"

namespace {

// A signal handler may write this type without a data race, and volatile makes the loop in
// RunHeadless read it afresh on each pass.
volatile sig_atomic_t gQuit = 0;

void OnHeadlessSignal(int) { gQuit = 1; }
void OnWindowSignal(int) { Fwg_App::RequestQuitFromSignal(); }

// Stands in for the window. Output is flushed at each update because standard output is
// block-buffered when it goes to a pipe or file, and lines would otherwise appear late.
class HeadlessDisplay : public Fwg_DisplayTarget {
 public:
  void Update(Fwg_DisplayState& state) override {
    for (const std::string& line : state.PendingLog()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    state.ClearChanges();
  }
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
};

bool Listed(Rm_KestrovaControl& control, const std::string& address) {
  const std::string withPort = address.find(':') == std::string::npos ? address + ":1616" : address;
  for (std::int32_t i = 1; i < control.SlaveCount(); ++i)
    if (control.Slave(i).Address() == withPort) return true;
  return false;
}

int RunHeadless(const Atlas::FS_Locator& programFolder, const std::vector<std::string>& added) {
  struct sigaction action {};
  // Installed before the session is built, so a signal during its start is remembered and the loop
  // below ends at its first test.
  action.sa_handler = OnHeadlessSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  HeadlessDisplay target;
  Fwg_DisplayState display;
  // Declared after the display state and the target it is given, so it is destroyed before them.
  Kestrova_Session session(display, target, programFolder);
  Rm_KestrovaControl& control = session.Control();
  for (const std::string& address : added) {
    if (Listed(control, address)) continue;
    // The preferences are saved only when the add succeeded. Failure of either prints the message
    // and goes on with the next address.
    if (!control.AddSlave(address) || !session.SavePrefs()) target.ShowMessage("Couldn't use that slave machine\n");
  }
  // Nobody is there to press the button, so rendering is started here, once the slaves have been
  // added.
  control.StopGoButton();
  // The flag is tested between passes, so a signal lets the current Idle finish; the normal return
  // then runs the session's destructor.
  while (!gQuit) {
    Atlas::Thds_Sleep(10);
    control.Idle(Atlas::Thds_ClockMs());
  }
  return 0;
}

int RunWindow(std::unique_ptr<FWWindowSystem> display, const Atlas::FS_Locator& programFolder) {
  FWOnQuitSignals(OnWindowSignal);
  Fwg_StatusWindows statusWindows;
  FarmStatusWindows::Install(&statusWindows);
  FWProgramStart start;
  start.longName = "Tarnwell Kestrova";
  // Moves the window system out of the caller's pointer, so only the first call yields it; a
  // second would return null.
  start.makeWindowSystem = [&display]() -> std::unique_ptr<FWWindowSystem> { return std::move(display); };
  // The folder is captured by value in both lambdas, so neither depends on this function's
  // parameter.
  start.makeApp = [programFolder] {
    return new Fwg_App(
        [programFolder](Fwg_DisplayState& state, Fwg_DisplayTarget& target) {
          return std::make_unique<Kestrova_Session>(state, target, programFolder);
        },
        Fwg_FrameworkDialogs());
  };
  const int status = FWRunProgram(start);
  // Takes back the pointer before statusWindows, a local, is destroyed at the return.
  FarmStatusWindows::Install(nullptr);
  return status;
}

constexpr const char* kManagerProgramName = "Kestrova";

// Returns the program's exit status. It runs from inside the option loop, before an existing key
// is read or a display is opened.
int NewFarmKey() {
  const std::string path = Farm_KeyFilePath(kManagerProgramName);
  try {
    Farm_WriteNewKeyFile(path);
  } catch (const Farm_KeyFileX& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  std::fprintf(stderr, "A new farm key is in %s; copy it, readable by its owner only, to the slaves.\n", path.c_str());
  return 0;
}

// The key the manager answers slaves' challenges with; false when its file
// must not be used (said on standard error).
bool LoadFarmKey() {
  // A missing key file is no error: the reader returns an empty optional, the notice is printed
  // and the empty value is set. Only a Farm_KeyFileX makes this return false.
  try {
    std::optional<Farm_KeyBytes> key = Farm_ReadKeyFile(Farm_KeyFilePath(kManagerProgramName));
    if (!key) std::fprintf(stderr, "%s\n", Farm_TrustedNetworkNotice(kManagerProgramName, false).c_str());
    // Comes after the test above because the move gives the key away.
    Farm_SetMasterKey(std::move(key));
  } catch (const Farm_KeyFileX& e) {
    std::fprintf(stderr, "Kestrova: %s\n", e.Message().c_str());
    return false;
  }
  std::fflush(stderr);
  return true;
}

// The text behind the help and the command-line errors. A new option needs an entry here and a
// branch in main's loop; --help and --version have no branch there because AnswerStandardOptions
// takes them first.
ProgramCommandLine CommandLine() {
  return {"Kestrova",
          "[OPTION]...",
          "The render manager: lists the render jobs of its job folder and hands their frames to the local "
          "renderer and to render slaves over TCP. Without a display (or with --headless) it runs without a "
          "window, writes its log to standard output and its messages to standard error; SIGINT and SIGTERM quit.",
          {{"--headless", "run without a window even when a display is reachable"},
           {"--add-slave ADDRESS", "add the slave at ADDRESS (host or host:port; port 1616 when none); repeatable"},
           {"--new-farm-key", "write a new farm key file and exit"},
           {"--help", "print this help and exit"},
           {"--version", "print the version and exit"}},
          {{0, "it quit, or wrote the farm key"},
           {1, "it could not start (farm key file unusable, program folder not found), or it stopped on an error"},
           {kCommandLineErrorStatus, "the command line was wrong"}},
          "Kestrova --headless --add-slave 192.168.1.20"};
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = CommandLine();
  if (AnswerStandardOptions(argc, argv, commandLine) == 0) return 0;
  std::vector<std::string> added;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--add-slave") == 0) {
      if (i + 1 >= argc) return CommandLineError(commandLine, "--add-slave needs an address");
      // The increment consumes the address, so the loop does not go on to read it as an option.
      added.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--new-farm-key") == 0) {
      // Acts as soon as it is reached: options before it have been checked, those after it are not
      // looked at.
      return NewFarmKey();
    } else {
      return CommandLineError(commandLine, std::string("unknown option ") + argv[i]);
    }
  }
  // Done before any display or session exists, so an unusable key file ends the program with
  // status 1 before rendering can start.
  if (!LoadFarmKey()) return 1;
  std::unique_ptr<FWWindowSystem> display;
  if (!headless) {
    display = FWOpenDisplayWindowSystem();
    headless = !display;  // no display reachable
  }
  // When the reader of a log pipe goes away, writing then fails with an error instead of killing
  // the process.
  signal(SIGPIPE, SIG_IGN);
  std::string folder;
  if (!GetAppPath(&folder)) {
    std::fprintf(stderr, "The program's folder could not be found.\n");
    return 1;
  }
  const Atlas::FS_Locator programFolder(folder.c_str());
  Kestrova_Startup();
  int status = 0;
  try {
    // The session lives inside either function, so it is gone before Kestrova_Shutdown, after a
    // caught exception too.
    status = headless ? RunHeadless(programFolder, added) : RunWindow(std::move(display), programFolder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Kestrova stopped: %s\n", e.what());
    status = 1;
  }
  Kestrova_Shutdown();
  return status;
}
