#include "animator/display/install/interactive_display_install.h"

#include "animator/display/bounds/scene_bounds.h"
#include "animator/display/drag/element_drag.h"
#include "animator/display/drag/selection_drag.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/views/view_display_services.h"

namespace {

class InteractiveDisplayViews : public ViewDisplayServices {
 public:
  bool View_DragElement(TWWindowView* view, FWPoint point, Element* element, std::int32_t kind) override {
    return ::View_DragElement(view, point, element, std::int16_t(kind));
  }
  bool View_DragSelection(TWWindowView* view, FWPoint point, std::int32_t kind) override {
    return ::View_DragSelection(view, point, kind);
  }
  bool View_NudgeSelection(TWWindowView* view, std::int16_t keyCode) override {
    return ::View_NudgeSelection(view, keyCode);
  }
  // The program has no deformation dialog yet, so no deformer shows a gizmo
  // to drag.
  bool View_DragDeformerGizmo(TWWindowView*, FWEvent*) override { return false; }
  bool TransRotator_SetMode(std::int32_t axis) override {
    TransRotator* rotator = TransRotator::Instance();
    return rotator && rotator->SetMode(axis);
  }
  void Scene_GetBounds(std::int32_t request, std::int32_t viewOptions, double min[3], double max[3]) override {
    ::Scene_GetBounds(request, viewOptions, min, max);
  }
  void Scene_GetPositionBounds(std::int32_t request, std::int32_t viewOptions, double min[3],
                               double max[3]) override {
    ::Scene_GetPositionBounds(request, viewOptions, min, max);
  }
};

InteractiveDisplayViews gViews;

}  // namespace

void InteractiveDisplay_Install(bool on) { ViewDisplay::Install(on ? &gViews : nullptr); }
