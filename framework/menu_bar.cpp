/*
 * Draws the main frame's menu bar in a child window above the client area and runs its drop-downs.
 * FWMenuBarStripChanged makes the window, lays out the titles and paints them, in that order,
 * since the layout needs the height and the painting needs the layout. A left click or
 * FWMenuBarOpenFromKeyboard enters Track, a nested message loop that opens and closes levels until
 * a command is chosen or the user gives up. The state lives in the one Strip that S() returns; its
 * `open` list runs from the title's menu to the innermost sub-menu. Rectangles and points are in
 * units, native windows in pixels.
 */
#include "framework/menu_bar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/draw/dc_state.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/menu_item_drawing.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window.h"

namespace {

constexpr int kStripChildId = 4097;
constexpr int kTitleLeft = 8;
constexpr int kTitlePadding = 8;

struct DropDown;

// A drop-down: a frameless floating framework window, drawn like a popup
// menu level.
class DropDownWindow : public FWWindow {
 public:
  explicit DropDownWindow(DropDown* menu) : FWWindow(4), menu_(menu) {
    SetFrameOptionA(false);
    SetOriginH(0);
    SetOriginV(0);
  }
  void Draw(FWEvent*, FWDrawContext* context) override;

 private:
  // Not owned. CloseAbove deletes the window before its DropDown, so this stays valid for the
  // window's whole life.
  DropDown* menu_;
};

// One open level, or just the geometry of one: FWMenuBarItemRectsOf lays a menu out without a
// window, and `window` then stays null. There is no destructor to delete the window; CloseAbove
// does that.
struct DropDown {
  FWMenuHandle menu = 0;
  DropDownWindow* window = nullptr;
  FWRect global;          // the window in global units
  FWRect area;            // the item area, local; its corner is (1, 1)
  // May hold fewer entries than the menu has items, because the layout stops at the screen height.
  // Index i here is item i of the menu.
  std::vector<FWRect> items;  // local
  int highlighted = -1;
};

struct Strip {
  FWNativeWindow window = 0;
  const FWWindowSystem* system = nullptr;  // the strip's window is one of its windows
  int height = 0;         // units
  std::vector<FWRect> titles;  // global
  // Index into `titles`, -1 while no title is open. It is also set for a title that is greyed or
  // has no menu, which is highlighted without a drop-down.
  int openTitle = -1;
  // Held by pointer so that a DropDown keeps its address when the vector grows; its window and the
  // callers' references rely on that.
  std::vector<std::unique_ptr<DropDown>> open;  // outermost first
  // Set while Track runs. Track pumps messages, so a second click or key could otherwise start a
  // loop inside the loop.
  bool tracking = false;
};

Strip& S() {
  static Strip strip;
  // A window system made since (a test's) has none of the old handles.
  if (strip.window && (!FWHasWindowSystem() || strip.system != &FWGetWindowSystem())) strip.window = 0;
  return strip;
}

// Item text is the label, a tab, then the key text: "Open\tCtrl+O" splits into "Open" and
// "Ctrl+O". Without a tab, find gives npos and the whole text is the label. Both functions return
// views into the argument, so the item's string must outlive them.
std::string_view Before(const std::string& text) { return std::string_view(text).substr(0, text.find('\t')); }
std::string_view After(const std::string& text) {
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string_view() : std::string_view(text).substr(tab + 1);
}

// Translates native menu flags into the operation item bits that the shared drawing code reads.
// The look holds views of the item's text and is meant for immediate use.
FWMenuItemLook LookOf(const FWNativeMenuItem& item, bool highlighted, bool first, bool last) {
  FWMenuItemLook look;
  look.text = Before(item.text);
  look.keyText = After(item.text);
  if (item.flags & kMenuSeparator) look.flags |= kOpSeparator;
  if (item.Greyed()) look.flags |= kOpDisabled;
  if (item.checked) look.flags |= kOpChecked;
  if (highlighted) look.flags |= kOpHighlighted;
  if (item.flags & kMenuPopup) {
    look.flags |= kOpSubMenu;
    // A popup item whose menu is empty keeps the sub-menu flag, and so its width, but gets no
    // arrow.
    look.opensSubMenu = FWMenuItemCount(item.subMenu) > 0;
  }
  look.first = first;
  look.last = last;
  return look;
}

void DrawDropDown(DropDown& d, FWDrawContext& dc) {
  const FWMenuLook look = FWGetMenuLook();
  dc.PaintRectWithColor(&d.area, look.background);
  FWDrawMenuFrame(dc, look, d.area);
  const int n = int(d.items.size());
  for (int i = 0; i < n; ++i) {
    const FWNativeMenuItem* item = FWMenuItemAt(d.menu, i);
    // The rectangles were laid out when the menu opened; if the menu has lost items since then,
    // drawing stops here.
    if (!item) break;
    FWDrawMenuItem(dc, look, d.items[std::size_t(i)], d.area, LookOf(*item, i == d.highlighted, i == 0, i == n - 1));
  }
}

void DropDownWindow::Draw(FWEvent*, FWDrawContext* context) { DrawDropDown(*menu_, *context); }

// Paints straight away instead of waiting for an update event, so a new highlight shows at once
// inside Track's loop.
void Redraw(DropDown& d) {
  FWDrawContext dc(d.window);
  DrawDropDown(d, dc);
}

// True for an item that yields a command. Accepts null, so callers can pass a lookup's result
// directly.
bool Choosable(const FWNativeMenuItem* item) {
  return item && !(item->flags & (kMenuSeparator | kMenuPopup)) && !item->Greyed();
}

// The main frame hears of menus as it would from a system menu bar.
void TellMainFrame(FWNativeKind kind, FWMenuHandle menu, std::int32_t command) {
  FWWindowSystem& ws = FWGetWindowSystem();
  FWNativeMessage m;
  m.kind = kind;
  m.window = ws.MainWindow();
  m.menu = menu;
  m.command = command;
  m.timeMs = ws.NowMs();
  ws.DispatchNative(m);
}

// ---- The strip.

FWDrawContext* StripContext(FWDrawContext& dc) {
  dc.SetState(std::make_unique<CWin32DCStuff>(S().window));
  dc.SetFont(FWGetMenuLook().font);
  return &dc;
}

// Titles lie side by side without gaps, from -height to 0 vertically. With text widths 20 and 30
// the first spans 8 to 44 (20 + 2 * 8) and the second 44 to 90. MakeStrip must have set the height
// first.
void LayoutTitles() {
  Strip& s = S();
  s.titles.clear();
  const FWMenuHandle bar = FWGetMainMenuBar();
  const FWMenuLook look = FWGetMenuLook();
  int left = kTitleLeft;
  for (int i = 0, n = FWMenuItemCount(bar); i < n; ++i) {
    const std::string_view text = Before(FWMenuItemAt(bar, i)->text);
    const int width = FWGetTextWidth(look.font, text.data(), std::int32_t(text.size())) + 2 * kTitlePadding;
    s.titles.emplace_back(left, -s.height, left + width, 0);
    left += width;
  }
}

void DrawStrip() {
  Strip& s = S();
  if (!s.window) return;
  const FWMenuLook look = FWGetMenuLook();
  FWDrawContext dc;
  StripContext(dc);
  const int width = FWGetWindowSystem().GetClientRect(s.window).Width();
  // Pixels to units, plus one because the conversion truncates: 1001 pixels at scale 2 give 500,
  // and the extra unit covers the leftover half.
  const FWRect all(0, -s.height, int(float(width) / GetScreenScale()) + 1, 0);
  dc.PaintRectWithColor(&all, look.background);
  dc.SetForeColor(look.dark);
  dc.MoveTo(all.left, -1);
  dc.LineTo(all.right, -1);
  const FWMenuHandle bar = FWGetMainMenuBar();
  for (std::size_t i = 0; i < s.titles.size(); ++i) {
    const FWNativeMenuItem* item = FWMenuItemAt(bar, int(i));
    if (!item) break;
    const FWRect& r = s.titles[i];
    const bool open = int(i) == s.openTitle;
    if (open) {
      // Stops one unit short of the bottom so the dark line at -1 stays visible under the open
      // title.
      const FWRect box(r.left, r.top + 1, r.right, r.bottom - 1);
      dc.PaintRectWithColor(&box, look.highlight);
    }
    const FWColor text = item->Greyed() ? FWBlendHalfway(look.background, kFWBlack) : kFWBlack;
    dc.SetForeColor(text);
    // Centres the ascent in the strip. With height 20 and ascent 10 the baseline is -20 + 15 - 1 =
    // -6.
    dc.MoveTo(r.left + kTitlePadding, r.top + (s.height + look.ascent) / 2 - 1);
    dc.DrawString(Before(item->text));
  }
}

bool StripMessage(const FWNativeMessage& m);

void RemoveStrip() {
  Strip& s = S();
  s.titles.clear();
  if (!s.window || !FWHasWindowSystem()) {
    s.window = 0;
    return;
  }
  FWWindowSystem& ws = FWGetWindowSystem();
  ws.DestroyWindow(s.window);
  ws.SetMenuStripHeight(0);
  s.window = 0;
}

// Sets the strip's height in units and reserves the matching pixels: a line height of 14 gives 20
// units, 30 pixels at scale 1.5. An existing window is kept.
void MakeStrip() {
  Strip& s = S();
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWMenuLook look = FWGetMenuLook();
  s.height = look.lineHeight + 6;
  const float scale = GetScreenScale();
  const int pixels = int(float(s.height) * scale);
  // At least as wide as the screen, so the strip still reaches across when the main frame is
  // widened up to that size.
  const int width = std::max(ws.Screen().width, ws.GetClientRect(ws.MainWindow()).Width());
  ws.SetMenuStripHeight(pixels);
  if (s.window && ws.WindowExists(s.window)) return;
  FWWindowStyle style;
  style.kind = FWWindowKind::kFrame;
  style.background = 0xCCCCCC;
  s.window = ws.CreateWindow(ws.MainWindow(), {0, -pixels, width, 0}, kStripChildId, style);
  // Remembered so that S() can drop the handle once another window system is in place.
  s.system = &ws;
  ws.SetNativeHandler(s.window, StripMessage);
  ws.ShowWindow(s.window, true);
}

// ---- Drop-downs.

void CloseAbove(std::size_t keep) {
  Strip& s = S();
  while (s.open.size() > keep) {
    delete s.open.back()->window;
    s.open.pop_back();
  }
}

// The geometry of a menu's drop-down with its top-left corner at a global
// point, kept on the screen.
std::unique_ptr<DropDown> LayOutDropDown(FWMenuHandle menu, FWPoint corner) {
  const FWMenuLook look = FWGetMenuLook();
  auto d = std::make_unique<DropDown>();
  d->menu = menu;
  int width = 10, top = 1;
  const int n = FWMenuItemCount(menu);
  const FWRect screen = FWGetMainScreen()->rect;
  for (int i = 0; i < n; ++i) {
    const FWMenuItemLook item = LookOf(*FWMenuItemAt(menu, i), false, false, false);
    const int height = FWMenuItemHeight(look, item);
    // Drop-downs do not scroll: what the screen cannot show is left out (and
    // thousands of items would overrun the 16-bit rectangles).
    if (i > 0 && top + height + 1 > screen.Height()) break;
    width = std::max(width, FWMenuItemWidth(look, item));
    // The right edge is a placeholder until the widest item is known; the loop below fills it in.
    d->items.emplace_back(1, top, 0, top + height);
    top += height;
  }
  const int height = std::max(top - 1, 4);
  for (FWRect& r : d->items) r.right = std::int16_t(1 + width);
  d->area = FWRect(1, 1, 1 + width, 1 + height);
  FWRect global(corner.h, corner.v, corner.h + width + 2, corner.v + height + 2);
  // Moves left by the overflow, but not past the screen's left edge. On a screen 640 wide, a
  // window from 600 to 702 moves by max(-62, -600) = -62 and ends at 640.
  if (global.right > screen.right) global.Offset(std::max(screen.right - global.right, screen.left - global.left), 0);
  // Moves up in the same way, but stops at 0, the strip's lower edge, so the titles stay
  // uncovered.
  if (global.bottom > screen.bottom) global.Offset(0, std::max(screen.bottom - global.bottom, -global.top));
  d->global = global;
  return d;
}

void OpenDropDown(FWMenuHandle menu, FWPoint corner) {
  TellMainFrame(FWNativeKind::kMenuOpening, menu, 0);
  // Checked after the main frame has been told, because its handler may change the menus. Items
  // are measured only from here on, so they include what it changed.
  if (!FWIsMenu(menu)) return;
  std::unique_ptr<DropDown> d = LayOutDropDown(menu, corner);
  d->window = new DropDownWindow(d.get());
  d->window->CreateInRect(nullptr, d->global);
  // Track works out the mouse and keys for the menus itself.
  d->window->ViewMngr().SetRoutesEvents(false);
  d->window->Show();
  FWBringWindowToFront(d->window->GetNativeWindow());
  Redraw(*d);
  S().open.push_back(std::move(d));
}

std::vector<FWRect> GlobalItems(const DropDown& d) {
  std::vector<FWRect> out;
  for (FWRect r : d.items) {
    r.Offset(d.global.left, d.global.top);
    out.push_back(r);
  }
  return out;
}

// Replaces whatever is open with this title's menu. The title is highlighted even when it has
// nothing to open, so keyboard and mouse can pass over it.
void OpenTitle(int index) {
  Strip& s = S();
  CloseAbove(0);
  s.openTitle = index;
  DrawStrip();
  const FWNativeMenuItem* title = FWMenuItemAt(FWGetMainMenuBar(), index);
  if (!title || !(title->flags & kMenuPopup) || title->Greyed()) return;
  // FWPoint takes the vertical coordinate first: the menu hangs from 0, directly below the strip,
  // at the title's left edge.
  OpenDropDown(title->subMenu, FWPoint(0, s.titles[std::size_t(index)].left));
}

int TitleAt(FWPoint p) {
  const Strip& s = S();
  for (std::size_t i = 0; i < s.titles.size(); ++i) {
    const FWRect& r = s.titles[i];
    // Right and bottom edges are exclusive, so a point on the border of two titles belongs to the
    // right-hand one.
    if (p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom) return int(i);
  }
  return -1;
}

// The open drop-down under a global point (innermost first), and the item.
int DropDownAt(FWPoint p, int& item) {
  const Strip& s = S();
  item = -1;
  // Innermost first, because a sub-menu overlaps its parent's edge and the point must go to the
  // one on top.
  for (int level = int(s.open.size()) - 1; level >= 0; --level) {
    const DropDown& d = *s.open[std::size_t(level)];
    if (p.h < d.global.left || p.h >= d.global.right || p.v < d.global.top || p.v >= d.global.bottom) continue;
    const FWPoint local(std::int16_t(p.v - d.global.top), std::int16_t(p.h - d.global.left));
    for (std::size_t i = 0; i < d.items.size(); ++i) {
      const FWRect& r = d.items[i];
      // Only the height is compared, so the frame columns at the sides count as part of the item.
      // On the frame row above the first item the level is returned with item -1.
      if (local.v >= r.top && local.v < r.bottom) item = int(i);
    }
    return level;
  }
  return -1;
}

void Highlight(std::size_t level, int item) {
  DropDown& d = *S().open[level];
  if (d.highlighted == item) return;
  d.highlighted = item;
  Redraw(d);
}

// Opens the sub-menu of a highlighted item beside it.
void OpenSubMenuOf(std::size_t level) {
  DropDown& d = *S().open[level];
  const FWNativeMenuItem* item = FWMenuItemAt(d.menu, d.highlighted);
  if (!item || !(item->flags & kMenuPopup) || item->Greyed() || FWMenuItemCount(item->subMenu) <= 0) return;
  const FWRect& r = d.items[std::size_t(d.highlighted)];
  // One unit higher than the item, so the sub-menu's first item, at local 1, lines up with it. The
  // 2 makes the windows overlap: a parent at 8 with items ending at 101 spans 8 to 110, and the
  // sub-menu starts at 107.
  OpenDropDown(item->subMenu, FWPoint(std::int16_t(d.global.top + r.top - 1), std::int16_t(d.global.left + r.right - 2)));
}

// Follows the mouse over the drop-downs.
void Hover(FWPoint p) {
  Strip& s = S();
  const int title = TitleAt(p);
  if (title >= 0) {
    if (title != s.openTitle) OpenTitle(title);
    return;
  }
  int item = -1;
  const int level = DropDownAt(p, item);
  if (level < 0) {
    if (!s.open.empty()) {
      DropDown& inner = *s.open.back();
      if (inner.highlighted >= 0) {
        const FWNativeMenuItem* it = FWMenuItemAt(inner.menu, inner.highlighted);
        // Off the menus the highlight goes out, except on an item that leads to a sub-menu.
        if (!it || !(it->flags & kMenuPopup)) Highlight(s.open.size() - 1, -1);
      }
    }
    return;
  }
  const auto l = std::size_t(level);
  const FWNativeMenuItem* it = FWMenuItemAt(s.open[l]->menu, item);
  const int shown = it && !(it->flags & kMenuSeparator) ? item : -1;
  // Acts only on a change, so returning from a sub-menu to the item that opened it leaves the
  // sub-menu open. Otherwise deeper levels are closed before the new item may open its own.
  if (s.open[l]->highlighted != shown) {
    CloseAbove(l + 1);
    Highlight(l, shown);
    OpenSubMenuOf(l);
  }
}

// Moves the innermost menu's highlight to the next item that can be
// highlighted, by -1 or +1, wrapping.
void Step(int direction) {
  Strip& s = S();
  if (s.open.empty()) return;
  const std::size_t l = s.open.size() - 1;
  DropDown& d = *s.open[l];
  const int n = int(d.items.size());
  // With nothing highlighted, Down starts at the first item and Up at the last.
  int i = d.highlighted >= 0 ? d.highlighted : (direction > 0 ? -1 : n);
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder positive: with 5 items, Up from 0 gives (0 - 1 + 5) % 5 = 4. At
    // most n tries, so a menu with only separators and greyed items ends the search with the
    // highlight unchanged.
    i = (i + direction + n) % n;
    const FWNativeMenuItem* item = FWMenuItemAt(d.menu, i);
    if (item && !(item->flags & kMenuSeparator) && !item->Greyed()) {
      Highlight(l, i);
      return;
    }
  }
}

void NextTitle(int direction) {
  Strip& s = S();
  const int n = int(s.titles.size());
  if (n > 0) OpenTitle((s.openTitle + direction + n) % n);
}

// Runs the menus until an item is chosen or the user gives up; the chosen
// command goes to the main frame.
void Track(int title, bool keyboard) {
  Strip& s = S();
  if (s.tracking || title < 0) return;
  s.tracking = true;
  FWCaptureMouse(true);
  OpenTitle(title);
  if (keyboard) Step(1);
  // Sticky menus stay open when the button is released. A mouse press starts without it, so press,
  // drag and release picks an item in one gesture.
  bool sticky = keyboard;
  std::int32_t chosen = -1;
  for (bool going = true; going;) {
    FWEvent e;
    PumpMessageBlocking(&e);
    switch (e.kind) {
      case kMouseMovedEvent:
        Hover(e.globalWhere);
        break;
      case kMouseDownEvent: {
        int item = -1;
        // A press on the title that is already open closes a sticky menu, making the title a
        // toggle.
        if (TitleAt(e.globalWhere) == s.openTitle && sticky) {
          going = false;
        } else if (TitleAt(e.globalWhere) >= 0) {
          Hover(e.globalWhere);
          sticky = false;
        } else if (DropDownAt(e.globalWhere, item) < 0) {
          going = false;
        } else {
          Hover(e.globalWhere);
        }
        break;
      }
      case kMouseUpEvent: {
        Hover(e.globalWhere);
        int item = -1;
        // Looked up after Hover, which can open or close levels and so change what lies under the
        // point.
        const int level = DropDownAt(e.globalWhere, item);
        if (level >= 0) {
          const FWNativeMenuItem* it = FWMenuItemAt(s.open[std::size_t(level)]->menu, item);
          if (Choosable(it)) {
            chosen = it->id;
            going = false;
          } else if (!sticky && (!it || !(it->flags & kMenuPopup))) {
            going = false;
          }
        } else if (TitleAt(e.globalWhere) >= 0) {
          sticky = true;  // a click on a title leaves its menu open
        } else if (!sticky) {
          going = false;
        }
        break;
      }
      case kKeyDownEvent:
      case kAutoKeyEvent:
        // The virtual key code is in bits 8 to 15 of the message.
        switch ((e.message >> 8) & 0xFF) {
          case FWKey::kEscape: going = false; break;
          case FWKey::kUp: Step(-1); break;
          case FWKey::kDown: Step(1); break;
          case FWKey::kLeft:
            if (s.open.size() > 1) CloseAbove(s.open.size() - 1);
            else NextTitle(-1);
            break;
          case FWKey::kRight: {
            // OpenSubMenuOf doesn't report whether it opened anything, so the level count before
            // and after decides between entering the sub-menu and moving to the next title.
            const std::size_t before = s.open.size();
            if (!s.open.empty()) OpenSubMenuOf(s.open.size() - 1);
            if (s.open.size() > before) Step(1);
            else NextTitle(1);
            break;
          }
          case FWKey::kReturn:
          case FWKey::kEnter: {
            if (s.open.empty()) break;
            const DropDown& d = *s.open.back();
            const FWNativeMenuItem* it = FWMenuItemAt(d.menu, d.highlighted);
            if (Choosable(it)) {
              chosen = it->id;
              going = false;
            }
            break;
          }
          default: break;
        }
        break;
      case kUpdateEvent:
        // Keeps windows painting while this loop holds the message pump, such as the areas a
        // closed drop-down uncovers.
        if (e.window) FWGetEventDispatcher()->Dispatch(&e);
        break;
      default:
        break;
    }
  }
  // Everything is put back before the command goes out: its handler may open windows or start the
  // menus again, and must find the mouse released and tracking off. The command was copied from
  // the item, so it doesn't depend on the menu still existing.
  CloseAbove(0);
  s.openTitle = -1;
  DrawStrip();
  FWCaptureMouse(false);
  s.tracking = false;
  if (chosen >= 0) TellMainFrame(FWNativeKind::kMenuCommand, 0, chosen);
}

bool StripMessage(const FWNativeMessage& m) {
  FWWindowSystem& ws = FWGetWindowSystem();
  switch (m.kind) {
    case FWNativeKind::kPaint:
      ws.BeginPaint(m.window);
      DrawStrip();
      ws.EndPaint(m.window);
      return true;
    case FWNativeKind::kButtonDown: {
      if (m.button != FWMouseButton::kLeft) return true;
      // Maps to the main window's coordinates, where the strip is negative like the title
      // rectangles. In a strip 30 pixels high at scale 1.5, y 12 becomes -18 pixels, or -12 units.
      // A click beside the titles yields -1, which Track refuses.
      const FWPixelPoint main = ws.MapPoint(m.window, ws.MainWindow(), m.where);
      const float scale = GetScreenScale();
      Track(TitleAt(FWPoint(std::int16_t(float(main.y) / scale), std::int16_t(float(main.x) / scale))), false);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void FWMenuBarStripChanged() {
  if (!FWHasWindowSystem()) return;
  const FWMenuHandle bar = FWGetMainMenuBar();
  // No bar and an empty bar are treated alike: the strip goes away.
  if (!bar || FWMenuItemCount(bar) <= 0) {
    RemoveStrip();
    return;
  }
  MakeStrip();
  LayoutTitles();
  DrawStrip();
}

FWNativeWindow FWMenuBarStripWindow() { return S().window; }

bool FWMenuBarOpenFromKeyboard() {
  if (!S().window || S().titles.empty() || S().tracking) return false;
  // Returns only when the menus have closed again, the chosen command already delivered.
  Track(0, true);
  return true;
}

std::vector<FWRect> FWMenuBarTitleRects() { return S().titles; }

std::vector<FWRect> FWMenuBarOpenItemRects() {
  if (S().open.empty()) return {};
  return GlobalItems(*S().open.back());
}

std::vector<FWRect> FWMenuBarItemRectsOf(int title) {
  const FWNativeMenuItem* item = FWMenuItemAt(FWGetMainMenuBar(), title);
  if (!item || !(item->flags & kMenuPopup) || title >= int(S().titles.size())) return {};
  // Works out the layout without opening anything, so the main frame gets no menu-opening message.
  // The temporary is freed after its rectangles are copied.
  return GlobalItems(*LayOutDropDown(item->subMenu, FWPoint(0, S().titles[std::size_t(title)].left)));
}

int FWMenuBarOpenLevels() { return int(S().open.size()); }
