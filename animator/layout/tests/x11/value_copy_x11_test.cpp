// The road of a copy to other programs on the test display: a block of the
// value sheet selected and copied, the system clipboard owned on X11, and
// what another program (xclip) pastes from it as UTF-8 text.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "animator/layout/layout_copy_values.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "framework/x11/x11_clipboard.h"

namespace layout_test {
namespace {

// Xvfb resets when its last client leaves; a connection made meanwhile is
// refused, so it is tried again briefly.
Display* Connect() {
  const char* name = std::getenv("SUITE_TEST_DISPLAY");
  for (int attempt = 0; name && attempt < 100; ++attempt) {
    if (Display* d = XOpenDisplay(name)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// What a command prints, read on a thread of its own while the owner of the
// clipboard serves the command's requests.
class Paste {
 public:
  explicit Paste(std::string command) {
    reader_ = std::thread([this, command = std::move(command)] {
      if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text_.append(buffer, n);
        status_ = pclose(out);
      }
      done_ = true;
    });
  }
  ~Paste() { reader_.join(); }
  bool Done() const { return done_; }
  // Once Done.
  const std::string& Text() const { return text_; }
  int ExitStatus() const { return status_; }

 private:
  std::thread reader_;
  std::atomic<bool> done_{false};
  std::string text_;
  int status_ = -1;
};

TEST_F(CopyValuesTest, AnotherProgramPastesTheCopiedBlockAsTabSeparatedText) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  ASSERT_NE(display, nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                 "scripts/test.sh starts (Xvfb)";
  Display* owner = Connect();
  ASSERT_NE(owner, nullptr);
  auto x11 = std::make_unique<FWX11Clipboard>(owner);
  FWX11Clipboard* clipboard = x11.get();
  FWSetSystemClipboard(std::move(x11));

  // The X row and the Y row below it, dragged from frame 5 back to frame 2.
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  Select(x, 5, x + 1, 2);
  ASSERT_TRUE(Layout_CopyValues(Model()));

  {
    // Bounded: an owner that never answered would leave xclip waiting.
    Paste paste(std::string("DISPLAY=") + display + " timeout 60 xclip -selection clipboard -o -t UTF8_STRING");
    // Serves the paste's requests until it has its text.
    while (!paste.Done()) {
      XFlush(owner);
      while (XPending(owner)) {
        XEvent event;
        XNextEvent(owner, &event);
        clipboard->HandleEvent(event);
      }
      pollfd fd{ConnectionNumber(owner), POLLIN, 0};
      poll(&fd, 1, 20);
    }
    EXPECT_EQ(paste.ExitStatus(), 0);
    EXPECT_EQ(paste.Text(), "20.0\t30.0\t40.0\t50.0\r0.0\t0.0\t0.0\t0.0");
  }
  FWSetSystemClipboard(std::make_unique<FWMemorySystemClipboard>());
  XCloseDisplay(owner);
}

}  // namespace
}  // namespace layout_test
