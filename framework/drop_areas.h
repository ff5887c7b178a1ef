#pragma once
// Views that accept dropped data, and the program-wide list of the areas
// where they accept it.  A receiver has at most one area, in one window's
// local coordinates; the first registered area under a point wins.

#include <cstdint>

#include "base/fw_rect.h"

class FWWindow;
class FWDragBundle;

// The mix-in of a view that takes drops; every notice does nothing by
// default.  The point is in the local coordinates of the window under the
// pointer.
class FWDragReceiver {
 public:
  virtual ~FWDragReceiver();
  virtual void DragEnter(FWPoint point, FWDragBundle* bundle) { (void)point, (void)bundle; }
  virtual void DragWithin(FWPoint point, FWDragBundle* bundle) { (void)point, (void)bundle; }
  virtual void DragLeave(FWPoint point, FWDragBundle* bundle) { (void)point, (void)bundle; }
  virtual void Drop(FWDragBundle* bundle) { (void)bundle; }
};

// A receiver that has an area already gets the new window and area in its
// place; otherwise the area is appended and the window registered.
void FWRegisterDropArea(FWDragReceiver* receiver, FWWindow* window, const FWRect& area);
void FWUnregisterDropArea(FWDragReceiver* receiver);
// The receiver of the first area, in order of registration, in that window
// whose rectangle holds the point strictly inside; null when none.
FWDragReceiver* FWFindDropReceiver(FWPoint point, FWWindow* window);
// Bookkeeping of the windows that ever had a drop area: the first receiver
// and a count of areas registered in the window (nothing lowers it).
void FWRegisterDropWindow(FWDragReceiver* receiver, FWWindow* window);
// The registration count of a window, 0 when it has none; and the number of
// calls of FWRegisterDropWindow.
std::int32_t FWDropWindowCount(const FWWindow* window);
std::int32_t FWDropWindowRegistrations();
// Whether any receiver's area lies in the window now.
bool FWHasDropAreaIn(const FWWindow* window);
// A window that goes takes its registration and the areas in it along, so
// that a later window at the same address starts with none.
void FWForgetDropWindow(const FWWindow* window);
// The area of a receiver; false when it has none.
bool FWGetDropArea(const FWDragReceiver* receiver, FWWindow** window, FWRect* area);
