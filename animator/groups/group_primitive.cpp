/*
 * Draws, picks and measures a group through a box that follows its current bounds. The primitive's
 * drawing, hit, bounds and volume methods pass their guards, call UpdateExtent, and then work on
 * the refreshed box or the cached bounds behind it. The cross is one object shared by all groups,
 * so it has to be placed again before each use. The pick table holds no state and forwards the
 * views' requests to the free functions or to each group's primitive. GroupRectTest goes its own
 * way: it projects the corners itself and needs no primitive.
 */
#include "animator/groups/group_primitive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/pick_drag_codes.h"
#include "animator/scene/scene_display_services.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"

using Atlas::Matrix4;

// The box geometry of the deformed box cache: the region's outline edges.
struct BoxIndexArray;

namespace {

constexpr std::uint32_t kLineDrawMode = 2003;
// Colours (A, R, G, B): the box of a selected group and its cross.
constexpr std::uint8_t kBoxColour[4] = {255, 255, 255, 0};
// In the A, R, G, B order the box comes out opaque yellow and the cross opaque white.
constexpr std::uint8_t kCrossColour[4] = {255, 255, 255, 255};

// The cast is valid only for a pointer that started as a GeometryDrawer. Null stays null, so the
// callers test the result.
GeometryDrawer* DrawerOf(DrawContext* context) { return reinterpret_cast<GeometryDrawer*>(context); }

// The deformed box cache's corners, refreshed; null when the group does not
// deform or the cache lacks its edges or corners.
VertexList* DeformedCorners(Element* group) {
  VertexList* corners = Group_DeformedCorners(group);
  // The edges are fetched just to learn whether the cache has them; the corners alone are handed
  // back.
  BoxIndexArray* edges = nullptr;
  Group_GetDisplayMesh(group, &edges, nullptr);
  return edges && corners ? corners : nullptr;
}

// The link point, moved by the group's deformers when it has any.
void LinkPoint(Element* group, double out[3]) {
  HierarchyLink link;
  Element_GetBaseFrame(group, &link);
  // The plain offset is written first, so a group without deformers, or a run without the deformer
  // service, still gets a point. The matrix DeformPlacement fills is dropped.
  std::copy(link.loff, link.loff + 3, out);
  if (!Element_HasDeformerData(group)) return;
  if (DeformerContextServices* contexts = DeformerContexts::Get()) {
    Matrix4 local;
    contexts->DeformPlacement(group, out, &local);
  }
}

// A locked group counts as hidden here, which keeps it out of every test that asks this. Draw,
// AccumulateBounds and Volume don't ask.
bool Hidden(const Element* group) { return !Element_IsVisible(group) || Element_IsLocked(group); }

std::int16_t CurrentToolCode() {
  MenuStateServices* menu = MenuState::Get();
  return menu ? std::int16_t(menu->Manipulator_CurrentTool()) : 0;
}

// A far-off corner stays on its side of the window instead of wrapping
// round the 16-bit coordinates.
int WindowCoordinate(double c) {
  // A corner at 70000 is held at 32000, where a cut to 16 bits would turn it into 4464. The limit
  // also leaves room below 32767 for the 1 that GroupRectTest adds. NaN must be rejected before
  // the call, since clamp can't order it.
  constexpr double kLimit = 32000;
  return int(std::floor(std::clamp(c, -kLimit, kLimit)));
}

class GroupPickTable final : public KindPickRoutines {
 public:
  bool PickAll(ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
               std::int32_t* code) override {
    Element* group = nullptr;
    const std::int32_t answer = GroupPickNearest(view, context, point.h, point.v, &group);
    // On a miss neither output is written; on a hit either pointer may be null.
    if (!answer) return false;
    if (hit) *hit = group;
    if (code) *code = answer;
    return true;
  }
  std::int32_t PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) override {
    return GroupPickAtPoint(view, context, point.h, point.v, element);
  }
  bool PickRect(ViewRecord* view, DrawContext*, Element* element, const FWRect& rect) override {
    // Mode 1 asks for the whole box inside the rectangle, so a group that merely touches it is not
    // picked.
    return GroupRectTest(view, rect, 1, element);
  }
  bool DrawAll(ViewRecord* view, DrawContext* context) override {
    // Groups without a primitive are passed over; the first failed draw ends the walk and the
    // groups after it stay undrawn.
    for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
      if (e->primitive && !e->primitive->DrawWithPaths(view, context, true)) return false;
    return true;
  }
};

}  // namespace

DisplayPCross& GroupCrossMarker() {
  // Built on first use. Its centre is that of whichever group ran UpdateExtent last, so a draw has
  // to follow that group's own update directly.
  static DisplayPCross cross(kLineDrawMode);
  return cross;
}

void GroupPickBounds(Element* group, RegionBox* out) {
  if (VertexList* corners = DeformedCorners(group)) {
    double lo[3], hi[3];
    // The deformed corners need not form a box any more, so the smallest and largest coordinates
    // on each axis stand for them.
    VertexListBounds(corners, lo, hi);
    RegionInit(out, 1);
    RegionSetBox(out, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    return;
  }
  Group_GetBoundsRecord(group, out);
}

GroupPrimitive::GroupPrimitive(Element* group)
    : PathPrimitive(group, false), extent_(std::make_unique<DisplayPExtent>(kLineDrawMode)) {
  RegionInit(&cachedBounds_, 1);
}

// Defined here, where DisplayPExtent is complete: the header only declares it, and unique_ptr
// can't delete an incomplete type.
GroupPrimitive::~GroupPrimitive() = default;

void GroupPrimitive::UpdateExtent() {
  if (!element) return;
  RegionBox bounds;
  GroupPickBounds(element, &bounds);
  if (!RegionEquals(bounds, cachedBounds_)) {
    double centre[3], size[3];
    RegionGetCenter(bounds, centre);
    RegionGetExtentVector(bounds, size);
    extent_->SetBox(centre[0], centre[1], centre[2], size[0], size[1], size[2]);
    // Kept in step with the box primitive: the next call compares against this copy, and Volume
    // measures it instead of the primitive.
    cachedBounds_ = bounds;
  }
  // This runs even when the bounds did not change, because another group may have moved the shared
  // cross in the meantime.
  double link[3];
  LinkPoint(element, link);
  GroupCrossMarker().SetCenterAndSize(float(link[0]), float(link[1]), float(link[2]), 1.0);
}

bool GroupPrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool drawFlag) {
  GeometryDrawer* drawer = DrawerOf(context);
  // Having nothing to draw is a success; false is kept for a draw that failed.
  if (!drawFlag || !drawer || !view) return true;
  UpdateExtent();
  if (!extent_->Draw(view, drawer, &matrix, kBoxColour)) return false;
  Matrix4 upright;
  // The box takes the full matrix, but the cross gets one without scale, so a group scaled by 5
  // still shows a cross of size 1.
  Atlas::MatrixOrthonormalize(matrix, upright);
  return GroupCrossMarker().Draw(view, drawer, &upright, kCrossColour);
}

int32_t GroupPrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWRect& rect) {
  GeometryDrawer* drawer = DrawerOf(context);
  if (!element || Hidden(element) || !drawer || !view) return 0;
  UpdateExtent();
  return extent_->IntersectsRect(view, drawer, &matrix, rect) ? 1 : 0;
}

int32_t GroupPrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  GeometryDrawer* drawer = DrawerOf(context);
  if (!element || Hidden(element) || !drawer || !view) return 0;
  UpdateExtent();
  // A miss leaves before the tool and the keys are read; the code of a hit depends on both as they
  // stand at this moment.
  if (extent_->HitTestPoint(view, drawer, &matrix, point) <= 0) return 0;
  return PickDragCode(CurrentToolCode(), PickDragModifiers());
}

double GroupPrimitive::PickDepth(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  GeometryDrawer* drawer = DrawerOf(context);
  // 0.0 also answers for a group that can't be picked, so the depth alone does not prove a hit.
  if (!element || Hidden(element) || !drawer || !view) return 0.0;
  UpdateExtent();
  return extent_->PickDepth(view, drawer, matrix, point);
}

int32_t GroupPrimitive::AccumulateBounds(ViewRecord* view, DrawContext*, const Matrix4& matrix,
                                         Atlas::Extent* bounds) {
  // The result travels through bounds; the return value is 0 on every path. Hidden and locked
  // groups are not filtered out.
  if (!element || !bounds) return 0;
  UpdateExtent();
  RegionBox box;
  RegionInit(&box, 1);
  extent_->AddToExtent(view, nullptr, &matrix, &box);
  if (box.kind < 0) return 0;
  double b[6];
  RegionGetBoxDoubles(box, b);
  // A damaged box adds nothing: one NaN or infinity would spoil the bounds
  // of every view that frames the scene.
  if (!std::all_of(b, b + 6, [](double v) { return std::isfinite(v); })) return 0;
  // Two opposite corners are enough to make the extent cover an upright box.
  bounds->Add(b[0], b[1], b[2]);
  bounds->Add(b[3], b[4], b[5]);
  return 0;
}

double GroupPrimitive::Volume(const Matrix4& matrix) {
  if (!element) return 0.0;
  UpdateExtent();
  RegionBox placed;
  // The cached bounds are placed by the matrix before measuring, so its scale counts: a 2 x 3 x 4
  // box doubled on every axis has a volume of 192, not 24.
  RegionTransformCopy(cachedBounds_, &placed, matrix);
  double size[3];
  RegionGetExtentVector(placed, size);
  // A mirroring matrix turns an extent negative; the volume stays a size.
  return std::fabs(size[0] * size[1] * size[2]);
}

std::int32_t GroupPickAtPoint(ViewRecord* view, DrawContext* context, double x, double y, Element* group) {
  if (!group || group->kind != kKindGroup) return 0;
  // The code is cut to a signed 16-bit value, so handler codes must fit that range; 65536 would
  // read as a miss.
  return std::int16_t(Kind_PrimitiveHitAt(view, context, group, x, y));
}

std::int32_t GroupPickNearest(ViewRecord* view, DrawContext* context, double x, double y, Element** outGroup) {
  // Kind_PickNearest does the ranking; the lambda supplies a candidate's hit code, where 0 drops
  // it.
  return Kind_PickNearest(
      kKindGroup, view, context, x, y, [&](Element* e) { return GroupPickAtPoint(view, context, x, y, e); },
      outGroup);
}

bool GroupRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* group) {
  if (!view || !Group_Record(group) || Hidden(group) || (mode != 0 && mode != 1)) return false;
  Matrix4 world;
  Element_GetWorldMatrix(group, &world);
  // Both branches collect corners in the group's own space; the world matrix is applied later,
  // once for each point.
  std::vector<std::array<double, 3>> points;
  if (VertexList* corners = DeformedCorners(group)) {
    for (std::int32_t i = 0; i < corners->Count(); ++i) {
      double v[4];
      corners->Get(i, v);
      points.push_back({v[0], v[1], v[2]});
    }
  } else {
    RegionBox bounds;
    Group_GetBoundsRecord(group, &bounds);
    for (int c = 0; c < RegionCornerCount(bounds); ++c)
      points.push_back({bounds.corners[c][0], bounds.corners[c][1], bounds.corners[c][2]});
  }
  ViewRecordProjection projection;
  Atlas::Extent window(2);
  for (std::array<double, 3>& p : points) {
    Atlas::TransformPointInPlace(p[0], p[1], p[2], world);
    double h = 0, v = 0;
    // A corner that does not project to a finite pixel (behind the eye, a
    // damaged box) leaves the group unplaced on the window.
    if (!projection.View_ProjectPoint(view, p.data(), &h, &v) || !std::isfinite(h) || !std::isfinite(v)) return false;
    window.Add(h, v);
  }
  // A group that supplied no corners leaves the window extent unset and is not picked.
  if (!window.IsSet()) return false;
  double left = 0, top = 0, zero = 0, right = 0, bottom = 0;
  window.GetMinCorner(left, top, zero);
  window.GetMaxCorner(right, bottom, zero);
  // The added 1 makes the right and bottom edges exclusive. Corners from 10.2 to 20.7 give 10 and
  // 21, and a box that falls on a single pixel still has a width of 1. The test uses this upright
  // rectangle, not the box's slanted outline.
  const FWRect projected(WindowCoordinate(left), WindowCoordinate(top), WindowCoordinate(right) + 1,
                         WindowCoordinate(bottom) + 1);
  return mode == 0 ? projected.Intersects(rect) : rect.ContainsRect(projected);
}

KindPickRoutines& Group_PickRoutines() {
  static GroupPickTable table;
  return table;
}
