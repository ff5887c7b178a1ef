#include "framework/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/document.h"
#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/platform.h"
#include "framework/platform_utilities.h"
#include "framework/quicktime_services.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {
FWApp* theApp = nullptr;
}  // namespace

FWApp::FWApp() {
  theApp = this;
  // The drawing layer's start: the standard colours, and text measured by
  // the fonts the interface draws with.
  FWInitStandardColors();
  FWInstallFontMetricsProvider();
  FWStartPlatformUI();
  idleTimer_ = new FWIdleHackTimer;
  FWIdleTimer::Start(idleTimer_, 10);
}

FWApp::~FWApp() {
  FWIdleTimer::Stop(idleTimer_);
  delete idleTimer_;
  // Each deletion takes the window out of the list.
  while (!windows_.empty()) {
    FWWindow* w = windows_.front();
    delete w;
    if (!windows_.empty() && windows_.front() == w) windows_.erase(windows_.begin());
  }
  FWDeleteEventDispatcher();
  FWStopPlatformUI();
  if (theApp == this) theApp = nullptr;
}

void FWApp::OpenFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) OpenFile(p);
}

void FWApp::AddWindow(FWWindow* window) {
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
  FWGetEventDispatcher()->WindowListChanged();
}

void FWApp::RemoveWindow(FWWindow* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  FWGetEventDispatcher()->WindowListChanged();
}

void FWApp::AddDocument(FWDocument* document) {
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) documents_.push_back(document);
}

void FWApp::RemoveDocument(FWDocument* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  if (currentDocument_ == document) currentDocument_ = documents_.empty() ? nullptr : documents_.front();
}

void FWApp::SetCurrentDocument(FWDocument* document) {
  if (currentDocument_) currentDocument_->Activate(false);
  currentDocument_ = document;
  if (currentDocument_) currentDocument_->Activate(true);
}

FWWindow* FWApp::FindWindowAt(FWPoint point) const {
  FWWindowSystem& ws = FWGetWindowSystem();
  float s = GetScreenScale();
  FWPixelPoint px{static_cast<int>(point.h * s), static_cast<int>(point.v * s)};
  FWNativeWindow main = ws.MainWindow();
  FWNativeWindow w = ws.WindowAt(ws.MapPoint(main, 0, px));
  if (!w || w == main) return nullptr;
  if (ws.ChildIdOf(w) == kFWContentChildId) w = ws.ParentOf(w);
  FWNativeWindow parent = ws.ParentOf(w);
  if (parent != main) {
    if (ws.ParentOf(parent) != main) return nullptr;
    w = parent;
  }
  return FWFindWindow(w);
}

void FWApp::GetScreenRectFor(FWRect& rect) const {
  if (const FWScreen* screen = ScreenWithLargestOverlap(FWGetMainScreen(), rect)) rect = screen->bounds;
}

void FWSetApp(FWApp* app) {
  if (!app) {
    std::fputs("framework: FWSetApp without an application\n", stderr);
    std::abort();
  }
  theApp = app;
  app->Startup();
  FWGetEventManager()->RunEventLoop();
}

FWApp* FWGetApp() {
  if (!theApp) {
    std::fputs("framework: no application object\n", stderr);
    std::abort();
  }
  return theApp;
}

bool FWHasApp() { return theApp != nullptr; }

void FWDeleteApp() {
  delete theApp;
  theApp = nullptr;
  FWStopQuickTime();
}

bool FWApp::CanQuit() {
  FWWindow* front = FWGetFrontWindow();
  if (front && front->GetLayer() == 1) {
    FWBeep();
    return false;
  }
  return true;
}

void FWApp::DoQuit() { FWGetEventDispatcher()->Quit(); }

FWWindow* FWGetFrontWindow() {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWWindow* w = FWFindWindow(ws.TopChild(ws.MainWindow()));
  if (!w) return nullptr;
  return w->IsVisible() ? w : w->NextWindow();
}

FWWindow* FWFindWindowByLayer(std::int32_t layer) {
  for (FWWindow* w = FWGetFrontWindow(); w; w = w->NextWindow())
    if (w->GetLayer() == layer) return w;
  return nullptr;
}
