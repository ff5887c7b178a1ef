#pragma once
// The part of the window system both backends share: the window tree model
// (bounds, stacking, visibility, titles, invalid areas), the message queue
// with its priorities, input state kept in step with the messages taken,
// double-click and key-repeat detection, and the timer list.  A backend
// supplies the clock, pulls its native input into the queue and mirrors the
// model's changes on its native windows.

#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "framework/window_system.h"

class FWQueuedWindowSystem : public FWWindowSystem {
 public:
  FWQueuedWindowSystem();
  ~FWQueuedWindowSystem() override;

  FWNativeWindow MainWindow() override { return main_; }
  FWNativeWindow CreateWindow(FWNativeWindow parent, const FWPixelRect& bounds, int childId = 0,
                              const FWWindowStyle& style = {}) override;
  void DestroyWindow(FWNativeWindow w) override;
  bool WindowExists(FWNativeWindow w) const override;
  FWNativeWindow ParentOf(FWNativeWindow w) const override;
  int ChildIdOf(FWNativeWindow w) const override;
  void ShowWindow(FWNativeWindow w, bool show) override;
  bool IsWindowShown(FWNativeWindow w) const override;
  void SetBounds(FWNativeWindow w, const FWPixelRect& bounds) override;
  FWPixelRect GetBounds(FWNativeWindow w) const override;
  FWPixelRect GetClientRect(FWNativeWindow w) const override;
  FWWindowStyle GetStyle(FWNativeWindow w) const override;
  void SetBackground(FWNativeWindow w, std::uint32_t rgb) override;
  void SetTitle(FWNativeWindow w, const std::string& utf8) override;
  std::string GetTitle(FWNativeWindow w) const override;
  void SetDescription(FWNativeWindow w, const std::string& utf8) override {
    if (Find(w)) NativeDescription(w, utf8);
  }
  FWNativeWindow TopChild(FWNativeWindow parent) const override;
  FWNativeWindow NextBelow(FWNativeWindow w) const override;
  void RaiseToTop(FWNativeWindow w) override;
  void PlaceBelow(FWNativeWindow w, FWNativeWindow sibling) override;
  FWPixelPoint MapPoint(FWNativeWindow from, FWNativeWindow to, FWPixelPoint p) const override;
  FWNativeWindow WindowAt(FWPixelPoint screen) const override;
  void SetFocus(FWNativeWindow w) override;
  FWNativeWindow FocusWindow() const override { return focus_; }
  void SetNativeHandler(FWNativeWindow w, FWNativeHandler handler) override;
  void SetMenuStripHeight(int pixels) override;

  void Invalidate(FWNativeWindow w, const FWPixelRect* area = nullptr, bool erase = false) override;
  // The area waiting to be painted, empty when none.
  FWPixelRect InvalidArea(FWNativeWindow w) const;
  FWPixelRect BeginPaint(FWNativeWindow w) override;
  void EndPaint(FWNativeWindow w) override;

  FWSurface GetSurface(FWNativeWindow w) override;
  void PresentSurface(FWNativeWindow w, const FWPixelRect& area) override;

  void GetMessage(FWNativeMessage& out) override;
  bool PeekMessage(FWNativeMessage& out, bool remove, const FWNativeFilter& filter) override;
  void DispatchNative(const FWNativeMessage& m) override;
  void PostQuit() override;
  void Wake() override;

  std::uint32_t SetTimer(std::uint32_t periodMs) override;
  void KillTimer(std::uint32_t id) override;

  bool IsKeyDown(std::uint16_t virtualKey) const override;
  bool IsKeyToggled(std::uint16_t virtualKey) const override;
  bool IsButtonDown(FWMouseButton b) const override;
  bool IsKeyDownNow(std::uint16_t virtualKey) override;
  bool IsButtonDownNow(FWMouseButton b) override;
  bool IsKeyToggledNow(std::uint16_t virtualKey) override;
  bool IsInputMethodOpen(FWNativeWindow) const override { return false; }
  FWPixelPoint CursorPosition() const override { return cursor_; }
  void SetCursorPosition(FWPixelPoint screen) override;

  FWCursorHandle CreateCursor(const FWCursorImage& image) override;
  FWCursorHandle CopyCursor(FWCursorHandle cursor) override;
  void DestroyCursor(FWCursorHandle cursor) override;
  // The image a cursor was made from, or null.
  const FWCursorImage* CursorImage(FWCursorHandle cursor) const;

  std::uint32_t DoubleClickMs() const override { return 500; }
  std::uint32_t CaretBlinkMs() const override { return 530; }

  std::size_t QueuedCount() const { return queue_.size(); }
  // The ids of the timers running, in increasing order.
  std::vector<std::uint32_t> TimerIds() const;

 protected:
  static constexpr std::int64_t kWaitForever = std::numeric_limits<std::int64_t>::max();

  // Called by a backend's constructor once it can mirror windows.
  void CreateMainWindow(const FWPixelRect& screenBounds);

  // Appends a message the backend read (or a test injected).  Key downs of a
  // key already down become repeats; a second press close in time and place
  // becomes a double click.
  void Enqueue(FWNativeMessage m);

  // Pulls what the native side has into the queue.  waitMs 0 only looks;
  // otherwise waits up to waitMs (kWaitForever: until something arrives).
  virtual void PullNative(std::int64_t waitMs) = 0;

  // Mirrors of model changes on the native side; the headless backend keeps none.
  virtual void NativeCreate(FWNativeWindow, FWNativeWindow /*parent*/, const FWPixelRect&, const FWWindowStyle&) {}
  virtual void NativeDestroy(FWNativeWindow) {}
  virtual void NativeShow(FWNativeWindow, bool) {}
  virtual void NativeBounds(FWNativeWindow, const FWPixelRect&) {}
  virtual void NativeRestack(FWNativeWindow /*parent*/, const std::vector<FWNativeWindow>& /*topFirst*/) {}
  virtual void NativeTitle(FWNativeWindow, const std::string&) {}
  virtual void NativeDescription(FWNativeWindow, const std::string&) {}
  virtual void NativeBackground(FWNativeWindow, std::uint32_t /*rgb*/) {}
  virtual void NativeFocus(FWNativeWindow) {}
  virtual void NativeWarpCursor(FWPixelPoint) {}
  // The main frame's menu strip changed height.
  virtual void NativeMenuStrip(int /*pixels*/) {}
  virtual void NativeCreateCursor(FWCursorHandle, const FWCursorImage&) {}
  virtual void NativeDestroyCursor(FWCursorHandle) {}
  // Shows a part of a window's surface; the backend's next pull sends it.
  virtual void NativePresent(FWNativeWindow, const FWSurface&, const FWPixelRect&) {}

  // For backends that learn of changes made by others (a window manager).
  void ModelSetBounds(FWNativeWindow w, const FWPixelRect& bounds);
  void ModelSetFocus(FWNativeWindow w) { focus_ = w; }
  void ModelSetCursor(FWPixelPoint screen) { cursor_ = screen; }
  bool EnqueuedKeyDown(std::uint16_t vk) const { return enqueuedKeys_[vk & 0xFF]; }
  bool TakeWakeRequest() { return wakeRequested_.exchange(false); }

 private:
  struct Node {
    FWNativeWindow parent = 0;
    int childId = 0;
    FWWindowStyle style;
    FWPixelRect bounds;
    bool shown = false;
    std::string title;
    std::vector<FWNativeWindow> children;  // topmost first
    FWPixelRect invalid;                   // empty: nothing to paint
    FWPixelRect erase;                     // to fill with the background when the paint begins
    FWPixelRect painting;                  // the area of the paint under way
    FWPixelRect unshown;                   // drawn, not yet presented
    FWNativeHandler handler;
    int topInset = 0;                      // the main frame's menu strip
    std::vector<std::uint32_t> surface;    // made on first use
    int surfaceWidth = 0;
    int surfaceHeight = 0;
  };
  struct Timer {
    std::uint32_t periodMs = 0;
    std::uint64_t dueMs = 0;
  };

  Node* Find(FWNativeWindow w);
  const Node* Find(FWNativeWindow w) const;
  std::vector<FWNativeWindow>* SiblingsOf(FWNativeWindow w);
  bool IsShownChain(FWNativeWindow w) const;
  // The client area's size and its top-left corner in the parent's client area.
  static int ClientWidth(const Node& n);
  static int ClientHeight(const Node& n);
  static FWPixelPoint ClientOrigin(const Node& n);
  // The next message by priority, made from the queue, the wake request, the
  // invalid areas or the timers; removes or reschedules it when asked.
  bool Next(FWNativeMessage& out, bool remove, const FWNativeFilter& filter);
  void ApplyInputState(const FWNativeMessage& m);
  // Presents what was drawn and not yet shown, then pulls native input.
  void Pull(std::int64_t waitMs);
  void ShowDrawing();
  std::int64_t MsToNextTimer() const;

  FWNativeWindow main_ = 0;
  FWNativeWindow nextHandle_ = 1;
  FWNativeWindow focus_ = 0;
  std::map<FWNativeWindow, Node> nodes_;
  std::deque<FWNativeMessage> queue_;
  std::atomic<bool> wakeRequested_{false};
  std::map<std::uint32_t, Timer> timers_;
  std::map<FWCursorHandle, FWCursorImage> cursorImages_;
  FWCursorHandle nextCursor_ = 1;
  std::uint32_t nextTimer_ = 1;

  std::array<bool, 256> keys_{};          // state of the messages taken
  std::array<bool, 256> enqueuedKeys_{};  // state of the messages queued, for repeats
  bool capsToggled_ = false;
  std::array<bool, 4> buttons_{};
  std::array<bool, 4> enqueuedButtons_{};
  FWPixelPoint cursor_;

  // The last press, for double clicks.
  FWNativeWindow lastPressWindow_ = 0;
  FWMouseButton lastPressButton_ = FWMouseButton::kNone;
  FWPixelPoint lastPressWhere_;
  std::uint64_t lastPressMs_ = 0;
  bool lastPressWasDouble_ = false;
};
