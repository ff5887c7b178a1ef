#pragma once
// What a press in a 3-D window hands the tools beyond selecting, zooming and
// panning: the pick tools' operations, the creation tools, the camera
// window's render-region drag.  The element, rigging, effects
// and palette code that owns each operation installs it; without it those
// tools do nothing.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;
class TWWindowView;

class ViewToolServices {
 public:
  virtual ~ViewToolServices() = default;
  // Tools 80 (lights), 160 (an effector for the element), 190
  // (`ConstraintDropTargets`), 240 and 250 (the deformer in modes 2 and 1),
  // 260 (match-move) and 280 (the force dialog's reference pick,
  // `ForceReferencePick`) on the element picked under the press.
  virtual void Tool_OperateOnPicked(std::int16_t tool, TWWindowView* view, Element* picked) = 0;
  // Tools 120-140, 210 and 220 at a point; 160, 170, 270 and 290 in a dragged
  // rectangle, or at the point when `rect` is null (a click; for 160 a click
  // off every element).
  virtual void Tool_CreateAt(std::int16_t tool, TWWindowView* view, FWPoint point, const FWRect* rect) = 0;
  // Tool 230 in the camera window; true when the region changed.
  virtual bool View_DragRenderRegion(TWWindowView* view, FWPoint point, bool constrain) = 0;
};

using ViewTools = ServiceSlot<ViewToolServices>;
