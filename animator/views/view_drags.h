#pragma once
// The 3-D windows' side of the element drags: window points of the mouse,
// the free and aimed moves, the rotation drag's frame for a view, the
// handles' stretching and the redraw of the dragged frame.
#include <cstdint>

#include "base/fw_rect.h"

struct DragFrame;
struct ViewRecord;
class TWWindowView;

// Fills the `DragViews` slot (on) or empties it (off).
void ViewDrags_Install(bool on);

// The rotation drag's frame for a view record: its view rectangle, the
// trackball's diameter in pixels, the record's sphere mode (and a camera
// record's frame), the axis of the drag code (27 free, 28-30 x, y, z, 31 the
// axis facing the viewer) and the rotation centre's window point.
void Drag_SetupRotation(const ViewRecord& view, const FWRect& viewRect, float trackballSize,
                        const double centre[3], std::int32_t code, DragFrame& frame);

// The window whose press is being picked, for the handles' part tests,
// which pick through that window's engine; null outside a pick.
TWWindowView* View_PickingWindow();
class PickingWindowScope {
 public:
  explicit PickingWindowScope(TWWindowView* window);
  ~PickingWindowScope();
  PickingWindowScope(const PickingWindowScope&) = delete;
  PickingWindowScope& operator=(const PickingWindowScope&) = delete;

 private:
  TWWindowView* saved_;
};
