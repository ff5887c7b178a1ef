// The front end on a display while a 32-bit plug-in hangs in the bridge:
// its window, drawn over by another client and asked to repaint, shows its
// picture again, and the slave's abort then ends the plug-in as it does
// headless.  (Xvfb keeps a window's pixels over an unmap and a map, so only
// pixels destroyed from outside show that the program still paints.)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "radeda_fixture.h"
// Xlib's macros last: they would rename the test library's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

#if defined(HANG32_PATH)
// The top-level window named `title`, with its descendants; empty when none.
std::vector<Window> WindowTree(Display* d, const char* title) {
  std::vector<Window> found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
  for (unsigned i = 0; i < n && found.empty(); ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::string(name) == title) found.push_back(children[i]);
      XFree(name);
    }
  }
  if (children) XFree(children);
  for (std::size_t k = 0; k < found.size(); ++k) {
    Window* below = nullptr;
    unsigned m = 0;
    if (XQueryTree(d, found[k], &root, &parent, &below, &m)) {
      for (unsigned i = 0; i < m; ++i) found.push_back(below[i]);
      if (below) XFree(below);
    }
  }
  return found;
}

// What the display shows of the window, its children included (0xRRGGBB).
std::vector<std::uint32_t> Shown(Display* d, Window w) {
  std::vector<std::uint32_t> pixels;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return pixels;
  if (XImage* image = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) pixels.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
  }
  return pixels;
}

// Pixels not of the picture's most common colour: what is drawn on its background.
std::size_t Drawn(const std::vector<std::uint32_t>& pixels) {
  std::map<std::uint32_t, std::size_t> counts;
  std::size_t most = 0;
  for (const std::uint32_t p : pixels) most = std::max(most, ++counts[p]);
  return pixels.size() - most;
}

// The program's window on the display while a bridged plug-in hangs in
// 'GENM': what it shows when asked to repaint, then again after another
// client drew black over it.
class RadedaHangX11Test : public RadedaRunTest {
 protected:
  void HangAndRepaint(const char* display) {
    const std::string log = scratch_ + "plugin.log";
    std::remove(log.c_str());
    // The plug-in logs once it is in 'GENM', so the window is drawn on while it hangs.
    ::setenv("BRIDGE_TEST_LOG", log.c_str(), 1);
    Rs_CameraBlock_AttachSlave(block_);
    Rs_CameraBlock_SetAbort(block_, false);
    Rs_CameraBlock_ClearOutcome(block_);
    WriteJob("plugin", {HANG32_PATH});
    Rs_CameraBlock_RequestRender(block_, true);
    radeda_ = Start();
    const bool hangs = WaitFor([&] { return ReadFile(log).find("GENM hangs") != std::string::npos; }, 60);
    ::unsetenv("BRIDGE_TEST_LOG");
    ASSERT_TRUE(hangs) << ReadFile(scratch_ + "stderr.txt");
    bridges_ = BridgesOf(radeda_);
    EXPECT_EQ(bridges_.size(), 1u);
    Display* d = XOpenDisplay(display);
    ASSERT_NE(d, nullptr);
    Repaints(d);
    XCloseDisplay(d);
  }

  void Repaints(Display* d) {
    // The statistics window, which the program paints all over.
    Window view = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          for (const Window w : WindowTree(d, "Orvane Radeda")) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, w, &a) && a.width == 640 && a.height == 480 && a.map_state == IsViewable)
              view = w;
          }
          return view != 0;
        },
        20));
    // An exposure of the whole window sent to the program: the server lays no
    // background for it, so what shows afterwards the program drew.
    const auto expose = [&] {
      XEvent e{};
      e.xexpose.type = Expose;
      e.xexpose.display = d;
      e.xexpose.window = view;
      e.xexpose.width = 640;
      e.xexpose.height = 480;
      XSendEvent(d, view, False, ExposureMask, &e);
      XSync(d, False);
    };
    // What it shows once asked to repaint: the same picture three times
    // running, with something drawn on its background.
    expose();
    std::vector<std::uint32_t> shown;
    EXPECT_TRUE(WaitFor(
        [&] {
          shown = Shown(d, view);
          for (int i = 0; i < 2; ++i) {
            ::usleep(100000);
            if (Shown(d, view) != shown) return false;
          }
          return Drawn(shown) > 1000;
        },
        20))
        << Drawn(shown);

    // Black over all of it, from this client; then asked to repaint again.
    GC gc = XCreateGC(d, view, 0, nullptr);
    XSetForeground(d, gc, BlackPixel(d, DefaultScreen(d)));
    XFillRectangle(d, view, gc, 0, 0, 640, 480);
    XFreeGC(d, gc);
    XSync(d, False);
    const std::vector<std::uint32_t> black = Shown(d, view);
    EXPECT_EQ(std::count(black.begin(), black.end(), 0u), 640 * 480);
    expose();
    std::vector<std::uint32_t> after;
    const bool back = WaitFor(
        [&] {
          after = Shown(d, view);
          return after == shown;
        },
        20);
    EXPECT_TRUE(back) << std::count(after.begin(), after.end(), 0u) << " black pixels, "
                      << std::count(shown.begin(), shown.end(), 0u) << " before the black";
  }

  // The slave's abort, as headless; on a display the program stays for the
  // next job until it is terminated.
  void Stop() {
    Rs_CameraBlock_SetAbort(block_, true);
    Rs_CameraBlockResult r;
    EXPECT_TRUE(WaitFor([&] { return Rs_CameraBlock_ReadResult(block_, r) != kRenderRunning; }, 30));
    EXPECT_EQ(Rs_CameraBlock_ReadResult(block_, r), kRenderError);
    EXPECT_EQ(r.errorCode, 11);
    const std::string message = "The plug-in hang32.plm did not answer in 'GENM' and was ended.";
    EXPECT_NE(r.errorText.find(message), std::string::npos) << r.errorText;
    EXPECT_FALSE(Exists(JobFolder() + "plugin.png"));
    for (const pid_t bridge : bridges_) {
      const bool gone = !fs::exists("/proc/" + std::to_string(bridge));
      EXPECT_TRUE(gone);
      if (!gone) ::kill(bridge, SIGKILL);  // it would hang on for ever
    }
    ::kill(radeda_, SIGTERM);
    const Run run = Wait(radeda_, 30);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
    EXPECT_TRUE(LinkLeftovers(radeda_).empty());
  }

  pid_t radeda_ = 0;
  std::vector<pid_t> bridges_;
};

// In the program's own process and through the renderer process alike.
TEST_F(RadedaHangX11Test, WhileABridgedPluginHangsTheWindowStillRepaints) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set (scripts/test.sh starts Xvfb)";
  ::setenv("DISPLAY", display, 1);
  for (const char* process : {static_cast<const char*>(nullptr), REZARO_PATH}) {
    SCOPED_TRACE(process ? "through the renderer process" : "in the program's process");
    if (process) InstallWithProcess(process);
    radeda_ = 0;
    bridges_.clear();
    HangAndRepaint(display);
    if (radeda_ > 0) Stop();
  }
}
#endif

}  // namespace
