#pragma once
// The one interface through which the framework reaches the window system.
// Two backends implement it: X11 (framework/x11/) for the programs and a
// headless one (framework/headless/) with injected input and a virtual clock
// for the tests.  The queue, input state, timers, paint bookkeeping and the
// window tree model are shared (FWQueuedWindowSystem); a backend adds the
// native side.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Handle of a native window; 0 is no window.
using FWNativeWindow = std::uint64_t;

struct FWPixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const FWPixelPoint&, const FWPixelPoint&) = default;
};

// Left and top inside, right and bottom outside.
struct FWPixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(FWPixelPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const FWPixelRect&, const FWPixelRect&) = default;
};

FWPixelRect FWUnionRect(const FWPixelRect& a, const FWPixelRect& b);

// A window's drawing surface: 32-bit pixels in the FWColor layout (blue,
// green, red, alpha bytes), rows `rowBytes` apart; no pixels for no window.
struct FWSurface {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t rowBytes = 0;
};

// Mouse buttons as the native messages carry them.
enum class FWMouseButton : std::uint8_t { kNone = 0, kLeft = 1, kRight = 2, kMiddle = 3 };

// What the window system delivers; the event manager turns these into
// framework events.
enum class FWNativeKind : std::uint8_t {
  kNone,
  kMove,        // a window moved
  kSize,        // a window changed size
  kFocus,       // a window got the keyboard focus
  kPaint,       // part of a window needs drawing
  kClose,       // the user asked to close a window
  kQuit,        // the loop should end (posted by FWWindowSystem::PostQuit)
  kWake,        // the blocking wait should return (FWWindowSystem::Wake)
  kButtonDown,
  kButtonUp,
  kMouseMove,
  kKeyDown,
  kKeyUp,
  kText,        // text composed through the input method
  kTimer,
  kMenuOpening, // a menu of the menu bar drops down (`menu`)
  kMenuCommand, // a menu item was chosen (`command`)
  kFilesDropped, // files of another program were dropped on the window (`text`: their text/uri-list)
};

// Virtual-key codes: the framework keeps the PC key numbering in bits 8-15 of
// a key event, so these are what the backends map their keys to.
namespace FWKey {
constexpr std::uint16_t kCancel = 0x03, kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D,
                        kShift = 0x10, kControl = 0x11, kAlt = 0x12, kPause = 0x13, kCapsLock = 0x14,
                        kEscape = 0x1B, kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23,
                        kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                        kInsert = 0x2D, kDelete = 0x2E, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B,
                        kSeparator = 0x6C, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F, kF1 = 0x70,
                        kNumLock = 0x90, kScrollLock = 0x91, kAltGr = 0xA5, kProcessKey = 0xE5;
// The keypad's Enter, told apart from Return (the PC numbering gives both
// 0x0D); it types character 3.
constexpr std::uint16_t kEnter = 0x0E;
// Letters and digits use their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
}  // namespace FWKey

// The child id of the content child a framework window places inside its
// native window: the run loop and hit tests take it for the window itself.
inline constexpr int kFWContentChildId = 4096;

struct FWNativeMessage {
  FWNativeKind kind = FWNativeKind::kNone;
  FWNativeWindow window = 0;
  FWPixelPoint where;                  // client pixels of `window` (mouse messages)
  FWMouseButton button = FWMouseButton::kNone;
  bool doubleClick = false;            // second press of a double click
  std::uint16_t virtualKey = 0;        // key messages
  bool repeat = false;                 // key down while the key was already down
  std::uint8_t mappedChar = 0;         // FWKeyCharacter of the key; 0 = none
  std::string text;                    // key down: the typed character(s), UTF-8, may be empty; kText: the composed text
  std::uint32_t timerId = 0;           // kTimer
  std::int8_t capsLockOn = -1;         // key messages: Caps Lock state after this one; -1: a Caps Lock press toggles it
  std::uint64_t timeMs = 0;            // when the window system produced it
  std::uint64_t menu = 0;              // kMenuOpening: the menu's handle
  std::int32_t command = 0;            // kMenuCommand: the item's command id
};

// Which messages a peek or a removal looks for.
using FWNativeFilter = std::function<bool(const FWNativeMessage&)>;

// kNotAllowed: what a drag shows where nothing takes its drop.
enum class FWSystemCursor : std::uint8_t { kArrow, kWait, kIBeam, kNotAllowed };

// A cursor made from an image; 0 is none.
using FWCursorHandle = std::uint64_t;

struct FWCursorImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top first, 0xAARRGGBB, alpha not premultiplied
  FWPixelPoint hotSpot;             // x, y within the image
};

struct FWScreenInfo {
  int width = 0;     // pixels
  int height = 0;
  int widthMM = 0;   // physical size, millimetres
  int heightMM = 0;
  int depth = 24;    // bits per pixel
};

// The kinds of framework child window.  Frame windows keep their pixels when
// they grow and repaint only what is new; popup-menu windows repaint whole
// on every change of size.  Plain windows (content children, 3-D views)
// never erase: what shows is what was drawn.  A GL child has no background
// of its own: what needs painting in it is painted, erased, by its parent.
enum class FWWindowKind : std::uint8_t { kPlain, kFrame, kPopupMenu, kGLChild };

struct FWWindowStyle {
  FWWindowKind kind = FWWindowKind::kPlain;
  // A border of this many black pixels inside the bounds; the client area
  // is what lies within it.
  int border = 0;
  // 0xRRGGBB: what erasing fills the client area with (frame and popup-menu
  // windows).
  std::uint32_t background = 0xCCCCCC;
  // GL children on X11: the visual (its id) the window is made with, with a
  // colormap of its own; 0 takes the parent's.
  std::uint64_t visualId = 0;
  // A child of the main frame that floats over it as a window of its own
  // (X11: an undecorated utility window, transient for the main frame), so
  // it may lie beyond the main frame.  Its bounds stay in the main frame's
  // client coordinates; the window manager's close comes as kClose.
  bool utility = false;
};

// Per-window procedure, the native counterpart of a window's message handler:
// `DispatchNative` offers each message to it first; it answers whether it took
// the message.
using FWNativeHandler = std::function<bool(const FWNativeMessage&)>;

class FWWindowSystem {
 public:
  virtual ~FWWindowSystem() = default;

  // --- Windows.  Every framework window is a child of the main frame window;
  // coordinates of a child are pixels in its parent's client area.
  virtual FWNativeWindow MainWindow() = 0;
  // A new hidden child window of `parent` (0: the main frame), on top of its
  // siblings.  `childId` kFWContentChildId tags a window's content child.
  virtual FWNativeWindow CreateWindow(FWNativeWindow parent, const FWPixelRect& bounds, int childId = 0,
                                      const FWWindowStyle& style = {}) = 0;
  virtual void DestroyWindow(FWNativeWindow w) = 0;
  virtual bool WindowExists(FWNativeWindow w) const = 0;
  virtual FWNativeWindow ParentOf(FWNativeWindow w) const = 0;
  virtual int ChildIdOf(FWNativeWindow w) const = 0;
  virtual void ShowWindow(FWNativeWindow w, bool show) = 0;
  virtual bool IsWindowShown(FWNativeWindow w) const = 0;
  // Bounds take in the border: they are the outer rectangle, in the
  // parent's client pixels; the client area is what lies within the border.
  virtual void SetBounds(FWNativeWindow w, const FWPixelRect& bounds) = 0;
  virtual FWPixelRect GetBounds(FWNativeWindow w) const = 0;
  virtual FWPixelRect GetClientRect(FWNativeWindow w) const = 0;      // (0, 0, width, height)
  virtual FWWindowStyle GetStyle(FWNativeWindow w) const = 0;
  // A new background colour; nothing is erased until the next erase.
  virtual void SetBackground(FWNativeWindow w, std::uint32_t rgb) = 0;
  virtual void SetTitle(FWNativeWindow w, const std::string& utf8) = 0;
  virtual std::string GetTitle(FWNativeWindow w) const = 0;
  // What an untitled window says, for assistive tools and test drivers; the
  // title stays as it is.
  virtual void SetDescription(FWNativeWindow, const std::string&) {}
  // Stacking among siblings: the topmost child, the next one below a window.
  virtual FWNativeWindow TopChild(FWNativeWindow parent) const = 0;
  virtual FWNativeWindow NextBelow(FWNativeWindow w) const = 0;
  virtual void RaiseToTop(FWNativeWindow w) = 0;
  virtual void PlaceBelow(FWNativeWindow w, FWNativeWindow sibling) = 0;
  // Points between the client areas of two windows; 0 stands for the screen.
  virtual FWPixelPoint MapPoint(FWNativeWindow from, FWNativeWindow to, FWPixelPoint p) const = 0;
  // The deepest shown window under a screen point, 0 outside the main frame.
  virtual FWNativeWindow WindowAt(FWPixelPoint screen) const = 0;
  virtual void SetFocus(FWNativeWindow w) = 0;
  virtual FWNativeWindow FocusWindow() const = 0;
  virtual void SetNativeHandler(FWNativeWindow w, FWNativeHandler handler) = 0;
  // The main frame keeps a strip of this height above its client area for
  // the menu bar: its children may lie there, at negative positions.
  virtual void SetMenuStripHeight(int pixels) = 0;

  // --- Painting.  Invalid areas collect per window and come back as one
  // kPaint message once no input is waiting.  An area invalidated with
  // `erase` is filled with the background when its paint begins (frame and
  // popup-menu windows only).
  virtual void Invalidate(FWNativeWindow w, const FWPixelRect* area = nullptr, bool erase = false) = 0;
  // Takes and validates the area to draw.
  virtual FWPixelRect BeginPaint(FWNativeWindow w) = 0;
  // Shows the painted area, with whatever else was drawn meanwhile.
  virtual void EndPaint(FWNativeWindow w) = 0;

  // --- Drawing surfaces.  Every window keeps a buffer of its client size
  // that drawing writes into, kept between paints; presenting shows a part
  // of it on the screen (the headless backend keeps it in memory).  Pixels
  // stay valid until the window is resized or destroyed; new ones are white.
  virtual FWSurface GetSurface(FWNativeWindow w) = 0;
  // Marks an area drawn outside a paint.  What is marked is collected and
  // shown at once when the queue is next asked for messages or input (the
  // loop waits, a long operation polls) or a paint ends, so a burst of
  // drawing reaches the screen as one update.
  virtual void PresentSurface(FWNativeWindow w, const FWPixelRect& area) = 0;

  // --- The queue.  Order: posted and input messages first, then paints, then
  // due timers; a blocking wait that finds nothing sleeps until the next one.
  virtual void GetMessage(FWNativeMessage& out) = 0;
  virtual bool PeekMessage(FWNativeMessage& out, bool remove, const FWNativeFilter& filter = {}) = 0;
  // What the window system does with a message the framework does not take.
  virtual void DispatchNative(const FWNativeMessage& m) = 0;
  virtual void PostQuit() = 0;
  // Makes a blocking GetMessage return a kWake message; safe from any thread.
  virtual void Wake() = 0;
  // False where no user can ever answer (a program run without a display):
  // a modal dialog then ends at once, cancelled, instead of waiting for ever.
  virtual bool TakesUserInput() const { return true; }

  // --- Timers: repeating, in milliseconds, until killed.
  virtual std::uint32_t SetTimer(std::uint32_t periodMs) = 0;
  virtual void KillTimer(std::uint32_t id) = 0;

  // --- Input state as of the last message taken from the queue: what held
  // when the message being handled happened.
  virtual bool IsKeyDown(std::uint16_t virtualKey) const = 0;
  virtual bool IsKeyToggled(std::uint16_t virtualKey) const = 0;
  virtual bool IsButtonDown(FWMouseButton b) const = 0;
  // --- Input state now, with every message received so far, taken or not:
  // for loops that poll a button or key without taking messages.
  // A backend that can ask the display answers what the user holds on it,
  // though the program may not have the focus.
  virtual bool IsKeyDownNow(std::uint16_t virtualKey) = 0;
  virtual bool IsButtonDownNow(FWMouseButton b) = 0;
  // Caps Lock's state now: it may have been set before the program started.
  virtual bool IsKeyToggledNow(std::uint16_t virtualKey) = 0;
  virtual bool IsInputMethodOpen(FWNativeWindow w) const = 0;
  virtual FWPixelPoint CursorPosition() const = 0;   // screen pixels
  virtual void SetCursorPosition(FWPixelPoint screen) = 0;
  // While grabbed, every pointer message comes to `w` (in its own
  // coordinates) wherever the pointer is, and the cursor in force shows over
  // every window; 0 releases the grab.  A grab another program holds is not
  // taken from it.
  virtual void GrabPointer(FWNativeWindow w) { (void)w; }

  // --- Cursors, sound, screen, time.
  virtual void SetCursor(FWSystemCursor c) = 0;
  virtual FWCursorHandle CreateCursor(const FWCursorImage& image) = 0;
  virtual FWCursorHandle CopyCursor(FWCursorHandle cursor) = 0;
  virtual void SetCursor(FWCursorHandle cursor) = 0;
  virtual void DestroyCursor(FWCursorHandle cursor) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void Beep() = 0;
  virtual FWScreenInfo Screen() const = 0;
  // The colour of text in windows the user's settings ask for, 0xRRGGBB.
  virtual std::uint32_t WindowTextColor() const = 0;
  virtual std::uint32_t DoubleClickMs() const = 0;
  virtual std::uint32_t CaretBlinkMs() const = 0;
  // Monotonic milliseconds; the headless backend's virtual clock.
  virtual std::uint64_t NowMs() const = 0;

  // --- The program on the desktop.
  // Restores the main frame when iconified, raises it and gives it the
  // keyboard focus (through the window manager when there is one).
  virtual void ActivateMainWindow() {}
  // Asks for the main frame to fill the screen.
  virtual void MaximizeMainWindow() {}
  // Whether files dragged from other programs may be dropped on a top-level
  // window (the main frame); each drop arrives as kFilesDropped.
  virtual void AcceptFileDrops(FWNativeWindow w, bool accept) { (void)w, (void)accept; }
  // The picture the desktop shows for the program.
  virtual void SetProgramIcon(const FWCursorImage& image) { (void)image; }
  // A small box with the text and an OK button that needs nothing of the
  // program's resources; returns once the user closed it.
  virtual void ShowMessageBox(const std::string& title, const std::string& text) { (void)title, (void)text; }
  // While watched, `ready` is called from the queue's pulls whenever the
  // descriptor can be read (or has hung up), so a blocking wait wakes for it.
  void WatchDescriptor(int fd, std::function<void()> ready);
  void UnwatchDescriptor(int fd);

 protected:
  // The descriptors watched, for the backends' waits.
  const std::map<int, std::function<void()>>& WatchedDescriptors() const { return watched_; }
  // Polls the watched descriptors for up to waitMs (-1: until one is ready,
  // 0: only looks) and calls the ready ones; true when any was.
  bool ServiceWatchedDescriptors(int waitMs);

 private:
  std::map<int, std::function<void()>> watched_;
};

// The program's window system.  Set once at start (a test sets a headless
// one); the framework reaches it through FWGetWindowSystem, which aborts when
// none was set, so callers never see null.
void FWSetWindowSystem(std::unique_ptr<FWWindowSystem> system);
FWWindowSystem& FWGetWindowSystem();
bool FWHasWindowSystem();
