/*
 * Builds, draws, picks and measures the viewport icon of a light from shapes handed out by
 * IconShapeServices. Refresh is the hub: it drops the shapes when the light's type has changed,
 * then runs the builder for the current type, which fills body and the numbered parts slots from
 * channel values and gLightIconSizes. Draw, HitTest, HitRect and AccumulateBounds call it first
 * and then use those slots, so a slot means whatever the last builder put there. Settings are read
 * through attribute groups, whose source may be an element other than the light. The free
 * functions hold the shared icon sizes and the range and frustum rules.
 */
#include "animator/elements/light_primitive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/display/drawing/view_record.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/elements/records/light_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/matrix.h"

using Atlas::Matrix4;

namespace {

// Pi/180 in single precision, so 180 degrees comes out slightly below pi and the tangents computed
// here differ minutely from full double precision.
constexpr double kDegreesToRadians = 0.01745329238474369;
// Colours are stored alpha, red, green, blue: 255, 255, 255, 0 is opaque yellow. LightColour keeps
// the same order, which is why it treats element 0 as the opacity.
constexpr std::uint8_t kYellow[4] = {255, 255, 255, 0};
constexpr std::uint8_t kMagenta[4] = {255, 255, 0, 255};
constexpr std::uint8_t kBlue[4] = {255, 0, 0, 255};

const LightElement* L(const Element* e) { return Light_Record(e); }
bool Flag(const Element* e, int flag) { return LightGetFlag(e, flag); }
// The shapes read their channels at a fixed time argument of 0; no caller here passes another one.
double At0(const Element* e, std::int32_t id) { return LightValueAt(e, id, 0.0); }

// The element returned need not be the light itself. Draw, for instance, reads kLightGlowOn from
// the source of group 8 but kLightShowGlow from the light, so the effect's state and its display
// are switched separately.
Element* Group(const Element* light, std::int32_t group) { return LightGetAttributeSource(light, group); }

// Groups 6 (flare), 7 (fog) and 8 (glow) come from the light itself for
// types that do not have them.
Element* EffectGroup(const Element* light, std::int32_t group) {
  // Group 6 is looked up for types 2, 3 and 5, groups 7 and 8 for types 3, 5 and 6. A light of
  // type 2 thus takes its flare radius from the group's source but its fog and glow radii from its
  // own channels.
  const std::int16_t type = LightGetType(light);
  const bool supported = group == 6 ? (type == 2 || type == 3 || type == 5) : (type == 3 || type == 5 || type == 6);
  return supported ? Group(light, group) : const_cast<Element*>(light);
}

// Without shadow map support the light acts as its own source, so the cone angle (2010), map size
// (4010, 4020) and 4100 are then read from its own channels.
Element* ShadowSource(const Element* light) {
  return LightSupportsShadowMaps(light) ? Group(light, 5) : const_cast<Element*>(light);
}

// Shadows must be on and the shadow type must be 0; other shadow types do not count as a map here.
bool HasShadowMap(const Element* s) { return Flag(s, kLightShadowsOn) && LightGetShadowType(s) == 0; }

// The triple from Element_GetRotation is used as the target point, and the result is its straight
// distance from the position. Builders use it as the length of the pointer, line and cones; it is
// 0 when both points coincide.
double TargetDistance(Element* light) {
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(light, nullptr, p);
  Element_GetRotation(light, nullptr, t);
  return std::sqrt((t[0] - p[0]) * (t[0] - p[0]) + (t[1] - p[1]) * (t[1] - p[1]) + (t[2] - p[2]) * (t[2] - p[2]));
}

// Starts from opaque white, which stays when the source of group 3 has no channel 2050.
void LightColour(const Element* light, std::uint8_t out[4]) {
  out[0] = out[1] = out[2] = out[3] = 255;
  if (Channel* c = Channel_FindById(Element_GetChannels(Group(light, 3)), 2050)) {
    ChannelTiming request;
    ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, 0.0, 0);
    Channel_Evaluate(c, &request, ValueTypeOpaqueColour, out);
  }
  // Whatever the channel wrote as opacity is overwritten, so the icon cannot become transparent
  // through the light's colour.
  out[0] = 255;
}

// Looked up once per Draw and shared by the shapes drawn in that call.
struct Colours {
  std::uint8_t light[4], guide[4], shadowSource[4];
};

Colours ColoursOf(IconShapeServices& shapes, const Element* light) {
  Colours c{};
  LightColour(light, c.light);
  shapes.GuideColour(c.guide);
  shapes.DisplayColour(IconColour::kShadowSource, c.shadowSource);
  return c;
}

// The frustum of the shadow source's cone over the target distance.
void ShapeFrustum(IconShape* pyramid, const Element* s, double d) {
  if (!pyramid) return;
  const double a = At0(s, 2010);
  // At least 1 on each side, so an empty or zero map size cannot divide by zero in the ratios
  // below.
  const double w = std::max(1.0, At0(s, 4010)), h = std::max(1.0, At0(s, 4020));
  const double t = std::tan(a / 2 * kDegreesToRadians) * d;
  // The cone angle spans the longer side of the map and the shorter one is scaled down. With an
  // angle of 90, d = 100 and a map of w = 1024, h = 512, t is 100 and the call is SetPyramid(100,
  // 100, 200).
  if (w < h)
    pyramid->SetPyramid(d, 2 * t, 2 * t * w / h);
  else
    pyramid->SetPyramid(d, 2 * t * h / w, 2 * t);
}

// A cone angle as drawn: never exactly 180, at most 359.9; its length is
// negative past 180.
void ConeShape(double angle, double d, double* length, double* radius) {
  *length = angle <= 180 ? d : -d;
  // The tangent blows up at 90 degrees, so angles within 0.1 of 180 are pushed to the nearer side:
  // 179.95 and 180 become 179.9, 180.05 becomes 180.1. The length was chosen from the unclamped
  // angle, so exactly 180 still gets a positive length.
  if (angle > 179.9 && angle <= 180)
    angle = 179.9;
  else if (angle >= 180 && angle < 180.1)
    angle = 180.1;
  // Past 180 the half angle exceeds 90 and the tangent is negative, so the radius turns negative
  // along with the length. At 270 and d = 100 the length is -100 and the radius about -100.
  if (angle > 359.9) angle = 359.9;
  *radius = std::tan(angle / 2 * kDegreesToRadians) * d;
}

// The body of a radial light stands at the light's position, unturned.
Matrix4 PositionOnly(const Matrix4& matrix) {
  // Only the translation row is copied; the unturned result counts on a new Matrix4 starting out
  // as identity.
  Matrix4 m;
  for (int i = 0; i < 3; ++i) m.m[3][i] = matrix.m[3][i];
  return m;
}

// The infinite light's body faces the viewer.
Matrix4 Facing(const ViewRecord* view, const Matrix4& matrix) {
  // Without a view there is nothing to face, so the body is merely placed.
  if (!view) return PositionOnly(matrix);
  Matrix4 rotation, m;
  Atlas::MatrixRotationPart(view->viewMatrix, rotation);
  // The transpose of a pure rotation is its inverse. Placing the body with it cancels the view's
  // own turn, leaving the body square to the screen. Translation, last column and corner are set
  // afterwards because the transpose supplies only the rotation.
  Atlas::MatrixTranspose(rotation, m);
  for (int i = 0; i < 3; ++i) m.m[3][i] = matrix.m[3][i];
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  m.m[3][3] = 1;
  return m;
}

// Needs the range switched on at its source, the display flag on the light, and a range above 0,
// so an empty range draws nothing. The cast is there because LightRangeValue takes a non-const
// element.
bool ShowsRange(const Element* light, const Element* range) {
  return Flag(range, kLightRangeOn) && Flag(light, kLightShowRange) && LightRangeValue(const_cast<Element*>(range)) > 0;
}

// Pairs a parts slot with its radius, so builders can make and size a run of slots in one loop,
// each with the shape kind that suits its light type.
struct SlotRadius {
  int slot;
  double radius;
};

// The radii of the range, flare, shape, fog and glow parts (slots 17-23).
std::array<SlotRadius, 7> RangeAndEffectRadii(const Element* light) {
  const Element* g4 = Group(light, 4);
  const Element* fog = EffectGroup(light, 7);
  const Element* glow = EffectGroup(light, 8);
  return {{{kLightPartRange, LightRangeValue(Group(light, 2))},
           {kLightPartFlareRadius, At0(EffectGroup(light, 6), 2250)},
           {kLightPartShapeRadius, At0(g4, 2260)},
           {kLightPartFogInner, At0(fog, 2130)},
           {kLightPartFogOuter, At0(fog, 2140)},
           {kLightPartGlowInner, At0(glow, 2080)},
           {kLightPartGlowOuter, At0(glow, 2090)}}};
}

// A miss stays 0 and is never turned into a hit by the tool or held keys. Without menu services
// the tool counts as 0.
std::int32_t AdjustedCode(std::int32_t code) {
  if (!code) return 0;
  MenuStateServices* menu = MenuState::Get();
  return CameraAdjustPickCode(code, menu ? menu->Manipulator_CurrentTool() : 0, CameraHeldKeySet());
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

void LightIconGetSizes(float* s0, float* s1, float* s2, float* s3) {
  // A null pointer skips that size, so callers can ask for just the ones they need.
  if (s0) *s0 = gLightIconSizes[0];
  if (s1) *s1 = gLightIconSizes[1];
  if (s2) *s2 = gLightIconSizes[2];
  if (s3) *s3 = gLightIconSizes[3];
}

// Existing icons are resized first and the shared sizes stored last. The Refresh inside ApplySizes
// therefore still builds with the old sizes, and ApplySizes then sets the new one on top; later
// builds read the stored values.
void LightIconSetSizes(float s0, float s1, float s2, float s3) {
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (auto* primitive = dynamic_cast<LightPrimitive*>(e->primitive)) primitive->ApplySizes(s0, s1, s2);
  // Of the four, the builders use the second: whole for a modeled body, a third of it for pointers
  // and cubes. The fourth is the line width in Draw.
  gLightIconSizes[0] = s0;
  gLightIconSizes[1] = s1;
  gLightIconSizes[2] = s2;
  gLightIconSizes[3] = s3;
}

// With 3 as the second size, modeled bodies get 3 and pointers and cubes get 1.
void LightIconResetSizes() { LightIconSetSizes(8.0f, 3.0f, 6.0f, 1.0f); }

void LightTransformToTarget(Element* light, const Matrix4& matrix, Matrix4* result) {
  const double d = TargetDistance(light);
  *result = matrix;
  // Moves the origin along the matrix's third row and keeps the orientation. With a distance of
  // 100, a third row of (0, 0, 1) and an origin of (5, 0, 0), the result sits at (5, 0, 100). A
  // scaled row scales the move too.
  for (int i = 0; i < 3; ++i) result->m[3][i] += d * matrix.m[2][i];
}

// The cone flag must be set on both the light and its shadow source. After that one reason is
// enough: projection maps, a shadow map, or photon settings that are on and use the shadow cone.
bool LightShowsFrustum(const Element* light, const Element* shadowSource, const Element* mapSource) {
  if (!Flag(light, kLightShowCone) || !Flag(shadowSource, kLightShowCone)) return false;
  if (LightHasProjectionMaps(mapSource) || HasShadowMap(shadowSource)) return true;
  const LightElement* photons = L(Group(light, 11));
  return photons && photons->photonMapSettings.IsOn() &&
         photons->photonMapSettings.TestFlag(PhotonMapSettings::kUseShadowCone);
}

// White remains when no shape services are installed. Draw passes the range's source, so that
// element's drop-off type picks the colour, not the light's own.
void LightRangeColor(const Element* light, std::uint8_t out[4]) {
  out[0] = out[1] = out[2] = out[3] = 255;
  if (IconShapeServices* shapes = IconShapes::Get()) {
    const LightElement* l = L(light);
    shapes->DisplayColour(l && l->dropoffType == 1 ? IconColour::kPhysicalRange : IconColour::kCutoffRange, out);
  }
}

// Drop-off type 1 has a distance of its own; the other types use channel 2020. Pass the source of
// group 2 to get the range that applies to a light.
double LightRangeValue(Element* light) {
  const LightElement* l = L(light);
  if (l && l->dropoffType == 1) return LightGetDropoffDistance(light, 0.0);
  return At0(light, 2020);
}

void LightAreaRangeUpdate(Element* light, IconShape* part) {
  const LightElement* l = L(light);
  if (!part || !l) return;
  const double r = LightRangeValue(Group(light, 2));
  // With a port set the part is a globe and takes only a radius. This test must agree with the one
  // BuildArea uses when choosing the shape kind.
  if (l->portSet) {
    part->SetRadius(r);
    return;
  }
  const double centre[3] = {0, 0, 0};
  // The range is measured from the edges of the rectangle, not its centre: a range of 100 on a 40
  // by 20 light gives half sizes of 120, 110 and 100.
  const double half[3] = {r + At0(light, 5040) / 2, r + At0(light, 5050) / 2, r};
  part->SetEllipsoid(centre, half, At0(light, 5070) != 0);
}

// ---------------------------------------------------------------------------
// Building the shapes

LightPrimitive::LightPrimitive(Element* light) : ElementPrimitive(light), builtType(LightGetType(light)) {}

// Returns false when there is nothing to show: no shape services, no position, or a type without a
// builder. Callers must then leave body and parts alone, since they may be empty.
bool LightPrimitive::Refresh() {
  const std::int16_t type = LightGetType(element);
  // The same slot holds different kinds for different types: the range is a globe on a radial
  // light, a dome on a spot and a volume on a tube. Old shapes must go before a builder runs, or
  // it would size a shape of the wrong kind. This happens even if the checks below then fail.
  if (type != builtType) {
    body.reset();
    for (auto& part : parts) part.reset();
    builtType = type;
  }
  IconShapeServices* shapes = IconShapes::Get();
  if (!shapes || !LightHasPosition(element)) return false;
  switch (type) {
    case kLightInfinite: BuildInfinite(*shapes); break;
    case kLightRadial: BuildRadial(*shapes); break;
    case kLightSpot: BuildSpot(*shapes); break;
    case kLightTube: BuildTube(*shapes); break;
    case kLightArea: BuildArea(*shapes); break;
    default: return false;
  }
  return true;
}

// Only the second size matters here. Refresh comes first so that builtType and the shapes match
// the light's current type before the switch picks what to resize.
void LightPrimitive::ApplySizes(float, float s1, float) {
  Refresh();
  switch (builtType) {
    case kLightInfinite: case kLightRadial: case kLightSpot:
      if (body) body->SetSize(s1);
      break;
    case kLightTube: case kLightArea:
      for (int slot : {int(kLightPartCorner), int(kLightPartCorner) + 1})
        if (IconShape* cube = Part(slot)) cube->SetSize(s1 / 3);
      break;
    default: break;
  }
}

// Pointer and line share the target distance, so both have to be updated together when the target
// moves. The null checks cover services that return no shape.
void LightPrimitive::BuildPointerAndLine(IconShapeServices& shapes, double d, float size) {
  IconShapeEnsure(parts[kLightPartPointer], [&] { return shapes.NewPointer(7); });
  IconShapeEnsure(parts[kLightPartTargetLine], [&] { return shapes.NewLine(2003); });
  if (IconShape* p = Part(kLightPartPointer)) p->SetPointer(d, size);
  if (IconShape* t = Part(kLightPartTargetLine)) t->SetLength(d, 2);
}

void LightPrimitive::BuildRectangle(IconShapeServices& shapes, double width, double height, float cubeSize) {
  const double c = width / 2, e = height / 2;
  // Corners run top left, top right, bottom right, bottom left around the origin; a 10 by 4
  // rectangle starts at (-5, 2, 0). HitTest returns 250 plus this index, so reordering them
  // changes the pick codes.
  const double corners[4][3] = {{-c, e, 0}, {c, e, 0}, {c, -e, 0}, {-c, -e, 0}};
  // The first four pairs are the sides, the last two the diagonals. They fill slots 0 to 5, the
  // same range DrawRectangle walks.
  static constexpr int kEdges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 1}, {0, 2}};
  for (int i = 0; i < 6; ++i) {
    IconShapeEnsure(parts[std::size_t(i)], [&] { return shapes.NewShape(IconShapeKind::kSegment, 2003, 0); });
    if (IconShape* s = Part(i)) s->SetEnds(corners[kEdges[i][0]], corners[kEdges[i][1]]);
  }
  for (int i = 0; i < 4; ++i) {
    IconShapeEnsure(parts[std::size_t(kLightPartCorner + i)],
                    [&] { return shapes.NewShape(IconShapeKind::kCube, 7, 5); });
    if (IconShape* s = Part(kLightPartCorner + i)) s->SetCube(corners[i], cubeSize);
  }
}

void LightPrimitive::BuildInfinite(IconShapeServices& shapes) {
  const double d = TargetDistance(element);
  const float s1 = gLightIconSizes[1];
  IconShapeEnsure(body, [&] { return shapes.NewModeled("IconBody_InfiniteLight", 7, true); });
  if (body) body->SetSize(s1);
  BuildPointerAndLine(shapes, d, s1 / 3);
  IconShapeEnsure(parts[kLightPartFrustum], [&] { return shapes.NewPyramid(2003); });
  ShapeFrustum(Part(kLightPartFrustum), ShadowSource(element), d);
  // The photon beam's rectangle, built around the origin on each refresh whether shown or not.
  // Draw and HitTest move it to the target with LightTransformToTarget.
  BuildRectangle(shapes, At0(element, 5460), At0(element, 5470), s1 / 3);
}

void LightPrimitive::BuildRadial(IconShapeServices& shapes) {
  const double d = TargetDistance(element);
  const float s1 = gLightIconSizes[1];
  IconShapeEnsure(body, [&] { return shapes.NewModeled("IconBody_RadialLight", 7, true); });
  if (body) body->SetSize(s1);
  BuildPointerAndLine(shapes, d, s1 / 3);
  IconShapeEnsure(parts[kLightPartFrustum], [&] { return shapes.NewPyramid(2003); });
  const Element* s = ShadowSource(element);
  ShapeFrustum(Part(kLightPartFrustum), s, d);
  IconShapeEnsure(parts[kLightPartShadowSource], [&] { return shapes.NewShape(IconShapeKind::kSphere, 2002, 0); });
  // Channel 4100 of the shadow source enters as four times its value: 3 gives a sphere of diameter
  // 12.
  if (IconShape* sphere = Part(kLightPartShadowSource)) sphere->SetDiameter(4 * At0(s, 4100));
  // The source radius from group 4 leads, followed by the seven shared radii, since on a radial
  // light all of them are globes.
  std::vector<SlotRadius> radii = {{kLightPartSourceRadius, At0(Group(element, 4), 2170)}};
  for (const SlotRadius& r : RangeAndEffectRadii(element)) radii.push_back(r);
  for (const auto& [slot, radius] : radii) {
    auto& part = parts[std::size_t(slot)];
    IconShapeEnsure(part, [&] { return shapes.NewShape(IconShapeKind::kGlobe, 2002, 0); });
    if (part) part->SetRadius(radius);
  }
}

void LightPrimitive::BuildSpot(IconShapeServices& shapes) {
  const double d = TargetDistance(element);
  const float s1 = gLightIconSizes[1];
  IconShapeEnsure(body, [&] { return shapes.NewModeled("IconBody_SpotLight", 7, true); });
  if (body) body->SetSize(s1);
  BuildPointerAndLine(shapes, d, s1 / 3);
  const Element* s = ShadowSource(element);
  IconShapeEnsure(parts[kLightPartFrustum], [&] { return shapes.NewPyramid(2003); });
  ShapeFrustum(Part(kLightPartFrustum), s, d);
  const Element* g4 = Group(element, 4);
  const double outer = At0(g4, 2010);
  double inner = At0(g4, 2000);
  // In this mode the inner angle is stored as a distance from the outer one: an outer angle of 50
  // with a stored 10 gives an inner angle of 40.
  if (LightGetRangeMode(g4)) inner = outer - inner;
  double length = 0, radius = 0;
  IconShapeEnsure(parts[kLightPartConeBase], [&] { return shapes.NewShape(IconShapeKind::kDisk, 2002, 0); });
  IconShapeEnsure(parts[kLightPartCone], [&] { return shapes.NewShape(IconShapeKind::kTent, 2002, 0); });
  // length and radius are reused, so the inner cone must be handed to its disk before the outer
  // values overwrite them.
  ConeShape(inner, d, &length, &radius);
  if (IconShape* disk = Part(kLightPartConeBase)) disk->SetCone(length, radius);
  ConeShape(outer, d, &length, &radius);
  if (IconShape* cone = Part(kLightPartCone)) cone->SetCone(length, radius);
  IconShapeEnsure(parts[kLightPartSourceRadius], [&] { return shapes.NewShape(IconShapeKind::kGlobe, 2002, 0); });
  if (IconShape* globe = Part(kLightPartSourceRadius)) globe->SetRadius(At0(g4, 2170));
  IconShapeEnsure(parts[kLightPartShadowSource], [&] { return shapes.NewShape(IconShapeKind::kSphere, 2002, 0); });
  if (IconShape* sphere = Part(kLightPartShadowSource)) sphere->SetDiameter(4 * At0(s, 4100));
  // The domes open by half the shadow source's cone angle, so 60 there gives 30 for each of the
  // seven.
  const double halfAngle = At0(s, 2010) / 2;
  for (const auto& [slot, r] : RangeAndEffectRadii(element)) {
    auto& part = parts[std::size_t(slot)];
    IconShapeEnsure(part, [&] { return shapes.NewDome(2002, 2); });
    if (part) part->SetDome(r, halfAngle);
  }
}

void LightPrimitive::BuildTube(IconShapeServices& shapes) {
  const double d = TargetDistance(element);
  const float s1 = gLightIconSizes[1];
  IconShapeEnsure(body, [&] { return shapes.NewLine(2003); });
  if (body) body->SetLength(d, 2);
  // The cubes mark the start and the end of the tube along local z. HitTest reports them as 3 and
  // 4, the codes other types use for body and pointer.
  const double ends[2][3] = {{0, 0, 0}, {0, 0, d}};
  for (int i = 0; i < 2; ++i) {
    auto& cube = parts[std::size_t(kLightPartCorner + i)];
    IconShapeEnsure(cube, [&] { return shapes.NewShape(IconShapeKind::kCube, 7, 20); });
    if (cube) cube->SetCube(ends[i], s1 / 3);
  }
  std::vector<SlotRadius> radii = {{kLightPartSourceRadius, At0(Group(element, 4), 2170)}};
  for (const SlotRadius& r : RangeAndEffectRadii(element)) radii.push_back(r);
  for (const auto& [slot, r] : radii) {
    auto& part = parts[std::size_t(slot)];
    IconShapeEnsure(part, [&] { return shapes.NewShape(IconShapeKind::kVolume, 2002, 0); });
    if (part) part->SetTube(r, d);
  }
}

void LightPrimitive::BuildArea(IconShapeServices& shapes) {
  const LightElement* l = L(element);
  const double d = TargetDistance(element);
  const float s1 = gLightIconSizes[1];
  const double w = At0(element, 5040), h = At0(element, 5050), v = At0(element, 5410);
  // A port set turns the range and the volume into globes in place of the ellipsoid and the box.
  const bool port = l->portSet != nullptr;
  BuildRectangle(shapes, w, h, s1 / 3);
  const double origin[3] = {0, 0, 0};
  IconShapeEnsure(body, [&] { return shapes.NewShape(IconShapeKind::kCube, 7, 5); });
  if (body) body->SetCube(origin, s1 / 3);
  BuildPointerAndLine(shapes, d, s1 / 3);
  auto& range = parts[kLightPartRange];
  // Made anew on each refresh because the kind depends on the port set, which can change while the
  // light type stays the same; the type check in Refresh would not notice that.
  range = shapes.NewShape(port ? IconShapeKind::kGlobe : IconShapeKind::kEllipse, 2002, 0);
  LightAreaRangeUpdate(element, range.get());
  auto& volume = parts[kLightPartShadowSource];
  volume = shapes.NewShape(port ? IconShapeKind::kGlobe : IconShapeKind::kMapCube, 2002, 0);
  if (volume && port) {
    volume->SetRadius(v);
  } else if (volume) {
    // Centred at half the depth, so the box starts in the light's plane and reaches forward: a
    // depth of 30 puts the centre at z = 15 and spans 0 to 30.
    const double centre[3] = {0, 0, v / 2};
    volume->SetBox(w, h, v, centre);
  }
}

// Decides whether pointer and target line are drawn and can be picked on a radial light. Bounds
// and motion paths ask RadialShowsAimPath instead.
bool LightPrimitive::RadialShowsTarget() const { return LightUsesTarget(element); }

// True when something about the light has a direction: a shadow map, projection maps or geometry.
bool LightPrimitive::RadialShowsAimPath() const {
  return HasShadowMap(ShadowSource(element)) || LightHasProjectionMaps(Group(element, 9)) ||
         LightHasGeometry(element);
}

// ---------------------------------------------------------------------------
// Drawing

bool LightPrimitive::DrawRectangle(ViewRecord* view, DrawContext* context, const Matrix4& m,
                                   const std::uint8_t edges[4], const std::uint8_t corners[4]) {
  // Stops at the first shape that fails and passes the failure up, so Draw ends early too.
  for (int i = 0; i < 6; ++i)
    if (!IconShapeDraw(Part(i), view, context, m, edges)) return false;
  for (int i = 0; i < 4; ++i)
    if (!IconShapeDraw(Part(kLightPartCorner + i), view, context, m, corners)) return false;
  return true;
}

// False means a shape failed to draw; having nothing to draw counts as success. Body and pointer
// parts show at any time, while ranges, cones and effect radii appear only on a selected light.
bool LightPrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool selected) {
  IconShapeServices* shapes = IconShapes::Get();
  const LightElement* l = L(element);
  if (!l || !shapes || !Refresh()) return true;
  // A named object, so that the line width holds for the shapes drawn until this method returns.
  IconLineWidthScope width(shapes, context, gLightIconSizes[3]);
  const Colours c = ColoursOf(*shapes, element);
  const Element* s = ShadowSource(element);
  const Element* range = Group(element, 2);
  const Element* glow = EffectGroup(element, 8);
  const Element* fog = EffectGroup(element, 7);
  std::uint8_t rangeColour[4];
  LightRangeColor(range, rangeColour);
  auto draw = [&](int slot, const Matrix4& m, const std::uint8_t* colour) {
    return IconShapeDraw(Part(slot), view, context, m, colour);
  };
  // A part that is switched off yields true, which lets the calls below be chained with && without
  // ending the chain; only a real drawing failure does that.
  auto drawPair = [&](bool on, int a, int b) { return !on || (draw(a, matrix, c.guide) && draw(b, matrix, c.guide)); };
  auto drawIf = [&](bool on, int slot, const std::uint8_t* colour) { return !on || draw(slot, matrix, colour); };
  const bool glowShown = Flag(glow, kLightGlowOn) && Flag(element, kLightShowGlow);
  const bool fogShown = Flag(fog, kLightFogOn) && Flag(element, kLightShowFog);
  const bool rangeShown = ShowsRange(element, range);
  const bool sourceShown = Flag(element, kLightShowSourceRadius);
  switch (l->type) {
    case kLightInfinite: {
      // HitTest tests the same two conditions before offering these corners, so keep both in step
      // or invisible handles become pickable.
      if (selected && l->photonMapSettings.IsOn()) {
        Matrix4 beam;
        LightTransformToTarget(element, matrix, &beam);
        if (!DrawRectangle(view, context, beam, kBlue, c.light)) return false;
      }
      if (!IconShapeDraw(body.get(), view, context, Facing(view, matrix), c.light)) return false;
      if (!draw(kLightPartPointer, matrix, kYellow) || !draw(kLightPartTargetLine, matrix, kYellow)) return false;
      return !selected || drawIf(LightShowsFrustum(element, s, Group(element, 9)), kLightPartFrustum, c.guide);
    }
    case kLightRadial: {
      if (!IconShapeDraw(body.get(), view, context, PositionOnly(matrix), c.light)) return false;
      if (RadialShowsTarget() &&
          (!draw(kLightPartPointer, matrix, kYellow) || !draw(kLightPartTargetLine, matrix, kYellow)))
        return false;
      // Success without the extras, which are for the selected light only.
      if (!selected) return true;
      return drawIf(sourceShown, kLightPartSourceRadius, c.guide) &&
             drawIf(sourceShown && LightHasTracedShadows(s), kLightPartShadowSource, c.shadowSource) &&
             drawIf(rangeShown, kLightPartRange, rangeColour) &&
             drawIf(Flag(element, kLightShowFlareRadius), kLightPartFlareRadius, c.guide) &&
             drawIf(Flag(element, kLightShowShapeRadius), kLightPartShapeRadius, c.guide) &&
             drawPair(glowShown, kLightPartGlowInner, kLightPartGlowOuter) &&
             drawPair(fogShown, kLightPartFogInner, kLightPartFogOuter) &&
             drawIf(LightShowsFrustum(element, s, Group(element, 9)), kLightPartFrustum, c.guide);
    }
    case kLightSpot: {
      if (!IconShapeDraw(body.get(), view, context, matrix, c.light)) return false;
      if (!draw(kLightPartPointer, matrix, kYellow) || !draw(kLightPartTargetLine, matrix, kYellow)) return false;
      if (!selected) return true;
      return drawPair(Flag(element, kLightShowCone), kLightPartConeBase, kLightPartCone) &&
             drawIf(sourceShown, kLightPartSourceRadius, c.guide) &&
             drawIf(sourceShown && LightHasTracedShadows(s), kLightPartShadowSource, c.shadowSource) &&
             drawIf(rangeShown, kLightPartRange, rangeColour) &&
             drawIf(Flag(element, kLightShowShapeRadius), kLightPartShapeRadius, c.guide) &&
             drawIf(Flag(element, kLightShowFlareRadius), kLightPartFlareRadius, c.guide) &&
             drawPair(glowShown, kLightPartGlowInner, kLightPartGlowOuter) &&
             drawPair(fogShown, kLightPartFogInner, kLightPartFogOuter) &&
             drawIf(Flag(s, kLightShowCone) && HasShadowMap(s), kLightPartFrustum, c.guide);
    }
    case kLightTube: {
      if (!IconShapeDraw(body.get(), view, context, matrix, kYellow)) return false;
      if (!draw(kLightPartCorner, matrix, c.light) || !draw(kLightPartCorner + 1, matrix, c.light)) return false;
      if (!selected) return true;
      return drawPair(glowShown, kLightPartGlowInner, kLightPartGlowOuter) &&
             drawPair(fogShown, kLightPartFogInner, kLightPartFogOuter) &&
             drawIf(rangeShown, kLightPartRange, rangeColour) &&
             drawIf(Flag(element, kLightShowFlareRadius), kLightPartFlareRadius, c.guide) &&
             drawIf(Flag(element, kLightShowShapeRadius), kLightPartShapeRadius, c.guide) &&
             drawIf(sourceShown, kLightPartSourceRadius, c.guide);
    }
    case kLightArea: {
      const bool port = l->portSet != nullptr;
      // A port set has no rectangle of its own, so it is left out and the pointer and line turn
      // magenta to tell the two apart.
      if (!port && !DrawRectangle(view, context, matrix, kYellow, c.light)) return false;
      if (!IconShapeDraw(body.get(), view, context, matrix, c.light)) return false;
      const std::uint8_t* lineColour = port ? kMagenta : kYellow;
      if (!draw(kLightPartPointer, matrix, lineColour) || !draw(kLightPartTargetLine, matrix, lineColour))
        return false;
      if (!selected) return true;
      return drawIf(rangeShown, kLightPartRange, rangeColour) &&
             drawIf(At0(element, 5410) != 0, kLightPartShadowSource, kBlue);
    }
    default: return true;
  }
}

// ---------------------------------------------------------------------------
// Picking and bounds

int32_t LightPrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  // The order of tests is the priority where shapes overlap. Codes are 3 for the body, 4 for the
  // pointer, 2 for the target line, 250 to 253 for rectangle corners and 0 for a miss.
  if (!Refresh() || !Hittable()) return 0;
  const LightElement* l = L(element);
  auto hits = [&](IconShape* shape, const Matrix4& m) { return IconShapeHits(shape, view, context, m, point); };
  auto corner = [&](const Matrix4& m) -> std::int32_t {
    for (int i = 0; i < 4; ++i)
      if (hits(Part(kLightPartCorner + i), m)) return 250 + i;
    return 0;
  };
  std::int32_t code = 0;
  switch (l->type) {
    case kLightInfinite: {
      if (Element_IsSelected(element) && l->photonMapSettings.IsOn()) {
        Matrix4 beam;
        LightTransformToTarget(element, matrix, &beam);
        // Corner codes return at once and skip AdjustedCode, so neither the current tool nor held
        // keys change them.
        if (const std::int32_t c = corner(beam)) return c;
      }
      if (hits(body.get(), Facing(view, matrix))) code = 3;
      else if (hits(Part(kLightPartPointer), matrix)) code = 4;
      else if (hits(Part(kLightPartTargetLine), matrix)) code = 2;
      break;
    }
    case kLightRadial:
      // With no target shown there is only the body to grab, and it gives 2 instead of 3.
      if (!RadialShowsTarget()) {
        code = hits(body.get(), PositionOnly(matrix)) ? 2 : 0;
        break;
      }
      if (hits(body.get(), PositionOnly(matrix))) code = 3;
      else if (hits(Part(kLightPartPointer), matrix)) code = 4;
      else if (hits(Part(kLightPartTargetLine), matrix)) code = 2;
      break;
    case kLightSpot:
      if (hits(body.get(), matrix)) code = 3;
      else if (hits(Part(kLightPartPointer), matrix)) code = 4;
      else if (hits(Part(kLightPartTargetLine), matrix)) code = 2;
      break;
    case kLightTube:
      if (hits(Part(kLightPartCorner), matrix)) code = 3;
      else if (hits(Part(kLightPartCorner + 1), matrix)) code = 4;
      else if (hits(body.get(), matrix)) code = 2;
      break;
    case kLightArea:
      // The corners come first because they are the resize points on the outline; next the pointer
      // is tried before the body, unlike on the other types.
      if (const std::int32_t c = corner(matrix)) return c;
      if (hits(Part(kLightPartPointer), matrix)) code = 4;
      else if (hits(body.get(), matrix)) code = 3;
      else if (hits(Part(kLightPartTargetLine), matrix)) code = 2;
      break;
    default: break;
  }
  return AdjustedCode(code);
}

// Answers 1 or 0, not a part code. Types with a pointer or two end cubes need both ends inside the
// rectangle, and the target line is not tested.
int32_t LightPrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWRect& rect) {
  if (!Refresh() || !Hittable()) return 0;
  auto inside = [&](IconShape* shape, const Matrix4& m) { return IconShapeInside(shape, view, context, m, rect); };
  bool in = false;
  switch (builtType) {
    case kLightInfinite:
      in = inside(body.get(), Facing(view, matrix)) && inside(Part(kLightPartPointer), matrix);
      break;
    case kLightRadial:
      in = inside(body.get(), PositionOnly(matrix)) &&
           (!RadialShowsTarget() || inside(Part(kLightPartPointer), matrix));
      break;
    case kLightSpot: in = inside(body.get(), matrix) && inside(Part(kLightPartPointer), matrix); break;
    case kLightTube:
      in = inside(Part(kLightPartCorner), matrix) && inside(Part(kLightPartCorner + 1), matrix);
      break;
    case kLightArea:
      // One corner inside is enough for an area light; the loop ends at the first.
      for (int i = 0; i < 4 && !in; ++i) in = inside(Part(kLightPartCorner + i), matrix);
      break;
    default: break;
  }
  return in ? 1 : 0;
}

int32_t LightPrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                         Atlas::Extent* bounds) {
  // A hidden or unbuildable light adds nothing, yet the result is still 1, so the caller's extent
  // stays as it was.
  if (!Refresh() || !Element_IsVisible(element)) return 1;
  const Element* s = ShadowSource(element);
  const Element* maps = Group(element, 9);
  auto add = [&](IconShape* shape, const Matrix4& m) { IconShapeAddBounds(shape, view, context, m, bounds); };
  auto addIf = [&](bool on, int slot) {
    if (on) add(Part(slot), matrix);
  };
  const bool rangeShown = Flag(element, kLightShowRange) && Flag(Group(element, 2), kLightRangeOn);
  const bool glowShown = Flag(element, kLightShowGlow) && Flag(EffectGroup(element, 8), kLightGlowOn);
  const bool fogShown = Flag(element, kLightShowFog) && Flag(EffectGroup(element, 7), kLightFogOn);
  const bool sourceShown = Flag(element, kLightShowSourceRadius);
  switch (builtType) {
    case kLightInfinite:
      add(body.get(), Facing(view, matrix));
      add(Part(kLightPartPointer), matrix);
      addIf((Flag(element, kLightShowCone) && HasShadowMap(s)) ||
                (LightHasProjectionMaps(maps) && Flag(s, kLightShowCone)),
            kLightPartFrustum);
      break;
    case kLightRadial:
      // The radii globes of a radial light do not widen its bounds; only the body counts, plus the
      // pointer when the light has a direction.
      if (RadialShowsAimPath()) {
        add(body.get(), matrix);
        add(Part(kLightPartPointer), matrix);
      } else {
        add(body.get(), PositionOnly(matrix));
      }
      break;
    case kLightSpot:
      add(body.get(), matrix);
      add(Part(kLightPartPointer), matrix);
      addIf(Flag(element, kLightShowCone), kLightPartCone);
      addIf(Flag(element, kLightShowCone), kLightPartConeBase);
      addIf(sourceShown, kLightPartSourceRadius);
      addIf(sourceShown, kLightPartShadowSource);
      addIf(rangeShown, kLightPartRange);
      addIf(Flag(element, kLightShowShapeRadius), kLightPartShapeRadius);
      addIf(Flag(element, kLightShowFlareRadius), kLightPartFlareRadius);
      // Only the outer glow and fog shapes are added here; the inner ones are left out of the
      // bounds.
      addIf(glowShown, kLightPartGlowOuter);
      addIf(fogShown, kLightPartFogOuter);
      addIf(Flag(s, kLightShowCone) && HasShadowMap(s), kLightPartFrustum);
      break;
    case kLightTube:
      add(body.get(), matrix);
      add(Part(kLightPartCorner), matrix);
      add(Part(kLightPartCorner + 1), matrix);
      addIf(glowShown, kLightPartGlowOuter);
      addIf(fogShown, kLightPartFogOuter);
      addIf(rangeShown, kLightPartRange);
      addIf(Flag(element, kLightShowFlareRadius), kLightPartFlareRadius);
      addIf(Flag(element, kLightShowShapeRadius), kLightPartShapeRadius);
      addIf(sourceShown, kLightPartSourceRadius);
      break;
    case kLightArea:
      add(body.get(), matrix);
      add(Part(kLightPartPointer), matrix);
      for (int i = 0; i < 4; ++i) add(Part(kLightPartCorner + i), matrix);
      LightAreaRangeUpdate(element, Part(kLightPartRange));
      break;
    default: break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Motion paths: the target path of a radial light only where it shows its
// target.

bool LightPrimitive::DrawMotionPath(ViewRecord* view, DrawContext* context, const Matrix4& matrix) {
  // A light without a position has no path, which counts as success. This method does not call
  // Refresh, so builtType is the type from the constructor or the last refresh.
  if (!LightHasPosition(element)) return true;
  return DrawPaths(view, context, matrix, PathColours{}, builtType != kLightRadial || RadialShowsAimPath());
}

int32_t LightPrimitive::HitTestMotionPath(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                          const FWPoint& point, int32_t* channelId, int32_t* keyIndex) {
  // Cleared before the early return, so a caller reads 0 for both on a miss and not leftovers.
  // Either pointer may be null.
  if (channelId) *channelId = 0;
  if (keyIndex) *keyIndex = 0;
  if (!LightHasPosition(element)) return 0;
  return HitTestPaths(view, context, matrix, point, channelId, keyIndex,
                      builtType != kLightRadial || RadialShowsAimPath());
}

bool LightPrimitive::DrawWithPaths(ViewRecord* view, DrawContext* context, bool drawPaths) {
  // Brings builtType up to date before it decides below whether the target path is included. The
  // result is ignored because DrawSelfAndPaths is called either way.
  Refresh();
  const bool paths = drawPaths && LightHasPosition(element);
  return DrawSelfAndPaths(view, context, paths, PathColours{}, builtType != kLightRadial || RadialShowsAimPath());
}
