#pragma once

#include <cstdint>
#include <vector>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct DisplayMaterialRecord;
struct Element;
class TWWindowView;
struct ViewRedrawJob;
struct DependencyEntry;

// What the scene asks of the interactive views.
class ViewsServices {
 public:
  virtual ~ViewsServices() = default;
  // The element the camera view looks through, or null.
  virtual Element* GetViewElement() = 0;
  // The camera view takes its projection from the view element again and
  // switches its display mode on.
  virtual void CameraView_ResetProjection() = 0;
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

  // The display engine's material record built from the default material,
  // and its deletion.
  virtual DisplayMaterialRecord* DisplayMaterial_NewDefault() = 0;
  virtual void DisplayMaterial_Delete(DisplayMaterialRecord* record) = 0;

  // Keys held at a pick: bit 0 Alt, 1 F1, 2 Shift, 3 'V'.
  virtual std::uint32_t PickKeysHeld() = 0;
  // The window of a kind exists and is visible (kind 4: the camera view).
  virtual bool Window_IsVisible(std::int32_t windowKind) = 0;
  // Starts a progressive redraw of a window kind while the elements of the
  // list are dragged; null when it cannot.
  virtual ViewRedrawJob* ViewRedrawJob_Start(std::int32_t windowKind, const std::vector<DependencyEntry>& list) = 0;
  // The lights were added, removed or changed their type: the views rebuild
  // their display lights.  Views that keep none ignore it.
  virtual void LightSetChanged() {}
};

using Views = ServiceSlot<ViewsServices>;
