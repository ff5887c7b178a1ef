/*
 * Runs the framework without a display by turning test calls into queued native messages and waits
 * into clock jumps. The inject calls fill a message and enqueue it; PullNative then services
 * watched descriptors, moves the clock or quits. While an instance owns the clock, the base
 * library's ticks and sleeps go through it too. A pointer script bypasses the queue and answers
 * polls directly.
 */
#include "framework/headless/headless_window_system.h"

#include "framework/image_codec/png_file.h"
#include "framework/key_characters.h"

namespace {
// The tick callbacks are plain functions without context, so they reach the instance through this
// pointer; the latest one constructed owns it.
FWHeadlessWindowSystem* clockOwner = nullptr;

std::uint64_t VirtualNowNs() { return clockOwner->NowMs() * 1000000u; }
// Whole milliseconds only: a sleep of 2500000 ns moves the clock by 2 ms.
void VirtualSleepNs(std::uint64_t ns) { clockOwner->AdvanceMs(ns / 1000000u); }

}  // namespace

FWHeadlessWindowSystem::FWHeadlessWindowSystem(FWScreenInfo screen) : screen_(screen) {
  CreateMainWindow({0, 0, screen.width, screen.height});
  // The main frame is on the screen from the start, as a program shows it.
  ShowWindow(MainWindow(), true);
  BeginPaint(MainWindow());
  EndPaint(MainWindow());
  // Set before the source is installed, because the callbacks dereference it.
  clockOwner = this;
  previousTicks_ = FWSetTickSource({VirtualNowNs, VirtualSleepNs});
}

FWHeadlessWindowSystem::~FWHeadlessWindowSystem() {
  if (clockOwner == this) {
    FWSetTickSource(previousTicks_);
    clockOwner = nullptr;
  }
}

FWNativeWindow FWHeadlessWindowSystem::KeyTarget() const {
  return FocusWindow() ? FocusWindow() : const_cast<FWHeadlessWindowSystem*>(this)->MainWindow();
}

void FWHeadlessWindowSystem::InjectKey(FWNativeKind kind, std::uint16_t vk, const std::string& text) {
  FWNativeMessage m;
  m.kind = kind;
  m.window = KeyTarget();
  m.virtualKey = vk;
  // Text messages carry no key, so their mapped character stays 0.
  m.mappedChar = kind == FWNativeKind::kText ? 0 : FWKeyCharacter(vk);
  m.text = text;
  Enqueue(std::move(m));
}

void FWHeadlessWindowSystem::InjectMouse(FWNativeKind kind, FWNativeWindow w, FWPixelPoint where, FWMouseButton b) {
  FWNativeMessage m;
  m.kind = kind;
  m.window = w;
  m.where = where;
  m.button = b;
  Enqueue(std::move(m));
}

void FWHeadlessWindowSystem::InjectClose(FWNativeWindow w) {
  FWNativeMessage m;
  m.kind = FWNativeKind::kClose;
  m.window = w;
  Enqueue(std::move(m));
}

bool FWHeadlessWindowSystem::InjectFileDrop(FWNativeWindow w, const std::string& uriList) {
  if (!AcceptsFileDrops(w)) return false;
  FWNativeMessage m;
  m.kind = FWNativeKind::kFilesDropped;
  m.window = w;
  m.text = uriList;
  Enqueue(std::move(m));
  return true;
}

void FWHeadlessWindowSystem::AcceptFileDrops(FWNativeWindow w, bool accept) {
  // Accepting for a window that does not exist takes the other branch and erases it, so a stale
  // handle never enters the set.
  if (accept && WindowExists(w)) dropTargets_.insert(w);
  else dropTargets_.erase(w);
}

// Returns without sleeping: with the clock at 1000, a wait of 250 leaves it at 1250. A serviced
// descriptor leaves the clock alone, so what came in is handled at the current time.
void FWHeadlessWindowSystem::PullNative(std::int64_t waitMs) {
  // Watched descriptors are real: look at them without waiting.
  if (ServiceWatchedDescriptors(0)) return;
  if (waitMs <= 0) return;
  if (waitMs == kWaitForever) {
    // Nothing was injected and no timer runs: nothing could ever arrive.
    ++starvedWaits_;
    PostQuit();
    return;
  }
  nowMs_ += static_cast<std::uint64_t>(waitMs);
}

void FWHeadlessWindowSystem::ShowMessageBox(const std::string& title, const std::string& text) {
  messageBoxes_.push_back({title, text});
}

bool FWHeadlessWindowSystem::WriteSurfacePng(FWNativeWindow w, const std::string& path, std::string& error) {
  const FWSurface s = GetSurface(w);
  if (!s.pixels) {
    error = "no window " + std::to_string(w);
    return false;
  }
  return FWWritePngBGRA(path, s.pixels, s.width, s.height, s.rowBytes, error);
}

// The first state becomes current at once, so after a script of three states ScriptedStatesLeft
// gives 2. An empty script ends scripting.
void FWHeadlessWindowSystem::ScriptPointer(std::vector<FWPointerState> states) {
  pointerScript_.assign(states.begin(), states.end());
  scripted_.reset();
  if (pointerScript_.empty()) return;
  scripted_ = pointerScript_.front();
  pointerScript_.pop_front();
}

FWPixelPoint FWHeadlessWindowSystem::CursorPosition() const {
  if (!scripted_) return FWQueuedWindowSystem::CursorPosition();
  // Reading the position ends a poll: the next one sees the next state.
  const FWPixelPoint p = scripted_->screen;
  if (!pointerScript_.empty()) {
    scripted_ = pointerScript_.front();
    pointerScript_.pop_front();
  }
  return p;
}

// Does not advance the script, so several buttons can be asked about in one poll; a button other
// than left or right reads as up.
bool FWHeadlessWindowSystem::IsButtonDownNow(FWMouseButton b) {
  if (!scripted_) return FWQueuedWindowSystem::IsButtonDownNow(b);
  return b == FWMouseButton::kLeft ? scripted_->left : b == FWMouseButton::kRight && scripted_->right;
}
