// The animation program: on X11, else headless in real time.  Files named
// on the command line open once it has started.
#include <csignal>
#include <memory>

#include "animator/program/program_services.h"
#include "animator/shell/app_main.h"
#include "animator/shell/shell_alerts.h"
#include "framework/event_manager.h"
#include "framework/program_entry.h"

namespace {

void OnQuitSignal(int) { App_RequestQuitFromSignal(); }

std::unique_ptr<FWWindowSystem> MakeWindowSystem() {
  return FWMakeDisplayWindowSystem([] { App_SetHeadless(true); });
}

}  // namespace

int main(int argc, char** argv) {
  // Projects, scenes, models and the images the displays open.
  FWSetRegisteredDocumentExtensions({"prj", "fbx", "fac", "fact", "png", "jpg", "jpeg", "tif", "tiff", "tga", "bmp",
                                     "pct", "pic", "pict", "psd", "gif", "hdr", "exr", "img", "twz", "iff"});
  FWQueueCommandLineDocuments(argc, argv);
  FWOnQuitSignals(OnQuitSignal);
  // A write past the user's file-size limit must fail like a full disk (the
  // save reports it and keeps the old file), not end the program with its
  // unsaved changes.
  std::signal(SIGXFSZ, SIG_IGN);

  InstallProgramServices();
  return AppMain(MakeWindowSystem);
}
