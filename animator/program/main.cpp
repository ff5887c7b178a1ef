// The animation program: on X11, else headless in real time.  Files named
// on the command line open once it has started.  Without a display and
// without a file there is nothing it could do: it says so and exits.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include "animator/program/program_services.h"
#include "animator/shell/app_main.h"
#include "animator/shell/shell_alerts.h"
#include "base/program_command_line.h"
#include "framework/event_manager.h"
#include "framework/headless/realtime_window_system.h"
#include "framework/program_entry.h"

namespace {

// Without a window the program only opens files (and those later starts hand
// over); with none there is no work and nothing to show.
constexpr int kNothingToDoStatus = 3;

void OnQuitSignal(int) { App_RequestQuitFromSignal(); }

ProgramCommandLine CommandLine() {
  return {"Orvane_Animator",
          "[OPTION]... [FILE]...",
          "The animation program: build, animate and save scenes, and render them through Radeda. "
          "FILEs (projects, scenes, models, images) open once it has started; "
          "a second start hands its FILEs to the running one.",
          {{"--help", "print this help and exit"}, {"--version", "print the version and exit"},
           {"--", "end of options: what follows are FILEs"}},
          {{0, "it quit (also on SIGINT or SIGTERM), or handed its FILEs to the running program"},
           {1, "it could not start (its resource file missing or damaged, say)"},
           {kCommandLineErrorStatus, "the command line was wrong"},
           {kNothingToDoStatus, "no display is reachable and no FILE was given: nothing to do without a window"}},
          "Orvane_Animator my-scene.prj"};
}

int NothingToDo() {
  std::fprintf(stderr,
               "Orvane_Animator: no display is reachable (DISPLAY unset or refused) and no file was given, so there is "
               "nothing to do without a window: it exits with status %d; to see the window, start it on a display, "
               "for example with xvfb-run -a.\n",
               kNothingToDoStatus);
  return kNothingToDoStatus;
}

// The display opened at start, or, when none is reachable, the headless
// window system after its line.
std::unique_ptr<FWWindowSystem> WindowSystem(std::unique_ptr<FWWindowSystem> display) {
  if (display) return display;
  App_SetHeadless(true);
  std::fprintf(stderr,
               "Orvane_Animator: no display is reachable (DISPLAY unset or refused), so it runs without a window: "
               "it opens the files it was given and those later starts hand over, until SIGINT (Ctrl+C) or "
               "SIGTERM (kill %d) ends it; to see the window, start it on a display, for example with "
               "xvfb-run -a.\n",
               int(::getpid()));
  std::fflush(stderr);
  return std::make_unique<FWRealTimeHeadlessWindowSystem>();
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = CommandLine();
  if (AnswerStandardOptions(argc, argv, commandLine) == 0) return 0;
  std::vector<char*> files;
  std::string unknown;
  if (!CommandLineOperands(argc, argv, files, unknown)) return CommandLineError(commandLine, "unknown option " + unknown);
  // Projects, scenes, models and the images the displays open.
  FWSetRegisteredDocumentExtensions({"prj", "fbx", "fac", "fact", "png", "jpg", "jpeg", "tif", "tiff", "tga", "bmp",
                                     "pct", "pic", "pict", "psd", "gif", "hdr", "exr", "img", "twz", "iff"});
  std::unique_ptr<FWWindowSystem> display = FWOpenDisplayWindowSystem();
  if (!display && files.size() <= 1) return NothingToDo();
  FWQueueCommandLineDocuments(int(files.size()), files.data());
  FWOnQuitSignals(OnQuitSignal);
  // A write past the user's file-size limit must fail like a full disk (the
  // save reports it and keeps the old file), not end the program with its
  // unsaved changes.
  std::signal(SIGXFSZ, SIG_IGN);

  InstallProgramServices();
  return AppMain([&display] { return WindowSystem(std::move(display)); });
}
