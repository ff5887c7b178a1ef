#pragma once
// What a view preview takes of the interactive views: the three window views
// (1 to 3) and the camera window (4), their rectangles, and a window view's
// matrix and scale.
#include "base/fw_rect.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

class PreviewViewServices {
 public:
  virtual ~PreviewViewServices() = default;
  // The content rectangle of window view 1 to 3, or of the camera window (4);
  // false when that window does not exist.
  virtual bool ViewContentRect(int view, FWRect* out) = 0;
  // The camera frame inside the camera window.
  virtual bool CameraFrameRect(FWRect* out) = 0;
  // Window view 1 to 3: its view matrix and its scale for a preview
  // rectangle (the whole view when the rectangle is empty).
  virtual bool ViewMatrix(int view, Atlas::Matrix4* out) = 0;
  virtual double ViewScale(int view, const FWRect& previewRect) = 0;
};

using PreviewViews = ServiceSlot<PreviewViewServices>;
