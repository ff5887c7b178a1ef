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

#include "base/files/atlas_modules.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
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

}  // namespace

int main(int argc, char** argv) {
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
