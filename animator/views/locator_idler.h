#pragma once
// The locator palette's idler ('LOCL'): the view under the pointer and the
// point of the scene under it.
#include "animator/views/cursor_idlers.h"

class LocatorIdler final : public TWWindowViewCursorIdler {
 public:
  LocatorIdler();
  void MouseMoved(TWWindowView* window, FWPoint mouse) override;
  void DrawFeedback(TWWindowView*) override {}
  void Changed() override { MouseMoved(window_, LastMouse()); }
  void Forget(TWWindowView* window) override {
    if (window == window_) window_ = nullptr;
  }

 private:
  TWWindowView* window_ = nullptr;
};

// Puts the idler behind the locator palette's slot.
void LocatorIdler_Install(bool install);
