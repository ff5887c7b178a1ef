#include "framework/x11/x11_window_system.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/ticks.h"
#include "framework/key_characters.h"
#include "framework/x11/x11_clipboard.h"
#include "framework/x11/x11_file_drops.h"

namespace {

// Xlib's default error handler ends the process; a request on a window that
// is going away (focus on an unmapped window, say) is not worth that.
int ReportXError(Display* d, XErrorEvent* e) {
  char text[256] = {};
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "framework: X error ignored: %s (request %d)\n", text, e->request_code);
  return 0;
}

constexpr unsigned kGrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
constexpr unsigned long kGrey204 = 0xCCCCCC;
constexpr long kInputMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | FocusChangeMask | KeymapStateMask |
                            StructureNotifyMask;

// Key symbols of the base level to the framework's key codes.
std::uint16_t VirtualKeyOf(KeySym s) {
  if (s >= XK_a && s <= XK_z) return static_cast<std::uint16_t>('A' + (s - XK_a));
  if (s >= XK_A && s <= XK_Z) return static_cast<std::uint16_t>('A' + (s - XK_A));
  if (s >= XK_0 && s <= XK_9) return static_cast<std::uint16_t>('0' + (s - XK_0));
  if (s >= XK_KP_0 && s <= XK_KP_9) return static_cast<std::uint16_t>(FWKey::kNumpad0 + (s - XK_KP_0));
  if (s >= XK_F1 && s <= XK_F24) return static_cast<std::uint16_t>(FWKey::kF1 + (s - XK_F1));
  switch (s) {
    case XK_Cancel: case XK_Break: return FWKey::kCancel;
    case XK_BackSpace: return FWKey::kBack;
    case XK_Tab: case XK_ISO_Left_Tab: return FWKey::kTab;
    case XK_Clear: case XK_KP_Begin: return FWKey::kClear;
    case XK_Return: return FWKey::kReturn;
    case XK_KP_Enter: return FWKey::kEnter;
    case XK_Shift_L: case XK_Shift_R: return FWKey::kShift;
    case XK_Control_L: case XK_Control_R: return FWKey::kControl;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return FWKey::kAlt;
    // AltGr chooses characters; it is no Alt for the framework.
    case XK_ISO_Level3_Shift: case XK_Mode_switch: return FWKey::kAltGr;
    case XK_Pause: return FWKey::kPause;
    case XK_Caps_Lock: return FWKey::kCapsLock;
    case XK_Escape: return FWKey::kEscape;
    case XK_space: case XK_KP_Space: return FWKey::kSpace;
    case XK_Prior: case XK_KP_Prior: return FWKey::kPageUp;
    case XK_Next: case XK_KP_Next: return FWKey::kPageDown;
    case XK_End: case XK_KP_End: return FWKey::kEnd;
    case XK_Home: case XK_KP_Home: return FWKey::kHome;
    case XK_Left: case XK_KP_Left: return FWKey::kLeft;
    case XK_Up: case XK_KP_Up: return FWKey::kUp;
    case XK_Right: case XK_KP_Right: return FWKey::kRight;
    case XK_Down: case XK_KP_Down: return FWKey::kDown;
    case XK_Select: return 0x29;
    case XK_Print: return 0x2C;
    case XK_Execute: return 0x2B;
    case XK_Insert: case XK_KP_Insert: return FWKey::kInsert;
    case XK_Delete: case XK_KP_Delete: return FWKey::kDelete;
    case XK_Help: return 0x2F;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    case XK_KP_Multiply: return FWKey::kMultiply;
    case XK_KP_Add: return FWKey::kAdd;
    case XK_KP_Separator: return FWKey::kSeparator;
    case XK_KP_Subtract: return FWKey::kSubtract;
    case XK_KP_Decimal: return FWKey::kDecimal;
    case XK_KP_Divide: return FWKey::kDivide;
    case XK_Num_Lock: return FWKey::kNumLock;
    case XK_Scroll_Lock: return FWKey::kScrollLock;
    case XK_semicolon: return 0xBA;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_apostrophe: return 0xDE;
    case XK_less: return 0xE2;
    default: return 0;
  }
}

bool IsKeypad(KeySym s) { return s >= XK_KP_Space && s <= XK_KP_9; }

// The protocol's 16-bit positions and sizes: what lies beyond is held at its end.
int XPosition(int v) { return std::clamp(v, -32768, 32767); }
unsigned XSize(int v) { return unsigned(std::clamp(v, 1, 32767)); }

}  // namespace

_XDisplay* FWOpenXDisplay(const std::string& name, const std::function<_XDisplay*(const char*)>& open,
                          const std::function<void()>& pause) {
  const char* named = name.empty() ? std::getenv("DISPLAY") : name.c_str();
  const int attempts = named && *named ? 20 : 1;
  for (int attempt = 1;; ++attempt) {
    if (_XDisplay* display = open(name.empty() ? nullptr : name.c_str())) return display;
    if (attempt == attempts) return nullptr;
    pause();
  }
}

FWX11WindowSystem::FWX11WindowSystem(const std::string& displayName) {
  display_ = FWOpenXDisplay(displayName, XOpenDisplay, [] { ::usleep(50000); });
  if (!display_) throw FWX11Error("cannot open the X display \"" + displayName + "\"");
  XSetErrorHandler(ReportXError);
  root_ = DefaultRootWindow(display_);
  Bool supported = False;
  // Held keys then repeat as presses alone, which is how the queue tells repeats.
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
  utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
  XSetLocaleModifiers("");
  im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  int screen = DefaultScreen(display_);
  Visual* visual = DefaultVisual(display_, screen);
  canPresent_ = DefaultDepth(display_, screen) >= 24 && visual->red_mask == 0xFF0000 &&
                visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
  if (!canPresent_) std::fputs("framework: the display's visual is not 24-bit RGB; windows show no drawing\n", stderr);
  gc_ = XCreateGC(display_, root_, 0, nullptr);
  int w = std::min(DisplayWidth(display_, screen), 1024);
  int h = std::min(DisplayHeight(display_, screen), 768);
  CreateMainWindow({0, 0, w, h});
  auto clipboard = std::make_unique<FWX11Clipboard>(display_);
  clipboard_ = clipboard.get();
  FWSetSystemClipboard(std::move(clipboard));
  fileDrops_ = std::make_unique<FWX11FileDrops>(display_, [this](unsigned long xwindow, std::string list) {
    FWNativeMessage m;
    m.kind = FWNativeKind::kFilesDropped;
    m.window = HandleOf(xwindow);
    m.text = std::move(list);
    if (m.window) Enqueue(std::move(m));
  });
}

namespace {
void (*gDisplayClosing)(_XDisplay*) = nullptr;
}  // namespace

void FWX11WindowSystem::SetDisplayClosingHook(void (*hook)(_XDisplay*)) { gDisplayClosing = hook; }

FWX11WindowSystem::~FWX11WindowSystem() {
  if (gDisplayClosing) gDisplayClosing(display_);
  // The clipboard talks to this display: it goes first.
  FWSetSystemClipboard(nullptr);
  clipboard_ = nullptr;
  fileDrops_.reset();
  for (auto& [h, n] : natives_)
    if (n.ic) XDestroyIC(n.ic);
  natives_.clear();
  if (im_) XCloseIM(im_);
  for (auto& [c, cursor] : cursors_) XFreeCursor(display_, cursor);
  for (auto& [c, cursor] : imageCursors_) XFreeCursor(display_, cursor);
  if (blankCursor_) XFreeCursor(display_, blankCursor_);
  if (gc_) XFreeGC(display_, gc_);
  XCloseDisplay(display_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

unsigned long FWX11WindowSystem::XWindowOf(FWNativeWindow w) const {
  auto it = natives_.find(w);
  return it == natives_.end() ? 0 : it->second.xwindow;
}

FWNativeWindow FWX11WindowSystem::HandleOf(unsigned long xwindow) const {
  auto it = handles_.find(xwindow);
  return it == handles_.end() ? 0 : it->second;
}

void FWX11WindowSystem::NativeCreate(FWNativeWindow w, FWNativeWindow parent, const FWPixelRect& b,
                                     const FWWindowStyle& style) {
  const bool utility = style.utility && parent && parent == MainWindow();
  // A pop-up menu is a top-level window the window manager leaves alone: as
  // a child of the main frame it would open behind a palette (a top-level
  // window over the frame) and be cut at the frame's edge.
  const bool popup = style.kind == FWWindowKind::kPopupMenu && parent && parent == MainWindow();
  const bool floating = utility || popup;
  Window xparent = parent && !floating ? XWindowOf(parent) : root_;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = popup;
  attrs.background_pixel = style.kind == FWWindowKind::kPlain ? kGrey204 : style.background;
  attrs.border_pixel = BlackPixel(display_, DefaultScreen(display_));
  attrs.event_mask = kInputMask;
  // A frame window keeps its pixels when it grows; a popup-menu window is
  // exposed whole.
  attrs.bit_gravity = style.kind == FWWindowKind::kPopupMenu ? ForgetGravity : NorthWestGravity;
  const int border = style.border;
  // X places a window by the outer corner of its border and sizes it by
  // what lies within.
  // A GL child has no background: the server leaves its exposed pixels alone.
  const unsigned long background = style.kind == FWWindowKind::kGLChild ? CWBackPixmap : CWBackPixel;
  attrs.background_pixmap = None;
  // A GL child with a visual of its own gets a colormap for it.  It selects
  // only exposures: presses, moves and keys go on to the window under it.
  const bool glChild = style.kind == FWWindowKind::kGLChild;
  Visual* visual = nullptr;
  int depth = CopyFromParent;
  unsigned long colormap = 0, mask = background | CWBorderPixel | CWEventMask | CWBitGravity | CWOverrideRedirect;
  if (glChild) {
    attrs.event_mask = ExposureMask;
    if (style.visualId) {
      XVisualInfo wanted{};
      wanted.visualid = VisualID(style.visualId);
      int count = 0;
      if (XVisualInfo* info = XGetVisualInfo(display_, VisualIDMask, &wanted, &count)) {
        visual = info->visual;
        depth = info->depth;
        colormap = XCreateColormap(display_, xparent, visual, AllocNone);
        attrs.colormap = colormap;
        mask |= CWColormap;
        XFree(info);
      }
    }
  }
  // The main frame's children lie below its menu strip.
  const int stripShift = parent && parent == MainWindow() ? menuStrip_ : 0;
  const FWPixelPoint corner = floating ? UtilityOrigin(b) : FWPixelPoint{b.left, b.top + stripShift};
  Window xw = XCreateWindow(display_, xparent, XPosition(corner.x), XPosition(corner.y), XSize(b.Width() - 2 * border),
                            XSize(b.Height() - 2 * border), unsigned(border), depth, InputOutput,
                            visual ? visual : CopyFromParent, mask, &attrs);
  Native n;
  n.xwindow = xw;
  n.border = border;
  n.colormap = colormap;
  n.visual = visual;
  n.depth = visual ? depth : 0;
  n.utility = floating;
  n.popup = popup;
  if (utility) DescribeUtility(xw);
  if (im_ && !glChild) {
    n.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xw, XNFocusWindow,
                     xw, nullptr);
    if (n.ic) {
      long imMask = 0;
      XGetICValues(n.ic, XNFilterEvents, &imMask, nullptr);
      XSelectInput(display_, xw, kInputMask | imMask);
    }
  }
  if (!parent) {
    Atom protocols[] = {wmDeleteWindow_};
    XSetWMProtocols(display_, xw, protocols, 1);
    // The process and its host, by which window managers and tools find
    // the windows of one program among others of the same name.
    const long pid = ::getpid();
    XChangeProperty(display_, xw, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
      char* hostList[] = {host};
      XTextProperty machine{};
      if (XStringListToTextProperty(hostList, 1, &machine)) {
        XSetWMClientMachine(display_, xw, &machine);
        XFree(machine.value);
      }
    }
    // Positions given to the main frame are those of its client area; the
    // window manager's decorations go around it.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      hints->flags = PWinGravity | USPosition;
      hints->win_gravity = StaticGravity;
      XSetWMNormalHints(display_, xw, hints);
      XFree(hints);
    }
  }
  natives_[w] = n;
  handles_[xw] = w;
  // A top-level window takes no cursor from the main frame.
  if (!parent || utility) ApplyCursor();
}

void FWX11WindowSystem::DescribeUtility(unsigned long xw) {
  Atom utilityType = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_UTILITY", False);
  XChangeProperty(display_, xw, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&utilityType), 1);
  XSetTransientForHint(display_, xw, XWindowOf(MainWindow()));
  // The framework draws the title strip and the close box itself: the window
  // manager adds no decoration (the Motif hints' decorations word is 0).
  const long motif[5] = {2, 0, 0, 0, 0};
  Atom motifHints = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display_, xw, motifHints, motifHints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                  5);
  Atom protocols[] = {wmDeleteWindow_};
  XSetWMProtocols(display_, xw, protocols, 1);
  // Placed where the framework puts it, not where the window manager would.
  if (XSizeHints* hints = XAllocSizeHints()) {
    hints->flags = PWinGravity | USPosition;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(display_, xw, hints);
    XFree(hints);
  }
}

FWPixelPoint FWX11WindowSystem::UtilityOrigin(const FWPixelRect& b) {
  return MapPoint(MainWindow(), 0, {b.left, b.top});
}

void FWX11WindowSystem::NativeDestroy(FWNativeWindow w) {
  auto it = natives_.find(w);
  if (it == natives_.end()) return;
  if (it->second.ic) XDestroyIC(it->second.ic);
  handles_.erase(it->second.xwindow);
  XDestroyWindow(display_, it->second.xwindow);
  if (it->second.colormap) XFreeColormap(display_, it->second.colormap);
  natives_.erase(it);
}

void FWX11WindowSystem::NativeShow(FWNativeWindow w, bool show) {
  auto it = natives_.find(w);
  if (it == natives_.end()) return;
  const Window xw = it->second.xwindow;
  // A pop-up opens over every other window of the screen.
  if (!show) XUnmapWindow(display_, xw);
  else if (it->second.popup) XMapRaised(display_, xw);
  else XMapWindow(display_, xw);
}

void FWX11WindowSystem::NativeBounds(FWNativeWindow w, const FWPixelRect& b) {
  auto it = natives_.find(w);
  if (it == natives_.end()) return;
  const int border = it->second.border;
  const int stripShift = w != MainWindow() && ParentOf(w) == MainWindow() ? menuStrip_ : 0;
  const FWPixelPoint corner = it->second.utility ? UtilityOrigin(b) : FWPixelPoint{b.left, b.top + stripShift};
  const std::array<int, 4> asked{XPosition(corner.x), XPosition(corner.y), int(XSize(b.Width() - 2 * border)),
                                 int(XSize(b.Height() - 2 * border))};
  XMoveResizeWindow(display_, it->second.xwindow, asked[0], asked[1], unsigned(asked[2]), unsigned(asked[3]));
  if (it->second.utility && !it->second.popup) {
    // A window the server never answers for keeps only its latest places.
    constexpr std::size_t kKept = 32;
    if (it->second.asked.size() == kKept) it->second.asked.pop_front();
    it->second.asked.push_back(asked);
  }
}

void FWX11WindowSystem::NativeMenuStrip(int pixels) {
  menuStrip_ = pixels;
  for (FWNativeWindow c = TopChild(MainWindow()); c; c = NextBelow(c)) NativeBounds(c, GetBounds(c));
}

void FWX11WindowSystem::NativeBackground(FWNativeWindow w, std::uint32_t rgb) {
  if (Window xw = XWindowOf(w)) XSetWindowBackground(display_, xw, rgb);
}

void FWX11WindowSystem::NativeRestack(FWNativeWindow, const std::vector<FWNativeWindow>& topFirst) {
  // Utility windows are no X siblings of the main frame's children: they
  // are raised among themselves, lowest first.
  std::vector<Window> xs, floating;
  for (FWNativeWindow w : topFirst) {
    auto it = natives_.find(w);
    if (it == natives_.end()) continue;
    (it->second.utility ? floating : xs).push_back(it->second.xwindow);
  }
  if (!xs.empty()) XRestackWindows(display_, xs.data(), static_cast<int>(xs.size()));
  for (auto it = floating.rbegin(); it != floating.rend(); ++it) XRaiseWindow(display_, *it);
}

void FWX11WindowSystem::NativeTitle(FWNativeWindow w, const std::string& title) {
  Window xw = XWindowOf(w);
  if (!xw) return;
  XStoreName(display_, xw, title.c_str());
  XChangeProperty(display_, xw, netWmName_, utf8String_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

// The icon name: searches by title (WM_NAME) still find the window untitled.
void FWX11WindowSystem::NativeDescription(FWNativeWindow w, const std::string& text) {
  if (Window xw = XWindowOf(w)) XSetIconName(display_, xw, text.c_str());
}

void FWX11WindowSystem::NativeFocus(FWNativeWindow w) {
  Window xw = w ? XWindowOf(w) : None;
  XWindowAttributes a{};
  if (xw && XGetWindowAttributes(display_, xw, &a) && a.map_state == IsViewable)
    XSetInputFocus(display_, xw, RevertToParent, CurrentTime);
  auto it = natives_.find(w);
  if (it != natives_.end() && it->second.ic) XSetICFocus(it->second.ic);
}

void FWX11WindowSystem::NativeWarpCursor(FWPixelPoint p) {
  XWarpPointer(display_, None, root_, 0, 0, 0, 0, p.x, p.y);
}

void FWX11WindowSystem::NativePresent(FWNativeWindow w, const FWSurface& surface, const FWPixelRect& area) {
  const unsigned long xw = XWindowOf(w);
  if (!xw || !canPresent_) return;
  const int screen = DefaultScreen(display_);
  const auto native = natives_.find(w);
  Visual* visual = native->second.visual ? static_cast<Visual*>(native->second.visual) : DefaultVisual(display_, screen);
  const int depth = native->second.visual ? native->second.depth : DefaultDepth(display_, screen);
  // The image borrows the surface's pixels: BGRA bytes are the visual's
  // 32-bit little-endian words.
  XImage* image = XCreateImage(display_, visual, unsigned(depth),
                               ZPixmap, 0, reinterpret_cast<char*>(surface.pixels), unsigned(surface.width),
                               unsigned(surface.height), 32, int(surface.rowBytes));
  if (!image) return;
  image->byte_order = LSBFirst;
  const int stripShift = w == MainWindow() ? menuStrip_ : 0;
  XPutImage(display_, xw, gc_, image, area.left, area.top, area.left, area.top + stripShift, unsigned(area.Width()),
            unsigned(area.Height()));
  image->data = nullptr;
  XDestroyImage(image);
}

void FWX11WindowSystem::AcceptFileDrops(FWNativeWindow w, bool accept) {
  // Only top-level windows take part in XDND.
  if (ParentOf(w) == 0) fileDrops_->Accept(XWindowOf(w), accept);
}

void FWX11WindowSystem::Wake() {
  FWQueuedWindowSystem::Wake();
  std::uint64_t one = 1;
  // A full counter already wakes the poll; nothing to do on EAGAIN.
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

FWPixelPoint FWX11WindowSystem::CursorPosition() const {
  Window rootReturn, child;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

bool FWX11WindowSystem::IsKeyDownNow(std::uint16_t vk) {
  FWQueuedWindowSystem::IsKeyDownNow(vk);  // takes in what has arrived
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  for (int code = 8; code < 256; ++code) {
    if (!(keys[code / 8] & (1 << (code % 8)))) continue;
    if (VirtualKeyOf(XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0)) == vk) return true;
  }
  return false;
}

bool FWX11WindowSystem::IsButtonDownNow(FWMouseButton b) {
  FWQueuedWindowSystem::IsButtonDownNow(b);
  Window rootReturn, child;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
  switch (b) {
    case FWMouseButton::kLeft: return (mask & Button1Mask) != 0;
    case FWMouseButton::kMiddle: return (mask & Button2Mask) != 0;
    case FWMouseButton::kRight: return (mask & Button3Mask) != 0;
    default: return false;
  }
}

bool FWX11WindowSystem::IsKeyToggledNow(std::uint16_t vk) {
  if (vk != FWKey::kCapsLock) return FWQueuedWindowSystem::IsKeyToggledNow(vk);
  FWQueuedWindowSystem::IsKeyToggledNow(vk);
  unsigned lit = 0;
  if (XkbGetIndicatorState(display_, XkbUseCoreKbd, &lit) != Success) return IsKeyToggled(vk);
  // The Caps Lock indicator by name; servers without named indicators
  // keep it first.
  int index = -1;
  Atom caps = XInternAtom(display_, "Caps Lock", False);
  if (!XkbGetNamedIndicator(display_, caps, &index, nullptr, nullptr, nullptr) || index < 0) index = 0;
  return (lit >> index) & 1u;
}

void FWX11WindowSystem::ApplyCursor() {
  Window main = XWindowOf(MainWindow());
  if (!main) return;
  Cursor c;
  if (!cursorShown_) {
    if (!blankCursor_) {
      char none[1] = {0};
      Pixmap p = XCreateBitmapFromData(display_, main, none, 1, 1);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
      XFreePixmap(display_, p);
    }
    c = blankCursor_;
  } else if (imageCursors_.count(imageCursor_)) {
    c = imageCursors_[imageCursor_];
  } else {
    auto it = cursors_.find(cursor_);
    if (it == cursors_.end()) {
      unsigned shape = cursor_ == FWSystemCursor::kWait         ? XC_watch
                       : cursor_ == FWSystemCursor::kIBeam      ? XC_xterm
                       : cursor_ == FWSystemCursor::kNotAllowed ? XC_circle
                                                                : XC_left_ptr;
      it = cursors_.emplace(cursor_, XCreateFontCursor(display_, shape)).first;
    }
    c = it->second;
  }
  XDefineCursor(display_, main, c);
  for (const auto& [h, n] : natives_)
    if (n.utility) XDefineCursor(display_, n.xwindow, c);
  // A grab shows its own cursor over every window.
  if (pointerGrabbed_) XChangeActivePointerGrab(display_, kGrabMask, c, CurrentTime);
  XFlush(display_);
}

void FWX11WindowSystem::GrabPointer(FWNativeWindow w) {
  if (pointerGrabbed_) XUngrabPointer(display_, CurrentTime);
  pointerGrabbed_ = false;
  if (const Window x = w ? XWindowOf(w) : 0) {
    // Reported to the grab window, not to the window under the pointer.
    pointerGrabbed_ = XGrabPointer(display_, x, False, kGrabMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime) == GrabSuccess;
    if (pointerGrabbed_) ApplyCursor();
  }
  XFlush(display_);
}

void FWX11WindowSystem::SetCursor(FWSystemCursor c) {
  cursor_ = c;
  imageCursor_ = 0;
  ApplyCursor();
}

void FWX11WindowSystem::SetCursor(FWCursorHandle c) {
  imageCursor_ = c;
  ApplyCursor();
}

void FWX11WindowSystem::NativeCreateCursor(FWCursorHandle c, const FWCursorImage& image) {
  XcursorImage* x = XcursorImageCreate(image.width, image.height);
  if (!x) return;
  x->xhot = static_cast<XcursorDim>(std::clamp(image.hotSpot.x, 0, image.width - 1));
  x->yhot = static_cast<XcursorDim>(std::clamp(image.hotSpot.y, 0, image.height - 1));
  // Xcursor wants premultiplied alpha.
  for (std::size_t i = 0; i < image.argb.size(); ++i) {
    std::uint32_t p = image.argb[i], a = p >> 24;
    auto channel = [&](int shift) { return (((p >> shift) & 0xFFu) * a / 255u) << shift; };
    x->pixels[i] = (a << 24) | channel(16) | channel(8) | channel(0);
  }
  imageCursors_[c] = XcursorImageLoadCursor(display_, x);
  XcursorImageDestroy(x);
}

void FWX11WindowSystem::NativeDestroyCursor(FWCursorHandle c) {
  auto it = imageCursors_.find(c);
  if (it == imageCursors_.end()) return;
  if (imageCursor_ == c) {
    imageCursor_ = 0;
    ApplyCursor();
  }
  XFreeCursor(display_, it->second);
  imageCursors_.erase(it);
}

void FWX11WindowSystem::ShowCursor(bool show) {
  cursorShown_ = show;
  ApplyCursor();
}

void FWX11WindowSystem::Beep() {
  XBell(display_, 0);
  XFlush(display_);
}

FWScreenInfo FWX11WindowSystem::Screen() const {
  int s = DefaultScreen(display_);
  return {DisplayWidth(display_, s), DisplayHeight(display_, s), DisplayWidthMM(display_, s),
          DisplayHeightMM(display_, s), DefaultDepth(display_, s)};
}

std::uint32_t FWX11WindowSystem::WindowTextColor() const {
  std::uint32_t rgb = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // At most 4 MB of resources; the property comes with a terminating zero.
  if (XGetWindowProperty(display_, root_, XA_RESOURCE_MANAGER, 0, 1L << 20, False, XA_STRING, &type, &format, &count,
                         &after, &data) != Success || !data)
    return rgb;
  XrmInitialize();
  if (XrmDatabase db = XrmGetStringDatabase(reinterpret_cast<const char*>(data))) {
    char* kind = nullptr;
    XrmValue value{};
    XColor color{};
    if (XrmGetResource(db, "foreground", "Foreground", &kind, &value) && value.addr &&
        XParseColor(display_, DefaultColormap(display_, DefaultScreen(display_)), value.addr, &color))
      rgb = std::uint32_t(color.red >> 8) << 16 | std::uint32_t(color.green >> 8) << 8 | std::uint32_t(color.blue >> 8);
    XrmDestroyDatabase(db);
  }
  XFree(data);
  return rgb;
}

std::uint64_t FWX11WindowSystem::NowMs() const {
  // The base library's monotonic clock, which its ticks count: the waits
  // here are real time, whatever source the ticks are given.
  static const FWTickSource clock = FWMonotonicTickSource();
  return clock.nowNanoseconds() / 1000000u;
}

void FWX11WindowSystem::PullNative(std::int64_t waitMs) {
  for (;;) {
    XFlush(display_);
    bool got = false;
    while (XPending(display_) > 0) {
      XEvent ev;
      XNextEvent(display_, &ev);
      got = true;
      // The input method takes the keys of a composition.
      if (XFilterEvent(&ev, None)) continue;
      if (clipboard_ && clipboard_->HandleEvent(ev)) continue;
      if (fileDrops_->HandleEvent(ev)) continue;
      Translate(ev);
    }
    std::uint64_t drained = 0;
    while (read(wakeFd_, &drained, sizeof drained) > 0) got = true;
    if (ServiceWatchedDescriptors(0)) got = true;
    if (got || waitMs <= 0 || QueuedCount() > 0) return;
    std::vector<pollfd> fds = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (const auto& [fd, ready] : WatchedDescriptors()) fds.push_back({fd, POLLIN, 0});
    int timeout = waitMs == kWaitForever ? -1 : static_cast<int>(std::min<std::int64_t>(waitMs, 1 << 30));
    int r = poll(fds.data(), fds.size(), timeout);
    if (r == 0) return;  // timed out: a timer is due
    if (r < 0 && errno != EINTR) return;
    waitMs = 0;          // read what arrived, then return
  }
}

void FWX11WindowSystem::UpdateMainBounds(XEvent& ev) {
  int x = ev.xconfigure.x, y = ev.xconfigure.y;
  if (!ev.xconfigure.send_event) {
    // Real configure events are relative to the window manager's frame.
    Window child;
    XTranslateCoordinates(display_, ev.xconfigure.window, root_, 0, 0, &x, &y, &child);
  }
  ModelSetBounds(MainWindow(), {x, y, x + ev.xconfigure.width, y + ev.xconfigure.height});
  // Utility windows keep their place over the main frame's client area.
  for (const auto& [h, n] : natives_)
    if (n.utility) NativeBounds(h, GetBounds(h));
}

void FWX11WindowSystem::UpdateUtilityBounds(FWNativeWindow w, XEvent& ev) {
  auto it = natives_.find(w);
  if (it == natives_.end() || !it->second.utility || it->second.popup) return;
  Native& n = it->second;
  int x = ev.xconfigure.x, y = ev.xconfigure.y;
  if (!ev.xconfigure.send_event) {
    // A real event is relative to the parent, which a window manager may
    // have put round it: the inner corner on the screen, less the border.
    Window child;
    XTranslateCoordinates(display_, ev.xconfigure.window, root_, 0, 0, &x, &y, &child);
    x -= n.border;
    y -= n.border;
  }
  const std::array<int, 4> seen{x, y, ev.xconfigure.width, ev.xconfigure.height};
  for (auto at = n.asked.begin(); at != n.asked.end(); ++at) {
    if (*at != seen) continue;
    // Our own request confirmed: the model already holds it or a later one.
    n.asked.erase(n.asked.begin(), at + 1);
    return;
  }
  n.asked.clear();
  const FWPixelPoint corner = MapPoint(0, MainWindow(), {x, y});
  ModelSetBounds(w, {corner.x, corner.y, corner.x + seen[2] + 2 * n.border, corner.y + seen[3] + 2 * n.border});
}

void FWX11WindowSystem::Translate(XEvent& ev) {
  if (ev.type == KeymapNotify) {  // follows each FocusIn; names no window
    ReleaseKeysUpIn(ev.xkeymap.key_vector, FocusWindow());
    return;
  }
  FWNativeWindow w = HandleOf(ev.xany.window);
  if (!w) return;
  FWNativeMessage m;
  m.window = w;
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      TranslateKey(ev, w);
      return;
    case ButtonPress:
    case ButtonRelease: {
      unsigned b = ev.xbutton.button;
      if (b > 3) return;  // wheel steps are not presses
      m.kind = ev.type == ButtonPress ? FWNativeKind::kButtonDown : FWNativeKind::kButtonUp;
      m.button = b == 1 ? FWMouseButton::kLeft : b == 3 ? FWMouseButton::kRight : FWMouseButton::kMiddle;
      m.where = {ev.xbutton.x, ev.xbutton.y - (w == MainWindow() ? menuStrip_ : 0)};
      break;
    }
    case MotionNotify:
      m.kind = FWNativeKind::kMouseMove;
      m.where = {ev.xmotion.x, ev.xmotion.y - (w == MainWindow() ? menuStrip_ : 0)};
      break;
    case Expose: {
      const int shift = w == MainWindow() ? menuStrip_ : 0;
      FWPixelRect r{ev.xexpose.x, ev.xexpose.y - shift, ev.xexpose.x + ev.xexpose.width,
                    ev.xexpose.y + ev.xexpose.height - shift};
      // The server filled what it exposed with the background: the surface
      // is erased the same way before the paint.
      Invalidate(w, &r, true);
      return;
    }
    case ConfigureNotify:
      if (w == MainWindow()) UpdateMainBounds(ev);
      else UpdateUtilityBounds(w, ev);
      return;
    case FocusIn:
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer) return;
      ModelSetFocus(w);
      m.kind = FWNativeKind::kFocus;
      break;
    case ClientMessage:
      if (ev.xclient.message_type != wmProtocols_ ||
          static_cast<unsigned long>(ev.xclient.data.l[0]) != wmDeleteWindow_)
        return;
      m.kind = FWNativeKind::kClose;
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&ev.xmapping);
      return;
    default:
      return;
  }
  Enqueue(std::move(m));
}

void FWX11WindowSystem::ReleaseKeysUpIn(const char keyVector[32], FWNativeWindow w) {
  for (auto held = heldKeys_.begin(); held != heldKeys_.end();) {
    const unsigned code = held->first;
    const bool down = code < 256 && (std::uint8_t(keyVector[code / 8]) >> (code % 8)) & 1;
    if (down || sentKeys_.count(code)) {
      ++held;
      continue;
    }
    if (EnqueuedKeyDown(held->second)) {
      FWNativeMessage m;
      m.kind = FWNativeKind::kKeyUp;
      m.window = w;
      m.virtualKey = held->second;
      m.mappedChar = FWKeyCharacter(held->second);
      Enqueue(std::move(m));
    }
    held = heldKeys_.erase(held);
  }
}

void FWX11WindowSystem::TranslateKey(XEvent& ev, FWNativeWindow w) {
  XKeyEvent& k = ev.xkey;
  char buf[64] = {};
  KeySym typed = NoSymbol;
  int len = 0;
  auto it = natives_.find(w);
  XIC ic = it != natives_.end() ? it->second.ic : nullptr;
  if (ev.type == KeyPress) {
    if (ic) {
      Status status = 0;
      len = Xutf8LookupString(ic, &k, buf, sizeof buf - 1, &typed, &status);
      if (status == XBufferOverflow || status == XLookupNone) len = 0;
      if (status == XLookupChars) typed = NoSymbol;
    } else {
      len = XLookupString(&k, buf, sizeof buf - 1, &typed, nullptr);
    }
  }
  std::string text(buf, static_cast<std::size_t>(std::max(len, 0)));
  if (ev.type == KeyPress && k.keycode == 0) {
    // The input method committed composed text.
    if (text.empty()) return;
    FWNativeMessage m;
    m.kind = FWNativeKind::kText;
    m.window = w;
    m.text = std::move(text);
    Enqueue(std::move(m));
    return;
  }
  KeySym base = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(k.keycode), 0, 0);
  // The keypad's meaning follows Num Lock, so it takes the symbol typed.
  if (IsKeypad(base)) {
    KeySym effective = NoSymbol;
    XLookupString(&k, nullptr, 0, &effective, nullptr);
    if (effective != NoSymbol) base = effective;
  }
  std::uint16_t vk = VirtualKeyOf(base);
  // A key keeps the code of its press while it is held, whatever Num Lock
  // does meanwhile: its repeats and its release are of the key pressed.
  if (auto held = heldKeys_.find(k.keycode); held != heldKeys_.end() && EnqueuedKeyDown(held->second))
    vk = held->second;
  if (ev.type == KeyPress) {
    heldKeys_[k.keycode] = vk;
    if (k.send_event) sentKeys_.insert(k.keycode);
    else sentKeys_.erase(k.keycode);
  } else {
    heldKeys_.erase(k.keycode);
    sentKeys_.erase(k.keycode);
  }
  FWNativeMessage m;
  m.kind = ev.type == KeyPress ? FWNativeKind::kKeyDown : FWNativeKind::kKeyUp;
  m.window = w;
  m.virtualKey = vk;
  m.mappedChar = FWKeyCharacter(vk);
  m.text = std::move(text);
  bool lockBefore = (k.state & LockMask) != 0;
  bool capsKey = m.virtualKey == FWKey::kCapsLock;
  m.capsLockOn = static_cast<std::int8_t>(ev.type == KeyPress && capsKey && !EnqueuedKeyDown(FWKey::kCapsLock)
                                              ? !lockBefore : lockBefore);
  Enqueue(std::move(m));
}
