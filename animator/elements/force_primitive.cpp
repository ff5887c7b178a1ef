/*
 * Draws, picks and measures forces in the views. Drawing, hit tests and bounds first call Update,
 * which brings the parts in line with the force's current state, and then hand them to the icon
 * shape helpers. View picks enter through the kind's pick table, while the rectangle test there
 * and Volume work from the force's region and need no parts. The cross is one shape shared by all
 * forces, so its lifetime is tied to ForcePrimitives_Uninstall and not to a primitive.
 */
#include "animator/elements/force_primitive.h"

#include "animator/display/drawing/region.h"
#include "animator/elements/pick_codes.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/elements/region_window_bounds.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/force_primitive_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/region_box.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/matrix.h"

using Atlas::Matrix4;

namespace {

constexpr std::uint8_t kBoxColour[4] = {255, 0, 160, 0};
// Alpha comes first, then red, green and blue. The row is the axis in use: 0 red, 1 green, 2 blue.
constexpr std::uint8_t kAxisColours[3][4] = {{255, 160, 0, 0}, {255, 0, 160, 0}, {255, 0, 0, 160}};
constexpr std::uint8_t kCrossColour[4] = {255, 0, 0, 0};

std::unique_ptr<IconShape> gForceCross;

// Gates picking only: Draw does not ask it, so a locked force can be drawn but not picked.
bool Pickable(const Element* e) { return Element_IsVisible(e) && !Element_IsLocked(e); }

// Takes the scale out of a matrix, so that the cross keeps its size and the pointer stays as long
// as the strength however the force is scaled.
Matrix4 Orthonormal(const Matrix4& m) {
  Matrix4 out;
  Atlas::MatrixOrthonormalize(m, out);
  return out;
}

class Primitives final : public ForcePrimitiveServices {
 public:
  ElementPrimitive* ForcePrimitiveNew(Element* force) override { return new ForcePrimitive(force); }
};

// These adapters fit the pick table's signatures. They narrow the result to 16 bits, so a pick
// code has to fit in that range.
std::int16_t PickAll(ViewRecord* view, DrawContext* context, double x, double y, Element** hit) {
  return std::int16_t(ForcePickInView(view, context, x, y, hit));
}
std::int16_t PickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* force) {
  return std::int16_t(ForcePickInViewB(view, context, x, y, force));
}
bool InsideRect(ViewRecord* view, const FWRect& rect, Element* force) { return ForceRectTest(view, rect, 1, force); }

}  // namespace

// Without shape services an empty holder stays empty and null is returned, but a cross made
// earlier is still handed out.
IconShape* ElementCrossMarker(std::unique_ptr<IconShape>& holder) {
  if (IconShapeServices* shapes = IconShapes::Get())
    IconShapeEnsure(holder, [&] { return shapes->NewShape(IconShapeKind::kCross, 2003, 0); });
  return holder.get();
}

// A false result leaves the parts as they were. After true, a null part means it is not wanted now
// or could not be made, so code that dereferences one has to test it first.
bool ForcePrimitive::Update() {
  IconShapeServices* shapes = IconShapes::Get();
  if (!shapes || !Force_Record(element)) return false;
  if (ForceUsesRegion(element)) {
    IconShapeEnsure(box, [&] { return shapes->NewShape(IconShapeKind::kPanel, 2003, 0); });
    const double centre[3] = {0, 0, 0};
    // The shape itself never changes size; the force's scale reaches it through the full matrix
    // that the callers pass for the box.
    if (box) box->SetBox(1, 1, 1, centre);
  } else {
    box.reset();
  }
  if (IconShape* cross = ElementCrossMarker(gForceCross)) cross->SetSize(2.0f);
  if (ForceIsDirectional(element)) {
    IconShapeEnsure(pointer, [&] { return shapes->NewPointer(7); });
    IconShapeEnsure(line, [&] { return shapes->NewLine(2003); });
    // Narrowed to float before being stored, so length holds exactly the value both shapes were
    // given.
    length = float(ForceStrengthNow(element));
    axis = ForceAxisInUse(element);
    if (pointer) pointer->SetPointer(length, 1.0f);
    if (line) line->SetLength(length, axis);
  } else {
    // length and axis keep their last values here and mean something only while the pointer and
    // line exist.
    pointer.reset();
    line.reset();
  }
  return true;
}

Matrix4 ForcePrimitive::PointerMatrix(const Matrix4& matrix) const {
  // Rows are the images of x, y and z: z onto the axis, a proper rotation.
  Matrix4 r;
  // For axis 0, x goes to (0, 0, -1), y stays and z goes to (1, 0, 0): the determinant is +1, so
  // the pointer is not mirrored. Axis 2 needs no turn, which relies on a new Matrix4 being the
  // identity.
  if (axis == 0) r.m[0][0] = 0, r.m[0][2] = -1, r.m[2][0] = 1, r.m[2][2] = 0;
  if (axis == 1) r.m[1][1] = 0, r.m[1][2] = -1, r.m[2][1] = 1, r.m[2][2] = 0;
  Matrix4 out;
  Atlas::MatrixMultiply(r, Orthonormal(matrix), out);
  return out;
}

// Having nothing to draw counts as success. False means a part failed, and the parts after it are
// then skipped.
bool ForcePrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool) {
  if (!Update()) return true;
  if (!IconShapeDraw(box.get(), view, context, matrix, kBoxColour)) return false;
  const Matrix4 plain = Orthonormal(matrix);
  const std::uint8_t* colour = kAxisColours[axis >= 0 && axis <= 2 ? axis : 0];
  if (!IconShapeDraw(line.get(), view, context, plain, colour)) return false;
  if (!IconShapeDraw(pointer.get(), view, context, PointerMatrix(matrix), colour)) return false;
  return IconShapeDraw(gForceCross.get(), view, context, plain, kCrossColour);
}

// One part inside the rectangle is enough. The box is tested under the full matrix and the others
// without scale, as in Draw, so that picking agrees with what is seen.
int32_t ForcePrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWRect& rect) {
  if (!element || !Pickable(element) || !Update()) return 0;
  const Matrix4 plain = Orthonormal(matrix);
  return IconShapeInside(gForceCross.get(), view, context, plain, rect) ||
                 IconShapeInside(box.get(), view, context, matrix, rect) ||
                 IconShapeInside(pointer.get(), view, context, PointerMatrix(matrix), rect)
             ? 1
             : 0;
}

int32_t ForcePrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  if (!element || !Pickable(element) || !Update()) return 0;
  const Matrix4 plain = Orthonormal(matrix);
  std::int32_t code = 0;
  // Where parts overlap, this order decides: pointer, line, cross, box. The box answers with the
  // cross's code, so the two cannot be told apart afterwards.
  if (IconShapeHits(pointer.get(), view, context, PointerMatrix(matrix), point)) code = kForcePartPointer;
  else if (IconShapeHits(line.get(), view, context, plain, point)) code = kForcePartLine;
  else if (IconShapeHits(gForceCross.get(), view, context, plain, point)) code = kForcePartCross;
  else if (IconShapeHits(box.get(), view, context, matrix, point)) code = kForcePartCross;
  if (!code) return 0;
  MenuStateServices* menu = MenuState::Get();
  return ElementPickCode(code, menu ? menu->Manipulator_CurrentTool() : 0, ElementHeldKeySet());
}

// Reduces the box's depth to a yes or no: any nonzero depth becomes 1.0. A force without a box
// answers 0.
double ForcePrimitive::PickDepth(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  if (!element || !Pickable(element) || !Update() || !box) return 0;
  return box->PickDepth(view, context, matrix, point) != 0 ? 1.0 : 0.0;
}

int32_t ForcePrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                         Atlas::Extent* bounds) {
  if (Update()) IconShapeAddBounds(box.get(), view, context, matrix, bounds);
  return 1;
}

double ForcePrimitive::Volume(const Matrix4& matrix) {
  RegionBox region;
  ForceRegionOf(element, &region);
  return RegionVolumeUnder(region, matrix);
}

std::int32_t ForcePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* force) {
  if (!Force_Record(force)) return 0;
  return Kind_PrimitiveHitAt(view, context, force, x, y);
}

std::int32_t ForcePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outForce) {
  return Kind_PickNearest(
      kKindForce, view, context, x, y, [&](Element* e) { return ForcePickInViewB(view, context, x, y, e); }, outForce);
}

// Uses the force's region even when ForceUsesRegion is false and no box is drawn, so a plain force
// can still be taken by a rectangle.
bool ForceRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* force) {
  if (!Force_Record(force) || !Pickable(force)) return false;
  RegionBox region;
  ForceRegionOf(force, &region);
  Matrix4 world;
  Element_GetWorldMatrix(force, &world);
  return RegionInWindowRect(view, world, region, rect, mode);
}

KindPickRoutines& Force_PickRoutines() {
  static KindPickFunctions table(kKindForce, PickAll, PickOne, InsideRect);
  return table;
}

// The services object and the pick table are function statics, so the plain pointers kept in the
// slots stay valid and a repeated call installs the same objects.
void ForcePrimitives_Install() {
  static Primitives primitives;
  ForcePrimitives::Install(&primitives);
  Kind_SetPickRoutines(kKindForce, &Force_PickRoutines());
}

// The slots are emptied before the shared cross is freed. A later Update makes a new cross if
// shapes are installed.
void ForcePrimitives_Uninstall() {
  ForcePrimitives::Install(nullptr);
  Kind_SetPickRoutines(kKindForce, nullptr);
  gForceCross.reset();
}
