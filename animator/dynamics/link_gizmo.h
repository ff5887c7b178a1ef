#pragma once
// The link dialog's axis gizmo in its preview: drawn at the element's link
// matrix with the current tool's handle, and dragged to move or turn the
// link point.  The drags change a copy of the hierarchy link; the caller's
// undo step records the link before the first change.
#include <cstdint>
#include <functional>

#include "animator/display/preview/dialog_preview.h"
#include "animator/scene/element_records.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class Gnome;
struct Element;

// The link matrix shown for a link: rotated by minus the link rotation
// (order 5), then moved to the link offset.
void LinkGizmoMatrix(const HierarchyLink& link, Atlas::Matrix4* out);

// Draws the gizmo at the matrix (the element's link matrix when null), then
// the move handle for tool 0 or the rotate handle for tool 1.
void LinkGizmoDraw(DialogDrawView* view, Gnome* gizmo, Element* element, const Atlas::Matrix4* matrix);

// The preview's drawing action of a click or drag: the gizmo at the held
// matrix, or at the element's link matrix when none is held.
class GnomeAction : public DialogDrawView::Action {
 public:
  GnomeAction(Gnome* gizmo, Element* element) : gizmo_(gizmo), element_(element) {}
  void Draw(DialogDrawView* view) override;
  void Hold(const Atlas::Matrix4& matrix) { matrix_ = matrix, held_ = true; }

 private:
  Gnome* gizmo_;
  Element* element_;
  Atlas::Matrix4 matrix_;
  bool held_ = false;
};

// Frames the gizmo and the current tool's handle at the element's link
// matrix in the preview's current view, and redraws it.
void LinkGizmoFrameView(DialogDrawEngine3D* view, Gnome* gizmo, Element* element);

// Shows a drag's values: what 1 the link offset, 3 the link rotation, 20-22
// one link rotation component.
using LinkDragShow = std::function<void(std::int32_t what, const double* values)>;

// A click on the gizmo (view kinds 1-7): true when the link changed (the
// link recorded for undo, stored and its position channels queued) or a
// rotate handle's axis was picked.  `keys` as GetModifierKeyState counts.
bool LinkGizmoClick(DialogDrawEngine3D* view, Gnome* gizmo, Element* element, FWPoint press, std::uint32_t keys,
                    const LinkDragShow& show);

// The mappings of the drags, from the link at the drag's start to the link
// at the mouse point, for the loops above and their tests.
// Move handle part 1 free in the view's plane, 2-4 along x, y, z.
void LinkDragOffset(DialogDrawView* view, std::int32_t part, FWPoint press, FWPoint now, const double start[3],
                    double out[3]);
// The link point follows the mouse.
void LinkDragPoint(DialogDrawView* view, FWPoint press, FWPoint now, const double start[3], double out[3]);
