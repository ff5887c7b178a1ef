#pragma once
// What the get and set functions by item id share: finding the control of a
// class by its id, and drawing it at once after a change.
#include <cstdint>

#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// The view given, else the first view with the id in a preorder walk of the
// window's tree; null unless it is a T.
template <class T>
T* FWFindControl(FWWindow* window, std::int32_t itemId, FWView* view = nullptr) {
  if (!view && window && FWIsLiveWindow(window)) view = window->ViewMngr().FindViewById(itemId);
  return dynamic_cast<T*>(view);
}

// The frame of the window's first view with the id; an empty rectangle when
// it has none.
FWRect FWItemFrame(FWWindow* window, std::int32_t itemId);

// With a context, a control that is shown in a visible window and has its
// own shown flag is drawn into it at once.  Answers whether it is shown.
bool FWDrawControlIfShown(FWView* control, FWDrawContext* context);
