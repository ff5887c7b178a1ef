#pragma once
// What the shell's change messages and menu commands ask of the 3-D view
// windows.  A window kind names one view window; kind 4 looks through the
// viewing element.  Kinds without a 3-D view are passed over.
#include <cstdint>

#include "base/service_slot.h"

class ViewChangeServices {
 public:
  virtual ~ViewChangeServices() = default;
  virtual void Views_UpdateAll() = 0;
  virtual void Views_InvalidateAllFull() = 0;
  virtual void Views_InvalidateAllOverlay() = 0;
  // Overlays updated, then the view redrawn fully or from its retained image.
  virtual void View_Redraw(std::int32_t windowKind, bool full) = 0;
  // Window titles from the project's file: every program window (kind 0)
  // or the window of one kind.
  virtual void Windows_UpdateTitles(std::int32_t windowKind) = 0;
  // The kind of the front document window: 1 to 4 a 3-D view, 101 the
  // layout window, 102 the path window; 0 for none or another window.
  virtual std::int32_t Windows_FrontKind() { return 0; }
  // A program window of the kind: 0 none, 1 hidden, 2 shown.
  virtual std::int32_t Windows_State(std::int32_t /*windowKind*/) { return 0; }
  // Its menu command: shown in front it hides, behind it comes to the
  // front, hidden it shows; Alt puts it back in its place (with Shift every
  // program window) instead.
  virtual void Windows_RunCommand(std::int32_t /*windowKind*/, bool /*alt*/, bool /*shift*/) {}
};

using ViewChanges = ServiceSlot<ViewChangeServices>;
