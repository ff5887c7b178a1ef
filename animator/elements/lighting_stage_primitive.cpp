/*
 * Keeps icon shapes for one lighting stage and uses them to draw it, pick it and measure its
 * bounds. The primitive's drawing, picking, bounds and mesh calls start with RefreshParts, which
 * brings the cached parts in line with the stage record; only after that may the parts be used.
 * The free functions below it connect stages to the kind's general pick helpers, pass the linked
 * light to the colour edit, and turn a mouse drag into a new stage's position and sizes. The
 * primitive's own calls catch exceptions and answer with a plain value, so a failure doesn't reach
 * the view.
 */
#include "animator/elements/lighting_stage_primitive.h"

#include <array>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/pick_drag_codes.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/views_services.h"
#include "animator/shell/menu_state_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_mouse_tracking.h"
#include "base/math/matrix.h"
#include "base/math/scalar.h"

using Atlas::Matrix4;

namespace {

constexpr std::int32_t kRingMode = 2001;
constexpr std::int32_t kDomeMode = 2002;  // also the floor disc's
constexpr std::int32_t kPanelMode = 2003;
constexpr std::int32_t kDomeUp = 1;
constexpr double kPanelThickness = 0.001;
constexpr std::int32_t kStageColourChannel = 2000;
constexpr std::int32_t kLightColourChannel = 2050;
constexpr std::int32_t kColourGroup = 3;

bool Hidden(const Element* e) { return !Element_IsVisible(e); }
// A locked stage is still drawn and still counts in the bounds; it only stops answering picks.
bool Untouchable(const Element* e) { return !Element_IsVisible(e) || Element_IsLocked(e); }

void ColourAtZero(Element* owner, std::int32_t id, std::uint8_t out[4]) {
  // White stands unless the evaluation below writes over it, so an owner without the channel still
  // gives a usable colour.
  out[0] = out[1] = out[2] = out[3] = 255;
  Channel* c = Channel_FindById(Element_GetChannels(owner), id);
  if (!c) return;
  // The time is fixed at 0, so an animated colour is shown by its first value and doesn't change
  // as the current time moves.
  ChannelTiming zero;
  ChannelTiming_Init(&zero, 2, TimingNoStoreBit, 0, 0.0, 0);
  Channel_Evaluate(c, &zero, ValueTypeColour, out);
}

std::int16_t CurrentToolCode() {
  MenuStateServices* menu = MenuState::Get();
  return menu ? std::int16_t(menu->Manipulator_CurrentTool()) : 0;
}

// FWPoint takes the vertical coordinate first, while the projection hands back h and then v. The
// point is written only on success.
bool ProjectPosition(ViewRecord* view, Element* e, FWPoint* out) {
  ViewProjectionServices* projection = ViewProjection::Get();
  double p[3] = {0, 0, 0}, h = 0, v = 0;
  Element_GetPosition(e, nullptr, p);
  if (!projection || !projection->View_ProjectPoint(view, p, &h, &v)) return false;
  *out = FWPoint(Atlas::RoundToShort(v), Atlas::RoundToShort(h));
  return true;
}

}  // namespace

// The type is noted here but no part is made yet; the first RefreshParts finds them missing and
// makes them.
LightingStagePrimitive::LightingStagePrimitive(Element* stage)
    : PathPrimitive(stage, false), builtType(LightingStageGetType(stage)) {}

bool LightingStagePrimitive::RefreshParts() {
  const StageElement* s = LightingStage_Record(element);
  if (!s) return false;
  // Type and parts change together: if builtType kept its old value, the parts would be thrown
  // away and rebuilt at every call.
  if (s->mode != builtType) {
    top.reset();
    ring.reset();
    disc.reset();
    builtType = s->mode;
  }
  // This test comes after the reset, so a stage switched to an unknown type also loses the parts
  // of its former type.
  if (builtType < kStageDome || builtType > kStageSphere) return false;
  // Without the shape service the function goes on and can return true with parts still null, so
  // true means a known type and not that the parts exist.
  if (IconShapeServices* shapes = IconShapes::Get()) {
    // A part that could not be made stays missing and is tried again.
    IconShapeEnsure(top, [&] {
      return builtType == kStageBox ? shapes->NewShape(IconShapeKind::kPanel, kPanelMode, 0)
                                    : shapes->NewDome(kDomeMode, kDomeUp);
    });
    IconShapeEnsure(ring, [&] { return shapes->NewShape(IconShapeKind::kFence, kRingMode, 0); });
    IconShapeEnsure(disc, [&] { return shapes->NewShape(IconShapeKind::kDisk, kDomeMode, 0); });
  }
  // The box's sizes are half extents: the panel spans the lights.
  if (top) {
    if (builtType == kStageBox) {
      // Half extents of 3, 2 and 4 give a panel 6 wide and 8 deep at height 2, the height
      // BuildPanelQuad uses too.
      const double centre[3] = {0, float(s->boxx[1]), 0};
      top->SetBox(float(2 * s->boxx[0]), kPanelThickness, float(2 * s->boxx[2]), centre);
    } else {
      // A sphere is the same dome part with its angle doubled, which is why both types share one
      // creation branch above.
      top->SetDome(float(s->dome), builtType == kStageSphere ? 180.0 : 90.0);
    }
  }
  // Ring and disc get the same size, so the floor area that takes picks ends at the circle the
  // user sees.
  if (ring) ring->SetCone(0, float(s->stag));
  if (disc) disc->SetCone(0, float(s->stag));
  return true;
}

bool LightingStagePrimitive::BuildVertexLists(std::unique_ptr<VertexList>& vertices,
                                              std::unique_ptr<PolygonSet>& polygons) {
  try {
    if (!RefreshParts()) return false;
    if (builtType == kStageBox) return LightingStageBuildPanelQuad(element, vertices, polygons);
    std::unique_ptr<VertexList> v;
    std::unique_ptr<PolygonSet> p;
    // The mesh goes into locals and is handed over only when both lists exist; a half-finished
    // copy can't replace the caller's lists.
    if (!top || !top->CopyMesh(&v, &p) || !v || !p) return false;
    vertices = std::move(v);
    polygons = std::move(p);
    return true;
  } catch (...) {
    return false;
  }
}

bool LightingStagePrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool) {
  try {
    // True is also the answer when there was nothing to draw, so a stage of unknown type doesn't
    // hold up the view.
    if (!RefreshParts()) return true;
    std::uint8_t colour[4];
    LightingStageDrawColour(element, colour);
    return IconShapeDraw(top.get(), view, context, matrix, colour) &&
           IconShapeDraw(ring.get(), view, context, matrix, colour);
  } catch (...) {
    return true;  // the view goes on
  }
}

int32_t LightingStagePrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                        const FWRect& rect) {
  try {
    if (!RefreshParts() || Untouchable(element)) return 0;
    // A rectangle must enclose both the top part and the floor disc, while a click in HitTest
    // needs to meet just one of them.
    return IconShapeInside(top.get(), view, context, matrix, rect) &&
           IconShapeInside(disc.get(), view, context, matrix, rect);
  } catch (...) {
    return 0;
  }
}

int32_t LightingStagePrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                        const FWPoint& point) {
  try {
    if (!RefreshParts() || Untouchable(element)) return 0;
    if (!IconShapeHits(top.get(), view, context, matrix, point) &&
        !IconShapeHits(disc.get(), view, context, matrix, point))
      return 0;
    // The result is a drag code made from the current tool and the modifier keys, not a plain yes;
    // without menu services the tool counts as 0.
    return PickDragCode(CurrentToolCode(), PickDragModifiers());
  } catch (...) {
    return 0;
  }
}

int32_t LightingStagePrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                                 Atlas::Extent* bounds) {
  try {
    // Only visibility matters here. The disc is left out because the ring already covers the same
    // radius.
    if (!RefreshParts() || Hidden(element)) return 0;
    IconShapeAddBounds(top.get(), view, context, matrix, bounds);
    IconShapeAddBounds(ring.get(), view, context, matrix, bounds);
    return 1;
  } catch (...) {
    return 0;
  }
}

void LightingStageDrawColour(Element* stage, std::uint8_t out[4]) {
  // The link decides alone: a linked light without channel 2050 gives white, and the stage's own
  // colour isn't tried.
  if (Element* light = LightingStageGetLinkedLight(stage, kColourGroup))
    ColourAtZero(light, kLightColourChannel, out);
  else
    ColourAtZero(stage, kStageColourChannel, out);
}

// ---------------------------------------------------------------------------
// Picks

std::int16_t LightingStage_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* stage) {
  if (!LightingStage_Record(stage)) return 0;
  return std::int16_t(Kind_PrimitiveHitAt(view, context, stage, x, y));
}

std::int16_t LightingStage_PickAt(ViewRecord* view, DrawContext* context, double x, double y, Element** outStage) {
  // The filter accepts every stage, since hidden and locked ones are turned away in the
  // primitive's HitTest.
  return std::int16_t(Kind_PickLast(
      kKindLightingStage, [](Element*) { return true; },
      [&](Element* e) { return LightingStage_HitTestAt(view, context, x, y, e); }, outStage));
}

bool LightingStage_InRect(ViewRecord* view, const FWRect& rect, Element* stage) {
  if (!LightingStage_Record(stage) || Untouchable(stage)) return false;
  FWPoint p;
  // Only the projected position counts, not the shape: a large dome is caught once its centre
  // point is inside, even if its outline reaches far beyond.
  return ProjectPosition(view, stage, &p) && rect.Contains(p);
}

KindPickRoutines& LightingStage_PickRoutines() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static KindPickFunctions table(kKindLightingStage, LightingStage_PickAt, LightingStage_HitTestAt,
                                 LightingStage_InRect);
  return table;
}

// ---------------------------------------------------------------------------
// Colour and creation

ColourEdit LightingStage_EditLinkedColor(Element* stage) {
  return Light_EditColourChannelOf(LightingStageGetLinkedLight(stage, kColourGroup));
}

void LightingStageSizeFromDrag(Element* stage, double length) {
  // A negative length counts as 0. A length of 3 gives stage radius 3, dome radius 6 and a box
  // panel 6 by 6 at height 3.
  const double r = length > 0 ? length : 0;
  LightingStageSetStageRadius(stage, r);
  LightingStageSetDomeRadius(stage, 2 * r);
  const double box[3] = {r, r, r};
  LightingStageSetBoxSize(stage, box);
}

Element* LightingStage_CreateByDrag(TWWindowView* view, const FWPoint& down) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindLightingStage, nullptr, [&](Element* stage) {
    // Both ends of the drag pass through this, so the length is measured between grid-snapped
    // points.
    auto world = [&](const FWPoint& p, double out[3]) {
      const double origin[3] = {0, 0, 0};
      out[0] = out[1] = out[2] = 0;
      views->ScreenToWorld(view, p, origin, out);
      views->SnapToGrid(view, out);
    };
    double start[3];
    world(down, start);
    double length = 0;
    TrackRubberCircleInWindow(view, down, [&](FWPoint p) {
      double at[3];
      world(p, at);
      const double dx = at[0] - start[0], dy = at[1] - start[1], dz = at[2] - start[2];
      const double squared = dx * dx + dy * dy + dz * dz;
      // Each pointer report replaces the length, so the last one counts; a click that reports no
      // movement leaves 0. From (1, 0, 1) to (4, 0, 5) the squared distance is 25 and the length
      // 5.
      length = squared > 0 ? std::sqrt(squared) : 0;
    });
    LightingStageSizeFromDrag(stage, length);
    // The stage is placed at the snapped press point; the release point affects only its size.
    Light_FinishCreation(stage, start);
  });
}

bool LightingStageBuildPanelQuad(const Element* stage, std::unique_ptr<VertexList>& vertices,
                                 std::unique_ptr<PolygonSet>& polygons) {
  const StageElement* s = LightingStage_Record(stage);
  if (!s || s->mode != kStageBox) return false;
  const double w = s->boxx[0], h = s->boxx[1], d = s->boxx[2];
  auto points = std::make_unique<CVertexListVec<Cxyz>>();
  // The corners run counter-clockwise seen from above, which agrees with the upward normal given
  // to the polygon below.
  for (const std::array<double, 3>& p : {std::array{-w, h, d}, std::array{w, h, d}, std::array{w, h, -d},
                                         std::array{-w, h, -d}})
    points->PushBack(p.data());
  auto quad = std::make_unique<PolygonSet>();
  quad->Add({0, 1, 2, 3}, {255, 255, 255, 255}, 0, Fxyz{0, 1, 0});
  // Both lists are handed over after the last step that can fail, so the caller never gets one
  // without the other.
  vertices = std::move(points);
  polygons = std::move(quad);
  return true;
}
