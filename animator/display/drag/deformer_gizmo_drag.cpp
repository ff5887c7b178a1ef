/*
 * Finds what part of the deformer gizmo lies under the mouse and runs the drag that belongs to it.
 * The gizmo services name the current deformer and its element, then hit-test the point and give
 * the gizmo's frame. A handle part found at that frame becomes a drag kind, which selects the
 * scale, move or rotate drag; with no kind the deformer's own point is dragged. The pick window is
 * swapped before the hit test and put back on each way out.
 */
#include "animator/display/drag/deformer_gizmo_drag.h"

#include <cmath>

#include "animator/deformers/deform_gizmo_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_display_services.h"
#include "animator/views/tw_window_view.h"
#include "base/math/matrix.h"
#include "framework/event.h"

namespace {

// The context picks through the dragging window for the drag only.
class PickWindowScope {
 public:
  // The setter's return value is kept as the window to put back, so one call both swaps and
  // remembers.
  PickWindowScope(DeformGizmoServices* gizmos, DeformerContext* context, TWWindowView* window)
      : gizmos_(gizmos), context_(context), previous_(gizmos->DeformGizmo_SetPickWindow(context, window)) {}
  ~PickWindowScope() { gizmos_->DeformGizmo_SetPickWindow(context_, previous_); }
  // A copy would put the window back a second time, possibly in the middle of a drag.
  PickWindowScope(const PickWindowScope&) = delete;
  PickWindowScope& operator=(const PickWindowScope&) = delete;

 private:
  DeformGizmoServices* gizmos_;
  DeformerContext* context_;
  TWWindowView* previous_;
};

// The current handle's part at the gizmo's frame as a drag kind: move 1-4
// to 100-103, rotate 1-5 to 27-31, scale 1-4 to 32-35; 0 for none.
std::int16_t HandleKindAt(ViewRecord* record, FWPoint point, const Atlas::Matrix4& frame) {
  DisplayServices* display = Display::Get();
  if (!display) return 0;
  const std::int32_t mode = display->Manipulator_ActiveMode();
  const double at[3] = {frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  // A damaged gizmo's frame has no place for the handle.
  for (double c : at)
    if (!std::isfinite(c)) return 0;
  const std::int32_t part = display->Manipulator_PartAt(mode, record, point, at);
  // A part outside its mode's range gives 0, so it cannot run into another mode's kinds: scale
  // part 5 would otherwise be 36.
  switch (mode) {
    case kManipulateMove: return part >= 1 && part <= 4 ? std::int16_t(99 + part) : 0;
    case kManipulateRotate: return part >= 1 && part <= 5 ? std::int16_t(26 + part) : 0;
    case kManipulateScale: return part >= 1 && part <= 4 ? std::int16_t(31 + part) : 0;
    default: return 0;
  }
}

}  // namespace

bool View_DragDeformerGizmo(TWWindowView* view, FWEvent* event) {
  DeformGizmoServices* gizmos = DeformGizmos::Get();
  if (!event || !gizmos) return false;
  DeformerContext* context = gizmos->DeformGizmo_CurrentContext();
  Element* element = context ? gizmos->DeformGizmo_ContextElement(context) : nullptr;
  if (!element || !Element_IsVisible(element)) return false;
  DeformGizmoRecords* records = gizmos->DeformGizmo_Records(context);
  const PickWindowScope pick(gizmos, context, view);
  const FWPoint point = event->where;
  ViewRecord record;
  if (view) view->GetView(0, &record);
  Atlas::Matrix4 frame;
  const std::int32_t hit = gizmos->Deformer_HitGizmo(context, records, &record, point, &frame);
  // A hit of 1000 or more skips the handle test, so kind stays 0 and the call ends at the point
  // drag.
  const std::int16_t kind = hit < 1000 ? HandleKindAt(&record, point, frame) : 0;
  DependencyList list;
  // Every drag below takes this list, so a failed collection ends the call before anything moves.
  if (!Constraints_Collect(element, &list)) return false;
  if (kind >= 32 && kind <= 35) return gizmos->DeformGizmo_ScaleDrag(view, point, context, records, list, kind);
  if (kind >= 100 && kind <= 103) return gizmos->DeformGizmo_MoveDrag(view, point, context, records, list, kind);
  if (kind >= 27 && kind <= 31) return gizmos->DeformGizmo_RotateDrag(view, point, context, records, list, kind);
  // Reached with kind 0. This drag needs the records, while the three above are called even when
  // they are null.
  return records && gizmos->Deformer_DragPoint(view, point, context, records, list);
}
