// The manipulator pass of a 3-D window's frame: the move, rotate or scale
// handle of the current manipulator state over the element it acts on.
#include "animator/deformers/deform_dialog_services.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_set.h"
#include "base/math/matrix.h"

bool WShadeRec::ManipulatorPosition(std::int32_t windowKind, std::int32_t options, Atlas::Matrix4* at) const {
  if (Selection_Count() == 0) return false;
  // The handle sits at a position; it keeps its own orientation and size on
  // screen.
  *at = Atlas::Matrix4();
  DeformDialogServices* dialog = DeformDialog::Get();
  if (dialog && dialog->DeformDialog_CurrentElement()) {
    double p[3];
    dialog->DeformDialog_CurrentPosition(p);
    for (int c = 0; c < 3; ++c) at->m[3][c] = p[c];
    return true;
  }
  const Element* element = Selection_FirstMovable(windowKind);
  if (!element || !ElementShownInView(element, options)) return false;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  Atlas::MatrixSetTranslation(world, *at);
  return true;
}

bool WShadeRec::DrawManipulator(const ViewSet& viewSet, std::int32_t windowKind, std::int32_t options) {
  if (!engine_ || !drawContext_) return true;
  Manipulator* manipulator = Manipulator_Current();
  Atlas::Matrix4 at;
  if (!manipulator || !ManipulatorPosition(windowKind, options, &at)) return true;
  ViewRecord view = viewSet.Current();
  engine_->SetMaterialEnabled(false);
  SetModelMatrix(nullptr);
  return manipulator->Draw(&view, drawContext_.get(), at);
}
