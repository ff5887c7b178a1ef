#pragma once
// The view as the event dispatcher's hover tracking sees it.  Views, their
// trees and their help texts come with the view manager; these are the
// operations the dispatcher calls.

#include "base/fw_rect.h"
#include "framework/event_handler.h"

class FWWindow;

class FWView : public FWEventHandler {
 public:
  virtual bool DoMouseEnter() { return false; }
  virtual bool DoMouseWithin() { return false; }
  // Puts the arrow back; true.
  virtual bool DoMouseLeave();
  // The mouse rested over the view: shows its help text.
  virtual bool ShowHelp() = 0;
  using FWEventHandler::DoMouseMoved;
  virtual bool DoMouseMoved() { return false; }
  // The window the view is in, and the sum of the content offsets of the
  // views enclosing it (what drawing shifts the window's origin by); the
  // view tree answers these.
  virtual FWWindow* GetWindow() const { return nullptr; }
  virtual FWPoint GetContentOrigin() const { return {}; }
};
