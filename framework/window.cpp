#include "framework/window.h"

#include <map>
#include <set>

#include "framework/application.h"
#include "framework/document.h"
#include "framework/event_dispatcher.h"
#include "framework/modal_stack.h"
#include "framework/platform_utilities.h"

namespace {
std::set<const FWWindow*>& LiveWindows() {
  static auto* live = new std::set<const FWWindow*>;
  return *live;
}

std::map<FWNativeWindow, FWWindow*>& HandleMap() {
  static auto* map = new std::map<FWNativeWindow, FWWindow*>;
  return *map;
}
}  // namespace

FWWindow::FWWindow(std::int32_t layer) : layer_(layer == 6 ? 3 : layer) {
  className_ = "FWWindow";
  Register();
  LiveWindows().insert(this);
}

FWWindow::~FWWindow() {
  LiveWindows().erase(this);
  SetNativeWindow(0);
  if (FWHasApp()) {
    FWGetApp()->RemoveWindow(this);
  }
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->WindowListChanged();
}

FWEventHandler* FWWindow::GetNextHandler(FWEvent*) {
  if (parentWindow_) return parentWindow_;
  if (document_) return document_;
  if (!FWHasApp()) return nullptr;
  if (FWDocument* current = FWGetApp()->GetCurrentDocument()) return current;
  return FWGetApp();
}

bool FWWindow::DoMouseWithin() {
  FWSetCursor(0);
  return false;
}

bool FWWindow::DoMouseLeave() {
  FWSetCursor(0);
  return true;
}

bool FWWindow::SelectsOnClick() const { return frameOptionB_ && FWGetModalStack().count == 0; }

FWWindow* FWWindow::NextWindow() const {
  if (!native_ || !FWHasWindowSystem()) return nullptr;
  FWWindowSystem& ws = FWGetWindowSystem();
  for (FWNativeWindow n = ws.NextBelow(native_); n; n = ws.NextBelow(n))
    if (FWWindow* w = FWFindWindow(n); w && w->IsVisible()) return w;
  return nullptr;
}

void FWWindow::SetNativeWindow(FWNativeWindow w) {
  if (native_) HandleMap().erase(native_);
  native_ = w;
  if (native_) HandleMap()[native_] = this;
}

bool FWIsLiveWindow(const FWWindow* window) { return LiveWindows().count(window) != 0; }

FWWindow* FWFindWindow(FWNativeWindow native) {
  if (!native) return nullptr;
  auto it = HandleMap().find(native);
  return it == HandleMap().end() ? nullptr : it->second;
}

FWRect FWWindow::GetContentRect() const {
  FWRect r = clientRect_;
  r.Offset(-GetOriginH(), -GetOriginV());
  return r;
}
