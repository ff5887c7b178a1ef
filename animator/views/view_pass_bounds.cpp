// The scene bounds a 3-D window's camera is fitted to: the scene-bounds
// corners, grown while they are automatic by what the window shows.
#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/elements/records/icon_shape_services.h"
#include "animator/files/grid_display_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/selection.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_pass_settings.h"
#include "animator/views/view_set.h"
#include "base/math/extent.h"
#include "base/math/matrix4.h"

namespace {

// An element whose bounds are not finite (a damaged position or scale) is
// left out: one infinite corner would give the camera an infinite far plane.
void AddExtent(const Atlas::Extent& extent, RegionBox* box) {
  // An element that added nothing has no corners to read.
  if (!extent.IsSet()) return;
  double lo[3], hi[3];
  extent.GetMinCorner(lo[0], lo[1], lo[2]);
  extent.GetMaxCorner(hi[0], hi[1], hi[2]);
  // Both corners are checked before either is added, so a damaged element leaves no half of itself
  // in the box.
  for (int c = 0; c < 3; ++c)
    if (!std::isfinite(lo[c]) || !std::isfinite(hi[c])) return;
  // Two opposite corners are enough for a box along the axes.
  RegionAddPointDoubles(box, lo[0], lo[1], lo[2]);
  RegionAddPointDoubles(box, hi[0], hi[1], hi[2]);
}

// The bounds of every visible element of the list the predicate takes.
template <class Takes>
void AddElements(ViewRecord& view, DrawContext* context, const Atlas::ValueStack& list, Takes takes,
                 RegionBox* box) {
  // The top index is itself a valid entry, hence the inclusive test.
  for (std::int32_t i = 0; i <= IntStack_TopIndex(list); ++i) {
    Element* e = IntStack_At(list, i);
    // The predicate comes last and may rely on an element that is not null, has a primitive and is
    // visible.
    if (!e || !e->primitive || !Element_IsVisible(e) || !takes(e)) continue;
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(e, &world);
    // A fresh extent for each element keeps the bounds apart, so AddExtent can drop a single bad
    // one without losing the others.
    Atlas::Extent extent(3);
    e->primitive->AccumulateBounds(&view, context, world, &extent);
    // A light's icon joins the extent of its own primitive, so the two are kept or dropped
    // together.
    if (LightDisplayServices* displays = e->kind == kKindLight ? LightDisplays::Get() : nullptr)
      if (IconShape* shape = displays->Light_GeometryShape(e)) shape->AddToBounds(&view, context, world, &extent);
    AddExtent(extent, box);
  }
}

// The ground: its square in the views that show it flat, else its centre.
void AddGround(bool square, RegionBox* box) {
  GridDisplayServices* grid = GridDisplay::Get();
  // Without the grid service the default settings stand in.
  const GridDisplaySettings g = grid ? grid->GetGridDisplaySettings() : GridDisplaySettings{};
  const double* o = g.offset;
  if (!square) {
    RegionAddPointDoubles(box, o[0], o[1], o[2]);
    return;
  }
  // Four corners at the height of the offset: an extent of 50 round 0, 0, 0 gives x and z of -50
  // and 50 with y at 0.
  for (double dx : {-g.extent, g.extent})
    for (double dz : {-g.extent, g.extent}) RegionAddPointDoubles(box, o[0] + dx, o[1], o[2] + dz);
}

}  // namespace

void WShadeRec::GrowBoundsVisible(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                                  std::int32_t options, RegionBox* box) {
  // A copy, because the bounds calls take a pointer to a view that is not const.
  ViewRecord view = viewSet.Current();
  if (Selection_Count() > 0) {
    Manipulator* manipulator = Manipulator_Current();
    // The manipulator is placed by the matrix of the first movable selected element, so its
    // handles lie inside the camera's range too. GrowBoundsRenderable leaves the manipulator out.
    if (Element* moved = Selection_FirstMovable(windowKind); moved && manipulator) {
      Atlas::Matrix4 world;
      Element_GetWorldMatrix(moved, &world);
      manipulator->AddToExtent(&view, nullptr, world, box);
    }
  }
  AddElements(view, reinterpret_cast<DrawContext*>(drawContext_.get()), drawList,
              [&](const Element* e) { return ElementKindTaken(e, windowKind, options); }, box);
  // View kinds 7 and 8 get the whole ground square here, while the renderable pass gives it to
  // kind 7 only. Other kinds add just the centre point.
  AddGround(view.kind == 7 || view.kind == 8, box);
}

void WShadeRec::GrowBoundsRenderable(const ViewSet& viewSet, const Atlas::ValueStack& drawList,
                                     std::int32_t windowKind, std::int32_t options, RegionBox* box) {
  ViewRecord view = viewSet.Current();
  AddElements(view, reinterpret_cast<DrawContext*>(drawContext_.get()), drawList,
              [&](const Element* e) {
                // An element must pass all three tests, the last being the one the visible pass
                // uses alone.
                return ElementIsRenderable(e) && ElementPassesPreviewFilter(e) &&
                       ElementKindTaken(e, windowKind, options);
              },
              box);
  AddGround(view.kind == 7, box);
}

void WShadeRec::SceneBoundsFor(const ViewSet& viewSet, const Atlas::ValueStack& list, std::int32_t windowKind,
                               std::int32_t options, bool renderable, RegionBox* box) {
  double lo[3], hi[3];
  SceneBoundsMin(lo);
  SceneBoundsMax(hi);
  RegionInit(box, 0);
  // The box starts from the scene corners even in automatic mode, so the elements can widen it but
  // not make it smaller than those corners.
  RegionSetBox(box, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  // Fixed bounds end here: elements outside them do not move the camera's range.
  if (!GetSceneBoundsSettings().automatic) return;
  if (renderable)
    GrowBoundsRenderable(viewSet, list, windowKind, options, box);
  else
    GrowBoundsVisible(viewSet, list, windowKind, options, box);
}
