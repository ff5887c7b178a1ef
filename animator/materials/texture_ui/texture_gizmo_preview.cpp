/*
 * Draws a map's gizmo and the dialog's move handle over a preview, and measures the same pair into
 * a bounding box. Both paths copy the caller's matrix or build the map's own, turn it for view
 * kind 7, fetch the view record and hand these to the gizmo, whose concrete type decides the
 * shape. Drawing also stretches the matrix to the owner's frame and needs an engine for its
 * scratch drawer; measuring goes on without one. The handle takes part only while the manipulator
 * is in move mode.
 */
#include "animator/materials/texture_ui/texture_gizmo_preview.h"

#include <memory>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/placement/texture_placement.h"
#include "animator/materials/texture_ui/texture_gizmos.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/object_list.h"

namespace {

constexpr std::int32_t kPivotViewKind = 7;

// The pass's scratch on the preview's engine; none without an engine.
std::unique_ptr<GeometryDrawer> Scratch(DialogDrawView* view) {
  Engine3D::TriD_Engine* engine = view->GetEngine();
  return engine ? std::make_unique<GeometryDrawer>(engine) : nullptr;
}

// A camera's or light's frame map is drawn in the frame's proportions: the
// longer side's translation is stretched with it.
void StretchToOwnerFrame(const MapRecord& map, Atlas::Matrix4& m) {
  if (!MapRecordIsRotatedFlat(map) || !map.owner) return;
  const std::int32_t kind = Atlas::ObjectNodeKind(map.owner);
  if (kind != kKindCamera && kind != kKindLight) return;
  double w, h;
  if (!ElementFrameAspect(map.owner, &w, &h)) return;
  // A 1920 by 1080 frame multiplies the x translation by about 1.78, a 1080 by 1920 frame the y
  // translation. A square frame takes the else branch and multiplies by 1.
  if (w > h) m.m[3][0] *= w / h;
  else m.m[3][1] *= h / w;
}

}  // namespace

void TexturePrimitiveMatrix(const TexturePrimitive& gizmo, Atlas::Matrix4* out) {
  const MapRecord& map = *gizmo.Map();
  if (map.projection == 6) {
    Element_GetWorldMatrix(MapRecordGetOwner(&map), out);
    return;
  }
  TexturePlacementMatrix(nullptr, map, MapTime(), nullptr, nullptr, out);
}

void TexturePrimitiveAccumulateExtent(DialogDrawView* view, TexturePrimitive* gizmo, RegionBox* bounds,
                                      const Atlas::Matrix4* matrix) {
  if (!view || !gizmo) return;
  std::unique_ptr<GeometryDrawer> scratch = Scratch(view);
  Atlas::Matrix4 m;
  if (matrix) m = *matrix;
  else TexturePrimitiveMatrix(*gizmo, &m);
  if (view->viewKind == kPivotViewKind) BuildPivotRotation(view, m);
  ViewRecord* record = view->GetViewRecord();
  if (!record) return;
  gizmo->AddToExtent(record, scratch.get(), m, bounds);
  if (Manipulator_Mode() == kManipulateMove)
    if (Translator* handle = GetDialogTranslator()) handle->AddToExtent(record, nullptr, m, bounds);
}

void TexturePrimitiveDrawWithMatrix(DialogDrawView* view, TexturePrimitive* gizmo, const Atlas::Matrix4* matrix) {
  if (!view || !gizmo) return;
  std::unique_ptr<GeometryDrawer> scratch = Scratch(view);
  Atlas::Matrix4 m;
  if (matrix) m = *matrix;
  else TexturePrimitiveMatrix(*gizmo, &m);
  // Comes before the pivot rotation, so that the factor acts on the translation of the placement
  // and not on a matrix already turned for the view.
  StretchToOwnerFrame(*gizmo->Map(), m);
  if (view->viewKind == kPivotViewKind) BuildPivotRotation(view, m);
  ViewRecord* record = view->GetViewRecord();
  // Both are checked before the overlay begins, so an early return cannot leave BeginOverlayLit
  // without the ApplyLamps that follows it.
  if (!record || !scratch) return;
  // Solid arrows and handles lit by the camera lamp over a cleared depth.
  view->BeginOverlayLit();
  gizmo->Draw(record, scratch.get(), m);
  if (Manipulator_Mode() == kManipulateMove)
    if (Translator* handle = GetDialogTranslator()) handle->Draw(record, scratch.get(), m);
  view->ApplyLamps();
}

void TexturePrimitiveDraw(DialogDrawView* view, TexturePrimitive* gizmo) {
  TexturePrimitiveDrawWithMatrix(view, gizmo, nullptr);
}
