#pragma once
// The drawing context on a window.  Here it only carries what a paint pass
// knows: the window and the area to draw; the drawing operations come with
// the drawing layer.

#include "framework/window_system.h"

class FWWindow;

class FWDrawContext {
 public:
  FWDrawContext(FWWindow* window, const FWPixelRect& paintArea) : window_(window), paintArea_(paintArea) {}
  virtual ~FWDrawContext() = default;
  FWWindow* GetWindow() const { return window_; }
  const FWPixelRect& PaintArea() const { return paintArea_; }

 private:
  FWWindow* window_;
  FWPixelRect paintArea_;
};
