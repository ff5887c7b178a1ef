// The X11 backend on a real display: scripts/test.sh starts Xvfb and exports
// SUITE_TEST_DISPLAY.  A key typed by xdotool must come out of the run loop
// as the framework's key event.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "framework/application.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/platform_utilities.h"
#include "framework/x11/x11_window_system.h"
#include "framework/tests/native_test_window.h"
#include "framework/tests/x11/window_manager_messages.h"
#include "framework/tests/x11/x11_test_display.h"
#include "framework/window.h"

extern char** environ;

namespace {

const char* TestDisplay() { return std::getenv("SUITE_TEST_DISPLAY"); }

class KeyLogApp : public FWApp {
 public:
  void OpenFile(const std::string&) override {}
};

using KeyLog = std::vector<FWEvent>;

std::size_t CountOf(const KeyLog& keys, std::int32_t kind) {
  return std::size_t(std::count_if(keys.begin(), keys.end(), [kind](const FWEvent& e) { return e.kind == kind; }));
}

// Logs the key events reaching it and ends the loop once `done` holds of
// them (by default at the first key down).
class KeyLogWindow : public NativeTestWindow {
 public:
  using NativeTestWindow::NativeTestWindow;
  bool DoKeyDown(FWEvent* e) override { return Log(e); }
  bool DoAutoKey(FWEvent* e) override { return Log(e); }
  bool DoKeyUp(FWEvent* e) override { return Log(e); }
  bool Log(FWEvent* e) {
    std::printf("framework event: kind %d character %d key code 0x%02X modifiers 0x%04X\n", e->kind,
                e->GetKeyChar(), static_cast<unsigned>(e->GetKeyCode()), e->modifiers);
    std::fflush(stdout);
    keys.push_back(*e);
    if (done(keys)) FWGetEventDispatcher()->Quit();
    return true;
  }
  // Right presses arrive as context clicks; the loop ends at the second.
  bool DoContextClick(FWEvent* e) override {
    presses.push_back(*e);
    if (presses.size() == 2) FWGetEventDispatcher()->Quit();
    return true;
  }
  // Paints the content in `paint` when that is set.
  void Draw(FWEvent* e, FWDrawContext* c) override {
    NativeTestWindow::Draw(e, c);
    if (paint) c->PaintRectWithColor(nullptr, *paint);
  }
  KeyLog keys;
  std::function<bool(const KeyLog&)> done = [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) > 0; };
  std::vector<FWEvent> presses;
  std::optional<FWColor> paint;
};

// Ends the loop if what the test waits for never comes.
struct Guard : FWIdleTimer {
  void Fire() override {
    expired = true;
    FWGetEventDispatcher()->Quit();
  }
  bool expired = false;
};

class X11Smoke : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = TestDisplay();
    ASSERT_NE(display, nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                   "scripts/test.sh starts (Xvfb)";
    std::unique_ptr<FWX11WindowSystem> system = x11_test::ConnectToTestDisplay();
    x11 = system.get();
    FWSetWindowSystem(std::move(system));
    app = new KeyLogApp;
  }
  void TearDown() override {
    if (!x11) return;
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWSetWindowSystem(nullptr);
  }
  // Runs the loop until quit, with a guard of `seconds`.
  // Starts xdotool on the test display.
  pid_t StartXdotool(std::vector<std::string> args) {
    std::string displayVar = std::string("DISPLAY=") + TestDisplay();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back(displayVar.data());
    env.push_back(nullptr);
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), env.data()) != 0) return 0;
    return pid;
  }
  static bool Succeeded(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Shows the main frame and a window and waits until the window is painted.
  KeyLogWindow* ShowWindow() {
    FWWindowSystem& ws = FWGetWindowSystem();
    ws.ShowWindow(ws.MainWindow(), true);
    auto* window = new KeyLogWindow({20, 20, 320, 220});
    struct FirstPaint : FWIdleProcess {
      KeyLogWindow* w;
      void DoIdle() override {
        if (w->draws > 0) FWGetEventDispatcher()->Quit();
      }
    } waitForPaint;
    waitForPaint.w = window;
    waitForPaint.Register();
    bool painted = RunLoop(20);
    waitForPaint.Unregister();
    EXPECT_TRUE(painted) << "the window was never painted";
    return window;
  }
  // The colour the display shows at a pixel of a window, read through a
  // connection of its own.
  std::uint32_t ShownPixel(FWWindow* window, int x, int y) {
    const std::vector<std::uint32_t> pixels = x11_test::ShownPixels(*x11, window->GetNativeWindow(), {x, y, x + 1, y + 1});
    EXPECT_EQ(pixels.size(), 1u);
    return pixels.empty() ? 0 : pixels.front();
  }
  // Types with xdotool into a shown window with the keyboard focus; the
  // window's key events once its `done` holds.
  KeyLog TypeWithXdotool(std::vector<std::string> args, std::function<bool(const KeyLog&)> done,
                         bool* arrivedOut = nullptr) {
    KeyLogWindow* window = ShowWindow();
    window->done = std::move(done);
    FWGetWindowSystem().SetFocus(window->GetNativeWindow());
    pid_t pid = StartXdotool(std::move(args));
    EXPECT_NE(pid, 0) << "xdotool is missing";
    if (!pid) return {};
    bool arrived = RunLoop(10);
    EXPECT_TRUE(Succeeded(pid)) << "xdotool failed";
    if (arrivedOut) *arrivedOut = arrived;
    else EXPECT_TRUE(arrived) << "the keys did not all arrive";
    return window->keys;
  }
  bool RunLoop(int seconds) {
    Guard guard;
    FWIdleTimer::StartOnce(&guard, static_cast<std::uint32_t>(seconds * 1000));
    FWGetEventManager()->ResetQuit();
    FWGetEventManager()->RunEventLoop();
    return !guard.expired;
  }
  FWX11WindowSystem* x11 = nullptr;
  FWApp* app = nullptr;
};

TEST_F(X11Smoke, KeySentByXdotoolArrivesAsAFrameworkKeyEvent) {
  KeyLogWindow* window = ShowWindow();
  FWGetWindowSystem().SetFocus(window->GetNativeWindow());
  pid_t pid = StartXdotool({"key", "shift+a"});
  ASSERT_NE(pid, 0) << "xdotool is missing";
  bool arrived = RunLoop(30);
  EXPECT_TRUE(Succeeded(pid)) << "xdotool failed";
  ASSERT_TRUE(arrived) << "no key event arrived";
  ASSERT_EQ(window->keys.size(), 1u);
  const FWEvent& e = window->keys[0];
  EXPECT_EQ(e.kind, kKeyDownEvent);
  EXPECT_EQ(e.GetKeyChar(), 'A');
  EXPECT_EQ(e.GetKeyCode(), 0x41);
  EXPECT_EQ(e.modifiers, 0x0200);
  EXPECT_EQ(e.window, window);
}

// Keys of one kind as character and key code pairs.
std::vector<std::pair<int, int>> CharactersAndCodes(const KeyLog& keys, std::int32_t kind) {
  std::vector<std::pair<int, int>> out;
  for (const FWEvent& e : keys)
    if (e.kind == kind) out.emplace_back(e.GetKeyChar(), e.GetKeyCode());
  return out;
}

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(X11Smoke, KeypadOperatorsTypeTheirCharacters) {
  KeyLog keys = TypeWithXdotool({"key", "KP_Multiply", "KP_Add", "KP_Subtract", "KP_Divide"},
                                [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 4; });
  EXPECT_EQ(CharactersAndCodes(keys, kKeyDownEvent), (Pairs{{'*', 0x6A}, {'+', 0x6B}, {'-', 0x6D}, {'/', 0x6F}}));
}

// Whether Num Lock is on, asked through a connection of its own.
bool NumLockOn() {
  Display* d = XOpenDisplay(TestDisplay());
  if (!d) return false;
  XkbStateRec state{};
  XkbGetState(d, XkbUseCoreKbd, &state);
  const bool on = (state.locked_mods & XkbKeysymToModifiers(d, XK_Num_Lock)) != 0;
  XCloseDisplay(d);
  return on;
}

// A keypad key is released as the key it was pressed as, whatever Num Lock
// did meanwhile, so its next press is a press again, not a repeat.
TEST_F(X11Smoke, AKeypadKeyIsReleasedAsPressedWhenNumLockChangesWhileItIsHeld) {
  ASSERT_FALSE(NumLockOn()) << "the display starts with Num Lock on";
  KeyLog keys = TypeWithXdotool({"keydown", "KP_End", "key", "Num_Lock", "keyup", "KP_End", "key", "Num_Lock",
                                 "keydown", "KP_End", "keyup", "KP_End"},
                                [](const KeyLog& k) { return CountOf(k, kKeyUpEvent) == 4; });
  std::vector<std::int32_t> end;
  for (const FWEvent& e : keys)
    if (e.GetKeyCode() == FWKey::kEnd) end.push_back(e.kind);
  EXPECT_EQ(end, (std::vector<std::int32_t>{kKeyDownEvent, kKeyUpEvent, kKeyDownEvent, kKeyUpEvent}));
  EXPECT_FALSE(NumLockOn());
}

TEST_F(X11Smoke, CapsLockUpperCasesLettersAndShiftTurnsThemBack) {
  KeyLog keys = TypeWithXdotool({"key", "Caps_Lock", "a", "shift+a", "Caps_Lock"},
                                [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 2; });
  EXPECT_EQ(CharactersAndCodes(keys, kKeyDownEvent), (Pairs{{'A', 0x41}, {'a', 0x41}}));
  ASSERT_EQ(CountOf(keys, kKeyDownEvent), 2u);
  EXPECT_EQ(keys.back().modifiers, kShiftModifier);
}

TEST_F(X11Smoke, AltWithALetterCarriesTheLetterTwiceAndAltAlone) {
  KeyLog keys = TypeWithXdotool({"key", "alt+x"}, [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 1; });
  ASSERT_EQ(CountOf(keys, kKeyDownEvent), 1u);
  EXPECT_EQ(CharactersAndCodes(keys, kKeyDownEvent), (Pairs{{'x', 'x'}}));
  EXPECT_EQ(keys.front().modifiers, kAltModifier);
}

// A dead key and a letter compose through the input method: the composed
// character arrives as one key event per UTF-8 byte.
TEST_F(X11Smoke, TextComposedThroughTheInputMethodArrivesBytePerByte) {
  // The test display's keymap has no dead key: xdotool maps one onto a spare
  // keycode only while it types, and on a busy machine the mapping may be
  // taken back before the press is read, which then reads as no key.  That
  // race is xdotool's, so the typing may be tried again.
  KeyLog keys;
  bool arrived = false;
  for (int attempt = 0; attempt < 3 && !arrived; ++attempt)
    keys = TypeWithXdotool({"key", "dead_acute", "e"}, [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 2; },
                           &arrived);
  EXPECT_TRUE(arrived) << "the composed character did not arrive in three tries";
  EXPECT_EQ(CharactersAndCodes(keys, kKeyDownEvent), (Pairs{{0xC3, 0xC3}, {0xA9, 0xA9}}));
}

// A dialog that closes on Return's press leaves its release to a window the
// program does not hear; the program's next Return must still be a press
// (the dialog after it took a repeat for no key and stayed open).
TEST_F(X11Smoke, AKeyReleasedWhileTheFocusWasElsewherePressesAgainInsteadOfRepeating) {
  KeyLogWindow* window = ShowWindow();
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.SetFocus(window->GetNativeWindow());
  window->done = [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 1; };
  pid_t pid = StartXdotool({"keydown", "Return"});
  ASSERT_NE(pid, 0) << "xdotool is missing";
  ASSERT_TRUE(RunLoop(10)) << "the press did not arrive";
  ASSERT_TRUE(Succeeded(pid));

  // No window has the focus while the key is released: the release is lost.
  Display* other = XOpenDisplay(TestDisplay());
  ASSERT_NE(other, nullptr);
  XSetInputFocus(other, None, RevertToNone, CurrentTime);
  XSync(other, False);
  ASSERT_TRUE(Succeeded(StartXdotool({"keyup", "Return"})));
  // The focus comes back as the window manager gives it.
  XSetInputFocus(other, x11->XWindowOf(window->GetNativeWindow()), RevertToNone, CurrentTime);
  XSync(other, False);
  XCloseDisplay(other);
  window->done = [](const KeyLog& k) { return CountOf(k, kKeyDownEvent) == 2 && CountOf(k, kKeyUpEvent) == 2; };
  pid = StartXdotool({"key", "Return"});
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(RunLoop(10)) << "the second press did not arrive as one";
  EXPECT_TRUE(Succeeded(pid));
  std::vector<std::int32_t> kinds;
  for (const FWEvent& e : window->keys)
    if (e.GetKeyCode() == FWKey::kReturn) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{kKeyDownEvent, kKeyUpEvent, kKeyDownEvent, kKeyUpEvent}));
}

TEST_F(X11Smoke, RightDoubleClickArrivesAsContextPressesTheSecondADoubleClick) {
  KeyLogWindow* window = ShowWindow();
  std::string xid = std::to_string(x11->XWindowOf(window->GetNativeWindow()));
  pid_t pid = StartXdotool({"mousemove", "--window", xid, "40", "60", "click", "--repeat", "2", "--delay", "50", "3"});
  ASSERT_NE(pid, 0) << "xdotool is missing";
  bool arrived = RunLoop(30);
  EXPECT_TRUE(Succeeded(pid)) << "xdotool failed";
  ASSERT_TRUE(arrived) << "the presses did not arrive";
  ASSERT_EQ(window->presses.size(), 2u);
  for (const FWEvent& e : window->presses) {
    EXPECT_EQ(e.kind, kMouseDownEvent);
    EXPECT_TRUE(e.IsContextClick());
    // 40, 60 pixels less the drawing origin.
    EXPECT_EQ(e.where, FWPoint(35, 37));
  }
  EXPECT_EQ(window->presses[0].message, 0);
  EXPECT_EQ(window->presses[1].message, 1);
}

// Keys and buttons held on the server count though none of the program's
// windows has the focus and no message about them was taken.
TEST_F(X11Smoke, KeysAndButtonsHeldNowAreAskedOfTheServer) {
  FWWindowSystem& ws = FWGetWindowSystem();
  pid_t press = StartXdotool({"keydown", "o", "keydown", "f", "mousedown", "3"});
  ASSERT_NE(press, 0) << "xdotool is missing";
  const bool pressed = Succeeded(press);
  const bool o = FWIsKeyDown('O') != 0, f = FWIsKeyDown('F') != 0, context = FWIsKeyDown(FWKey::kF1) != 0;
  const bool right = ws.IsButtonDownNow(FWMouseButton::kRight), left = ws.IsButtonDownNow(FWMouseButton::kLeft);
  const bool alt = FWIsKeyDown(FWKey::kAlt) != 0;
  EXPECT_TRUE(Succeeded(StartXdotool({"mouseup", "3", "keyup", "f", "keyup", "o"})));
  ASSERT_TRUE(pressed) << "xdotool failed";
  EXPECT_TRUE(o);
  EXPECT_TRUE(f);
  EXPECT_TRUE(context) << "the right button counts as F1";
  EXPECT_TRUE(right);
  EXPECT_FALSE(left);
  EXPECT_FALSE(alt);
  EXPECT_EQ(FWIsKeyDown('O'), 0);
  EXPECT_FALSE(ws.IsButtonDownNow(FWMouseButton::kRight));
}

TEST_F(X11Smoke, CapsLockNowIsTheServersIndicator) {
  ASSERT_FALSE(FWIsKeyToggled(FWKey::kCapsLock)) << "the display starts with Caps Lock on";
  ASSERT_TRUE(Succeeded(StartXdotool({"key", "Caps_Lock"})));
  const bool on = FWIsKeyToggled(FWKey::kCapsLock);
  EXPECT_TRUE(Succeeded(StartXdotool({"key", "Caps_Lock"})));
  EXPECT_TRUE(on);
  EXPECT_FALSE(FWIsKeyToggled(FWKey::kCapsLock));
}

// Takes messages until one satisfies `wanted`; false when it comes no
// sooner than a guard timer of `guardMs` ends the wait, so a message that
// never comes, or only once something else woke the loop, fails the test.
bool WaitForMessage(FWWindowSystem& ws, std::uint32_t guardMs, const std::function<bool(const FWNativeMessage&)>& wanted) {
  const std::uint64_t start = ws.NowMs();
  const std::uint32_t guard = ws.SetTimer(guardMs);
  FWNativeMessage m;
  bool found = false;
  for (;;) {
    ws.GetMessage(m);
    if (wanted(m)) {
      found = ws.NowMs() - start < guardMs;
      break;
    }
    if (m.kind == FWNativeKind::kTimer && m.timerId == guard) break;
  }
  ws.KillTimer(guard);
  return found;
}

TEST_F(X11Smoke, WakeFromAnotherThreadEndsABlockingWaitAndTimersFire) {
  FWWindowSystem& ws = FWGetWindowSystem();
  // No other timer may end the wait: only the wake itself (or the guard).
  for (std::uint32_t id : x11->TimerIds()) ws.KillTimer(id);
  std::thread waker([&ws] {
    // Late enough that the loop is asleep in its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ws.Wake();
  });
  const bool woken =
      WaitForMessage(ws, 2000, [](const FWNativeMessage& m) { return m.kind == FWNativeKind::kWake; });
  waker.join();
  EXPECT_TRUE(woken) << "the wake did not end the wait";

  const std::uint32_t id = ws.SetTimer(5);
  const std::uint64_t start = ws.NowMs();
  EXPECT_TRUE(WaitForMessage(ws, 2000, [id](const FWNativeMessage& m) {
    return m.kind == FWNativeKind::kTimer && m.timerId == id;
  })) << "the timer did not fire";
  EXPECT_GE(ws.NowMs() - start, 5u);
  ws.KillTimer(id);

  FWScreenInfo screen = ws.Screen();
  EXPECT_GT(screen.width, 0);
  EXPECT_GT(screen.widthMM, 0);
  EXPECT_EQ(x11->XWindowOf(0), 0u);
  EXPECT_NE(x11->XWindowOf(ws.MainWindow()), 0u);

  // An image cursor is made, set and freed on the display.
  FWCursorImage image;
  image.width = image.height = 2;
  image.argb = {0xFFFF0000u, 0x80FFFFFFu, 0, 0xFF000000u};
  image.hotSpot = {1, 1};
  FWCursorHandle cursor = ws.CreateCursor(image);
  ASSERT_NE(cursor, 0u);
  ws.SetCursor(cursor);
  ws.DestroyCursor(cursor);
  ws.SetCursor(FWSystemCursor::kIBeam);
  EXPECT_EQ(ws.CreateCursor(FWCursorImage{}), 0u);
}

TEST_F(X11Smoke, DrawingOnAWindowShowsOnTheDisplay) {
  KeyLogWindow* window = ShowWindow();
  window->SetOriginOff(true);
  {
    FWDrawContext c(window);
    c.PaintRectWithColor(nullptr, FWColor::RGB(10, 20, 30));
    c.PaintRectWithColor(nullptr, FWColor::RGB(10, 20, 30));
    c.SetForeColorRGB(200, 100, 50);
    c.MoveTo(5, 7);
    c.LineTo(40, 7);
  }
  EXPECT_EQ(ShownPixel(window, 20, 7), 0xC86432u);
  EXPECT_EQ(ShownPixel(window, 20, 12), 0x0A141Eu);
}

TEST_F(X11Smoke, APaintShowsItsDrawingWhenItEnds) {
  KeyLogWindow* window = ShowWindow();
  window->SetOriginOff(true);
  window->paint = FWColor::RGB(40, 80, 120);
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWPixelRect area{0, 0, 30, 30};
  ws.Invalidate(window->GetNativeWindow(), &area);
  FWUpdateWindowNow(window->GetNativeWindow());
  EXPECT_EQ(ShownPixel(window, 10, 10), 0x285078u);
}

// The user's resources, as xrdb leaves them on the root window, name the
// window text colour; it is read when asked.
TEST_F(X11Smoke, WindowTextColourComesFromTheUsersForegroundResource) {
  Display* d = XOpenDisplay(TestDisplay());
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  auto setResources = [&](const std::string& text) {
    XChangeProperty(d, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XSync(d, False);
  };
  setResources("Other.background: #ffffff\n*foreground: #102030\n");
  EXPECT_EQ(FWGetWindowTextColor(), FWColor::RGB(0x10, 0x20, 0x30, 0));
  setResources("*foreground: no such colour\n");
  EXPECT_EQ(FWGetWindowTextColor(), FWColor::RGB(0, 0, 0, 0));
  XDeleteProperty(d, root, XA_RESOURCE_MANAGER);
  XSync(d, False);
  EXPECT_EQ(FWGetWindowTextColor(), FWColor::RGB(0, 0, 0, 0));
  XCloseDisplay(d);
}

// A utility window floats over the main frame as a top-level window of its
// own: the window manager is told its type, its owner and that it wants no
// decoration; it stays where the main frame's coordinates put it, restacks
// with the main frame's children without an X error, and the window
// manager's close arrives as the framework's close.
TEST_F(X11Smoke, AUtilityWindowIsAnUndecoratedTransientOfTheMainFrame) {
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.ShowWindow(ws.MainWindow(), true);
  FWWindowStyle style;
  style.kind = FWWindowKind::kFrame;
  style.utility = true;
  const FWNativeWindow child = ws.CreateWindow(ws.MainWindow(), {10, 20, 110, 90});
  const FWNativeWindow palette = ws.CreateWindow(ws.MainWindow(), {30, 40, 130, 100}, 0, style);
  static int errors = 0;
  errors = 0;
  XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) {
    ++errors;
    return 0;
  });
  ws.ShowWindow(child, true);
  ws.ShowWindow(palette, true);
  ws.RaiseToTop(child);
  ws.RaiseToTop(palette);
  ws.SetBounds(palette, {50, 60, 150, 120});
  XSync(x11->XDisplay(), False);
  XSetErrorHandler(before);
  EXPECT_EQ(errors, 0) << "the restacks asked nothing of X that it refuses";

  Display* d = XOpenDisplay(TestDisplay());
  ASSERT_NE(d, nullptr);
  const Window xw = x11->XWindowOf(palette), main = x11->XWindowOf(ws.MainWindow());
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(d, xw, &root, &parent, &children, &count));
  if (children) XFree(children);
  EXPECT_EQ(parent, root) << "a top-level window";
  auto atomProperty = [&](const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(d, xw, XInternAtom(d, name, False), 0, 16, False, type, &actual, &format, &n, &after,
                           &data) == Success && data) {
      for (unsigned long i = 0; i < n; ++i) values.push_back(reinterpret_cast<long*>(data)[i]);
      XFree(data);
    }
    return values;
  };
  EXPECT_EQ(atomProperty("_NET_WM_WINDOW_TYPE", XA_ATOM),
            std::vector<long>{long(XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False))});
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  const std::vector<long> hints = atomProperty("_MOTIF_WM_HINTS", motif);
  ASSERT_EQ(hints.size(), 5u);
  EXPECT_EQ(hints[0] & 2, 2) << "the decorations word is given";
  EXPECT_EQ(hints[2], 0) << "and it asks for none";
  Window owner = 0;
  EXPECT_TRUE(XGetTransientForHint(d, xw, &owner));
  EXPECT_EQ(owner, main);
  Window through = 0;
  int x = 0, y = 0, mx = 0, my = 0;
  XTranslateCoordinates(d, xw, root, 0, 0, &x, &y, &through);
  const FWPixelPoint expected = ws.MapPoint(ws.MainWindow(), 0, {50, 60});
  EXPECT_EQ(x, expected.x);
  EXPECT_EQ(y, expected.y);
  XTranslateCoordinates(d, main, root, 0, 0, &mx, &my, &through);
  EXPECT_EQ(ws.MapPoint(ws.MainWindow(), 0, {0, 0}).x, mx);
  XCloseDisplay(d);

  ASSERT_TRUE(SendDeleteWindow(TestDisplay(), xw));
  bool closed = false;
  for (int i = 0; i < 200 && !closed; ++i) {
    FWNativeMessage m;
    const auto close = [](const FWNativeMessage& c) { return c.kind == FWNativeKind::kClose; };
    while (ws.PeekMessage(m, true, close))
      if (m.window == palette) closed = true;
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(closed) << "the window manager's close reached the utility window";
  ws.DestroyWindow(palette);
  ws.DestroyWindow(child);
}

// A utility window moved by another client (a window manager, a tool) takes
// that place in the model, while the program's own moves, confirmed by the
// server one after another, leave the latest one asked for.
TEST_F(X11Smoke, AUtilityWindowMovedByAnotherClientKeepsItsNewPlace) {
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.ShowWindow(ws.MainWindow(), true);
  FWWindowStyle style;
  style.kind = FWWindowKind::kFrame;
  style.utility = true;
  const FWNativeWindow palette = ws.CreateWindow(ws.MainWindow(), {30, 40, 130, 100}, 0, style);
  ws.ShowWindow(palette, true);
  const auto settle = [&] {
    XSync(x11->XDisplay(), False);
    for (int i = 0; i < 20; ++i) {
      // A look for a message that never comes reads what the server sent.
      FWNativeMessage m;
      ws.PeekMessage(m, false, [](const FWNativeMessage&) { return false; });
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  ws.SetBounds(palette, {50, 60, 150, 120});
  ws.SetBounds(palette, {70, 80, 170, 140});
  settle();
  EXPECT_EQ(ws.GetBounds(palette), (FWPixelRect{70, 80, 170, 140})) << "the latest place asked for";

  Display* d = XOpenDisplay(TestDisplay());
  ASSERT_NE(d, nullptr);
  const FWPixelPoint to = ws.MapPoint(ws.MainWindow(), 0, {200, 150});
  XMoveWindow(d, x11->XWindowOf(palette), to.x, to.y);
  XSync(d, False);
  XCloseDisplay(d);
  settle();
  EXPECT_EQ(ws.GetBounds(palette), (FWPixelRect{200, 150, 300, 210})) << "moved by another client";
  ws.DestroyWindow(palette);
}

// A pop-up menu opened from a palette lies over it: the palette is a
// top-level window over the main frame, and a menu among the frame's own
// children would open behind it.  The point inside both shows the menu.
TEST_F(X11Smoke, APopUpMenuOpensOverAPalette) {
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.ShowWindow(ws.MainWindow(), true);
  FWWindowStyle paletteStyle;
  paletteStyle.kind = FWWindowKind::kFrame;
  paletteStyle.utility = true;
  FWWindowStyle menuStyle;
  menuStyle.kind = FWWindowKind::kPopupMenu;
  menuStyle.border = 1;
  const FWNativeWindow palette = ws.CreateWindow(ws.MainWindow(), {30, 40, 230, 200}, 0, paletteStyle);
  ws.ShowWindow(palette, true);
  ws.RaiseToTop(palette);
  const FWNativeWindow menu = ws.CreateWindow(ws.MainWindow(), {80, 90, 180, 260}, 0, menuStyle);
  ws.ShowWindow(menu, true);
  ws.RaiseToTop(menu);
  XSync(x11->XDisplay(), False);

  Display* d = XOpenDisplay(TestDisplay());
  ASSERT_NE(d, nullptr);
  const Window root = DefaultRootWindow(d);
  const FWPixelPoint inside = ws.MapPoint(ws.MainWindow(), 0, {120, 150});
  int x = 0, y = 0;
  Window top = 0;
  XTranslateCoordinates(d, root, root, inside.x, inside.y, &x, &y, &top);
  EXPECT_EQ(top, x11->XWindowOf(menu)) << "the window on top where the menu and the palette meet";
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d, x11->XWindowOf(menu), &a));
  EXPECT_TRUE(a.override_redirect) << "no window manager frames or moves a menu";
  XCloseDisplay(d);
  ws.DestroyWindow(menu);
  ws.DestroyWindow(palette);
}

}  // namespace
