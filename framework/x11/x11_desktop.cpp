// The program on the desktop: activation, maximizing, the icon, and the
// message box that start-up failures show before any resource is open.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/x11/x11_window_system.h"

// The message names the window but is sent to the root, with the two substructure masks a window
// manager selects there. The data words not set here stay 0.
void FWX11WindowSystem::SendToWindowManager(unsigned long window, const char* type, long a, long b, long c) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display_, type, False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = a;
  ev.xclient.data.l[1] = b;
  ev.xclient.data.l[2] = c;
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Does nothing while the main window has no X window. The steps go from asking to acting, so that
// it works with and without a window manager.
void FWX11WindowSystem::ActivateMainWindow() {
  const Window xw = XWindowOf(MainWindow());
  if (!xw) return;
  // Mapping again restores an iconified window.
  XMapRaised(display_, xw);
  // A window manager decides about focus: ask it (source 1, an application).
  SendToWindowManager(xw, "_NET_ACTIVE_WINDOW", 1, CurrentTime, 0);
  // Without one, raise and focus it ourselves.
  XRaiseWindow(display_, xw);
  // Waits until the server has worked through the requests so far, so that the map state read next
  // takes the mapping into account. Focus on a window that is not viewable would be a BadMatch
  // error.
  XSync(display_, False);
  XWindowAttributes a{};
  if (XGetWindowAttributes(display_, xw, &a) && a.map_state == IsViewable)
    XSetInputFocus(display_, xw, RevertToParent, CurrentTime);
  XFlush(display_);
}

void FWX11WindowSystem::MaximizeMainWindow() {
  const Window xw = XWindowOf(MainWindow());
  if (!xw) return;
  Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
  Atom both[2] = {XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                  XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
  // Read by the window manager when the window is mapped; a mapped window
  // is asked through a message (1: add).
  XChangeProperty(display_, xw, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(both), 2);
  // One message carries both atoms, so the two directions are maximized together.
  SendToWindowManager(xw, "_NET_WM_STATE", 1, long(both[0]), long(both[1]));
  XFlush(display_);
}

void FWX11WindowSystem::SetProgramIcon(const FWCursorImage& image) {
  const Window xw = XWindowOf(MainWindow());
  // The product is formed in size_t, where large dimensions do not overflow an int. A pixel count
  // that does not match would make the property's header disagree with its data.
  if (!xw || image.width <= 0 || image.height <= 0 ||
      image.argb.size() != std::size_t(image.width) * std::size_t(image.height))
    return;
  // _NET_WM_ICON: width, height, then ARGB pixels, each in a long.
  std::vector<unsigned long> data;
  // A 32 by 32 image gives 1024 pixels and two leading sizes, 1026 items in all.
  data.reserve(image.argb.size() + 2);
  data.push_back(unsigned(image.width));
  data.push_back(unsigned(image.height));
  for (std::uint32_t p : image.argb) data.push_back(p);
  XChangeProperty(display_, xw, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
}

namespace {

struct BoxEventFilter {
  Window box;
};

// Picks out the box's events for XIfEvent; those of other windows stay queued for the main loop.
Bool ForBox(Display*, XEvent* ev, XPointer arg) {
  return ev->xany.window == reinterpret_cast<BoxEventFilter*>(arg)->box ? True : False;
}

// Splits at each newline and keeps empty lines: "a\n\nb" gives "a", "" and "b", and "a\n" gives
// "a" and "". Empty text still gives one empty line, so the result is never empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Blocks in an event loop of its own until the box is dismissed. It uses just the display and the
// root window, so it needs no main window.
void FWX11WindowSystem::ShowMessageBox(const std::string& title, const std::string& text) {
  const int screen = DefaultScreen(display_);
  XFontStruct* font = XLoadQueryFont(display_, "fixed");
  // A server may lack the font; fixed metrics then stand in for it, here and in the widths below.
  const int ascent = font ? font->ascent : 11, lineHeight = font ? font->ascent + font->descent + 2 : 15;
  const std::vector<std::string> lines = Lines(text);
  int textWidth = 0;
  for (const std::string& line : lines)
    textWidth = std::max(textWidth, font ? XTextWidth(font, line.c_str(), int(line.size())) : int(line.size()) * 6);
  const int width = std::max(textWidth + 40, 240);
  // The 70 pixels hold the top margin and the button row. Three lines without a font give 3 * 15 +
  // 70 = 115, which puts the button at 115 - 24 - 12 = 79, below the text that ends at 20 + 45 =
  // 65.
  const int height = int(lines.size()) * lineHeight + 70;
  const int buttonW = 70, buttonH = 24, buttonX = width - buttonW - 20, buttonY = height - buttonH - 12;
  // Held at 0 so that a box larger than the screen still shows its top left corner.
  const int x = std::max(0, (DisplayWidth(display_, screen) - width) / 2);
  const int y = std::max(0, (DisplayHeight(display_, screen) - height) / 3);

  Window box = XCreateSimpleWindow(display_, root_, x, y, unsigned(width), unsigned(height), 1,
                                   BlackPixel(display_, screen), 0xCCCCCC);
  XSelectInput(display_, box, ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask);
  XStoreName(display_, box, title.c_str());
  XChangeProperty(display_, box, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display_, box, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  // With this protocol set, the window manager's close button arrives as a ClientMessage; without
  // it the window manager may cut the whole connection.
  Atom deleteWindow = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display_, box, &deleteWindow, 1);
  GC gc = XCreateGC(display_, box, 0, nullptr);
  if (font) XSetFont(display_, gc, font->fid);
  XMapRaised(display_, box);

  BoxEventFilter filter{box};
  for (bool done = false; !done;) {
    XEvent ev;
    XIfEvent(display_, &ev, ForBox, reinterpret_cast<XPointer>(&filter));
    switch (ev.type) {
      case MapNotify:
        // Focus waits for the mapping, because the server refuses it to a window that is not
        // viewable.
        XSetInputFocus(display_, box, RevertToParent, CurrentTime);
        break;
      case Expose: {
        // The count tells how many Expose events still follow; the whole box is drawn once, at the
        // last.
        if (ev.xexpose.count) break;
        XSetForeground(display_, gc, BlackPixel(display_, screen));
        for (std::size_t i = 0; i < lines.size(); ++i)
          XDrawString(display_, box, gc, 20, 20 + ascent + int(i) * lineHeight, lines[i].c_str(), int(lines[i].size()));
        XDrawRectangle(display_, box, gc, buttonX, buttonY, buttonW, buttonH);
        XDrawRectangle(display_, box, gc, buttonX - 2, buttonY - 2, buttonW + 4, buttonH + 4);  // the default ring
        const int okWidth = font ? XTextWidth(font, "OK", 2) : 12;
        // Text is placed by its baseline: with the fallback ascent of 11 it lies (24 + 11) / 2 - 1
        // = 16 pixels below the button's top.
        XDrawString(display_, box, gc, buttonX + (buttonW - okWidth) / 2, buttonY + (buttonH + ascent) / 2 - 1, "OK", 2);
        break;
      }
      case KeyPress: {
        // Index 0 is the key's symbol without modifiers, so Shift or Caps Lock makes no
        // difference.
        const KeySym key = XLookupKeysym(&ev.xkey, 0);
        done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
        break;
      }
      case ButtonPress:
        // The right and lower edges are exclusive: x counts from buttonX up to buttonX + 69.
        done = ev.xbutton.x >= buttonX && ev.xbutton.x < buttonX + buttonW && ev.xbutton.y >= buttonY &&
               ev.xbutton.y < buttonY + buttonH;
        break;
      case ClientMessage:
        done = static_cast<Atom>(ev.xclient.data.l[0]) == deleteWindow;
        break;
      default:
        break;
    }
  }
  XFreeGC(display_, gc);
  XDestroyWindow(display_, box);
  if (font) XFreeFont(display_, font);
  XFlush(display_);
}
