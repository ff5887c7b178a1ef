#pragma once

#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;
class TWWindowView;

// What the scene asks of the interactive views.
class ViewsServices {
 public:
  virtual ~ViewsServices() = default;
  // The element the camera view looks through, or null.
  virtual Element* GetViewElement() = 0;
  // The display brightness factor of the views (1 leaves colours as they
  // are, 0 or less makes them black).
  virtual double DisplayBrightness() = 0;

  // Clicks in a view. The projection kind of the view's current record: 1-6
  // the orthographic views (1 and 4 show x and z, 2 and 5 y and z, 3 and 6 x
  // and y), 7 the perspective view.
  virtual int32_t View_ProjectionKind(TWWindowView* view) = 0;
  // A window point as a 3-D point; the coordinate along the viewing axis
  // comes from the reference point.
  virtual void ScreenToWorld(TWWindowView* view, const FWPoint& point, const double reference[3],
                             double out[3]) = 0;
  // A window point carried along its viewing ray onto the plane through
  // planePoint that faces the view; false when the ray does not meet it.
  virtual bool View_ProjectToPlane(TWWindowView* view, const FWPoint& point, const double planePoint[3],
                                   double out[3]) = 0;
  // Snaps a point to the view's grid when grid snapping is on.
  virtual void SnapToGrid(TWWindowView* view, double point[3]) = 0;

  // Keys held at a pick: bit 0 Alt, 1 F1, 2 Shift, 3 'V'.
  virtual std::uint32_t PickKeysHeld() = 0;
  // The drag's part code for a press on a motion-path key (3 position, 4
  // aim path) under the tools palette's state and the held keys.
  virtual std::int16_t MotionPath_KeyPartCode(Element*, std::int16_t code) { return code; }
  // The window of a kind exists and is visible (kind 4: the camera view).
  virtual bool Window_IsVisible(std::int32_t windowKind) = 0;
  // The lights were added, removed or changed their type: the views rebuild
  // their display lights.
  virtual void LightSetChanged() = 0;
};

using Views = ServiceSlot<ViewsServices>;
