#pragma once
// Dragging the gizmo of the deformer the deformation dialog shows: with the
// current handle at the gizmo's frame, or the deformer's own control point.
struct FWEvent;
class TWWindowView;

// False while the dialog shows no deformer of a visible element, or when
// nothing was dragged.
bool View_DragDeformerGizmo(TWWindowView* view, FWEvent* event);
