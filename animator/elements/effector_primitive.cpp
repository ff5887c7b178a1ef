/*
 * Draws, picks and measures effectors in the interactive views. Each of the gizmo's drawing,
 * picking and measuring methods starts with RefreshParts, which makes the shapes of the current
 * subtype and sizes them from the element, and then chooses its parts by cachedSubtype. Skipping
 * that call would leave shapes of an earlier state or none. Point picks come in through the pick
 * table and are handed to the kind's shared picking routines, while rectangle picks project the
 * effector's own geometry and need no shapes. Exceptions end inside the gizmo's methods and count
 * as nothing to draw, hit or measure.
 */
#include "animator/elements/effector_primitive.h"

#include <cmath>
#include <limits>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/deformers/element_deformation.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/effector_mesh.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/pick_codes.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/elements/region_window_bounds.h"
#include "animator/plugin_host/bullet_session_services.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

using Atlas::Matrix4;

namespace {

// A R G B.
constexpr std::uint8_t kSelectedColour[4] = {255, 0, 255, 0};
// Regions, crosses and joints use these two colours; a bone brings its own pair from its record.
constexpr std::uint8_t kUnselectedColour[4] = {255, 0, 0, 255};

// Puts the members in the A R G B order of the two tables above, which is the order the shape
// drawing is given.
void Bytes(const Atlas::ColorARGB& c, std::uint8_t out[4]) {
  out[0] = c.alpha, out[1] = c.red, out[2] = c.green, out[3] = c.blue;
}

// The axes come out at unit length and right angles, so a part placed through this matrix keeps
// its size and round form when the effector is scaled or sheared.
Matrix4 Orthonormal(const Matrix4& m) {
  Matrix4 out;
  Atlas::MatrixOrthonormalize(m, out);
  return out;
}

// Every pick asks this, but the bounds ask only for visibility, so a locked effector still counts
// when the views are fitted.
bool Pickable(const Element* e) { return Element_IsVisible(e) && !Element_IsLocked(e); }


// The pick table's entries answer 16 bits, so this and the next function narrow the wider results.
std::int16_t PickAll(ViewRecord* view, DrawContext* context, double x, double y, Element** hit) {
  return std::int16_t(Effector_PickAt(view, context, x, y, hit));
}
std::int16_t PickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* effector) {
  return std::int16_t(Effector_HitTestAt(view, context, x, y, effector));
}
// The table's rectangle pick uses mode 1, so a joint or bone has to have both its ends inside.
bool InsideRect(ViewRecord* view, const FWRect& rect, Element* effector) { return Effector_InRect(view, rect, 1, effector); }

}  // namespace

std::int32_t EffectorPickCode(std::int32_t tool, std::uint32_t keySet, bool bone) {
  // The key set must be exactly 4, Control's bit. With Shift held as well it is 4 + 8 = 12 and the
  // code 32 stays; with Control alone a bone gets 50, while a joint still gets 32.
  const std::int32_t code = ElementPickCode(1, tool, keySet);
  // Control alone on a bone's rotation handle scales its volume instead.
  return keySet == 4 && code == 32 && bone ? 50 : code;
}

std::uint32_t EffectorHeldKeySet() { return ElementHeldKeySet(); }

EffectorPrimitive::EffectorPrimitive(Element* effector)
    : PathPrimitive(effector, true), cachedSubtype(Element_GetSubtype(effector)) {}

// Answers false without shape services, for an element that is no effector and for an unknown
// subtype. The callers that test the answer then stop, so they touch no part that was not shaped.
bool EffectorPrimitive::RefreshParts() {
  IconShapeServices* shapes = IconShapes::Get();
  EffectorElement* e = EffectorRecord(element);
  if (!shapes || !e) return false;
  const std::int16_t subtype = Element_GetSubtype(e);
  // The same member holds different shapes in different subtypes: first is a panel for a region, a
  // cross for a cross and a three-lobed marker for a joint or bone. All parts are therefore
  // dropped together on a change, or the old kind of shape would be reused.
  if (subtype != cachedSubtype) {
    for (auto* part : {&first, &globe, &spike, &boneVolume, &marker, &centre, &inner, &outer}) part->reset();
    cachedSubtype = subtype;
  }
  // A part can be empty after this, so the shaping below tests each pointer before using it.
  const auto make = [&](std::unique_ptr<IconShape>& part, IconShapeKind kind, std::int32_t mode) {
    IconShapeEnsure(part, [&] { return shapes->NewShape(kind, mode, 0); });
  };
  const double s = gEffectorIconSize;
  switch (subtype) {
    case kEffectorSubtypeRegion: {
      make(first, IconShapeKind::kPanel, 2003);
      make(marker, IconShapeKind::kSphere, 7);
      // The box is kept in the member because Volume reads it after its own refresh. It follows
      // the bent mesh when something deforms the effector.
      EffectorRegionInUse(e, &lastRegion);
      double centre[3], extent[3];
      RegionGetCenter(lastRegion, centre);
      RegionGetExtentVector(lastRegion, extent);
      if (first) first->SetBox(extent[0], extent[1], extent[2], centre);
      HierarchyLink link;
      Element_GetBaseFrame(e, &link);
      double offset[3];
      LinkGetLinkOffset(&link, offset);
      // The link point where the effector's own deformers carry it.
      DeformPlacement(e, offset, nullptr);
      if (marker) marker->SetSphere(offset, 2.0);
      break;
    }
    case kEffectorSubtypeCross:
      // Only the cross itself is drawn. The globe of radius s / 2 stands in for it in picks and
      // bounds, so with an icon size of 10 a click within 5 units of the centre counts.
      make(first, IconShapeKind::kCross, 2003);
      make(globe, IconShapeKind::kGlobe, 2003);
      if (first) first->SetSize(float(s));
      break;
    case kEffectorSubtypeJoint: {
      make(first, IconShapeKind::kTriLobe, 2000);
      make(globe, IconShapeKind::kGlobe, 2002);
      make(spike, IconShapeKind::kSpike, 2002);
      // A joint's spike runs straight to its stored end, so it is drawn with the plain matrix. A
      // bone's runs along z and needs BoneMatrix to turn it.
      const double* v = e->kindData.directionVector;
      if (spike) spike->SetSpike({v[0], v[1], v[2]}, s, s / 2);
      break;
    }
    case kEffectorSubtypeBone:
      make(first, IconShapeKind::kTriLobe, 2000);
      make(globe, IconShapeKind::kGlobe, 2002);
      make(spike, IconShapeKind::kSpike, 2003);
      make(boneVolume, IconShapeKind::kVolume, 2003);
      make(inner, IconShapeKind::kVolume, 2002);
      make(outer, IconShapeKind::kVolume, 2002);
      // The two values are read from their channels on every refresh, so the falloff tubes follow
      // a change without being made again.
      ShapeBone(Element_CurrentChannelValue(e, 2040), Element_CurrentChannelValue(e, 2050));
      break;
    default: return false;
  }
  // A region has neither centre nor globe. The cross is left out of the radius on the next line
  // but one because SetSize has already shaped it.
  if (subtype != kEffectorSubtypeRegion) {
    make(centre, IconShapeKind::kPoint, 2003);
    if (subtype != kEffectorSubtypeCross && first) first->SetRadius(s / 2);
    if (globe) globe->SetRadius(s / 2);
  }
  return true;
}

// All the bone's parts are laid along the local z axis from the origin to the bone's length. They
// point the right way only when used with BoneMatrix.
void EffectorPrimitive::ShapeBone(double radius2040, double radius2050) {
  const double s = gEffectorIconSize, length = EffectorLength(element);
  if (spike) spike->SetSpike({0, 0, length}, s, s / 2);
  if (boneVolume) boneVolume->SetTube(s / 2, length);
  if (inner) inner->SetTube(radius2040, length);
  if (outer) outer->SetTube(radius2050, length);
}

// The effector's orientation is the first factor and the view's matrix the second. Drawing,
// picking and bounds all have to use this same product, or the bone would be hit somewhere other
// than where it is seen.
Matrix4 EffectorPrimitive::BoneMatrix(const Matrix4& matrix) const {
  Matrix4 offset, out;
  Element_GetOrientationMatrix(element, &offset);
  Atlas::MatrixMultiply(offset, matrix, out);
  return out;
}

// Drawing and picking both ask here, so the shape that takes the click is the one on the screen.
IconShape* EffectorPrimitive::BoneBody() const {
  return (element->kindData.optionWord & kBoneDrawnAsVolume) ? boneVolume.get() : spike.get();
}

// False comes only from a shape that failed to draw. A hidden region, missing shapes or an
// exception answer true, so the caller does not take them for a failed drawing.
bool EffectorPrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool selected) {
  try {
    if (!RefreshParts()) return true;
    EffectorElement* e = EffectorRecord(element);
    IconShapeServices* shapes = IconShapes::Get();
    const std::uint8_t* colour = selected ? kSelectedColour : kUnselectedColour;
    switch (cachedSubtype) {
      case kEffectorSubtypeRegion:
        // This switch hides regions and crosses only; joints and bones are drawn without asking
        // it.
        if (!e->showRegion) return true;
        if (!IconShapeDraw(first.get(), view, context, matrix, colour)) return false;
        return !selected || IconShapeDraw(marker.get(), view, context, Orthonormal(matrix), colour);
      case kEffectorSubtypeCross: {
        if (!e->showRegion) return true;
        IconLineWidthScope width(shapes, context, float(gEffectorLineWidth));
        return IconShapeDraw(first.get(), view, context, matrix, colour);
      }
      case kEffectorSubtypeJoint: {
        IconLineWidthScope width(shapes, context, float(gEffectorLineWidth));
        // The marker is freed of scale to stay round, but the spike keeps the full matrix, because
        // its tip has to land on the joint's scaled end.
        return IconShapeDraw(first.get(), view, context, Orthonormal(matrix), colour) &&
               IconShapeDraw(spike.get(), view, context, matrix, colour);
      }
      case kEffectorSubtypeBone: {
        IconLineWidthScope width(shapes, context, float(gEffectorLineWidth));
        const Matrix4 bone = BoneMatrix(matrix);
        std::uint8_t own[4];
        Bytes(selected ? e->boneSelectedColor : e->boneColor, own);
        if (!IconShapeDraw(first.get(), view, context, bone, own)) return false;
        if (!IconShapeDraw(BoneBody(), view, context, bone, own)) return false;
        BulletSessionServices* session = BulletSession::Get();
        const bool inSession = session && session->BulletSessionHasElement(e);
        // An effector in the running session shows its falloff volumes even when it is not
        // selected. Outside a session both the falloff option and the selection are needed.
        if (!inSession && !((e->kindData.optionWord & kBoneFalloffOn) && selected)) return true;
        return IconShapeDraw(inner.get(), view, context, bone, own) &&
               IconShapeDraw(outer.get(), view, context, bone, own);
      }
      default: return true;
    }
  } catch (...) {
    return true;
  }
}

// Answers 0 for a miss, and otherwise a part code for the drag. The matrices match those of Draw
// part by part, so that a click agrees with the picture.
int32_t EffectorPrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                   const FWPoint& point) {
  try {
    if (!RefreshParts() || !Pickable(element)) return 0;
    bool hit = false;
    switch (cachedSubtype) {
      case kEffectorSubtypeRegion:
        hit = IconShapeHits(marker.get(), view, context, Orthonormal(matrix), point) ||
              IconShapeHits(first.get(), view, context, matrix, point);
        break;
      case kEffectorSubtypeCross:
        hit = IconShapeHits(globe.get(), view, context, matrix, point) ||
              IconShapeHits(centre.get(), view, context, matrix, point);
        break;
      case kEffectorSubtypeJoint:
        hit = IconShapeHits(globe.get(), view, context, Orthonormal(matrix), point) ||
              IconShapeHits(centre.get(), view, context, matrix, point) ||
              IconShapeHits(spike.get(), view, context, matrix, point);
        break;
      case kEffectorSubtypeBone: {
        const Matrix4 bone = BoneMatrix(matrix);
        hit = IconShapeHits(globe.get(), view, context, bone, point) ||
              IconShapeHits(centre.get(), view, context, bone, point) ||
              IconShapeHits(BoneBody(), view, context, bone, point);
        break;
      }
      default: break;
    }
    if (!hit) return 0;
    // Which part was hit does not matter to the code: it comes from the current tool, the held
    // keys and whether this is a bone. Without menu services the tool counts as 0.
    MenuStateServices* menu = MenuState::Get();
    return EffectorPickCode(menu ? menu->Manipulator_CurrentTool() : 0, EffectorHeldKeySet(),
                            cachedSubtype == kEffectorSubtypeBone);
  } catch (...) {
    return 0;
  }
}

// The parts are tried in the order of HitTest, so the depth belongs to the part that made the hit.
// A miss gives 0.
double EffectorPrimitive::PickDepth(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                    const FWPoint& point) {
  try {
    if (!RefreshParts() || !Pickable(element)) return 0;
    // The depth of the first part the point lies on, as the hit test tries them.
    const auto depth = [&](IconShape* shape, const Matrix4& m) {
      return IconShapeHits(shape, view, context, m, point) ? shape->PickDepth(view, context, m, point) : 0.0;
    };
    double d = 0;
    switch (cachedSubtype) {
      case kEffectorSubtypeRegion:
        if (IconShapeHits(marker.get(), view, context, Orthonormal(matrix), point))
          d = marker->PickDepth(view, context, Orthonormal(matrix), point);
        else
          d = depth(first.get(), matrix);
        break;
      case kEffectorSubtypeCross:
        d = depth(globe.get(), matrix);
        // A depth of 0 is read as a miss of the globe, and the centre is asked next.
        if (d == 0) d = depth(centre.get(), matrix);
        break;
      case kEffectorSubtypeJoint:
        // The hit is asked for separately from the depth, so a globe that is hit at a depth of
        // exactly 0 still ends the search here.
        if (IconShapeHits(globe.get(), view, context, Orthonormal(matrix), point))
          d = globe->PickDepth(view, context, Orthonormal(matrix), point);
        else if (IconShapeHits(centre.get(), view, context, matrix, point))
          d = centre->PickDepth(view, context, matrix, point);
        else
          d = depth(spike.get(), matrix);
        break;
      case kEffectorSubtypeBone: {
        const Matrix4 bone = BoneMatrix(matrix);
        if (IconShapeHits(globe.get(), view, context, bone, point))
          d = globe->PickDepth(view, context, bone, point);
        else if (IconShapeHits(centre.get(), view, context, bone, point))
          d = centre->PickDepth(view, context, bone, point);
        else
          d = depth(BoneBody(), bone);
        break;
      }
      default: break;
    }
    return d;
  } catch (...) {
    return 0;
  }
}

// A region has to lie inside with its whole box; its link point marker is not asked. A cross is
// judged by its globe alone.
int32_t EffectorPrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                   const FWRect& rect) {
  try {
    if (!RefreshParts() || !Pickable(element)) return 0;
    switch (cachedSubtype) {
      case kEffectorSubtypeRegion: return IconShapeInside(first.get(), view, context, matrix, rect) ? 1 : 0;
      case kEffectorSubtypeCross: return IconShapeInside(globe.get(), view, context, matrix, rect) ? 1 : 0;
      case kEffectorSubtypeJoint:
        // The globe stands for the near end and the spike for the rest, so a rectangle around one
        // end only does not take the joint. Bones follow the same rule.
        return IconShapeInside(globe.get(), view, context, Orthonormal(matrix), rect) &&
                       IconShapeInside(spike.get(), view, context, matrix, rect)
                   ? 1
                   : 0;
      case kEffectorSubtypeBone: {
        const Matrix4 bone = BoneMatrix(matrix);
        return IconShapeInside(globe.get(), view, context, bone, rect) &&
                       IconShapeInside(BoneBody(), view, context, bone, rect)
                   ? 1
                   : 0;
      }
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}

// Answers 1 when the effector has added to the bounds and 0 when they are left as they were.
int32_t EffectorPrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                            Atlas::Extent* bounds) {
  try {
    if (!RefreshParts() || !Element_IsVisible(element)) return 0;
    switch (cachedSubtype) {
      case kEffectorSubtypeRegion: IconShapeAddBounds(first.get(), view, context, matrix, bounds); return 1;
      case kEffectorSubtypeCross: IconShapeAddBounds(globe.get(), view, context, matrix, bounds); return 1;
      case kEffectorSubtypeJoint:
        // A lone joint counts, so that fitting the views frames it.
        IconShapeAddBounds(first.get(), view, context, Orthonormal(matrix), bounds);
        IconShapeAddBounds(spike.get(), view, context, matrix, bounds);
        return 1;
      case kEffectorSubtypeBone: {
        const Matrix4 bone = BoneMatrix(matrix);
        IconShapeAddBounds(first.get(), view, context, bone, bounds);
        // The spike stands for the body here even when the bone is drawn as a volume; both run the
        // full length of the bone.
        IconShapeAddBounds(spike.get(), view, context, bone, bounds);
        // The falloff widens the bounds by the option alone, whether or not the bone is selected.
        if (element->kindData.optionWord & kBoneFalloffOn)
          IconShapeAddBounds(outer.get(), view, context, bone, bounds);
        return 1;
      }
      default: return 0;
    }
  } catch (...) {
    return 0;
  }
}

// The refresh comes first because it sets both cachedSubtype and lastRegion. The sign is that of
// the product: extents of 2, 3 and -4 give -24, but with two negative ones, 2, -3 and -4, the
// result is 24 again.
double EffectorPrimitive::Volume(const Matrix4& matrix) {
  try {
    RefreshParts();
    if (cachedSubtype != kEffectorSubtypeRegion) return 0;
    RegionBox box;
    RegionTransformCopy(lastRegion, &box, matrix);
    double e[3];
    RegionGetExtentVector(box, e);
    return e[0] * e[1] * e[2];
  } catch (...) {
    return 0;
  }
}

// ---------------------------------------------------------------------------
// The kind's pick entries

std::int32_t Effector_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* effector) {
  // Another kind of element, or one without an effector record, is simply a miss.
  if (!EffectorRecord(effector)) return 0;
  return Kind_PrimitiveHitAt(view, context, effector, x, y);
}

// Runs the single hit test over the kind's elements and reports the nearest one hit through
// outEffector.
std::int32_t Effector_PickAt(ViewRecord* view, DrawContext* context, double x, double y, Element** outEffector) {
  return Kind_PickNearest(
      kKindEffector, view, context, x, y, [&](Element* e) { return Effector_HitTestAt(view, context, x, y, e); },
      outEffector);
}

// The modes matter to regions, joints and bones; a cross has one point and ignores them. Any mode
// other than 0 and 1 takes no joint or bone.
bool Effector_InRect(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* effector) {
  const EffectorElement* e = EffectorRecord(effector);
  if (!e || !Pickable(e)) return false;
  Matrix4 world;
  Element_GetWorldMatrix(effector, &world);
  // The coordinates are passed by value, so the transform in place changes only copies and the
  // caller's local point survives. False means the point has no place in the window.
  const auto projected = [&](double x, double y, double z, FWPoint* out) {
    Atlas::TransformPointInPlace(x, y, z, world);
    const double p[3] = {x, y, z};
    return Kind_ProjectToWindow(view, p, out);
  };
  switch (Element_GetSubtype(e)) {
    case kEffectorSubtypeRegion: {
      RegionBox r;
      EffectorRegionInUse(effector, &r);
      return RegionInWindowRect(view, world, r, rect, mode);
    }
    case kEffectorSubtypeCross: {
      FWPoint p;
      return projected(0, 0, 0, &p) && rect.Contains(p);
    }
    case kEffectorSubtypeJoint:
    case kEffectorSubtypeBone: {
      double end[3] = {e->kindData.directionVector[0], e->kindData.directionVector[1],
                       e->kindData.directionVector[2]};
      // The stored direction serves a joint as it is; for a bone it is replaced by the computed
      // tip.
      if (Element_GetSubtype(e) == kEffectorSubtypeBone) EffectorBoneTip(e, end);
      FWPoint a, b;
      // Both ends must project before the mode is looked at, so one end without a window position
      // rules the effector out even in mode 0. When both project and only the first is inside,
      // mode 0 takes the effector and mode 1 does not.
      if (!projected(0, 0, 0, &a) || !projected(end[0], end[1], end[2], &b)) return false;
      if (mode == 0) return rect.Contains(a) || rect.Contains(b);
      if (mode == 1) return rect.Contains(a) && rect.Contains(b);
      return false;
    }
    default: return false;
  }
}

KindPickRoutines& Effector_PickRoutines() {
  // Built on the first call and kept for the whole run, so the reference may be held.
  static KindPickFunctions table(kKindEffector, PickAll, PickOne, InsideRect);
  return table;
}
