#include "framework/tests/x11/window_manager_messages.h"

#include <X11/Xlib.h>

bool SendDeleteWindow(const char* displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &ev);
  XCloseDisplay(display);
  return true;
}

namespace {

// A window that went away is an answer here, not a reason to end the test.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int ViewableChildren(const char* displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return -1;
  XErrorHandler before = XSetErrorHandler(IgnoreError);
  int shown = -1;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    shown = 0;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) ++shown;
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return shown;
}

int ViewableMenus(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return -1;
  XErrorHandler before = XSetErrorHandler(IgnoreError);
  int shown = 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect) ++shown;
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(before);
  XCloseDisplay(display);
  return shown;
}
