#pragma once
// Popup menus: an operation menu shown at a point, each open level in its
// own frameless window, followed with the mouse through sub-menus until an
// item is chosen or the user gives up.  A quick click leaves the menu open
// (sticky) until the next click; sub-menus open after a short rest; menus
// taller than the screen scroll through arrow zones.  Also the outline drawn
// while a window is moved or resized.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fw_exception.h"
#include "base/fw_rect.h"

class FWOpMenu;
class FWUserOp;
class FWWindow;

class FWPopupMenu {
 public:
  FWPopupMenu(FWOpMenu* menu, bool ownsMenu);
  virtual ~FWPopupMenu();
  FWPopupMenu(const FWPopupMenu&) = delete;
  FWPopupMenu& operator=(const FWPopupMenu&) = delete;

  // 0 anchored (the initial item's top-left corner at the point), 1 centred
  // on the point, 2 right edge at the point.
  void SetPlacement(std::int32_t kind) { placement_ = kind; }
  // The point is global; initialIndex 0-based (-1: none).  The chosen item's
  // index within its own level, or -1; chosenItem (may be null) gets the item.
  std::int32_t PopUp(FWPoint point, std::int32_t initialIndex, FWUserOp** chosenItem);
  void GetSize(std::int32_t& width, std::int32_t& height) const;
  FWOpMenu* GetMenu() const { return menu_; }

 private:
  FWOpMenu* menu_;
  bool ownsMenu_;
  std::int32_t placement_ = 0;
};

bool IsPopupMenuShowing();
// Whether paints of other windows are dispatched while a popup menu tracks
// (else they are erased and repainted afterwards); the application's start
// turns it off.
void SetPopupUpdatesDispatched(bool on);

// A second outline while one is open.
class FWOutlineBusyException : public FWException {
 public:
  FWOutlineBusyException() : FWException("a window outline is already being dragged") {}
};

// The inverted rectangle drawn over the main frame's client area while a
// window is moved or resized.  Only one exists at a time.
class DragOutline {
 public:
  explicit DragOutline(FWWindow* window);
  DragOutline(FWWindow* window, const FWRect& rect);
  ~DragOutline();
  DragOutline(const DragOutline&) = delete;
  DragOutline& operator=(const DragOutline&) = delete;

  void SetRect(const FWRect& rect);
  void Show();
  void Hide();
  const FWRect& GetRect() const { return rect_; }
  bool IsShown() const { return shown_; }

 private:
  void Draw();

  FWRect rect_;
  bool shown_ = false;
};

// The outlines drawn since the last call (each show, move or erase records
// the rectangle drawn), for the headless tests.
std::vector<FWRect> FWTakeDrawnOutlines();
