#pragma once
// The window system of the tests: no display.  Input is injected, time is a
// virtual clock that only moves when a test advances it or when a wait would
// sleep (the wait then jumps to the next timer), and window state lives in
// memory.

#include <deque>
#include <set>
#include <optional>
#include <vector>
#include <string>

#include "base/ticks.h"
#include "framework/queued_window_system.h"

// One state of a scripted pointer: where it is (screen pixels) and which
// buttons are held.
struct FWPointerState {
  FWPixelPoint screen;
  bool left = false;
  bool right = false;
};

// A virtual screen of the size.  It reports no physical size, so the
// framework takes 96 pixels per inch for it (FWGetScreenDPI), as for a
// display that tells none: no millimetres give 96 for every size, since the
// resolution is counted in whole inches.
constexpr FWScreenInfo FWHeadlessScreen(int width, int height) { return {width, height, 0, 0, 24}; }

class FWHeadlessWindowSystem : public FWQueuedWindowSystem {
 public:
  // While it lives, the base library's ticks follow its virtual clock.
  explicit FWHeadlessWindowSystem(FWScreenInfo screen = FWHeadlessScreen(1280, 1024));
  ~FWHeadlessWindowSystem() override;

  // Virtual time.
  std::uint64_t NowMs() const override { return nowMs_; }
  void AdvanceMs(std::uint64_t ms) { nowMs_ += ms; }

  // Input, as a keyboard and mouse would produce it.  Keys go to the focus
  // window (the main frame without one); `text` is what the key types, empty
  // for keys that type nothing or when the caller wants the framework's own
  // character rules.
  void InjectKeyDown(std::uint16_t virtualKey, const std::string& text = {}) {
    InjectKey(FWNativeKind::kKeyDown, virtualKey, text);
  }
  void InjectKeyUp(std::uint16_t virtualKey) { InjectKey(FWNativeKind::kKeyUp, virtualKey, {}); }
  void InjectText(const std::string& utf8) { InjectKey(FWNativeKind::kText, 0, utf8); }
  void InjectButtonDown(FWNativeWindow w, FWPixelPoint where, FWMouseButton b = FWMouseButton::kLeft) {
    InjectMouse(FWNativeKind::kButtonDown, w, where, b);
  }
  void InjectButtonUp(FWNativeWindow w, FWPixelPoint where, FWMouseButton b = FWMouseButton::kLeft) {
    InjectMouse(FWNativeKind::kButtonUp, w, where, b);
  }
  void InjectMouseMove(FWNativeWindow w, FWPixelPoint where) {
    InjectMouse(FWNativeKind::kMouseMove, w, where, FWMouseButton::kNone);
  }
  void InjectClose(FWNativeWindow w);
  // Files another program drops on a window: delivered, as kFilesDropped,
  // only while the window accepts drops.
  bool InjectFileDrop(FWNativeWindow w, const std::string& uriList);
  void AcceptFileDrops(FWNativeWindow w, bool accept) override;
  bool AcceptsFileDrops(FWNativeWindow w) const { return dropTargets_.count(w) != 0; }
  // A pointer for loops that poll it instead of taking messages (tracking,
  // waiting for a drag or for the mouse to rest): polls see the states in
  // turn, each its buttons and then its position; reading the position ends
  // a poll.  The last state stays until the script ends.
  void ScriptPointer(std::vector<FWPointerState> states);
  void EndPointerScript() { scripted_.reset(); pointerScript_.clear(); }
  // States not yet reached.
  std::size_t ScriptedStatesLeft() const { return pointerScript_.size(); }
  FWPixelPoint CursorPosition() const override;
  bool IsButtonDownNow(FWMouseButton b) override;
  void Inject(FWNativeMessage m) { Enqueue(std::move(m)); }
  // Input-method state of the focus window.
  void SetInputMethodOpen(bool open) { imeOpen_ = open; }
  bool IsInputMethodOpen(FWNativeWindow) const override { return imeOpen_; }

  // What the program did to the user.
  void SetCursor(FWSystemCursor c) override {
    cursor_ = c;
    imageCursor_ = 0;
  }
  void SetCursor(FWCursorHandle c) override { imageCursor_ = c; }
  // The image cursor in force, 0 while a system cursor is.
  FWCursorHandle CurrentImageCursor() const { return imageCursor_; }
  void ShowCursor(bool show) override { cursorShown_ = show; }
  void GrabPointer(FWNativeWindow w) override { pointerGrab_ = w; }
  FWNativeWindow PointerGrab() const { return pointerGrab_; }
  void Beep() override { ++beeps_; }
  FWSystemCursor CurrentCursor() const { return cursor_; }
  bool CursorShown() const { return cursorShown_; }
  int BeepCount() const { return beeps_; }
  // Waits that had nothing to wait for; each ended the wait with a quit.
  int StarvedWaits() const { return starvedWaits_; }

  FWScreenInfo Screen() const override { return screen_; }
  // Black unless a test sets another.
  std::uint32_t WindowTextColor() const override { return windowText_; }
  void SetWindowTextColor(std::uint32_t rgb) { windowText_ = rgb; }

  // The program on the desktop, recorded.
  void ActivateMainWindow() override { ++activations_; }
  void MaximizeMainWindow() override { maximized_ = true; }
  void SetProgramIcon(const FWCursorImage& image) override { iconWidth_ = image.width; }
  void ShowMessageBox(const std::string& title, const std::string& text) override;
  int Activations() const { return activations_; }
  bool Maximized() const { return maximized_; }
  int ProgramIconWidth() const { return iconWidth_; }
  struct MessageBox {
    std::string title, text;
  };
  const std::vector<MessageBox>& MessageBoxes() const { return messageBoxes_; }
  // The screen a test wants (before the program reads it).
  void SetScreen(const FWScreenInfo& screen) { screen_ = screen; }

  // Writes a window's drawing surface as a PNG file; false with a reason
  // when there is no such window or the file cannot be written.
  bool WriteSurfacePng(FWNativeWindow w, const std::string& path, std::string& error);

 protected:
  void PullNative(std::int64_t waitMs) override;
  void NativeDestroyCursor(FWCursorHandle c) override {
    if (imageCursor_ == c) imageCursor_ = 0;
  }

 private:
  FWNativeWindow KeyTarget() const;
  void InjectKey(FWNativeKind kind, std::uint16_t vk, const std::string& text);
  void InjectMouse(FWNativeKind kind, FWNativeWindow w, FWPixelPoint where, FWMouseButton b);

  FWScreenInfo screen_;
  mutable std::deque<FWPointerState> pointerScript_;
  mutable std::optional<FWPointerState> scripted_;
  FWTickSource previousTicks_{};
  std::uint64_t nowMs_ = 1000;
  bool imeOpen_ = false;
  FWSystemCursor cursor_ = FWSystemCursor::kArrow;
  FWCursorHandle imageCursor_ = 0;
  bool cursorShown_ = true;
  FWNativeWindow pointerGrab_ = 0;
  int beeps_ = 0;
  int starvedWaits_ = 0;
  std::uint32_t windowText_ = 0;
  int activations_ = 0;
  bool maximized_ = false;
  int iconWidth_ = 0;
  std::vector<MessageBox> messageBoxes_;
  std::set<FWNativeWindow> dropTargets_;
};
