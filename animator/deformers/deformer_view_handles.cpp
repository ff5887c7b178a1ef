/*
 * Draws the deformation regions and the current deformer's handles, and finds which of them is
 * under the mouse. Both sides place a region through DeformRegionToWorld, so what is picked lies
 * where it is drawn. Lattices go through the GeometryDrawer, while handles are left to the
 * deformer's kind, reached with DeformerSend. PickInContext combines PickDeformerHandle and
 * PickRegion into one code, and all region picks share a single box that is sized anew for each
 * test.
 */
#include "animator/deformers/deformer_view_handles.h"

#include <memory>
#include <optional>

#include "animator/deformers/deform_dialog_state.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/primitives/display_primitive.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "base/math/matrix.h"

namespace {

namespace M = DeformMessage;

bool DrawLattice(GeometryDrawer* drawer, VertexList* points, const EdgeTable* edges) {
  drawer->Reset();
  drawer->vertices = points;
  drawer->edges = edges;
  const bool done = drawer->Draw(3);
  // The region owns the points and edges; the drawer must not keep pointers to them after the
  // draw.
  drawer->vertices = nullptr;
  drawer->edges = nullptr;
  return done;
}

// The box every region pick sizes; none when it cannot be made.
DisplayPExtent* Extent() {
  // Made at the first region pick and kept. A failure is kept too: the null is not tried again,
  // and PickRegion then answers false from there on.
  static std::unique_ptr<DisplayPExtent> extent = []() -> std::unique_ptr<DisplayPExtent> {
    try {
      return std::make_unique<DisplayPExtent>(7);
    } catch (...) {
      return nullptr;
    }
  }();
  return extent.get();
}

}  // namespace

Atlas::Matrix4 DeformRegionToWorld(const DeformRegion& region, const Atlas::Matrix4* matrix) {
  Atlas::Matrix4 out = region.record.settings.box.toObject;
  // With row vectors the left matrix acts first. If the region's matrix moves by 10 along x and
  // `matrix` scales by 2, x = 1 becomes 11 and then 22; the other order would give 12.
  if (matrix) Atlas::MatrixMultiply(region.record.settings.box.toObject, *matrix, out);
  return out;
}

bool DrawRegionLattice(DeformRegion* region, ViewRecord*, GeometryDrawer* drawer, const Atlas::Matrix4* matrix,
                       bool selected) {
  // A region with no lattice to draw answers true, because false means an interrupted drawing and
  // would end DrawDeformers.
  if (!region || !drawer || !drawer->engine || !region->deformedLattice || !region->latticeEdges) return true;
  Engine3D::TriD_Engine* engine = drawer->engine;
  const ModelMatrixGuard model(engine);
  const ColorGuard colour(engine);
  engine->SetModelMatrixAuto(MatrixToEngine(DeformRegionToWorld(*region, matrix)));
  if (selected) {
    engine->SetColor4(1, 0.5f, 1, 1);
    // The lattice as built is drawn with the deformed one's edge table, so both must list their
    // vertices in the same order.
    if (region->baseLattice && !DrawLattice(drawer, region->baseLattice.get(), region->latticeEdges.get()))
      return false;
    engine->SetColor4(1, 0, 1, 1);
  } else {
    engine->SetColor4(0, 1, 1, 1);
  }
  return DrawLattice(drawer, region->deformedLattice.get(), region->latticeEdges.get());
}

bool DrawDeformers(DeformerContext* context, DeformRegion* region, DeformerNode* deformer, ViewRecord* view,
                   GeometryDrawer* drawer, const Atlas::Matrix4* matrix) {
  if (!context) return true;
  // The handles place themselves too: the pass's matrix comes back.
  std::optional<ModelMatrixGuard> model;
  if (drawer && drawer->engine) model.emplace(drawer->engine);
  // The current region is left out here and drawn after the others, in its selected colours.
  if (DeformDialog_Settings().showAllRegions)
    for (DeformRegion* r = context->firstRegion; r; r = r->next)
      if (r != region && !DrawRegionLattice(r, view, drawer, matrix, false)) return false;
  if (!region) return true;
  if (!DrawRegionLattice(region, view, drawer, matrix, true)) return false;
  if (!deformer) return true;
  const Atlas::Matrix4 toWorld = DeformRegionToWorld(*region, matrix);
  DeformerDrawBlock b;
  b.deformer = &deformer->record;
  b.region = &region->record;
  b.view = view;
  b.drawer = drawer;
  b.matrix = &toWorld;
  // The answer is ignored, so a kind that refuses to draw handles does not count as an interrupt.
  // The block points at the local `toWorld`, which is good only during this call.
  DeformerSend(deformer->record.settings.kind, context, M::kDrawHandles, b);
  return true;
}

std::int32_t PickDeformerHandle(DeformerContext* context, DeformRegion* region, DeformerNode* deformer,
                                ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* matrix, FWPoint mouse) {
  if (!context || !region || !deformer) return kDeformerPickNone;
  std::int32_t handle = 0;
  DeformerPickBlock b;
  b.deformer = &deformer->record;
  b.region = &region->record;
  b.view = view;
  b.drawer = drawer;
  b.matrix = matrix;
  b.mouse = mouse;
  b.handle = &handle;
  // A kind may accept the message and hit nothing, which leaves the preset 0. Only positive
  // numbers count, so handle 3 becomes 1003 and no handle code can equal the region's 102.
  if (DeformerSend(deformer->record.settings.kind, context, M::kPickHandle, b) != 0 || handle <= 0)
    return kDeformerPickNone;
  return kDeformerPickHandle + handle;
}

bool PickRegion(DeformerContext*, DeformRegion* region, ViewRecord* view, GeometryDrawer* drawer,
                const Atlas::Matrix4* matrix, FWPoint mouse) {
  DisplayPExtent* extent = Extent();
  if (!extent || !region || !region->deformedLattice || !view || !drawer) return false;
  double low[3], high[3];
  VertexListBounds(region->deformedLattice.get(), low, high);
  // Centre and size come from the deformed lattice's bounds in region space: corners (0,0,0) and
  // (10,4,2) give centre (5,2,1) and size 10 by 4 by 2. The matrix then places the box in the
  // world.
  extent->SetBox((low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2, high[0] - low[0],
                 high[1] - low[1], high[2] - low[2]);
  static const Atlas::Matrix4 kIdentity;
  return extent->HitTestPoint(view, drawer, matrix ? matrix : &kIdentity, mouse) > 0;
}

std::int32_t PickInContext(DeformerPick* result, DeformerContext* context, DeformRegion* region,
                           DeformerNode* deformer, ViewRecord* view, GeometryDrawer* drawer,
                           const Atlas::Matrix4* matrix, FWPoint mouse) {
  DeformerPick none;
  // A caller that wants only the code may pass null; the writes then go to `none`.
  DeformerPick& out = result ? *result : none;
  out = {};
  if (!context) return kDeformerPickNone;
  // A hit in one region names it and the deformer tried.
  const auto tryRegion = [&](DeformRegion* r, DeformerNode* n) {
    const Atlas::Matrix4 toWorld = DeformRegionToWorld(*r, matrix);
    // Handles are tried before the box, which would otherwise take clicks on handles lying within
    // it. `toWorld` already holds the region's matrix, so neither pick applies it again.
    std::int32_t code = n ? PickDeformerHandle(context, r, n, view, drawer, &toWorld, mouse) : kDeformerPickNone;
    if (code == kDeformerPickNone && PickRegion(context, r, view, drawer, &toWorld, mouse)) code = kDeformerPickRegion;
    if (code != kDeformerPickNone) out = {r, n};
    return code;
  };
  // A miss on the given region ends the search; DeformerViewClick calls again without a region to
  // try the rest.
  if (region) return tryRegion(region, deformer);
  // A region without deformers is not tried here and can be hit only when passed in. The box is
  // tested along with each deformer, so a box hit with the first one answers before the second
  // one's handles are tried.
  for (DeformRegion* r = context->firstRegion; r; r = r->next)
    for (DeformerNode* n = r->firstDeformer; n; n = n->next)
      if (const std::int32_t code = tryRegion(r, n); code != kDeformerPickNone) return code;
  return kDeformerPickNone;
}

std::int32_t PickInContextIfAny(DeformerPick* result, DeformerContext* context, DeformRegion* region,
                                DeformerNode* deformer, ViewRecord* view, GeometryDrawer* drawer,
                                const Atlas::Matrix4* matrix, FWPoint mouse) {
  // Cleared before the early return, so a context without regions leaves no earlier pick in the
  // result.
  if (result) *result = {};
  if (!context || !context->firstRegion) return kDeformerPickNone;
  return PickInContext(result, context, region, deformer, view, drawer, matrix, mouse);
}
