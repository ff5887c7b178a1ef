#pragma once
// What the views' gizmo drag and the scene bounds ask of the deformation
// dialog's current deformer context: its element and gizmo records, the
// window its pick callback projects through, the gizmo's hit test, its
// manipulator drags and point drag, and its box.  Nothing fills it until
// the deformation dialog is built: then no gizmo is dragged or framed.
#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "base/fw_rect.h"
#include "base/service_slot.h"

class TWWindowView;
struct DeformerContext;
struct DeformGizmoRecords;
struct Element;
struct RegionBox;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

class DeformGizmoServices {
 public:
  virtual ~DeformGizmoServices() = default;
  // The dialog's current context; null while the dialog is closed or shows
  // no deformer.
  virtual DeformerContext* DeformGizmo_CurrentContext() = 0;
  virtual Element* DeformGizmo_ContextElement(DeformerContext* context) = 0;
  // Null when the context has none.
  virtual DeformGizmoRecords* DeformGizmo_Records(DeformerContext* context) = 0;
  // Makes the context's pick callback project through the window (null for
  // none); answers the window it used before.
  virtual TWWindowView* DeformGizmo_SetPickWindow(DeformerContext* context, TWWindowView* window) = 0;
  // The hit code at the window point: below 1000 the gizmo's frame, whose
  // world matrix then goes to `frame` (0: no control point either).
  virtual std::int32_t Deformer_HitGizmo(DeformerContext* context, DeformGizmoRecords* records,
                                         ViewRecord* view, FWPoint point, Atlas::Matrix4* frame) = 0;
  // The manipulator drags of the gizmo (kinds 100-103 move, 27-31 rotate,
  // 32-35 scale) and the deformer's own point drag; true when they dragged.
  virtual bool DeformGizmo_MoveDrag(TWWindowView* view, FWPoint point, DeformerContext* context,
                                    DeformGizmoRecords* records, const DependencyList& list, std::int16_t kind) = 0;
  virtual bool DeformGizmo_RotateDrag(TWWindowView* view, FWPoint point, DeformerContext* context,
                                      DeformGizmoRecords* records, const DependencyList& list,
                                      std::int16_t kind) = 0;
  virtual bool DeformGizmo_ScaleDrag(TWWindowView* view, FWPoint point, DeformerContext* context,
                                     DeformGizmoRecords* records, const DependencyList& list,
                                     std::int16_t kind) = 0;
  virtual bool Deformer_DragPoint(TWWindowView* view, FWPoint point, DeformerContext* context,
                                  DeformGizmoRecords* records, const DependencyList& list) = 0;
  // The gizmo's box in its element's space; false when it has none.
  virtual bool DeformGizmo_Box(DeformerContext* context, RegionBox* out) = 0;
};

using DeformGizmos = ServiceSlot<DeformGizmoServices>;
