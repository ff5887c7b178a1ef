#pragma once
// The X11 window system on the test display (scripts/test.sh starts Xvfb
// and exports SUITE_TEST_DISPLAY), and what the display shows of a window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/event_manager.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/window_system.h"
#include "framework/x11/x11_window_system.h"

namespace x11_test {

// Xvfb resets when its last client leaves (the test before this one); a
// connection made during the reset is refused, so it is tried again briefly.
inline std::unique_ptr<FWX11WindowSystem> ConnectToTestDisplay() {
  for (int attempt = 0;; ++attempt) {
    try {
      return std::make_unique<FWX11WindowSystem>(std::getenv("SUITE_TEST_DISPLAY"));
    } catch (const FWX11Error&) {
      if (attempt == 100) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

// The colours (0xRRGGBB, rows top first) the display shows in an area of a
// window's client pixels, read through a connection of its own; empty when
// they cannot be read.
inline std::vector<std::uint32_t> ShownPixels(FWX11WindowSystem& x11, FWNativeWindow w, const FWPixelRect& area) {
  // What the loop does when it next looks for messages: drawing made
  // outside a paint is sent.
  FWNativeMessage m;
  x11.PeekMessage(m, false, {});
  // A round trip on the framework's connection: the server has drawn what it sent.
  x11.CursorPosition();
  std::vector<std::uint32_t> pixels;
  Display* reader = XOpenDisplay(std::getenv("SUITE_TEST_DISPLAY"));
  if (!reader) return pixels;
  if (XImage* image = XGetImage(reader, x11.XWindowOf(w), area.left, area.top, unsigned(area.Width()),
                                unsigned(area.Height()), AllPlanes, ZPixmap)) {
    for (int y = 0; y < area.Height(); ++y)
      for (int x = 0; x < area.Width(); ++x) pixels.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
  }
  XCloseDisplay(reader);
  return pixels;
}

// Keeps what ShownPixels read (width x height) as an opaque PNG picture;
// false, with the codec's message, when it cannot be written.
inline bool KeepShownPixels(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
                            std::string& error) {
  std::vector<std::uint8_t> bgra;
  bgra.reserve(pixels.size() * 4);
  for (std::uint32_t pixel : pixels)
    bgra.insert(bgra.end(), {std::uint8_t(pixel), std::uint8_t(pixel >> 8), std::uint8_t(pixel >> 16), 0xFF});
  return FWWritePngBGRA(path, bgra.data(), width, height, std::ptrdiff_t(width) * 4, error);
}

// The program's window system for one test of a headless program: X11 on
// the display in place of the headless one, given back afterwards.
class OnTestDisplay {
 public:
  explicit OnTestDisplay(const char* display) {
    FWDeleteApp();
    auto x11 = std::make_unique<FWX11WindowSystem>(display);
    // The main frame shows, as the program's does: the dialogs it owns
    // paint only then.
    x11->ShowWindow(x11->MainWindow(), true);
    FWSetWindowSystem(std::move(x11));
    new FWApp;
  }
  ~OnTestDisplay() {
    FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
    new FWApp;
  }
  OnTestDisplay(const OnTestDisplay&) = delete;
  OnTestDisplay& operator=(const OnTestDisplay&) = delete;
};

}  // namespace x11_test
