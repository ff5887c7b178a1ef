#pragma once
// The window system of the programs, on Xlib: one top-level main frame window
// with native child windows, keys mapped to the framework's key codes, text
// through the X input method, timers and the wake-up on the loop's poll.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/queued_window_system.h"

// Opaque Xlib types, so that users of this header need no X headers.
struct _XDisplay;
struct _XIM;
struct _XIC;
union _XEvent;
struct _XGC;
class FWX11Clipboard;
class FWX11FileDrops;

class FWX11Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Connects through `open` (XOpenDisplay), trying again for a second with
// `pause` between when a display is named (`name`, else $DISPLAY): a busy
// server turns a connection away now and then, and a program given a display
// should not start without windows for it.  Null when every try failed.
_XDisplay* FWOpenXDisplay(const std::string& name, const std::function<_XDisplay*(const char*)>& open,
                          const std::function<void()>& pause);

class FWX11WindowSystem : public FWQueuedWindowSystem {
 public:
  // Connects to the display (empty: $DISPLAY); throws FWX11Error when it cannot.
  explicit FWX11WindowSystem(const std::string& displayName = {});
  ~FWX11WindowSystem() override;

  // The X window behind a handle (0 when none), for tests and the drawing side.
  unsigned long XWindowOf(FWNativeWindow w) const;
  // The connection, for the OpenGL layer that makes its contexts on it.
  _XDisplay* XDisplay() const { return display_; }
  // Called with the connection just before it closes, so that a layer that
  // made resources of its own on it (the OpenGL contexts) lets go of them.
  static void SetDisplayClosingHook(void (*hook)(_XDisplay* display));

  void Wake() override;
  FWPixelPoint CursorPosition() const override;
  // Asked of the server (XQueryKeymap, XQueryPointer, the Caps Lock
  // indicator), so keys held while another program had the focus count.
  bool IsKeyDownNow(std::uint16_t virtualKey) override;
  bool IsButtonDownNow(FWMouseButton b) override;
  bool IsKeyToggledNow(std::uint16_t virtualKey) override;
  void SetCursor(FWSystemCursor c) override;
  void SetCursor(FWCursorHandle c) override;
  void ShowCursor(bool show) override;
  void GrabPointer(FWNativeWindow w) override;
  void Beep() override;
  FWScreenInfo Screen() const override;
  // The "foreground" resource of the user's resources (xrdb), read when
  // asked; black without one.
  std::uint32_t WindowTextColor() const override;
  std::uint64_t NowMs() const override;
  void ActivateMainWindow() override;
  void MaximizeMainWindow() override;
  void SetProgramIcon(const FWCursorImage& image) override;
  // Through XDND: see x11_file_drops.h.
  void AcceptFileDrops(FWNativeWindow w, bool accept) override;
  // A top-level box of its own, closed by Return, Escape, its OK button or
  // the window manager's close.
  void ShowMessageBox(const std::string& title, const std::string& text) override;

 protected:
  void PullNative(std::int64_t waitMs) override;
  void NativeCreate(FWNativeWindow w, FWNativeWindow parent, const FWPixelRect& bounds,
                    const FWWindowStyle& style) override;
  void NativeDestroy(FWNativeWindow w) override;
  void NativeShow(FWNativeWindow w, bool show) override;
  void NativeBounds(FWNativeWindow w, const FWPixelRect& bounds) override;
  void NativeRestack(FWNativeWindow parent, const std::vector<FWNativeWindow>& topFirst) override;
  void NativeTitle(FWNativeWindow w, const std::string& title) override;
  void NativeDescription(FWNativeWindow w, const std::string& text) override;
  void NativeBackground(FWNativeWindow w, std::uint32_t rgb) override;
  void NativeFocus(FWNativeWindow w) override;
  void NativeWarpCursor(FWPixelPoint screen) override;
  void NativeMenuStrip(int pixels) override;
  void NativeCreateCursor(FWCursorHandle c, const FWCursorImage& image) override;
  void NativeDestroyCursor(FWCursorHandle c) override;
  void NativePresent(FWNativeWindow w, const FWSurface& surface, const FWPixelRect& area) override;

 private:
  struct Native {
    unsigned long xwindow = 0;
    _XIC* ic = nullptr;
    int border = 0;
    unsigned long colormap = 0;  // owned: a GL child's
    void* visual = nullptr;      // a GL child's own visual and depth, else the screen's
    int depth = 0;
    bool utility = false;        // a top-level window of its own over the main frame
    bool popup = false;          // of those, a pop-up menu (override-redirect)
    // A utility window's places asked of the server and not yet confirmed,
    // oldest first (corner and inner size): the configure events they bring
    // are ours, any other is a move made by someone else.
    std::deque<std::array<int, 4>> asked;
  };
  FWNativeWindow HandleOf(unsigned long xwindow) const;
  void Translate(_XEvent& ev);
  void TranslateKey(_XEvent& ev, FWNativeWindow w);
  // Releases the held keys the server says are up: a release sent while no
  // window of ours had the focus (the window that took the press closed on
  // it) never reaches us, and the next press would count as a repeat.  Keys
  // another client sent are left to their own release.
  void ReleaseKeysUpIn(const char keyVector[32], FWNativeWindow w);
  void UpdateMainBounds(_XEvent& ev);
  // A utility window moved or sized by the window manager or another client
  // takes its new place in the model.
  void UpdateUtilityBounds(FWNativeWindow w, _XEvent& ev);
  void ApplyCursor();
  // Marks a utility window for the window manager: undecorated, over the
  // main frame, closed through WM_DELETE_WINDOW.
  void DescribeUtility(unsigned long xwindow);
  // Where a utility window's corner (main-frame client pixels) is on the screen.
  FWPixelPoint UtilityOrigin(const FWPixelRect& bounds);
  // Sends a client message about `window` to the root window (the window manager).
  void SendToWindowManager(unsigned long window, const char* type, long a, long b, long c);

  _XDisplay* display_ = nullptr;
  _XIM* im_ = nullptr;
  int wakeFd_ = -1;
  unsigned long root_ = 0;
  unsigned long wmProtocols_ = 0, wmDeleteWindow_ = 0, netWmName_ = 0, utf8String_ = 0;
  std::map<FWNativeWindow, Native> natives_;
  // The key code each held key was given at its press, by X key code.
  std::map<unsigned, std::uint16_t> heldKeys_;
  // Held keys whose press another client sent (XSendEvent): the server's
  // keymap knows nothing of them, so it cannot tell their release.
  std::set<unsigned> sentKeys_;
  std::map<unsigned long, FWNativeWindow> handles_;
  std::map<FWSystemCursor, unsigned long> cursors_;
  unsigned long blankCursor_ = 0;
  std::map<FWCursorHandle, unsigned long> imageCursors_;
  FWSystemCursor cursor_ = FWSystemCursor::kArrow;
  FWCursorHandle imageCursor_ = 0;
  bool cursorShown_ = true;
  bool pointerGrabbed_ = false;
  _XGC* gc_ = nullptr;
  FWX11Clipboard* clipboard_ = nullptr;  // owned by the system clipboard slot
  std::unique_ptr<FWX11FileDrops> fileDrops_;
  bool canPresent_ = false;
  int menuStrip_ = 0;  // pixels of the main frame above its client area
};
