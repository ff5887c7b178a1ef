// Kestrova Slave: makes this machine a render slave of the manager.  Run
// without a window ("--headless", or no display reachable), it writes the slave line
// and each changed line to standard output and its messages to standard
// error; SIGTERM and SIGINT quit.  "--set-port N" stores a port and quits;
// "--new-farm-key" writes a new random farm key file and quits.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/files/atlas_modules.h"
#include "base/files/process_info.h"
#include "base/program_command_line.h"
#include "base/thds_thread.h"
#include "farm/manager/farm_key.h"
#include "farm/slave/program/sg_app.h"
#include "farm/slave/sg_slave_core.h"
#include "farm/slave_block/camera_block.h"
#include "framework/program_entry.h"

namespace {

// The signal handler does nothing but set this flag, since little else is allowed there. The
// headless loop reads it on every pass.
volatile sig_atomic_t gQuit = 0;

void OnSignal(int) { gQuit = 1; }

// The text is null when "--set-port" is the last argument, so that is tested before parsing.
// Storing the port does not touch a slave that is already running, hence the request to restart.
// The result is the program's exit status.
int SetPort(const char* text) {
  std::uint16_t port = 0;
  if (!text || !Sg_ParsePort(text, port)) {
    std::fprintf(stderr, "Invalid Port Number!\n");
    return 1;
  }
  try {
    WriteSlavePort(port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "The port number could not be stored (%s).\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "Please restart Kestrova Slave!\n");
  return 0;
}

// The message gives the path of the new file, not the key itself. The result is the program's exit
// status.
int NewFarmKey() {
  const std::string path = Farm_KeyFilePath(kSlaveProgramName);
  try {
    Farm_WriteNewKeyFile(path);
  } catch (const Farm_KeyFileX& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  std::fprintf(stderr, "A new farm key is in %s; copy it, readable by its owner only, to the manager and the other "
               "slaves.\n", path.c_str());
  return 0;
}

// Standard output is usually buffered in blocks when it goes to a pipe or file; without the flush
// a reader would see the status lines late.
void Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// This table feeds the help and the error texts, but main's loop does the parsing. A new option
// has to be added in both places.
ProgramCommandLine CommandLine() {
  return {"Kestrova Slave",
          "[OPTION]...",
          "Makes this machine a render slave of the render manager Kestrova. Without a display (or with "
          "--headless) it runs without a window, writes its status lines to standard output and its messages to "
          "standard error; SIGINT and SIGTERM quit.",
          {{"--headless", "run without a window even when a display is reachable"},
           {"--set-port N", "store N as the port the slave listens on, and exit"},
           {"--new-farm-key", "write a new farm key file and exit"},
           {"--help", "print this help and exit"},
           {"--version", "print the version and exit"}},
          {{0, "it quit, stored the port or wrote the farm key"},
           {1, "it could not start or stopped on an error, or the port was not a port number"},
           {kCommandLineErrorStatus, "the command line was wrong"}},
          "'Kestrova Slave' --headless"};
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = CommandLine();
  // This has to come before the loop, which does not know "--help" or "--version" and would reject
  // them as unknown.
  if (AnswerStandardOptions(argc, argv, commandLine) == 0) return 0;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    // The first option that is a task of its own ends the program, and arguments after it are not
    // looked at. "--headless --set-port 5" still stores the port.
    if (std::strcmp(argv[i], "--set-port") == 0) return SetPort(i + 1 < argc ? argv[i + 1] : nullptr);
    if (std::strcmp(argv[i], "--new-farm-key") == 0) return NewFarmKey();
    if (std::strcmp(argv[i], "--headless") == 0)
      headless = true;
    else
      return CommandLineError(commandLine, std::string("unknown option ") + argv[i]);
  }
  std::unique_ptr<FWWindowSystem> display;
  if (!headless) {
    display = FWOpenDisplayWindowSystem();
    headless = !display;  // no display reachable
  }
  Sg_RegisterFileTypes();
  if (!headless) {
    AtlasStartup();
    FWProgramStart start;
    start.longName = "Tarnwell Kestrova Slave";
    // The lambda moves the display out of the local variable it refers to, so it can deliver a
    // window system only once, and the variable has to live until FWRunProgram returns.
    start.makeWindowSystem = [&display]() -> std::unique_ptr<FWWindowSystem> { return std::move(display); };
    start.makeApp = [] { return new Sg_App; };
    const int status = FWRunProgram(start);
    AtlasShutdown();
    return status;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Writing to a connection or pipe whose other end has closed then fails with an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  std::string folder;
  if (!GetAppPath(&folder)) {
    std::fprintf(stderr, "The program's folder could not be found.\n");
    return 1;
  }
  try {
    // The core is built inside the try block, so a failed start is reported with its own message
    // and ends with status 1.
    Sg_SlaveCore core(Atlas::FS_Locator(folder.c_str()));
    Sg_StatusLines lines;
    std::printf("%s\n", core.SlaveLine().c_str());
    // The first state is printed before the loop, so a reader sees it even if nothing arrives.
    lines.Set("No Master", "No Job", "Waiting");
    Print(lines.TakeChangedLines());
    // Each pass sleeps 20 milliseconds, handles what has queued up on this thread and prints only
    // the lines that changed, so an idle slave prints nothing. A quit signal is noticed at the
    // next test of the flag, and leaving the block destroys the core before the program returns 0.
    while (!gQuit) {
      Atlas::Thds_Sleep(20);
      Comm_DrainQueue(core.Queue(), lines);
      Print(lines.TakeChangedLines());
    }
  } catch (const Sg_StartFailure& failure) {
    std::fprintf(stderr, "%s\n", failure.message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Kestrova Slave stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
