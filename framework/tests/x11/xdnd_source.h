#pragma once
// The source side of an XDND drag (version 5), as another program on the
// test display would run it: it enters a window, moves once, drops, serves
// the selection it offers and reports what the target answered.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

namespace x11_test {

struct XdndOutcome {
  bool aware = false;              // the window carries XdndAware
  bool statusSeen = false;         // an XdndStatus came back
  bool accepted = false;           // ... accepting the drop
  std::string statusAction;        // ... with this action
  bool finished = false;           // an XdndFinished came back
  bool finishedAccepted = false;   // ... saying the data was taken
  std::string finishedAction;      // ... with this action
  std::vector<std::string> asked;  // the targets the window asked the selection for
};

class XdndSource {
 public:
  explicit XdndSource(const char* display) : display_(XOpenDisplay(display)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  }
  ~XdndSource() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;
  bool Connected() const { return display_ != nullptr; }

  // Drags `data` offered as `types` onto the window and drops it there; with
  // more than three types they are listed in XdndTypeList.  A source that
  // does not `serve` goes quiet once it dropped, as a program that died.
  XdndOutcome Drop(unsigned long target, const std::vector<std::string>& types, const std::string& data,
                   bool serve = true) {
    XdndOutcome out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* prop = nullptr;
    if (XGetWindowProperty(display_, target, Intern("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &prop) == Success && prop) {
      out.aware = count == 1 && *reinterpret_cast<Atom*>(prop) >= 5;
      XFree(prop);
    }
    if (!out.aware) return out;
    std::vector<Atom> atoms;
    for (const std::string& t : types) atoms.push_back(Intern(t.c_str()));
    XSetSelectionOwner(display_, Intern("XdndSelection"), window_, CurrentTime);
    if (atoms.size() > 3)
      XChangeProperty(display_, window_, Intern("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
    long enter[5] = {long(window_), (5L << 24) | (atoms.size() > 3 ? 1 : 0), 0, 0, 0};
    for (std::size_t i = 0; i < atoms.size() && i < 3; ++i) enter[2 + i] = long(atoms[i]);
    Send(target, "XdndEnter", enter);
    XWindowAttributes a{};
    XGetWindowAttributes(display_, target, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, target, DefaultRootWindow(display_), a.width / 2, a.height / 2, &x, &y, &child);
    long position[5] = {long(window_), 0, (long(x) << 16) | long(y), CurrentTime, long(Intern("XdndActionCopy"))};
    Send(target, "XdndPosition", position);
    XEvent ev;
    if (!WaitForMessage("XdndStatus", ev)) return out;
    out.statusSeen = true;
    out.accepted = (ev.xclient.data.l[1] & 1) != 0;
    out.statusAction = Name(Atom(ev.xclient.data.l[4]));
    long drop[5] = {long(window_), 0, CurrentTime, 0, 0};
    Send(target, "XdndDrop", drop);
    if (!serve) return out;
    const Atom asked = Intern("text/uri-list");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (!Next(ev)) continue;
      if (ev.type == SelectionRequest) {
        const XSelectionRequestEvent& r = ev.xselectionrequest;
        out.asked.push_back(Name(r.target));
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.target == asked && r.property != None) {
          XChangeProperty(display_, r.requestor, r.property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
          reply.xselection.property = r.property;
        }
        XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
        XFlush(display_);
      } else if (ev.type == ClientMessage && ev.xclient.message_type == Intern("XdndFinished")) {
        out.finished = true;
        out.finishedAccepted = (ev.xclient.data.l[1] & 1) != 0;
        out.finishedAction = Name(Atom(ev.xclient.data.l[2]));
        break;
      }
    }
    return out;
  }

  // One message as it stands, damaged or out of turn: `l` with this
  // source's window first unless `from` names another.
  void Message(unsigned long target, const char* type, long l1, long l2, long l3, long l4, long from = 0) {
    const long l[5] = {from ? from : long(window_), l1, l2, l3, l4};
    Send(target, type, l);
    XSync(display_, False);
  }
  // The names of the messages that came back so far.
  std::vector<std::string> Answers() {
    XSync(display_, False);
    std::vector<std::string> names;
    XEvent ev;
    while (XPending(display_)) {
      XNextEvent(display_, &ev);
      if (ev.type == ClientMessage) names.push_back(Name(ev.xclient.message_type));
    }
    return names;
  }

 private:
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
  std::string Name(Atom atom) {
    if (atom == None) return "None";
    char* name = XGetAtomName(display_, atom);
    std::string text = name ? name : "";
    if (name) XFree(name);
    return text;
  }
  void Send(unsigned long target, const char* type, const long (&l)[5]) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = Intern(type);
    ev.xclient.format = 32;
    for (int i = 0; i < 5; ++i) ev.xclient.data.l[i] = l[i];
    XSendEvent(display_, target, False, NoEventMask, &ev);
    XFlush(display_);
  }
  // The next event within 100 ms.
  bool Next(XEvent& ev) {
    if (XPending(display_) == 0) {
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, 100);
      if (XPending(display_) == 0) return false;
    }
    XNextEvent(display_, &ev);
    return true;
  }
  bool WaitForMessage(const char* type, XEvent& ev) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end)
      if (Next(ev) && ev.type == ClientMessage && ev.xclient.message_type == Intern(type)) return true;
    return false;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace x11_test
