/*
 * Shows an IK handle in the views and picks it there: a cross, segments to the chain's root and
 * end effector and, as the option bits ask, a twist arc and a pole line with a box at its tip. The
 * primitive's operations start with RefreshParts, which makes and sizes the shapes; ReadPole then
 * supplies the positions from which the two frame functions place the twist and pole parts. The
 * sphere and the ring are never drawn and serve picking and bounds instead. Exceptions are caught
 * inside each operation and turned into a harmless result.
 */
#include "animator/elements/ik_handle_primitive.h"

#include <cmath>

#include "animator/elements/effector_primitive.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/rigging/ik_handle_display.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/extent.h"
#include "base/math/matrix4.h"
#include "base/math/vector3.h"

using Atlas::Matrix4;

namespace {

// A R G B: opaque green, whatever the selection.
constexpr std::uint8_t kHandleColour[4] = {255, 0, 255, 0};
constexpr std::int32_t kTwistChannel = 2000;
constexpr std::int32_t kPoleChannels[3] = {2010, 2020, 2030};
// HitTest returns these two codes directly, whatever tool or key is active; a hit on the sphere
// goes through EffectorPickCode instead.
constexpr std::int32_t kTwistDiscHit = 73;
constexpr std::int32_t kPoleBoxHit = 72;

bool Pickable(const Element* e) { return Element_IsVisible(e) && !Element_IsLocked(e); }

// The translation is row 3 of the world matrix, as points are row vectors here.
void WorldOrigin(const Element* e, double out[3]) {
  Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  for (int i = 0; i < 3; ++i) out[i] = world.m[3][i];
}

using Atlas::Vector3;

// Unit length, unless too short (or not finite) to have a direction.
bool MakeUnit(Vector3& v) {
  const double l = Atlas::Vector3Length(v);
  // The negated comparison also rejects a NaN length. On failure v is left unchanged, and the
  // caller has to supply a direction.
  if (!(l > 1e-12) || !std::isfinite(l)) return false;
  v.Set(v.x / l, v.y / l, v.z / l);
  return true;
}

// Rows x, y, z from z and a wanted up direction; an up along z takes
// another axis.
Matrix4 FrameFrom(Vector3 z, const Vector3& up, const double origin[3]) {
  // A z without direction, as when the handle sits on its root, becomes (0, 0, 1), so the frame is
  // usable for any finite input.
  if (!MakeUnit(z)) z.Set(0, 0, 1);
  Vector3 x, y;
  Atlas::Vector3Cross(up, z, x);
  if (!MakeUnit(x)) {
    // Takes whichever of world x and y is well away from z, so the second MakeUnit cannot fail.
    // For z = (0, 1, 0), z.x is 0, so x is crossed with z and the row becomes (0, 0, 1); for z =
    // (1, 0, 0) world y is used.
    const bool acrossX = std::abs(z.x) < 0.9;
    Atlas::Vector3Cross(Vector3(acrossX ? 1 : 0, acrossX ? 0 : 1, 0), z, x);
    MakeUnit(x);
  }
  // z and x are unit and perpendicular, so y needs no scaling. It points along the part of up that
  // lies across z.
  Atlas::Vector3Cross(z, x, y);
  Matrix4 m;
  const Vector3* rows[3] = {&x, &y, &z};
  for (int r = 0; r < 3; ++r) m.m[r][0] = rows[r]->x, m.m[r][1] = rows[r]->y, m.m[r][2] = rows[r]->z;
  for (int i = 0; i < 3; ++i) m.m[3][i] = origin[i];
  return m;
}

std::int16_t PickAll(ViewRecord* view, DrawContext* context, double x, double y, Element** hit) {
  return std::int16_t(IKHandlePickInView(view, context, x, y, hit));
}
std::int16_t PickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* handle) {
  return std::int16_t(IKHandlePickInViewB(view, context, x, y, handle));
}

ElementPrimitive* MakePrimitive(Element* handle) { return new IKHandlePrimitive(handle); }

}  // namespace

Matrix4 IKHandleTwistFrame(const double pole[3], const double handle[3], const double root[3]) {
  const Vector3 z(root[0] - handle[0], root[1] - handle[1], root[2] - handle[2]);
  Vector3 line = z, up(pole[0], pole[1], pole[2]);
  // Removes the pole's part along the line from handle to root. With line (0, 0, 1) and pole (0,
  // 3, 4) the dot product is 4 and up becomes (0, 3, 0). If handle and root coincide this is
  // skipped and FrameFrom picks the fallback z.
  if (MakeUnit(line)) Atlas::Vector3MultiplyAdd(line, up, -Atlas::Vector3Dot(up, line), up);
  return FrameFrom(z, up, handle);
}

// z runs along the pole, so anything placed at (0, 0, length) sits at its tip. World y only
// settles the roll about the pole; a vertical pole gets FrameFrom's other axis.
Matrix4 IKHandlePoleFrame(const double pole[3], const double handle[3]) {
  return FrameFrom(Vector3(pole[0], pole[1], pole[2]), Vector3(0, 1, 0), handle);
}

// Splits the circle into the twist and the rest, both with positive sweeps. An angle of 90 sweeps
// 90 and leaves 270 starting at 90; -90 sweeps 90 starting at 270 and leaves 270 starting at 0.
// Zero still shows one degree, so the arc does not vanish. More than a full turn, or a value that
// is not finite, gives the whole circle, while exactly 360 leaves a rest of 0 degrees.
IKTwistArcs IKHandleTwistArcs(double a) {
  IKTwistArcs arcs;
  if (a > 360 || a < -360 || !std::isfinite(a)) {
    arcs.sweep = 360;
  } else if (a == 0) {
    arcs.sweep = 1;
    arcs.rest = true, arcs.restStart = 1, arcs.restSweep = 359;
  } else if (a > 0) {
    arcs.sweep = a;
    arcs.rest = true, arcs.restStart = a, arcs.restSweep = 360 - a;
  } else {
    arcs.start = 360 + a, arcs.sweep = -a;
    arcs.rest = true, arcs.restStart = 0, arcs.restSweep = 360 + a;
  }
  return arcs;
}

struct IKHandlePrimitive::Pole {
  double world[3];  // the pole in world space
  double length;    // its length as the channels hold it
  double handle[3], root[3];
};

IKHandlePrimitive::IKHandlePrimitive(Element* handle) : PathPrimitive(handle, false) {}

// Has to succeed before the record is used: the callers dereference IKHandle_Record without
// testing it once this has returned true. Single parts may still be null, hence the tests before
// each is shaped.
bool IKHandlePrimitive::RefreshParts() {
  IconShapeServices* shapes = IconShapes::Get();
  if (!shapes || !IKHandle_Record(element)) return false;
  const auto make = [&](std::unique_ptr<IconShape>& part, IconShapeKind kind, std::int32_t mode) {
    IconShapeEnsure(part, [&] { return shapes->NewShape(kind, mode, 0); });
  };
  make(cross, IconShapeKind::kCross, 2003);
  make(box, IconShapeKind::kCube, 7);
  make(twistArc, IconShapeKind::kArc, 2003);
  make(twistRest, IconShapeKind::kArc, 2003);
  make(sphere, IconShapeKind::kSphere, 7);
  make(ring, IconShapeKind::kRing, 3);
  make(toRoot, IconShapeKind::kSegment, 2003);
  make(toEnd, IconShapeKind::kSegment, 2003);
  IconShapeEnsure(line, [&] { return shapes->NewLine(2003); });
  // Read again on each call, so a changed display size takes effect at the next operation.
  const double s = IKHandleDisplaySettings().size;
  if (cross) cross->SetSize(float(2 * s));
  if (sphere) sphere->SetDiameter(4 * s);
  // The ring straddles the drawn arc, whose radius is half the size: with size 10 it gets 4.8 and
  // 5.2 around the arc's 5, which gives the thin arc some width for picking.
  if (ring) ring->SetRing(0.48 * s, 0.52 * s, 0.02 * s);
  return true;
}

// False without a chain root, or when the pole's length is zero or NaN; out is then not fully
// filled and must not be used.
bool IKHandlePrimitive::ReadPole(Pole* out) const {
  Element* root = IKHandleGetChainRoot(element);
  if (!root) return false;
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = Element_CurrentChannelValue(element, kPoleChannels[i]);
  // Measured before IKHandlePoleToWorld overwrites p. The world vector later serves only as a
  // direction, so the drawn length stays that of the channels.
  out->length = Atlas::Vector3Length(Vector3(p[0], p[1], p[2]));
  if (!(out->length > 0)) return false;
  IKHandlePoleToWorld(element, p);
  for (int i = 0; i < 3; ++i) out->world[i] = p[i];
  WorldOrigin(element, out->handle);
  WorldOrigin(root, out->root);
  return true;
}

// True also covers having nothing to draw and a caught exception; false means that a part failed
// to draw.
bool IKHandlePrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool /*selected*/) {
  try {
    if (!RefreshParts()) return true;
    IKHandleElement* h = IKHandle_Record(element);
    const IKHandleDisplayValues display = IKHandleDisplaySettings();
    // Lives to the end of the try block, so the width covers every part, whichever return is
    // taken.
    IconLineWidthScope width(IconShapes::Get(), context, display.lineWidth);
    if (!IconShapeDraw(cross.get(), view, context, matrix, kHandleColour)) return false;
    const Matrix4& identity = Atlas::kIdentityMatrix4;
    double at[3];
    WorldOrigin(element, at);
    // The ends are world positions, so the segment is drawn under the identity; the handle's own
    // matrix would move it a second time.
    const auto lineTo = [&](IconShape* segment, Element* end) {
      double to[3];
      WorldOrigin(end, to);
      if (segment) segment->SetEnds({at[0], at[1], at[2]}, {to[0], to[1], to[2]});
      return IconShapeDraw(segment, view, context, identity, kHandleColour);
    };
    Element* root = IKHandleGetChainRoot(element);
    if (root && !lineTo(toRoot.get(), root)) return false;
    if (Element* end = IKHandleGetEndEffector(element); end && !lineTo(toEnd.get(), end)) return false;
    Pole pole;
    // The twist and pole parts need a root and a pole of some length. Without them the cross and
    // segments are the complete picture.
    if (!root || !ReadPole(&pole)) return true;
    // Bit value 1 of optionWord turns on the twist arc and bit value 2 the pole line and box; 3
    // shows both.
    if (h->optionWord & 1u) {
      const Matrix4 frame = IKHandleTwistFrame(pole.world, pole.handle, pole.root);
      const IKTwistArcs arcs = IKHandleTwistArcs(Element_CurrentChannelValue(element, kTwistChannel));
      const double r = display.size / 2;
      if (twistArc) twistArc->SetArc(r, arcs.start, arcs.sweep);
      if (!IconShapeDraw(twistArc.get(), view, context, frame, kHandleColour)) return false;
      if (arcs.rest) {
        std::uint8_t second[4];
        IconShapes::Get()->DisplayColour(IconColour::kSecondElement, second);
        if (twistRest) twistRest->SetArc(r, arcs.restStart, arcs.restSweep);
        if (!IconShapeDraw(twistRest.get(), view, context, frame, second)) return false;
      }
    }
    if (h->optionWord & 2u) {
      const Matrix4 frame = IKHandlePoleFrame(pole.world, pole.handle);
      if (line) line->SetLength(pole.length, 2);
      if (box) box->SetCube({0, 0, pole.length}, 1.0f);
      if (!IconShapeDraw(line.get(), view, context, frame, kHandleColour)) return false;
      if (!IconShapeDraw(box.get(), view, context, frame, kHandleColour)) return false;
    }
    return true;
  } catch (...) {
    return true;
  }
}

// The ring and the pole box are tried before the sphere. The sphere's diameter is four times the
// display size while the ring reaches only about half of it from the handle, so a sphere tested
// first would take the picks meant for the twist.
int32_t IKHandlePrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                   const FWPoint& point) {
  try {
    if (!RefreshParts() || !Pickable(element)) return 0;
    IKHandleElement* h = IKHandle_Record(element);
    Pole pole;
    if (ReadPole(&pole)) {
      if ((h->optionWord & 1u) &&
          IconShapeHits(ring.get(), view, context, IKHandleTwistFrame(pole.world, pole.handle, pole.root), point))
        return kTwistDiscHit;
      // While Element_TestIKGoalChannels answers true the pole box cannot be grabbed, although
      // Draw still shows it.
      if ((h->optionWord & 2u) && !Element_TestIKGoalChannels(element)) {
        // Placed again here because the pole may have changed since the last drawing.
        if (box) box->SetCube({0, 0, pole.length}, 1.0f);
        if (IconShapeHits(box.get(), view, context, IKHandlePoleFrame(pole.world, pole.handle), point))
          return kPoleBoxHit;
      }
    }
    if (!IconShapeHits(sphere.get(), view, context, matrix, point)) return 0;
    MenuStateServices* menu = MenuState::Get();
    // The tools and held keys map to the same drag codes as an effector's.
    return EffectorPickCode(menu ? menu->Manipulator_CurrentTool() : 0, EffectorHeldKeySet(), false);
  } catch (...) {
    return 0;
  }
}

double IKHandlePrimitive::PickDepth(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                    const FWPoint& point) {
  try {
    if (!RefreshParts() || !Pickable(element) || !sphere) return 0;
    return sphere->PickDepth(view, context, matrix, point);
  } catch (...) {
    return 0;
  }
}

int32_t IKHandlePrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                   const FWRect& rect) {
  try {
    if (!RefreshParts() || !Pickable(element)) return 0;
    // The whole sphere has to be inside, not just the handle's origin.
    return IconShapeInside(sphere.get(), view, context, matrix, rect) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t IKHandlePrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                            Atlas::Extent* bounds) {
  try {
    if (!RefreshParts()) return 1;
    IconShapeAddBounds(cross.get(), view, context, matrix, bounds);
    IKHandleElement* h = IKHandle_Record(element);
    Pole pole;
    if (!ReadPole(&pole)) return 1;
    // The ring stands for the twist arc here: it covers the full circle, so the bounds do not
    // change with the twist angle.
    if (h->optionWord & 1u)
      IconShapeAddBounds(ring.get(), view, context, IKHandleTwistFrame(pole.world, pole.handle, pole.root), bounds);
    if ((h->optionWord & 2u) && box) box->SetCube({0, 0, pole.length}, 1.0f);
    return 1;
  } catch (...) {
    return 1;
  }
}

std::int32_t IKHandlePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* handle) {
  if (!IKHandle_Record(handle)) return 0;
  return Kind_PrimitiveHitAt(view, context, handle, x, y);
}

// Candidates are judged by IKHandlePickInViewB, so this and the pick of a single handle agree on
// what counts as a hit.
std::int32_t IKHandlePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outHandle) {
  return Kind_PickNearest(
      kKindIKHandle, view, context, x, y, [&](Element* e) { return IKHandlePickInViewB(view, context, x, y, e); },
      outHandle);
}

// Only the handle's origin counts, unlike HitRect, which tests the sphere. An origin that cannot
// be projected into the window is not taken.
bool IKHandleRectTest(ViewRecord* view, const FWRect& rect, Element* handle) {
  if (!IKHandle_Record(handle) || !Pickable(handle)) return false;
  double at[3];
  WorldOrigin(handle, at);
  FWPoint p;
  return Kind_ProjectToWindow(view, at, &p) && rect.Contains(p);
}

KindPickRoutines& IKHandle_PickRoutines() {
  static KindPickFunctions table(kKindIKHandle, PickAll, PickOne, IKHandleRectTest);
  return table;
}

// The table is a function static, so the pointer handed over stays valid for as long as the
// program runs.
void IKHandlePrimitives_Install() {
  IKHandleSetPrimitiveMaker(MakePrimitive);
  Kind_SetPickRoutines(kKindIKHandle, &IKHandle_PickRoutines());
}
