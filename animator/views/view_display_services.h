#pragma once
// What the 3-D windows' input asks of the interactive display: the element
// drags and nudges, the deformer gizmo drag and the scene's bounds.  The
// display installs it; without it presses that would drag do nothing and
// the bounds are empty.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;
struct FWEvent;
class TWWindowView;

class ViewDisplayServices {
 public:
  virtual ~ViewDisplayServices() = default;
  // True when the gesture was consumed.
  virtual bool View_DragElement(TWWindowView* view, FWPoint point, Element* element, std::int32_t dragKind) = 0;
  virtual bool View_DragSelection(TWWindowView* view, FWPoint point, std::int32_t dragKind) = 0;
  // Arrow keys 28-31.
  virtual bool View_NudgeSelection(TWWindowView* view, std::int16_t keyCode) = 0;
  virtual bool View_DragDeformerGizmo(TWWindowView* view, FWEvent* event) = 0;
  // The rotate manipulator's axis 1-4; true when it changed.
  virtual bool TransRotator_SetMode(std::int32_t axis) = 0;
  // Request 0 everything, 2 the selection, with a view-options word.
  virtual void Scene_GetBounds(std::int32_t request, std::int32_t viewOptions, double min[3], double max[3]) = 0;
  virtual void Scene_GetPositionBounds(std::int32_t request, std::int32_t viewOptions, double min[3],
                                       double max[3]) = 0;
};

using ViewDisplay = ServiceSlot<ViewDisplayServices>;
