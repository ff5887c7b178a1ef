#pragma once
// What the views ask of the deformation dialog: its current deformer, whose
// region gizmo the icon pass draws and at whose position the manipulator
// sits while the dialog is open.
#include "animator/scene/element_editor_slot.h"
#include "base/service_slot.h"

class GeometryDrawer;
struct Element;
struct ViewRecord;
namespace Atlas {
struct Matrix4;
}

class DeformDialogServices {
 public:
  virtual ~DeformDialogServices() = default;
  // The element of the current deformer; null while the dialog is closed or
  // has none.
  virtual Element* DeformDialog_CurrentElement() = 0;
  // The element whose regions the views draw: the dialog's while it is open,
  // with a current deformer or none.
  virtual Element* DeformDialog_ShownElement() { return DeformDialog_CurrentElement(); }
  virtual void DeformDialog_CurrentPosition(double out[3]) = 0;
  // The gizmo at the element's world matrix combined with the deformer's
  // frame; false when interrupted.
  virtual bool DeformDialog_DrawGizmo(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4& world) = 0;
};

using DeformDialog = ServiceSlot<DeformDialogServices>;

// The deformation dialog opened on an element, once it is built.
using DeformationEditor = ElementEditorSlot<struct DeformationEditorTag>;
