/*
 * Runs a pop-up menu with its sub-menus in a modal loop and returns the chosen item. Each open
 * menu is a level with its own window; levels are linked from the innermost one outwards through
 * their parent, and all tracking state sits in one shared record counted by the FWPopupMenu
 * objects. PopUp opens the first level, then repeats: NextPopupEvent records the mouse,
 * PopupHitTest finds the level and item under it, and the loop updates highlights, sub-menus and
 * scrolling. Timers open sub-menus, scroll long menus and end an idle menu. Drawing goes straight
 * to each level's context as well as through window paints.
 */
#include "framework/popup_menu.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/ticks.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/menu_item_drawing.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu_levels.h"
#include "framework/window.h"

namespace {

// When false, windows outside layer 4 are only blanked while a menu is tracked and are repainted
// after it closes.
bool updatesDispatched = true;

FWMenuItemLook LookOf(const FWUserOp& item, char* keyBuffer, std::size_t size) {
  // The key text goes into the caller's buffer, which must live as long as the returned look is
  // used. Key characters 0 and 255 leave it empty.
  keyBuffer[0] = 0;
  if (item.keyChar != 0 && item.keyChar != 255) FWKeyEquivalentText(item, keyBuffer, size);
  return FWMenuItemLookOf(item, keyBuffer);
}

}  // namespace

std::int32_t PopupItemHeight(const FWMenuLook& look, const FWUserOp& item) {
  char key[32];
  return FWMenuItemHeight(look, LookOf(item, key, sizeof key));
}

std::int32_t PopupMenuWidth(const FWMenuLook& look, const FWOpMenu& menu) {
  std::int32_t width = 10;
  char key[32];
  for (FWUserOp* item = menu.FirstItem(); item; item = item->next)
    width = std::max(width, FWMenuItemWidth(look, LookOf(*item, key, sizeof key)));
  return width;
}

std::int32_t PopupMenuHeight(const FWMenuLook& look, const FWOpMenu& menu) {
  std::int32_t height = 0;
  for (FWUserOp* item = menu.FirstItem(); item; item = item->next) height += PopupItemHeight(look, *item);
  // Even an empty menu gets a height of 4, as its width is at least 10, so the rectangle is never
  // empty.
  return std::max(height, 4);
}

FWUserOp* PopupItemAtIndex(const FWOpMenu& menu, std::int32_t index) {
  // Indexes start at 0; a negative one or one past the end gives null.
  if (index < 0) return nullptr;
  FWUserOp* item = menu.FirstItem();
  for (std::int32_t i = 0; item && i < index; ++i) item = item->next;
  return item;
}

FWRect ComputePopupRect(const FWMenuLook& look, FWPoint point, std::int32_t initialIndex, const FWOpMenu& menu,
                        std::int32_t placement) {
  const std::int32_t width = PopupMenuWidth(look, menu), height = PopupMenuHeight(look, menu);
  std::int32_t before = 0;
  FWUserOp* initial = PopupItemAtIndex(menu, initialIndex);
  // An index past the end falls back to the first item, while a negative one means that no item is
  // to be placed at the point.
  if (!initial && initialIndex >= 0) initial = menu.FirstItem();
  for (FWUserOp* item = menu.FirstItem(); item && initial && item != initial; item = item->next)
    before += PopupItemHeight(look, *item);
  // The menu is raised by the heights above the initial item, so that this item's top lands on the
  // point. With items 16 high, index 2 and point.v 100, the top is 100 - 32 = 68. Placement 1
  // centres the menu on the point instead, and placement 2 puts its right edge there.
  int left = point.h, top = point.v - before;
  if (placement == 1) {
    left = point.h - width / 2;
    top = point.v - height / 2;
  } else if (placement == 2) {
    left = point.h - width;
  }
  // Menus of thousands of items reach past the 16-bit rectangle: kept within
  // half its range, they are still cut to the screen whole.
  static constexpr int kReach = 0x3FFF;
  const auto clamp = [](int v) { return std::clamp(v, -kReach, kReach); };
  // Position and size are limited separately: at most 16383 + 16383 = 32766, which still fits a
  // signed 16-bit edge.
  return FWRect(clamp(left), clamp(top), clamp(left) + std::min(width, kReach), clamp(top) + std::min(height, kReach));
}

// ---- The windows of the levels.

class FWPopupWindow : public FWWindow {
 public:
  // The level is borrowed: DeleteLevel deletes the window before the level, so Draw never sees a
  // dead one.
  explicit FWPopupWindow(PopupMenuLevel* level) : FWWindow(4), level_(level) {
    SetFrameOptionA(false);
    SetOriginH(0);
    SetOriginV(0);
  }
  void Draw(FWEvent*, FWDrawContext* context) override { DrawPopupLevel(*level_, *context); }

 private:
  PopupMenuLevel* level_;
};

// ---- Shared state.

namespace {

// Started for 500 ms when the menu opens. Whether it has fired separates a click, which leaves the
// menu open, from a press and drag.
class OneShotTimer : public FWIdleTimer {
 public:
  void Fire() override { fired = true; }
  bool fired = false;
};

class MouseStoppedTimer : public FWIdleTimer {
 public:
  void Fire() override;
};

// Delays the opening of a sub-menu, so that sweeping over items does not open each one. The target
// is the level whose highlighted item is to open.
class SubMenuTimer : public FWIdleTimer {
 public:
  void Fire() override;
  PopupMenuLevel* target = nullptr;
};

class ParentTrackingTimer : public FWIdleTimer {
 public:
  void Fire() override;
};

// Repeats scrolling while the mouse stays on or beyond an arrow zone. The code is the hit code
// from PopupHitTest and gives both direction and speed.
class ScrollingTimer : public FWIdleTimer {
 public:
  void Fire() override;
  void SetTarget(PopupMenuLevel* level, std::int32_t code);
  void Clear() {
    FWIdleTimer::Stop(this);
    target = nullptr;
    code = -1;
  }
  PopupMenuLevel* target = nullptr;
  std::int32_t code = -1;
};

// Remembers the parent item whose sub-menu has just opened, so that PopupHitTest can keep it hit
// while the mouse crosses its neighbours on the way to the sub-menu.
struct ParentTracking {
  PopupMenuLevel* parent = nullptr;
  PopupMenuLevel* subMenu = nullptr;
  FWUserOp* item = nullptr;
  FWRect itemRect;
  std::int32_t index = -1;
};

// One record serves every FWPopupMenu. Only one menu can be tracked at a time, because PopUp
// refuses to start while innermost is set.
struct PopupMenuShared {
  int users = 0;
  FWMenuLook look;
  OneShotTimer oneShot;
  MouseStoppedTimer mouseStopped;
  SubMenuTimer subMenu;
  ParentTrackingTimer parentTracking;
  ScrollingTimer scrolling;
  PopupMenuLevel* innermost = nullptr;
  ParentTracking tracking;
  FWPoint current, previous, start;
  int samples = 0;
  int clicks = 0;
  bool sticky = false;
  bool mouseStoppedFlag = false;
  bool showing = false;
  FWRect screen;
  // Windows blanked during tracking. They may be deleted before the menu closes, so each is
  // checked for being live before use.
  std::set<FWWindow*> deferred;
};

PopupMenuShared* shared = nullptr;

void AcquirePopupMenuShared() {
  if (!shared) shared = new PopupMenuShared;
  ++shared->users;
  // The look is read again here and at each PopUp, so changed menu settings take effect without a
  // restart.
  shared->look = FWGetMenuLook();
}

void ReleasePopupMenuShared() {
  if (shared && --shared->users == 0) {
    delete shared;
    shared = nullptr;
  }
}

}  // namespace

// ---- Levels.

FWRect GlobalWindowRect(const PopupMenuLevel& level) {
  FWRect r = level.window->GetClientRect();
  std::int32_t h = 0, v = 0;
  level.window->GetPosition(h, v);
  // The client rectangle keeps its size and is moved so that its top left corner lies at the
  // window's position.
  r.Offset(h - r.left, v - r.top);
  return r;
}

namespace {

FWPoint ToLocal(const PopupMenuLevel& level, FWPoint global) {
  const FWRect r = GlobalWindowRect(level);
  // FWPoint takes the vertical coordinate first, while FWRect starts with left; mixing up the
  // orders compiles without complaint.
  return FWPoint(std::int16_t(global.v - r.top), std::int16_t(global.h - r.left));
}

std::int32_t ItemHeight(const FWUserOp* item) { return PopupItemHeight(shared->look, *item); }

FWUserOp* LastItem(const FWOpMenu& menu) {
  FWUserOp* item = menu.FirstItem();
  while (item && item->next) item = item->next;
  return item;
}

// Finds the last item that fits whole. If more follow, items reaching into the bottom arrow zone
// are dropped as well. With items 16 high from top 1, rect.bottom 101 and scrollArea.bottom 91,
// the sixth item ends at 97 and fits, but gives way to the fifth, ending at 81, when a seventh
// exists. The first visible item is kept even when it does not fit.
FWUserOp* LastVisibleItem(const PopupMenuLevel& level) {
  FWUserOp* last = nullptr;
  int top = level.rect.top + level.firstOffset;
  FWUserOp* item = level.firstVisible;
  for (; item; item = item->next) {
    const int bottom = top + ItemHeight(item);
    if (bottom > level.rect.bottom) break;
    last = item;
    top = bottom;
  }
  if (!last) return level.firstVisible;
  if (last->next) {
    // The bottom arrow zone must stay free.
    int bottom = top;
    while (last != level.firstVisible && bottom > level.scrollArea.bottom) {
      bottom -= ItemHeight(last);
      last = last->prev;
    }
  }
  return last;
}

// Chooses the first visible item so that the initial one stays at the given point. Take items 16
// high, rect.top 1, scrollArea.top 11 and item 3 at 40: walking back reaches item 1 at 8, where
// another would start above 1. Item 1 lies in the arrow zone, so the list starts with item 2 at
// 24, and firstOffset is 23.
void PlacePopupLevel(PopupMenuLevel& level, FWPoint local, FWUserOp* initial, std::int32_t initialIndex) {
  level.scrollState = 0;
  const FWRect& rect = level.rect;
  FWUserOp* first = level.menu->FirstItem();
  if (!initial) {
    level.firstVisible = first;
    level.firstVisibleIndex = 0;
    level.firstOffset = 0;
  } else {
    FWUserOp* item = initial;
    std::int32_t index = initialIndex;
    int top = local.v;
    if (top < rect.top) {
      while (item && top < rect.top) {
        top += ItemHeight(item);
        item = item->next;
        ++index;
      }
    } else {
      while (item->prev && top - ItemHeight(item->prev) >= rect.top) {
        item = item->prev;
        top -= ItemHeight(item);
        --index;
      }
    }
    // With items hidden above, the top zone belongs to the arrow, so items starting in it are
    // skipped.
    if (item && item->prev) {
      while (item && top < level.scrollArea.top) {
        top += ItemHeight(item);
        item = item->next;
        ++index;
      }
    }
    if (!item || top < rect.top || (top < level.scrollArea.top && item->prev)) {
      // Scroll state 1 means that no item fits below the top arrow: only that arrow is drawn, and
      // ScrollPopupUp lays the list out anew from its end.
      level.scrollState = 1;
      level.firstVisible = LastItem(*level.menu);
      level.firstVisibleIndex = level.menu->CountItems() - 1;
      level.firstOffset = 10;
    } else if (top + ItemHeight(item) > rect.bottom ||
               (top + ItemHeight(item) > level.scrollArea.bottom && item->next)) {
      // Scroll state 2 is the opposite case: only the bottom arrow is drawn, and ScrollPopupDown
      // then starts the list at the first item.
      level.scrollState = 2;
      level.firstVisible = first;
      level.firstVisibleIndex = 0;
      level.firstOffset = std::int16_t(level.scrollArea.bottom + top - rect.top - (top + ItemHeight(item)));
    } else {
      level.firstVisible = item;
      level.firstVisibleIndex = index;
      level.firstOffset = std::int16_t(top - rect.top);
    }
  }
  level.lastVisible = LastVisibleItem(level);
}

void DrawArrow(FWDrawContext& dc, const FWRect& r, bool up) {
  dc.SetForeColor(kFWBlack);
  // Four lines, each two pixels shorter than the last, form a triangle: from 15..21 down to the
  // single column 18. It stays within the 10-pixel zone.
  for (int i = 0; i < 4; ++i) {
    const int v = up ? r.top + 6 - i : r.bottom - 7 + i;
    dc.MoveTo(r.left + 15 + i, v);
    dc.LineTo(r.left + 21 - i, v);
  }
}

void EraseZone(PopupMenuLevel& level, FWDrawContext& dc, bool top) {
  const FWRect zone = top ? FWRect(level.rect.left, level.rect.top, level.rect.right, level.scrollArea.top)
                          : FWRect(level.rect.left, level.scrollArea.bottom, level.rect.right, level.rect.bottom);
  dc.PaintRectWithColor(&zone, shared->look.background);
}

}  // namespace

void DrawPopupLevel(PopupMenuLevel& level, FWDrawContext& dc) {
  if (!shared) return;
  const FWMenuLook& look = shared->look;
  dc.PaintRectWithColor(&level.rect, look.background);
  FWDrawMenuFrame(dc, look, level.rect);
  if (level.scrollState == 1) {
    DrawArrow(dc, level.rect, true);
    return;
  }
  if (level.scrollState == 2) {
    DrawArrow(dc, level.rect, false);
    return;
  }
  // After scrolling, the first item may begin above the rectangle, so the items are clipped to it.
  const FWClipSaver clip(&dc, level.rect);
  int top = level.rect.top + level.firstOffset;
  char key[32];
  for (FWUserOp* item = level.firstVisible; item; item = item->next) {
    const int bottom = top + ItemHeight(item);
    FWDrawMenuItem(dc, look, FWRect(level.rect.left, top, level.rect.right, bottom), level.rect,
                   LookOf(*item, key, sizeof key));
    top = bottom;
    if (item == level.lastVisible) break;
  }
  // The zones are erased after the items are drawn, since a partly scrolled item can reach into
  // them and would show behind the arrow.
  if (level.firstVisible && level.firstVisible->prev) {
    EraseZone(level, dc, true);
    DrawArrow(dc, level.rect, true);
  }
  if (level.lastVisible && level.lastVisible->next) {
    EraseZone(level, dc, false);
    DrawArrow(dc, level.rect, false);
  }
}

namespace {

void RedrawLevel(PopupMenuLevel& level) {
  if (level.context) DrawPopupLevel(level, *level.context);
}

// The item's rectangle in its level, when it is shown.
bool VisibleItemRect(const PopupMenuLevel& level, const FWUserOp* wanted, FWRect& out) {
  // In scroll states 1 and 2 only an arrow is shown, so no item has a rectangle.
  if (level.scrollState != 0) return false;
  int top = level.rect.top + level.firstOffset;
  for (FWUserOp* item = level.firstVisible; item; item = item->next) {
    const int bottom = top + ItemHeight(item);
    if (item == wanted) {
      out = FWRect(level.rect.left, top, level.rect.right, bottom);
      return true;
    }
    top = bottom;
    if (item == level.lastVisible) break;
  }
  return false;
}

void DrawItem(PopupMenuLevel& level, FWUserOp* item) {
  FWRect r;
  if (!level.context || !VisibleItemRect(level, item, r)) return;
  char key[32];
  const FWClipSaver clip(level.context.get(), level.rect);
  FWDrawMenuItem(*level.context, shared->look, r, level.rect, LookOf(*item, key, sizeof key));
}

void SetHighlight(PopupMenuLevel& level, FWUserOp* item, bool on) {
  if (!item || (item->flags & kOpSeparator)) return;
  // The highlight is a flag in the menu item itself, not in the level. It therefore outlives the
  // level, and OpenPopupLevel clears leftovers before it shows a menu.
  item->flags = on ? item->flags | kOpHighlighted : item->flags & ~kOpHighlighted;
  DrawItem(level, item);
}

void OpenPopupLevel(PopupMenuLevel& level, FWPoint point, std::int32_t initialIndex, FWOpMenu* menu,
                    std::int32_t placement, bool opensLeft) {
  level.menu = menu;
  level.opensLeft = opensLeft;
  for (FWUserOp* item = menu->FirstItem(); item; item = item->next) item->flags &= ~kOpHighlighted;
  FWUserOp* initial = PopupItemAtIndex(*menu, initialIndex);
  if (!initial && initialIndex >= 0) {
    initial = menu->FirstItem();
    initialIndex = 0;
  }
  FWRect r = ComputePopupRect(shared->look, point, initialIndex, *menu, placement);
  const FWRect& s = shared->screen;
  if (r.Width() > s.Width()) r.right = std::int16_t(r.left + s.Width());
  if (r.left < s.left) r.Offset(s.left - r.left, 0);
  else if (r.right > s.right) r.Offset(s.right - r.right, 0);
  if (r.Height() > s.Height()) {
    // A menu too tall for the screen is cut to whole lines: 468 pixels with lines of 16 give 29
    // lines, or 464. The max keeps a zero line height from dividing by zero.
    const int lines = s.Height() / std::max(shared->look.lineHeight, 1);
    r.bottom = std::int16_t(r.top + shared->look.lineHeight * lines);
  }
  if (r.top < s.top) r.Offset(0, s.top - r.top);
  else if (r.bottom > s.bottom) r.Offset(0, s.bottom - r.bottom);

  // Local coordinates start at 1 because the window is one pixel larger on each side, which leaves
  // room for the frame.
  level.rect = FWRect(1, 1, 1 + r.Width(), 1 + r.Height());
  // The 10 pixels above and below this area are the arrow zones; they are used only when items are
  // hidden on that side.
  level.scrollArea = FWRect(level.rect.left, level.rect.top + 10, level.rect.right, level.rect.bottom - 10);
  level.window = new FWPopupWindow(&level);
  level.window->CreateInRect(nullptr, FWRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
  level.window->ViewMngr().SetRoutesEvents(false);
  level.context = std::make_unique<FWDrawContext>(level.window);
  level.context->SetFont(shared->look.font);
  // The point asked for is used, not the corner of the shifted window. When the menu was pushed
  // back onto the screen, the list scrolls instead and the initial item stays at the point.
  const FWPoint local = ToLocal(level, point);
  PlacePopupLevel(level, local, initial, initialIndex);
  shared->showing = true;
  level.window->Show();
  FWBringWindowToFront(level.window->GetNativeWindow());
  RedrawLevel(level);
}

void DeleteLevel(PopupMenuLevel* level) {
  // Timers and tracking hold bare pointers to levels, so they must let go of this one before it is
  // deleted.
  if (shared->scrolling.target == level) shared->scrolling.Clear();
  if (shared->subMenu.target == level) {
    FWIdleTimer::Stop(&shared->subMenu);
    shared->subMenu.target = nullptr;
  }
  if (shared->tracking.parent == level || shared->tracking.subMenu == level) shared->tracking = {};
  // The context was made for the window, and the window points to the level, so they go in this
  // order.
  level->context.reset();
  delete level->window;
  delete level;
}

void ClosePopupLevelsAbove(PopupMenuLevel* keep) {
  // Works from the innermost level outwards until it meets the one to keep; null closes them all.
  while (shared->innermost && shared->innermost != keep) {
    PopupMenuLevel* level = shared->innermost;
    shared->innermost = level->parent;
    DeleteLevel(level);
  }
}

PopupMenuLevel* FindOpenLevel(const FWOpMenu* menu) {
  for (PopupMenuLevel* level = shared->innermost; level; level = level->parent)
    if (level->menu == menu) return level;
  return nullptr;
}

bool HasMoreBelow(const PopupMenuLevel& level) {
  return level.scrollState == 2 || (level.scrollState == 0 && level.lastVisible && level.lastVisible->next);
}
bool HasMoreAbove(const PopupMenuLevel& level) {
  return level.scrollState == 1 || (level.scrollState == 0 && level.firstVisible && level.firstVisible->prev);
}

// Finds the level under the mouse and stores the result in it. A hit code of 0 or more is an item
// index and -1 is nothing usable; -2 and -4 are the bottom and top arrow zones, -3 and -5 the
// space below and above the window. Only codes of 0 or more come with a hit item.
PopupMenuLevel* PopupHitTest() {
  const FWPoint p = shared->current;
  PopupMenuLevel* found = nullptr;
  // The innermost level is tested first, because a sub-menu overlaps its parent.
  for (PopupMenuLevel* level = shared->innermost; level && !found; level = level->parent) {
    const FWRect w = GlobalWindowRect(*level);
    if (p.h < w.left || p.h >= w.right || p.v < w.top || p.v >= w.bottom) continue;
    found = level;
    const FWPoint local = ToLocal(*level, p);
    level->hit = nullptr;
    level->hitCode = -1;
    if (local.v >= level->scrollArea.bottom && HasMoreBelow(*level)) {
      level->hitCode = -2;
    } else if (local.v < level->scrollArea.top && HasMoreAbove(*level)) {
      level->hitCode = -4;
    } else if (level->scrollState == 0 && local.v >= level->rect.top + level->firstOffset) {
      int top = level->rect.top + level->firstOffset;
      std::int32_t index = level->firstVisibleIndex;
      for (FWUserOp* item = level->firstVisible; item; item = item->next, ++index) {
        const int bottom = top + ItemHeight(item);
        if (local.v >= top && local.v < bottom) {
          // Separators, disabled items and an item cut off at the bottom still take the mouse, but
          // leave the hit code at -1.
          if (bottom <= level->rect.bottom && !(item->flags & (kOpSeparator | kOpDisabled))) {
            level->hit = item;
            level->hitRect = FWRect(level->rect.left, top, level->rect.right, bottom);
            level->hitCode = index;
          }
          break;
        }
        top = bottom;
        if (item == level->lastVisible) break;
      }
    }
  }
  if (!found) {
    for (PopupMenuLevel* level = shared->innermost; level; level = level->parent) {
      const FWRect w = GlobalWindowRect(*level);
      if (p.h < w.left || p.h >= w.right) continue;
      level->hit = nullptr;
      level->hitCode = -1;
      if (p.v >= w.bottom && HasMoreBelow(*level)) {
        level->hitCode = -3;
        found = level;
      } else if (p.v < w.top && HasMoreAbove(*level)) {
        level->hitCode = -5;
        found = level;
      }
      // Outside all windows, only the innermost level whose columns contain the mouse is
      // considered, so a parent behind it does not scroll.
      break;
    }
  }
  // A grace period for moving from a sub-menu item into its sub-menu across
  // other items of the parent.
  ParentTracking& t = shared->tracking;
  if (t.parent) {
    bool keep = false;
    if (found == t.parent && t.subMenu) {
      const FWRect sub = GlobalWindowRect(*t.subMenu);
      if (p.v >= sub.top && p.v <= sub.bottom) {
        // An unchanged horizontal position counts as moving towards the sub-menu, so a purely
        // vertical move within its height also keeps the item.
        const bool towards = t.parent->opensLeft ? shared->current.h <= shared->previous.h
                                                 : shared->current.h >= shared->previous.h;
        keep = found->hit == t.item || shared->samples < 2 || towards;
      }
    }
    // Keep is set only when the mouse is over the parent level, so found is not null here.
    if (keep) {
      found->hit = t.item;
      found->hitRect = t.itemRect;
      found->hitCode = t.index;
    } else {
      shared->tracking = {};
      FWIdleTimer::Stop(&shared->parentTracking);
    }
  }
  return found;
}

void OpenSubMenu(PopupMenuLevel& level, FWOpMenu& subMenu) {
  FWRect itemRect = level.highlightedRect;
  const FWRect w = GlobalWindowRect(level);
  // The sub-menu overlaps its item by two pixels, leaving no gap for the mouse to fall through.
  const FWPoint right(std::int16_t(itemRect.top + w.top), std::int16_t(itemRect.right - 2 + w.left));
  const FWPoint left(std::int16_t(itemRect.top + w.top), std::int16_t(itemRect.left + 2 + w.left));
  const std::int32_t width = PopupMenuWidth(shared->look, subMenu);
  // SubMenuTimer::Fire has already closed everything above this level, so innermost is the level
  // itself.
  bool opensLeft = shared->innermost->opensLeft;
  const FWRect& s = shared->screen;
  if (opensLeft && left.h - width < s.left && right.h + width < s.right) opensLeft = false;
  else if (!opensLeft && right.h + width > s.right && left.h - width > s.left) opensLeft = true;
  auto* sub = new PopupMenuLevel;
  sub->parent = shared->innermost;
  shared->innermost = sub;
  OpenPopupLevel(*sub, opensLeft ? left : right, -1, &subMenu, opensLeft ? 2 : 0, opensLeft);
}

bool ScrollPopupDown(PopupMenuLevel& level) {
  if (level.scrollState == 2) {
    level.scrollState = 0;
    level.firstOffset = 10;
  } else {
    if (!level.lastVisible || !level.lastVisible->next) return false;
    int amount = ItemHeight(level.lastVisible->next);
    // The list ends: its last item's bottom meets the area's bottom.
    int bottom = level.rect.top + level.firstOffset;
    for (FWUserOp* item = level.firstVisible; item; item = item->next) bottom += ItemHeight(item);
    // The step is the height of the next hidden item, shortened so that the list's end never rises
    // above the bottom edge.
    amount = std::min(amount, bottom - level.rect.bottom);
    if (amount <= 0) return false;
    level.firstOffset = std::int16_t(level.firstOffset - amount);
  }
  // Moves firstVisible past items that now start above or inside the top arrow zone. From item 0
  // at offset 0, a step of 16 gives -16; with items 16 high, item 1 is then at 0, still under the
  // arrow, so the list starts with item 2 at 16.
  while (level.firstVisible && level.firstOffset < 10 && (level.firstVisible->prev || level.firstOffset < 0) &&
         level.firstVisible->next) {
    level.firstOffset = std::int16_t(level.firstOffset + ItemHeight(level.firstVisible));
    level.firstVisible = level.firstVisible->next;
    ++level.firstVisibleIndex;
  }
  level.lastVisible = LastVisibleItem(level);
  RedrawLevel(level);
  return true;
}

bool ScrollPopupUp(PopupMenuLevel& level) {
  if (level.scrollState == 1) {
    // Laid out backwards from the last item.
    level.scrollState = 0;
    FWUserOp* item = LastItem(*level.menu);
    std::int32_t index = level.menu->CountItems() - 1;
    int top = level.rect.bottom - ItemHeight(item);
    // Items are added upwards from the bottom edge for as long as they stay clear of the top arrow
    // zone.
    while (item->prev && top - ItemHeight(item->prev) >= level.scrollArea.top) {
      item = item->prev;
      top -= ItemHeight(item);
      --index;
    }
    level.firstVisible = item;
    level.firstVisibleIndex = index;
    level.firstOffset = std::int16_t(top - level.rect.top);
  } else {
    if (!level.firstVisible || !level.firstVisible->prev) return false;
    // The offset stays the same while the list starts one item earlier, which moves everything
    // down by that item's height. At the first item no arrow is needed, so the offset becomes 0.
    level.firstVisible = level.firstVisible->prev;
    --level.firstVisibleIndex;
    if (!level.firstVisible->prev) level.firstOffset = 0;
  }
  level.lastVisible = LastVisibleItem(level);
  RedrawLevel(level);
  return true;
}

void MouseStoppedTimer::Fire() {
  FWIdleTimer::Stop(this);
  if (shared) shared->mouseStoppedFlag = true;
  // The tracking loop blocks while waiting for messages; waking it lets NextPopupEvent notice the
  // flag.
  FWWakeEventLoop();
}

void SubMenuTimer::Fire() {
  FWIdleTimer::Stop(this);
  PopupMenuLevel* level = target;
  target = nullptr;
  // The mouse may have left the item during the delay, in which case there is no highlight and
  // nothing opens.
  if (!shared || !level || !level->highlighted) return;
  auto* menu = dynamic_cast<FWOpMenu*>(level->highlighted);
  if (!menu || !menu->FirstItem() || FindOpenLevel(menu)) return;
  // Must come before OpenSubMenu, which attaches the new level to the innermost one.
  ClosePopupLevelsAbove(level);
  OpenSubMenu(*level, *menu);
  shared->tracking = {level, shared->innermost, level->highlighted, level->highlightedRect, level->highlightedIndex};
  // The grace period for reaching the sub-menu ends after 1.5 seconds, even if the mouse is still
  // moving towards it.
  FWIdleTimer::StartOnce(&shared->parentTracking, 1500);
}

void ParentTrackingTimer::Fire() {
  FWIdleTimer::Stop(this);
  if (shared) shared->tracking = {};
  FWWakeEventLoop();
}

void ScrollingTimer::SetTarget(PopupMenuLevel* level, std::int32_t newCode) {
  // Mouse moves within the same zone leave the running timer alone; restarting it each time would
  // hold scrolling off.
  if (level == target && newCode == code) return;
  target = level;
  code = newCode;
  // Scrolling repeats every 30 ms beyond the window and every 300 ms on an arrow; any other code
  // stops it.
  if (code == -5 || code == -3)
    FWIdleTimer::Start(this, 30);
  else if (code == -4 || code == -2)
    FWIdleTimer::Start(this, 300);
  else
    FWIdleTimer::Stop(this);
}

void ScrollingTimer::Fire() {
  bool scrolled = false;
  if (target && (code == -5 || code == -4) && HasMoreAbove(*target)) scrolled = ScrollPopupUp(*target);
  if (target && (code == -3 || code == -2) && HasMoreBelow(*target)) scrolled = ScrollPopupDown(*target);
  // Stops by itself once the list has reached its end in that direction.
  if (!scrolled) FWIdleTimer::Stop(this);
}

void RecordPoint(FWPoint p) {
  shared->previous = shared->current;
  shared->current = p;
  ++shared->samples;
}

void DeferWindowRepaint(FWWindow* window) {
  shared->deferred.insert(window);
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWPixelRect area = ws.BeginPaint(window->GetNativeWindow());
  {
    // The inner block destroys the drawing context before EndPaint is called.
    FWDrawContext dc(window, area);
    dc.PaintRectWithColor(nullptr, window->GetBackgroundColor());
  }
  ws.EndPaint(window->GetNativeWindow());
}

void RepaintDeferredWindows() {
  for (FWWindow* window : shared->deferred)
    if (FWIsLiveWindow(window)) window->InvalidateRect(nullptr);
  shared->deferred.clear();
}

// False when the tracking ends; `chooses` tells whether what is under the
// mouse is chosen.
bool NextPopupEvent(bool& forget) {
  FWEvent event;
  PumpMessageBlocking(&event);
  switch (event.kind) {
    case kMouseDownEvent:
      ++shared->clicks;
      RecordPoint(event.globalWhere);
      return true;
    case kMouseUpEvent:
      RecordPoint(event.globalWhere);
      // Clicks starts at 1 for the press that opened the menu. If that press is released within
      // 500 ms and one pixel of the start, the menu stays open without a button held. Any other
      // release ends tracking: start 100, release at 101 after 200 ms stays, release at 103 ends.
      if (shared->clicks == 1 && !shared->oneShot.fired && std::abs(event.globalWhere.h - shared->start.h) <= 1 &&
          std::abs(event.globalWhere.v - shared->start.v) <= 1) {
        shared->sticky = true;
        // A menu left open this way closes without a choice after 10 seconds without mouse
        // movement; each move starts the time again.
        FWIdleTimer::StartOnce(&shared->mouseStopped, 10000);
        FWIdleTimer::Stop(&shared->oneShot);
        return true;
      }
      return false;
    case kMouseMovedEvent:
      if (shared->sticky) FWIdleTimer::StartOnce(&shared->mouseStopped, 10000);
      RecordPoint(event.globalWhere);
      return true;
    case kNoEvent:
      if (shared->mouseStoppedFlag) {
        forget = true;
        return false;
      }
      return true;
    case kUpdateEvent:
      if (event.window && (updatesDispatched || event.window->GetLayer() == 4))
        FWGetEventDispatcher()->Dispatch(&event);
      else if (event.window)
        DeferWindowRepaint(event.window);
      return true;
    default:
      return true;
  }
}

void FlashPopupItem(PopupMenuLevel& level, FWUserOp* item) {
  auto wait = [] {
    FWNativeMessage m;
    FWGetWindowSystem().PeekMessage(m, false);  // shows what was drawn
    FWDelayTicks(4);
  };
  // Three rounds of off and on with 4 ticks each make 24 ticks, about 0.4 seconds. The item ends
  // up without highlight.
  for (int i = 0; i < 3; ++i) {
    SetHighlight(level, item, false);
    wait();
    SetHighlight(level, item, true);
    wait();
  }
  SetHighlight(level, item, false);
}

}  // namespace

// ---- FWPopupMenu.

FWPopupMenu::FWPopupMenu(FWOpMenu* menu, bool ownsMenu) : menu_(menu), ownsMenu_(ownsMenu) {
  // Paired with the release in the destructor; the last menu object to go deletes the shared
  // record.
  AcquirePopupMenuShared();
}

FWPopupMenu::~FWPopupMenu() {
  if (ownsMenu_) delete menu_;
  ReleasePopupMenuShared();
}

void FWPopupMenu::GetSize(std::int32_t& width, std::int32_t& height) const {
  width = height = 0;
  if (!menu_) return;
  width = PopupMenuWidth(shared->look, *menu_);
  height = PopupMenuHeight(shared->look, *menu_);
}

// Returns the index of the chosen item within its own level, or -1 for none. An item in a sub-menu
// has an index counted in that sub-menu, so callers with nested menus need chosenItem to tell
// which one was meant.
std::int32_t FWPopupMenu::PopUp(FWPoint point, std::int32_t initialIndex, FWUserOp** chosenItem) {
  if (chosenItem) *chosenItem = nullptr;
  if (!menu_ || !menu_->FirstItem() || !shared || shared->innermost) return -1;
  shared->look = FWGetMenuLook();
  const FWScreen* screen = ScreenNearest(FWGetMainScreen(), point);
  shared->screen = screen ? screen->rect : FWRect(0, 0, 640, 480);
  // The inset keeps menus a little away from the screen's edges.
  shared->screen.Inflate(-6);

  auto* first = new PopupMenuLevel;
  shared->innermost = first;
  OpenPopupLevel(*first, point, initialIndex, menu_, placement_, false);

  shared->tracking = {};
  shared->samples = 0;
  shared->oneShot.fired = false;
  FWIdleTimer::StartOnce(&shared->oneShot, 500);
  shared->clicks = 1;
  shared->sticky = false;
  shared->mouseStoppedFlag = false;
  FWGetGlobalMouse(shared->start);
  shared->current = shared->previous = shared->start;

  // With the mouse captured, moves and the release also arrive when they happen outside the menu
  // windows.
  FWCaptureMouse(true);
  PopupMenuLevel* under = nullptr;
  bool forget = false;
  while (NextPopupEvent(forget)) {
    PopupMenuLevel* level = PopupHitTest();
    // Nothing changed, so the work is skipped. Arrow zones have no hit item and a code other than
    // -1, so they go on to SetTarget, which keeps the scroll timer running.
    if (level == under && (!level || (level->hit == level->highlighted && (level->hit || level->hitCode == -1)))) {
      shared->scrolling.Clear();
      continue;
    }
    if (level) {
      auto* subMenu = dynamic_cast<FWOpMenu*>(level->hit);
      PopupMenuLevel* open = subMenu && subMenu->FirstItem() ? FindOpenLevel(subMenu) : nullptr;
      // The mouse is back on an item whose sub-menu is already open: that sub-menu stays, deeper
      // ones close, and its own highlight is removed.
      if (open) {
        ClosePopupLevelsAbove(open);
        SetHighlight(*open, open->highlighted, false);
        open->highlighted = nullptr;
        open->highlightedIndex = -1;
      } else {
        ClosePopupLevelsAbove(level);
      }
      if (level->hit != level->highlighted) {
        SetHighlight(*level, level->highlighted, false);
        SetHighlight(*level, level->hit, true);
        if (subMenu && subMenu->FirstItem() && !open) {
          shared->subMenu.target = level;
          // The sub-menu opens only after 350 ms on the item; moving to an item without one stops
          // the timer.
          FWIdleTimer::StartOnce(&shared->subMenu, 350);
        } else {
          FWIdleTimer::Stop(&shared->subMenu);
        }
      }
      shared->scrolling.SetTarget(level, level->hitCode);
      level->highlighted = level->hit;
      level->highlightedRect = level->hitRect;
      level->highlightedIndex = level->hit ? level->hitCode : -1;
    } else if (under) {
      ClosePopupLevelsAbove(under);
      SetHighlight(*under, under->highlighted, false);
      under->highlighted = nullptr;
      under->highlightedIndex = -1;
      FWIdleTimer::Stop(&shared->subMenu);
    }
    under = level;
  }
  FWCaptureMouse(false);
  if (forget) under = nullptr;
  // A level under the mouse may have been closed meanwhile.
  bool underOpen = false;
  // Only pointers are compared, so a level that has been deleted is not read.
  for (PopupMenuLevel* level = shared->innermost; level; level = level->parent) underOpen |= level == under;
  if (!underOpen) under = nullptr;

  // Timers are stopped before the levels close, because their Fire methods work on open levels.
  FWIdleTimer::Stop(&shared->subMenu);
  FWIdleTimer::Stop(&shared->mouseStopped);
  FWIdleTimer::Stop(&shared->parentTracking);
  FWIdleTimer::Stop(&shared->oneShot);
  shared->scrolling.Clear();

  std::int32_t result = -1;
  if (under && under->highlighted) {
    // An item that leads to a sub-menu is returned like any other, but does not flash.
    if (!dynamic_cast<FWOpMenu*>(under->highlighted)) FlashPopupItem(*under, under->highlighted);
    if (chosenItem) *chosenItem = under->highlighted;
    result = under->highlightedIndex;
  }
  // The index and item were taken out above because they are stored in the level being deleted
  // here.
  ClosePopupLevelsAbove(nullptr);
  shared->tracking = {};
  shared->showing = false;
  // Runs after the menu windows are gone, so the repaint also covers what they hid.
  RepaintDeferredWindows();
  return result;
}

bool IsPopupMenuShowing() { return shared && shared->showing; }
void SetPopupUpdatesDispatched(bool on) { updatesDispatched = on; }

const PopupMenuLevel* FWInnermostPopupLevel() { return shared ? shared->innermost : nullptr; }
