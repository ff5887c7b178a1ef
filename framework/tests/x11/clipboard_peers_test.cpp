// The clipboard against other programs on the test display: peers that
// ask for large offers in pieces (INCR) and then go away, and owners that
// answer every target with their one kind of data.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "framework/x11/x11_clipboard.h"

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

// A peer's window may be gone by the time the owner's next request about it
// reaches the server; the window system ignores such errors (its X error
// handler reports and goes on), and so does the test, in place of Xlib's
// default handler, which ends the process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Serves the clipboard's events until `done` holds or five seconds passed.
bool Pump(Display* owner, FWX11Clipboard& clipboard, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    XFlush(owner);
    while (XPending(owner)) {
      XEvent ev;
      XNextEvent(owner, &ev);
      clipboard.HandleEvent(ev);
    }
    if (done()) return true;
    pollfd fd{ConnectionNumber(owner), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  return done();
}

TEST(ClipboardPeers, APeerThatGoesAwayMidPasteEndsItsTransfer) {
  ASSERT_NE(std::getenv("SUITE_TEST_DISPLAY"), nullptr)
      << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that scripts/test.sh starts (Xvfb)";
  XErrorHandler kept = XSetErrorHandler(IgnoreXError);
  Display* owner = Connect();
  ASSERT_NE(owner, nullptr);
  {
    FWX11Clipboard clipboard(owner);
    // Larger than one piece: sent through INCR.
    clipboard.Publish({{"UTF8_STRING", std::vector<std::uint8_t>(300 * 1024, 'a')}});

    for (int round = 0; round < 2; ++round) {
      Display* peer = Connect();
      ASSERT_NE(peer, nullptr);
      const Window window = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
      const Atom property = XInternAtom(peer, "PEER_PASTE", False);
      XConvertSelection(peer, XInternAtom(peer, "CLIPBOARD", False), XInternAtom(peer, "UTF8_STRING", False),
                        property, window, CurrentTime);
      XFlush(peer);
      // The owner announces the size; the peer never takes a piece and ends.
      ASSERT_TRUE(Pump(owner, clipboard, [&] { return clipboard.TransfersRunning() == 1; }));
      // The owner's announcement reaches the server before the peer reads it.
      XSync(owner, False);
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      ASSERT_EQ(XGetWindowProperty(peer, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                   &after, &data),
                Success);
      if (data) XFree(data);
      EXPECT_EQ(type, XInternAtom(peer, "INCR", False));
      if (round == 0) {
        XCloseDisplay(peer);
        EXPECT_TRUE(Pump(owner, clipboard, [&] { return clipboard.TransfersRunning() == 0; }))
            << "the transfer to a program that ended is kept";
      } else {
        // A peer that asks again on the same property starts over: one
        // transfer, not two.
        XConvertSelection(peer, XInternAtom(peer, "CLIPBOARD", False), XInternAtom(peer, "UTF8_STRING", False),
                          property, window, CurrentTime);
        XSync(peer, False);
        // The server passed the request on: a round trip brings it.
        XSync(owner, False);
        Pump(owner, clipboard, [] { return true; });
        EXPECT_EQ(clipboard.TransfersRunning(), 1u);
        XCloseDisplay(peer);
        EXPECT_TRUE(Pump(owner, clipboard, [&] { return clipboard.TransfersRunning() == 0; }));
      }
    }
  }
  XCloseDisplay(owner);
  XSetErrorHandler(kept);
}

}  // namespace

namespace {

// Another program that owns the clipboard and answers every target with its
// one kind of data, typed as that kind (as xclip does).
class OneKindOwner {
 public:
  OneKindOwner(const char* type, std::string bytes) : display_(Connect()), bytes_(std::move(bytes)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    type_ = XInternAtom(display_, type, False);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneKindOwner() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }
  bool Ready() const { return display_ != nullptr; }

 private:
  void Serve() {
    while (!done_) {
      while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        XChangeProperty(display_, r.requestor, r.property, type_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes_.data()), int(bytes_.size()));
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.property = r.property;
        reply.xselection.time = r.time;
        XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
        XFlush(display_);
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 20);
    }
  }

  Display* display_;
  std::string bytes_;
  Window window_ = 0;
  Atom type_ = None;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(ClipboardPeers, AnAnswerTypedAsAnotherKindIsNotTheTargetAsked) {
  ASSERT_NE(std::getenv("SUITE_TEST_DISPLAY"), nullptr)
      << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that scripts/test.sh starts (Xvfb)";
  Display* reader = Connect();
  ASSERT_NE(reader, nullptr);
  {
    const std::string picture = "\x89PNG\r\n\x1a\n picture bytes";
    OneKindOwner owner("image/png", picture);
    ASSERT_TRUE(owner.Ready());
    FWX11Clipboard clipboard(reader);
    EXPECT_FALSE(clipboard.Fetch("UTF8_STRING", 1 << 20).has_value()) << "a picture is no text";
    EXPECT_FALSE(clipboard.Fetch("STRING", 1 << 20).has_value());
    const auto png = clipboard.Fetch("image/png", 1 << 20);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(std::string(png->begin(), png->end()), picture);
  }
  {
    // Text answered as STRING for UTF8_STRING is still the text.
    OneKindOwner owner("STRING", "plain");
    ASSERT_TRUE(owner.Ready());
    FWX11Clipboard clipboard(reader);
    const auto text = clipboard.Fetch("UTF8_STRING", 1 << 20);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::string(text->begin(), text->end()), "plain");
  }
  XCloseDisplay(reader);
}

}  // namespace
