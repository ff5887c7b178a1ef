#include "framework/event_manager.h"
#include "framework/menu_bar.h"

#include <cctype>
#include <deque>

#include "base/env_exception.h"
#include "base/fw_exception.h"
#include "base/fw_report.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/platform_utilities.h"
#include "framework/popup_info.h"
#include "framework/window.h"

namespace {

struct OpenQueue {
  std::deque<Atlas::FS_Locator> documents;
  std::vector<std::string> extensions;
  std::function<void()> start;
  bool started = false;
};

OpenQueue& Queue() {
  static auto* q = new OpenQueue;
  return *q;
}

// Screen position of the last mouse move that made an event.
FWPixelPoint lastMouse{0, 0};
bool mouseCaptured = false;

bool IsMouseKind(FWNativeKind k) {
  return k == FWNativeKind::kButtonDown || k == FWNativeKind::kButtonUp || k == FWNativeKind::kMouseMove;
}

bool IsKeyKind(FWNativeKind k) {
  return k == FWNativeKind::kKeyDown || k == FWNativeKind::kKeyUp || k == FWNativeKind::kText;
}

bool IsModal() {
  FWWindow* front = FWGetFrontWindow();
  return front && (front->GetLayer() == 1 || front->GetLayer() == 4);
}

void ShowSorry(const char* message) {
  FWException e(message);
  FWReportException(e);
}

std::int16_t Trunc16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }

// Client pixels of a framework window to its units, drawing origin taken off.
FWPoint LocalPoint(FWWindow* window, FWPixelPoint raw) {
  float s = GetScreenScale();
  std::int16_t x = Trunc16(raw.x - s * window->GetOriginH());
  std::int16_t y = Trunc16(raw.y - s * window->GetOriginV());
  return FWPoint(Trunc16(y / s), Trunc16(x / s));
}

FWPoint GlobalPoint(FWNativeWindow from, FWPixelPoint raw) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWPixelPoint p = ws.MapPoint(from, ws.MainWindow(), raw);
  float s = GetScreenScale();
  return FWPoint(Trunc16(p.y / s), Trunc16(p.x / s));
}

// The character of a key without an entry in the key table: the typed
// character, with Control the key's own character, and without typed text
// the key's character cased by Shift and Caps Lock.  A key the layout gives
// no character of its own types what it typed.
std::uint8_t TranslateKeyChar(const FWNativeMessage& m) {
  const FWWindowSystem& ws = FWGetWindowSystem();
  std::uint8_t mapped = m.mappedChar;
  if (mapped == 0) return m.text.empty() ? 0 : static_cast<std::uint8_t>(m.text[0]);
  bool control = ws.IsKeyDown(FWKey::kControl);
  auto controlRule = [&] { return control && mapped >= 1 && mapped <= 26 ? std::uint8_t(mapped + 64) : mapped; };
  if (!m.text.empty()) {
    if (control) return controlRule();
    // A control character from a key that has a printable one, with no
    // Control press seen: the sender put Control in the key's state alone
    // (synthetic keys take the state of the moment).  Taken as it came, a
    // letter would reach an edit text as a key that types nothing.
    const auto first = static_cast<std::uint8_t>(m.text[0]);
    if (!(m.text.size() == 1 && first < 32 && mapped >= 32)) return first;
  }
  if (ws.IsInputMethodOpen(m.window)) return controlRule();
  bool shift = ws.IsKeyDown(FWKey::kShift);
  bool caps = ws.IsKeyToggled(FWKey::kCapsLock);
  if (shift != caps) return mapped >= 'a' && mapped <= 'z' ? std::uint8_t(mapped - 32) : mapped;
  return mapped >= 'A' && mapped <= 'Z' ? std::uint8_t(mapped + 32) : mapped;
}

// The character a key table entry gives; -1: translate, -2: no event.
int TableChar(std::uint16_t vk) {
  switch (vk) {
    case FWKey::kCancel: return 0x43;
    case FWKey::kTab: return 9;
    case FWKey::kClear: case FWKey::kEscape: case FWKey::kNumLock: return 27;
    case FWKey::kReturn: return 13;
    case FWKey::kEnter: return 3;
    case FWKey::kPageUp: return 11;
    case FWKey::kPageDown: return 12;
    case FWKey::kEnd: return 4;
    case FWKey::kHome: return 1;
    case FWKey::kLeft: return 28;
    case FWKey::kRight: return 29;
    case FWKey::kUp: return 30;
    case FWKey::kDown: return 31;
    case FWKey::kDelete: return 127;
    case FWKey::kProcessKey: return -2;
    default: return -1;
  }
}

bool IsModifierKey(std::uint16_t vk) {
  return vk == FWKey::kControl || vk == FWKey::kShift || vk == FWKey::kCapsLock || vk == FWKey::kAlt ||
         vk == FWKey::kAltGr;
}

// Text the input method composed: one key event per byte, dispatched at once.
void DispatchComposed(const std::string& text, const FWEvent& current) {
  for (unsigned char c : text) {
    FWEvent e = current;
    e.kind = kKeyDownEvent;
    e.message = c | (c << 8);
    FWGetEventDispatcher()->Dispatch(&e);
  }
}

}  // namespace

FWEventManager* FWGetEventManager() {
  static auto* manager = new FWEventManager;
  return manager;
}

void FWEventManager::RunEventLoop() {
  FWEvent event;
  while (!quit_) {
    try {
      PumpMessageBlocking(&event);
      FWGetEventDispatcher()->Dispatch(&event);
    } catch (FWException& e) {
      FWReportException(e);
    } catch (const User_KeyCancelX&) {
      // A cancelled operation ends its pass like any failure, not the program.
      ShowSorry("the operation was cancelled");
    } catch (...) {
      // File-system, container and other library failures carry no user
      // text; whatever a handler throws ends its pass, not the program.
      ShowSorry("an unexpected error occurred");
    }
  }
}

void PumpMessageBlocking(FWEvent* event) {
  bool keepPumping = true;
  FWWindowSystem& ws = FWGetWindowSystem();
  do {
    event->kind = kNoEvent;
    FWServiceOpenQueue();
    FWNativeMessage m;
    ws.GetMessage(m);
    TranslateNativeMessage(m, event, keepPumping);
  } while (event->kind == kNoEvent && keepPumping);
}

void PumpMessageNonBlocking(FWEvent* event) {
  event->kind = kNoEvent;
  FWServiceOpenQueue();
  FWNativeMessage m;
  if (FWGetWindowSystem().PeekMessage(m, true, {})) {
    bool keepPumping = true;
    TranslateNativeMessage(m, event, keepPumping);
  }
}

void FWWakeEventLoop() { FWGetWindowSystem().Wake(); }

void FWCaptureMouse(bool on) { mouseCaptured = on; }

void FWUpdateWindowNow(FWNativeWindow window) {
  if (!window || !FWHasWindowSystem()) return;
  FWNativeMessage m;
  const FWNativeFilter paintOfWindow = [window](const FWNativeMessage& p) {
    return p.kind == FWNativeKind::kPaint && p.window == window;
  };
  if (!FWGetWindowSystem().PeekMessage(m, true, paintOfWindow)) return;
  FWEvent event;
  bool keepPumping = true;
  TranslateNativeMessage(m, &event, keepPumping);
  if (event.kind != kNoEvent) FWGetEventDispatcher()->Dispatch(&event);
}

bool FWEventDispatcher::IsEventPending(std::int32_t kind) {
  FWNativeFilter filter;
  switch (kind) {
    case kUpdateEvent:
      filter = [](const FWNativeMessage& m) { return m.kind == FWNativeKind::kPaint; };
      break;
    case kMouseDownEvent:
      filter = [](const FWNativeMessage& m) {
        return m.kind == FWNativeKind::kButtonDown && m.button != FWMouseButton::kMiddle;
      };
      break;
    case kMouseUpEvent:
      filter = [](const FWNativeMessage& m) {
        return m.kind == FWNativeKind::kButtonUp && m.button != FWMouseButton::kMiddle;
      };
      break;
    case kKeyDownEvent:
      filter = [](const FWNativeMessage& m) { return m.kind == FWNativeKind::kKeyDown; };
      break;
    case kKeyUpEvent:
      filter = [](const FWNativeMessage& m) { return m.kind == FWNativeKind::kKeyUp; };
      break;
    default:
      return false;
  }
  FWNativeMessage found;
  return FWGetWindowSystem().PeekMessage(found, false, filter);
}

void FWQueueDocumentToOpen(const Atlas::FS_Locator& document) { Queue().documents.push_back(document); }

std::vector<std::string> FWQueuedDocumentPaths() {
  std::vector<std::string> paths;
  for (const Atlas::FS_Locator& document : Queue().documents) paths.push_back(document.PathString());
  return paths;
}

void FWSetRegisteredDocumentExtensions(std::vector<std::string> extensions) {
  Queue().extensions = std::move(extensions);
}

void FWSetOpenQueueStart(std::function<void()> start) {
  Queue().start = std::move(start);
  Queue().started = false;
}

void FWServiceOpenQueue() {
  OpenQueue& q = Queue();
  if (!q.started) {
    q.started = true;
    if (q.start) q.start();
  }
  std::vector<std::string> files;
  while (!q.documents.empty()) {
    std::string path = q.documents.front().PathString();
    q.documents.pop_front();
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) continue;
    std::string ext = path.substr(dot + 1);
    for (const std::string& registered : q.extensions) {
      bool same = registered.size() == ext.size();
      for (std::size_t i = 0; same && i < ext.size(); ++i)
        same = std::tolower(static_cast<unsigned char>(ext[i])) == std::tolower(static_cast<unsigned char>(registered[i]));
      if (same) {
        files.push_back(path);
        break;
      }
    }
  }
  if (!files.empty()) FWGetApp()->OpenFiles(files);
}

void TranslateNativeMessage(const FWNativeMessage& original, FWEvent* event, bool& keepPumping) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeMessage m = original;
  event->kind = kNoEvent;

  // A key takes the help popup away first: as the topmost window it would
  // otherwise be the one the main frame's keys go to, and be gone under them.
  if (IsKeyKind(m.kind)) FWGetPopupInfo().Hide();

  // 1. A window's content child speaks for the window; keys sent to the main
  // frame go to the topmost framework window.
  if (m.window && ws.ChildIdOf(m.window) == kFWContentChildId) {
    FWNativeWindow parent = ws.ParentOf(m.window);
    if (IsMouseKind(m.kind)) m.where = ws.MapPoint(m.window, parent, m.where);
    if (IsMouseKind(m.kind) || IsKeyKind(m.kind)) m.window = parent;
  }
  if (m.window == ws.MainWindow() && IsKeyKind(m.kind)) {
    if (FWNativeWindow top = ws.TopChild(ws.MainWindow())) m.window = top;
  }

  switch (m.kind) {
    case FWNativeKind::kQuit:
    case FWNativeKind::kWake:
      keepPumping = false;
      return;
    case FWNativeKind::kTimer:
      FWFireTimer(m.timerId);
      return;
    default:
      break;
  }

  // 2. and 3.
  bool modal = IsModal();
  event->when = static_cast<std::int32_t>(FWTickCount());
  event->modifiers = FWGetModifiers();
  event->message = 0;

  // Presses and moves work from the screen position.
  FWPixelPoint screen{};
  if (IsMouseKind(m.kind)) {
    screen = ws.WindowExists(m.window) ? ws.MapPoint(m.window, 0, m.where) : m.where;
    if (m.kind == FWNativeKind::kButtonDown) {
      FWGetPopupInfo().Hide();
      // The window went away (a press on the help popup takes it along): the
      // press belongs to what is under it now.
      if (!ws.WindowExists(m.window)) {
        m.window = ws.WindowAt(screen);
        m.where = ws.MapPoint(0, m.window, screen);
      }
    } else if (m.kind == FWNativeKind::kMouseMove) {
      if (screen == lastMouse) return;  // the same position makes no event
      lastMouse = screen;
    }
  }

  // 4. Window lookup.
  FWWindow* window = FWFindWindow(m.window);
  if (!window && m.window) {
    FWNativeWindow parent = ws.ParentOf(m.window);
    window = FWFindWindow(parent);
    if (m.kind == FWNativeKind::kPaint) {
      ws.DispatchNative(m);
      return;
    }
    if (window) {
      FWPixelRect b = ws.GetBounds(m.window);
      m.where.x += b.left;
      m.where.y += b.top;
      m.window = parent;
    }
  }
  event->window = window;
  FWPixelPoint raw = m.where;

  if (mouseCaptured && !window && IsMouseKind(m.kind) && m.button != FWMouseButton::kMiddle) {
    event->globalWhere = ws.WindowExists(m.window) ? GlobalPoint(m.window, raw) : GlobalPoint(0, raw);
    event->kind = m.kind == FWNativeKind::kButtonDown ? kMouseDownEvent
                  : m.kind == FWNativeKind::kButtonUp ? kMouseUpEvent
                                                      : kMouseMovedEvent;
    return;
  }

  // 5. By message.
  auto windowEvent = [&](std::int32_t kind, bool dropWhenModal) {
    if (window) {
      event->kind = kind;
    } else if (!(dropWhenModal && modal)) {
      ws.DispatchNative(m);
    }
  };

  switch (m.kind) {
    case FWNativeKind::kMove: windowEvent(kMoveEvent, true); return;
    case FWNativeKind::kSize: windowEvent(kResizeEvent, true); return;
    // The main frame's close goes to its own handling even while a modal
    // dialog runs: the application refuses it there, with a beep.
    case FWNativeKind::kClose: windowEvent(kCloseEvent, m.window != ws.MainWindow()); return;
    case FWNativeKind::kFocus:
      event->message = 1;
      windowEvent(kActivateEvent, false);
      return;
    case FWNativeKind::kPaint: windowEvent(kUpdateEvent, false); return;

    case FWNativeKind::kButtonDown: {
      if (m.button == FWMouseButton::kMiddle || !window) {
        ws.DispatchNative(m);
        return;
      }
      event->message = m.doubleClick ? 1 : 0;
      // A right press is a context click, also as the second press of a double click.
      if (m.button == FWMouseButton::kRight) event->modifiers |= kContextModifier;
      event->where = LocalPoint(window, raw);
      event->globalWhere = GlobalPoint(m.window, raw);
      ws.SetFocus(m.window);
      if (window->SelectsOnClick()) window->Select();
      FWRect strip = window->GetClientRect();
      strip.Inflate(-3);
      strip.Offset(-window->GetOriginH(), -window->GetOriginV());
      if (event->where.v < 0 && strip.Contains(event->where))
        event->kind = kFrameMouseDownEvent;
      else if (window->RemembersPlacement() && window->HandleFrameClick(event))
        event->kind = kResizeEvent;
      else
        event->kind = kMouseDownEvent;
      return;
    }
    case FWNativeKind::kButtonUp:
      if (m.button == FWMouseButton::kMiddle) {
        ws.DispatchNative(m);
        return;
      }
      if (window) {
        event->where = LocalPoint(window, raw);
      } else {
        ws.DispatchNative(m);
        if (!modal) return;
      }
      event->globalWhere = GlobalPoint(m.window, raw);
      event->kind = kMouseUpEvent;
      return;
    case FWNativeKind::kMouseMove:
      if (!window) {
        ws.DispatchNative(m);
        return;
      }
      event->where = LocalPoint(window, raw);
      event->globalWhere = GlobalPoint(m.window, raw);
      event->kind = kMouseMovedEvent;
      return;

    case FWNativeKind::kText:
      FWGetPopupInfo().Hide();
      DispatchComposed(m.text, *event);
      ws.DispatchNative(m);
      return;
    case FWNativeKind::kKeyDown:
    case FWNativeKind::kKeyUp: {
      FWGetPopupInfo().Hide();
      bool down = m.kind == FWNativeKind::kKeyDown;
      if (IsModifierKey(m.virtualKey)) {
        ws.DispatchNative(m);
        return;
      }
      // F10 opens the menu bar's first menu for the keyboard.
      if (down && m.virtualKey == FWKey::kF1 + 9 && !modal && FWMenuBarOpenFromKeyboard()) return;
      bool alt = ws.IsKeyDown(FWKey::kAlt) && !ws.IsKeyDown(FWKey::kControl);
      if (alt) {
        // A character typed with Alt: the character in both bytes, Alt alone
        // as modifier.  Alt keys that type nothing make no event.
        ws.DispatchNative(m);
        if (!down || m.text.empty()) return;
        auto c = static_cast<unsigned char>(m.text[0]);
        event->kind = m.repeat ? kAutoKeyEvent : kKeyDownEvent;
        event->message = c | (c << 8);
        event->modifiers = kAltModifier;
        return;
      }
      if (down && m.text.size() > 1 && !ws.IsKeyDown(FWKey::kControl)) {
        // A key that typed several bytes (a composed character) sends them
        // the way composed text does.
        DispatchComposed(m.text, *event);
        ws.DispatchNative(m);
        return;
      }
      int c = TableChar(m.virtualKey);
      if (c == -2) {
        ws.DispatchNative(m);
        return;
      }
      if (c == -1) c = TranslateKeyChar(m);
      event->kind = down ? (m.repeat ? kAutoKeyEvent : kKeyDownEvent) : kKeyUpEvent;
      event->message = (c & 0xFF) | ((m.virtualKey & 0xFF) << 8);
      if (!window && !modal) ws.DispatchNative(m);
      return;
    }
    default:
      ws.DispatchNative(m);
      return;
  }
}
