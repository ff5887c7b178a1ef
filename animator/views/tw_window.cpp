/*
 * Gives the program's own windows shared placement handling and project-modified marking, and lets
 * one call reach all of them. Moves and sizes made by the program are recorded through
 * NoteOwnPlacement. The later Moved and Resized notices compare against that record, and only a
 * difference marks the project modified. Broadcasts walk a copy of the application's window list
 * and pick out TWWindow objects by dynamic_cast, so other framework windows are passed over.
 */
#include "animator/views/tw_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/scene/change_queue.h"
#include "animator/views/cursor_choice.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"

namespace {

void PostModified() { Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask); }

// A copy: a broadcast's operation may add or remove windows.
template <class F>
void ForEachTWWindow(F f) {
  if (!FWHasApp()) return;
  const std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (auto* tw = dynamic_cast<TWWindow*>(w)) f(tw);
}

// Clamping comes before the cast because converting a double outside the 16-bit range to an
// integer is undefined behaviour.
std::int16_t Clamp16(double v) { return std::int16_t(std::clamp(v, -32768.0, 32767.0)); }

}  // namespace

TWWindow::TWWindow(std::int32_t kind) : FWWindow(0), kind_(kind) {
  // Framework window kind 1 with every resize option: the frame and the
  // grow box move and size the window.
  SetPlacementOptions(true, nullptr, 0xFF);
  SetCloseBoxEnabled(true);
  CreateInRect(nullptr, FWRect(0, 0, 300, 200));
}

TWWindow::~TWWindow() = default;

bool TWWindow::Moved() {
  if (!AtOwnPlacement()) PostModified();
  return false;
}

bool TWWindow::Resized() {
  if (!AtOwnPlacement()) PostModified();
  return false;
}

namespace {
// Pairs the window's position with its client size. The result serves as a fingerprint for
// comparing placements, not as the outline of the frame.
FWRect PlacementOf(const FWWindow& w) {
  std::int32_t h = 0, v = 0;
  w.GetPosition(h, v);
  const FWRect client = w.GetClientRect();
  return FWRect(std::int16_t(h), std::int16_t(v), std::int16_t(h + client.Width()), std::int16_t(v + client.Height()));
}
}  // namespace

void TWWindow::NoteOwnPlacement() {
  ownPlacement_ = PlacementOf(*this);
  placedByProgram_ = true;
}

// Both sides must be at least 1 for the size to change at all. A stored 5000 by 700 on a 1920 by
// 1080 screen becomes 1920 by 700. The corner is held within 32000 either way so that it survives
// PlacementOf's 16-bit casts. NoteOwnPlacement must come last, after UpdateClientRect, because it
// reads the client size.
void TWWindow::RestorePlacement(std::int32_t h, std::int32_t v, std::int32_t width, std::int32_t height,
                                bool visible) {
  // A damaged or foreign record may ask for no size or one no screen holds
  // (and no engine could buffer): the size is kept within the main screen,
  // and a side below 1 keeps the window's own size.
  const FWRect screen = MainScreenBounds();
  const std::int32_t maxWidth = std::max(screen.Width(), 1), maxHeight = std::max(screen.Height(), 1);
  if (width >= 1 && height >= 1) SetSize(std::min(width, maxWidth), std::min(height, maxHeight));
  MoveTo(std::clamp(h, -32000, 32000), std::clamp(v, -32000, 32000));
  if (visible) Show();
  else Hide();
  UpdateClientRect();
  NoteOwnPlacement();
}

// Until the program has placed the window once this is false, so every move or resize before that
// counts as an edit.
bool TWWindow::AtOwnPlacement() const { return placedByProgram_ && PlacementOf(*this) == ownPlacement_; }

bool TWWindow::PlacementChanged() {
  PostModified();
  return FWWindow::PlacementChanged();
}

// Returning false refuses the close, so the framework keeps the window. Subclasses override this
// to hide themselves.
bool TWWindow::CanClose() {
  PostModified();
  return false;
}

void TWWindow::DoIdle() {
  FWWindow::DoIdle();
  if (IsVisible()) UpdateCursorUnderMouse();
}

void TWWindow::ResetPlacementWhenOffScreen() {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  // FWPoint takes the vertical coordinate first.
  const FWPoint corner{std::int16_t(v), std::int16_t(h)};
  if (!FWGetMainScreen()->bounds.Contains(corner)) ResetPlacement(0);
}

// Each edge is scaled by its distance from the desktop's corner. Going from a saved width of 800
// to 1200 on a desktop starting at 0, the factor is 1.5 and an edge at 101 becomes 151.5, floored
// to 151. Floor rounds towards the left and top on both sides of the origin, so -101 becomes -152.
bool RescaleRectToScreen(FWRect* rect, std::uint32_t saved, const FWRect& desktop) {
  const int savedHeight = int(saved >> 16), savedWidth = int(saved & 0xffff);
  const int width = desktop.Width(), height = desktop.Height();
  if (savedHeight == height && savedWidth == width) return false;
  // A saved side of 0 would divide by zero: such a record changes nothing.
  if (savedHeight == 0 || savedWidth == 0) return false;
  const double sx = double(width) / savedWidth, sy = double(height) / savedHeight;
  auto scale = [](int v, int origin, double s) { return Clamp16(origin + std::floor((v - origin) * s)); };
  rect->left = scale(rect->left, desktop.left, sx);
  rect->right = scale(rect->right, desktop.left, sx);
  rect->top = scale(rect->top, desktop.top, sy);
  rect->bottom = scale(rect->bottom, desktop.top, sy);
  return true;
}

// A visible window must be able to draw at its new size. If PrepareDisplay fails, the old size and
// corner come back. A hidden window just takes the new placement without preparing anything.
void TWWindow::RescaleWindowToScreen(std::uint32_t saved) {
  FWRect desktop;
  FWGetDesktopRect(desktop);
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const FWRect client = GetClientRect();
  FWRect r(h, v, h + client.Width(), v + client.Height());
  const FWRect before = r;
  if (!RescaleRectToScreen(&r, saved, desktop)) return;
  SetSize(r.Width(), r.Height());
  MoveTo(r.left, r.top);
  if (!IsVisible()) return;
  if (PrepareDisplay()) {
    Resized();
  } else {
    SetSize(before.Width(), before.Height());
    MoveTo(before.left, before.top);
  }
}

TWWindow* FindTWWindowByKind(std::int32_t kind) {
  if (!FWHasApp()) return nullptr;
  // Walks the live list without a copy, which is fine because nothing is called here that could
  // change it.
  for (FWWindow* w : FWGetApp()->Windows())
    if (auto* tw = dynamic_cast<TWWindow*>(w); tw && tw->GetKind() == kind) return tw;
  return nullptr;
}

void FWSelectWindow(FWWindow* window) {
  if (!window) return;
  window->Select();
  FWGetEventDispatcher()->SetTargetWindow(window);
}

void TWWindows_ForEach(const std::function<void(TWWindow*)>& f) { ForEachTWWindow(f); }
void TWWindows_ResetContent() { ForEachTWWindow([](TWWindow* w) { w->ResetContent(); }); }
void TWWindows_HideAll() { ForEachTWWindow([](TWWindow* w) { w->Hide(); }); }
void TWWindows_ResetPlacement(std::int32_t variant) {
  ForEachTWWindow([variant](TWWindow* w) { w->ResetPlacement(variant); });
}
void TWWindows_EnsureOnScreen() { ForEachTWWindow([](TWWindow* w) { w->EnsureOnScreen(); }); }
void TWWindows_RescaleToScreen(std::uint32_t saved) {
  ForEachTWWindow([saved](TWWindow* w) { w->RescaleToScreen(saved); });
}
void TWWindows_LayoutControls() { ForEachTWWindow([](TWWindow* w) { w->LayoutControls(); }); }
void TWWindows_SetDocumentTitle(const FWString& name) {
  ForEachTWWindow([&name](TWWindow* w) { w->SetDocumentTitle(name); });
}
