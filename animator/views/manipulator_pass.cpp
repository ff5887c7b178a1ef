// The manipulator pass of a 3-D window's frame: the move, rotate or scale
// handle of the current manipulator state over the element it acts on.
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_set.h"
#include "base/math/matrix.h"

bool WShadeRec::DrawManipulator(const ViewSet& viewSet, std::int32_t windowKind, std::int32_t options) {
  if (!engine_ || !drawContext_ || Selection_Count() == 0) return true;
  const Element* element = Selection_FirstMovable(windowKind);
  if (!element || !ElementShownInView(element, options)) return true;
  Manipulator* manipulator = Manipulator_Current();
  if (!manipulator) return true;
  // The handle sits at the element's world position; it keeps its own
  // orientation and size on screen.
  Atlas::Matrix4 world, at;
  Element_GetWorldMatrix(element, &world);
  Atlas::MatrixSetTranslation(world, at);
  ViewRecord view = viewSet.Current();
  engine_->SetMaterialEnabled(false);
  SetModelMatrix(nullptr);
  return manipulator->Draw(&view, drawContext_.get(), at);
}
