// The renderer front end: renders "Radeda.ccn" of the renderer folder, files
// handed to it, or a render slave's requests, in this process through the
// renderer library.  On X11, else headless in real time.
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/program_command_line.h"
#include "farm/slave_block/radeda_names.h"
#include "framework/event_manager.h"
#include "framework/platform.h"
#include "framework/program_entry.h"
#include "front_end/cam_app.h"
#include "front_end/camera64_link.h"
#include "front_end/render_run.h"

namespace {

std::string gCommandLine;

void OnQuitSignal(int) { Radeda::RequestQuitFromSignal(); }

std::unique_ptr<FWWindowSystem> MakeWindowSystem() {
  return FWMakeDisplayWindowSystem([] { Radeda::SetHeadless(true); });
}

ProgramCommandLine CommandLine() {
  return {"Radeda",
          "[OPTION]... [CONTROL_FILE]... | WAIT",
          "The renderer front end: renders the control files (.ccn) it is given, the animation program's jobs or a "
          "render slave's requests; without a display it renders without a window. WAIT alone waits for a "
          "renderer process started by hand.",
          {{"--help", "print this help and exit"}, {"--version", "print the version and exit"},
           {"--", "end of options: what follows are CONTROL_FILEs"}},
          {{0, "every render finished, or it quit"},
           {1, "a render failed, or the renderer folder cannot be used"},
           {kCommandLineErrorStatus, "the command line was wrong"}},
          "Radeda job.ccn"};
}

}  // namespace

int main(int argc, char** argv) {
  const ProgramCommandLine commandLine = CommandLine();
  if (AnswerStandardOptions(argc, argv, commandLine) == 0) return 0;
  std::vector<char*> operands;
  std::string unknown;
  if (!CommandLineOperands(argc, argv, operands, unknown)) return CommandLineError(commandLine, "unknown option " + unknown);
  argc = int(operands.size());
  argv = operands.data();
  // A sole "WAIT" (any case) is the command line that waits for a renderer
  // process started by hand; anything else names files to render.
  if (argc == 2) {
    gCommandLine = argv[1];
    for (char& c : gCommandLine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  Radeda::SetWaitForClient(gCommandLine == "WAIT");
  if (gCommandLine != "WAIT") {
    // Control files, named relative to the folder the program started in.
    FWSetRegisteredDocumentExtensions({"ccn"});
    FWQueueCommandLineDocuments(argc, argv);
  }
  FWOnQuitSignals(OnQuitSignal);

  // The renderer folder is the working folder of the renderer's files.
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  if (folder.IsEmpty() || ::chdir(folder.PathString().c_str()) != 0) {
    std::fprintf(stderr, "Radeda: the renderer folder cannot be used\n");
    return 1;
  }
  // The named folders (the program, its "Preferences") for as long as it runs.
  AtlasStartup();
  FWProgramStart start;
  start.longName = Radeda::kApplicationName;
  start.makeWindowSystem = MakeWindowSystem;
  start.makeApp = [] { return new Radeda::Cam_App; };
  const int status = FWRunProgram(start);
  AtlasShutdown();
  return status != 0 ? status : Radeda::ExitStatus();
}
