#include "framework/drop_areas.h"

#include "framework/drag_drop.h"

#include <algorithm>
#include <vector>

namespace {
struct DropArea {
  FWWindow* window;
  FWRect area;
  FWDragReceiver* receiver;
};

struct WindowRegistration {
  FWDragReceiver* receiver;
  FWWindow* window;
  std::int32_t count;
};

std::vector<DropArea>& Areas() {
  static auto* areas = new std::vector<DropArea>;
  return *areas;
}

std::vector<WindowRegistration>& Windows() {
  static auto* windows = new std::vector<WindowRegistration>;
  return *windows;
}

std::int32_t registrations = 0;

DropArea* AreaOf(const FWDragReceiver* receiver) {
  for (DropArea& a : Areas())
    if (a.receiver == receiver) return &a;
  return nullptr;
}
}  // namespace

// A receiver that goes leaves no area behind for a later search to meet.
FWDragReceiver::~FWDragReceiver() { FWUnregisterDropArea(this); }

void FWRegisterDropArea(FWDragReceiver* receiver, FWWindow* window, const FWRect& area) {
  if (DropArea* a = AreaOf(receiver)) {
    a->window = window;
    a->area = area;
    return;
  }
  Areas().push_back({window, area, receiver});
  FWRegisterDropWindow(receiver, window);
}

void FWUnregisterDropArea(FWDragReceiver* receiver) {
  FWForgetDropReceiver(receiver);
  auto& areas = Areas();
  areas.erase(std::remove_if(areas.begin(), areas.end(), [receiver](const DropArea& a) { return a.receiver == receiver; }),
              areas.end());
}

FWDragReceiver* FWFindDropReceiver(FWPoint point, FWWindow* window) {
  for (const DropArea& a : Areas())
    if (a.window == window && a.area.Contains(point)) return a.receiver;
  return nullptr;
}

void FWRegisterDropWindow(FWDragReceiver* receiver, FWWindow* window) {
  ++registrations;
  for (WindowRegistration& w : Windows())
    if (w.window == window) {
      ++w.count;
      return;
    }
  Windows().push_back({receiver, window, 1});
}

std::int32_t FWDropWindowCount(const FWWindow* window) {
  for (const WindowRegistration& w : Windows())
    if (w.window == window) return w.count;
  return 0;
}

std::int32_t FWDropWindowRegistrations() { return registrations; }

bool FWGetDropArea(const FWDragReceiver* receiver, FWWindow** window, FWRect* area) {
  const DropArea* a = AreaOf(receiver);
  if (!a) return false;
  if (window) *window = a->window;
  if (area) *area = a->area;
  return true;
}

void FWForgetDropWindow(const FWWindow* window) {
  auto& areas = Areas();
  for (const DropArea& a : areas)
    if (a.window == window) FWForgetDropReceiver(a.receiver);
  areas.erase(std::remove_if(areas.begin(), areas.end(), [window](const DropArea& a) { return a.window == window; }),
              areas.end());
  auto& windows = Windows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const WindowRegistration& w) { return w.window == window; }),
                windows.end());
}

bool FWHasDropAreaIn(const FWWindow* window) {
  return std::any_of(Areas().begin(), Areas().end(), [window](const DropArea& a) { return a.window == window; });
}
