#include "framework/program_entry.h"

#include <cstdio>

#include "framework/application.h"
#include "framework/platform.h"
#include "framework/single_instance.h"
#include "framework/x11/x11_window_system.h"

int FWRunProgram(const FWProgramStart& start) {
  if (FWIsAlreadyRunning(start.longName)) return 0;
  FWPlatform& platform = FWGetPlatform();
  platform.instance = true;
  platform.applicationName = start.longName;
  platform.startMaximized = start.startMaximized;
  try {
    FWSetWindowSystem(start.makeWindowSystem ? start.makeWindowSystem() : std::make_unique<FWX11WindowSystem>());
  } catch (const FWX11Error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  int status = 0;
  if (FWStartFramework()) {
    FWApp* app = start.makeApp();
    if (platform.startFailed) {
      status = 1;
    } else {
      FWSetApp(app);
    }
    FWDeleteApp();
  }
  FWSetWindowSystem(nullptr);
  return status;
}
