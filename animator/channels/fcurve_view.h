#pragma once
// The function-curve view's state as the path window keeps it: the
// rectangle of the curve side, the list beside it, the splitter, the focus, the
// display flags and both axes' scales and offsets.  The curve set, its hit
// tests, key drags and drawing come with the curve view itself; until then
// its slot is empty and those operations do nothing.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Channel;

enum FCurveAxis : std::int32_t { kCurveAxisValue = 1, kCurveAxisTime = 2, kCurveAxesBoth = 3 };
enum FCurveFocus : std::int32_t { kCurveFocusList = 1, kCurveFocusCurves = 2 };

struct FCurveView {
  FWRect rect;      // the whole curve side of the view
  FWRect listRect;  // the channel list
  FWRect curveRect; // the curve area, its ruler and value strip included
  std::int32_t focus = kCurveFocusList;
  std::int32_t splitter = 100;  // the list's right edge, from the view's left edge
  std::uint32_t displayFlags = 0;
  // Pixels per second and per value unit, and the pixel offsets of time 0
  // and value 0 from the area's left and bottom edges.
  double timeScale = 100, valueScale = 100;
  double timeOffset = 0, valueOffset = 0;
  Channel* active = nullptr;
  std::int32_t dragMarker = -1;
  bool buffersBuilt = false;  // the five off-screen buffers exist
};

// Zoom kind 0 multiplies the axes' scales by the factor about a point of
// the curve area (window coordinates), keeping the time and value under it
// in place; kinds 1 (drag zoom from the point), 2 (fit the curves) and 3
// (fit them vertically) are the curve view's.  Factors that are not
// positive and finite zoom nothing.
void FCurveView_Zoom(FCurveView& view, std::int32_t kind, double factor, FWPoint point, std::int32_t axes);

// The curve view's own operations.
class FCurveViewServices {
 public:
  virtual ~FCurveViewServices() = default;
  virtual void FCurveView_Fit(FCurveView& view, std::int32_t kind) = 0;
  virtual void FCurveView_DragZoom(FCurveView& view, FWPoint press, double factor) = 0;
  virtual void FCurveView_DeselectKeys(FCurveView& view) = 0;
  virtual void FCurveView_Draw(FCurveView& view) = 0;
};

using FCurveViews = ServiceSlot<FCurveViewServices>;
