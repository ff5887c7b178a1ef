/*
 * Draws, measures and picks smokes in the views. Drawing, hit testing and bounds begin with
 * Update, which makes the missing shapes and reshapes the box when the element's region differs
 * from the one last seen. The free functions at the end serve picking for the whole kind: a point
 * pick tries single smokes and keeps the nearest, and a rectangle pick tests the region directly
 * without the shapes. The cross is one shape shared by all smokes, and SmokePrimitives_Uninstall
 * releases it.
 */
#include "animator/elements/smoke_primitive.h"

#include "animator/display/drawing/region.h"
#include "animator/elements/force_primitive.h"
#include "animator/elements/pick_codes.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/elements/region_window_bounds.h"
#include "animator/elements/smoke_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/matrix.h"

using Atlas::Matrix4;

namespace {

constexpr std::uint8_t kBoxColour[4] = {255, 96, 96, 96};
constexpr std::uint8_t kSelectedColour[4] = {255, 255, 255, 0};
constexpr std::uint8_t kCrossColour[4] = {255, 0, 0, 0};

std::unique_ptr<IconShape> gSmokeCross;

// Null for anything but a smoke, which lets callers check the kind and fetch the region in one
// step.
const RegionBox* RegionOf(Element* e) {
  SmokeElement* s = SmokeRecord(e);
  return s ? &s->kindData.boxRegion : nullptr;
}

std::int16_t PickAll(ViewRecord* view, DrawContext* context, double x, double y, Element** hit) {
  return std::int16_t(SmokePickInView(view, context, x, y, hit));
}
std::int16_t PickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* smoke) {
  return std::int16_t(SmokePickInViewB(view, context, x, y, smoke));
}
// Mode 1 takes only smokes lying strictly inside the rectangle.
bool InsideRect(ViewRecord* view, const FWRect& rect, Element* smoke) { return SmokeRectTest(view, rect, 1, smoke); }

}  // namespace

SmokePrimitive::SmokePrimitive(Element* smoke) : PathPrimitive(smoke, false) { seen.value = 1; }

bool SmokePrimitive::Update() {
  IconShapeServices* shapes = IconShapes::Get();
  const RegionBox* region = RegionOf(element);
  if (!shapes || !region) return false;
  // Must be read before the next statement fills the pointer. A new shape needs its box set even
  // when the region equals the one in seen.
  const bool made = !box;
  IconShapeEnsure(box, [&] { return shapes->NewShape(IconShapeKind::kPanel, 2003, 0); });
  if (box && (made || !RegionEquals(*region, seen))) {
    double centre[3], extent[3];
    RegionGetCenter(*region, centre);
    RegionGetExtentVector(*region, extent);
    box->SetBox(extent[0], extent[1], extent[2], centre);
    // Recorded only after the box was shaped, so if no shape could be made the next call tries
    // again.
    seen = *region;
  }
  if (IconShape* cross = ElementCrossMarker(gSmokeCross)) cross->SetSize(1.0f);
  return true;
}

// Dropping the scale keeps the cross the same size however large the smoke is scaled.
Matrix4 SmokePrimitive::CrossMatrix(const Matrix4& matrix) const {
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  Matrix4 out;
  Atlas::MatrixOrthonormalize(matrix, out);
  double x = link.loff[0], y = link.loff[1], z = link.loff[2];
  // Uses the full matrix, not the one without scale, so the cross lands on the real link point.
  // With a plain scale of 2 and an offset of (1, 0, 0) it sits at x = 2 while its axes keep length
  // 1.
  Atlas::TransformPointInPlace(x, y, z, matrix);
  out.m[3][0] = x, out.m[3][1] = y, out.m[3][2] = z;
  return out;
}

bool SmokePrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool selected) {
  // With no shapes installed there is nothing to draw, which counts as success; false is returned
  // only when drawing a shape fails.
  if (!Update()) return true;
  if (!IconShapeDraw(box.get(), view, context, matrix, selected ? kSelectedColour : kBoxColour)) return false;
  return !selected || IconShapeDraw(gSmokeCross.get(), view, context, CrossMatrix(matrix), kCrossColour);
}

int32_t SmokePrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWRect& rect) {
  if (!Hittable() || !Update()) return 0;
  return IconShapeInside(box.get(), view, context, matrix, rect) ? 1 : 0;
}

int32_t SmokePrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  if (!Hittable() || !Update()) return 0;
  // A hit on either shape is enough, and the box is tried only when the cross was missed.
  if (!IconShapeHits(gSmokeCross.get(), view, context, CrossMatrix(matrix), point) &&
      !IconShapeHits(box.get(), view, context, matrix, point))
    return 0;
  MenuStateServices* menu = MenuState::Get();
  // Without menu services the current tool counts as 0, so a hit still yields a code.
  return ElementPickCode(1, menu ? menu->Manipulator_CurrentTool() : 0, ElementHeldKeySet());
}

double SmokePrimitive::PickDepth(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  // The box is dereferenced directly below, so unlike the methods that pass box.get() to a helper,
  // this one has to test it.
  if (!Hittable() || !Update() || !box) return 0;
  return box->PickDepth(view, context, matrix, point);
}

int32_t SmokePrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                         Atlas::Extent* bounds) {
  if (Update()) IconShapeAddBounds(box.get(), view, context, matrix, bounds);
  // Returns 1 even when nothing was added to the bounds.
  return 1;
}

// Reads the element's region without calling Update, so it works even while no shapes are
// installed.
double SmokePrimitive::Volume(const Matrix4& matrix) {
  const RegionBox* region = RegionOf(element);
  return region ? RegionVolumeUnder(*region, matrix) : 0;
}

std::int32_t SmokePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* smoke) {
  if (!SmokeRecord(smoke)) return 0;
  return Kind_PrimitiveHitAt(view, context, smoke, x, y);
}

std::int32_t SmokePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outSmoke) {
  return Kind_PickNearest(
      kKindSmoke, view, context, x, y, [&](Element* e) { return SmokePickInViewB(view, context, x, y, e); },
      outSmoke);
}

bool SmokeRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* smoke) {
  const RegionBox* region = RegionOf(smoke);
  // The region test comes first because it also rules out a null element before the calls that use
  // it. Hidden and locked smokes are never taken.
  if (!region || !Element_IsVisible(smoke) || Element_IsLocked(smoke)) return false;
  Matrix4 world;
  Element_GetWorldMatrix(smoke, &world);
  return RegionInWindowRect(view, world, *region, rect, mode);
}

KindPickRoutines& Smoke_PickRoutines() {
  // Built on the first call and kept, so the pointer given to the kind table stays valid.
  static KindPickFunctions table(kKindSmoke, PickAll, PickOne, InsideRect);
  return table;
}

void SmokePrimitives_Install() { Kind_SetPickRoutines(kKindSmoke, &Smoke_PickRoutines()); }

void SmokePrimitives_Uninstall() {
  // The pick entry is withdrawn before the shared cross is released.
  Kind_SetPickRoutines(kKindSmoke, nullptr);
  gSmokeCross.reset();
}
