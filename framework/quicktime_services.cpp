#include "framework/quicktime_services.h"

namespace {
bool started = false;
}  // namespace

// No movie services to start here: the framework runs on without them.
bool FWStartQuickTime() {
  started = false;
  return started;
}

void FWStopQuickTime() { started = false; }
bool FWQuickTimeStarted() { return started; }

FWQuickTimePort FWAttachQuickTimePort(FWWindow*) { return nullptr; }
void FWDetachQuickTimePort(FWWindow*) {}
FWQuickTimePort FWGetQuickTimePort(FWWindow*) { return nullptr; }
FWQuickTimeWorld FWMakeQuickTimeWorld(ImageBuffer*) { return nullptr; }
void FWDisposeQuickTimeWorld(FWQuickTimeWorld) {}
FWMovie FWOpenMovie(const Atlas::FS_Locator&) { return nullptr; }
void FWDisposeMovie(FWMovie) {}

void MovieFrameOfFile(const Atlas::FS_Locator& file, FWRect& result) {
  FWMovie movie = FWOpenMovie(file);
  if (!movie) return;
  FWDisposeMovie(movie);
  (void)result;
}
