/*
 * Draws the camera icon in the interactive views and answers pick, rectangle and bounds questions
 * about it. The drawing, hit and bounds methods first rebuild the icon: the camera is measured
 * into a geometry struct, missing shapes are made and the shapes are resized from those numbers. A
 * hit on a shape becomes a part code, which the current tool and the held keys may then turn into
 * another code. The icon sizes sit in one global array shared by all cameras, written by the size
 * setter and read at each rebuild. The pick table hands these functions to the views through a
 * common interface.
 */
#include "animator/elements/camera_primitive.h"

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_lens.h"
#include "animator/elements/camera_output.h"
#include "animator/elements/camera_settings.h"
#include "animator/elements/camera_view_geometry.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/icon_shape_drawing.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/views_services.h"
#include "animator/shell/menu_state_services.h"
#include "animator/rigging/world_element.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

using Atlas::Matrix4;

namespace {

constexpr double kDegreesToRadians = 0.01745329238474369;
constexpr const char* kBodyModel = "IconBody_Camera";
// These channels are looked up on the world element, not on the camera, so all camera icons share
// one near and one far distance.
constexpr std::int32_t kWorldNearChannel = 2100;
constexpr std::int32_t kWorldFarChannel = 2110;

// Evaluates channel 2000 as a double. Without that channel v keeps its starting 0, and the caller
// goes on with a lens of 0.
double LensAtZero(Element* camera) {
  double v = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(camera), 2000)) {
    ChannelTiming request;
    ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, 0.0, 0);
    Channel_Evaluate(c, &request, ValueTypeDouble, &v);
  }
  return v;
}

// The world's range display is its display flag bit 0.
bool WorldShowsRanges(const Element* world) {
  return ElementFlagTest(world, 0);
}

// A zero filter passes every camera. A set filter refuses only the view element, and refuses
// nothing while no views service is installed.
bool PassesViewFilter(std::uint32_t viewFilter, const Element* camera) {
  if (!viewFilter) return true;
  ViewsServices* views = Views::Get();
  return !views || views->GetViewElement() != camera;
}


// Adapts the generic pick interface to the camera functions further down. It holds no data, so a
// single instance can serve every view.
class CameraPickTable final : public KindPickRoutines {
 public:
  bool PickAll(ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
               std::int32_t* code) override {
    Element* camera = nullptr;
    // The filter argument is 0, so the view element can be picked here too. Both out pointers may
    // be null, and they are written only after a hit.
    const std::int32_t part = CameraPickAny(view, context, point.h, point.v, 0, &camera);
    if (!part) return false;
    if (hit) *hit = camera;
    if (code) *code = part;
    return true;
  }
  std::int32_t PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) override {
    return CameraPickOne(view, context, point.h, point.v, element);
  }
  bool PickRect(ViewRecord* view, DrawContext*, Element* element, const FWRect& rect) override {
    // Mode 1 asks for both the position and the second point inside the rectangle; touching one
    // end of the camera does not select it.
    return CameraInRect(view, rect, 1, element);
  }
  bool DrawAll(ViewRecord* view, DrawContext* context) override {
    // Cameras without a primitive are passed over. The first one that fails to draw ends the loop,
    // and the rest are left undrawn.
    for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
      if (e->primitive && !e->primitive->DrawWithPaths(view, context, true)) return false;
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Geometry

CameraIconGeometry CameraIconGeometryOf(Element* camera) {
  // Without a camera record the struct goes back with all its zero defaults, so callers need no
  // separate failure check.
  CameraIconGeometry g;
  if (!Camera_Record(camera)) return g;
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(camera, nullptr, p);
  // For a camera the rotation call fills in a point, the one it is aimed at, which is why the next
  // step can subtract the position from it to get a distance.
  Element_GetRotation(camera, nullptr, t);
  g.distance = std::sqrt((t[0] - p[0]) * (t[0] - p[0]) + (t[1] - p[1]) * (t[1] - p[1]) + (t[2] - p[2]) * (t[2] - p[2]));
  // The full field of view is halved because the pyramid and the domes are built around the
  // central axis.
  g.halfAngle = CameraFieldOfView(camera, CameraLensToDisplay(camera, LensAtZero(camera))) * 0.5;
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  // The width is scaled by the pixel aspect so that it can be compared with the height in the same
  // unit; layout mode 1 takes a quarter of the width instead.
  double c = spec.layoutMode == 1 ? spec.width * 0.25 : spec.width * double(spec.pixelAspect);
  double d = spec.height;
  // Both sides are raised to at least 1, which keeps the divisions below away from zero when the
  // output size is empty.
  if (c < 1) c = 1;
  if (d < 1) d = 1;
  const double tangent = std::tan(g.halfAngle * kDegreesToRadians) * g.distance;
  // The half angle belongs to the longer side and the shorter one follows in proportion. With a
  // half angle of 45 degrees, distance 10 and a 1920 by 1080 output of pixel aspect 1, the half
  // width is 10 and the half height 10 * 1080 / 1920 = 5.625. A square output takes the second
  // branch and gets equal halves.
  if (c < d) {
    g.halfHeight = tangent;
    g.halfWidth = tangent * c / d;
  } else {
    g.halfWidth = tangent;
    g.halfHeight = tangent * d / c;
  }
  Element* world = Element_FirstOfKind(kKindWorld);
  // While the world does not show its ranges, both distances stay 0 and the domes are sized with
  // 0.
  if (WorldShowsRanges(world)) {
    g.nearDistance = Element_CurrentChannelValue(world, kWorldNearChannel);
    g.farDistance = Element_CurrentChannelValue(world, kWorldFarChannel);
  }
  CameraStereoSettings(camera, 0.0, &g.separation, &g.convergence);
  return g;
}

// ---------------------------------------------------------------------------
// The primitive

bool CameraPrimitive::HasTarget() const {
  // Rotation mode 3 is the one mode without a target; the pointer and target line are then neither
  // drawn nor picked.
  return TransformPart_Mode(Element_GetOptionBits(element), TransformRotation) != 3;
}

// Must run before any shape is used, since the pointers are empty until then. The shapes are
// resized on every call, so a changed lens, target or output size shows without any notification.
bool CameraPrimitive::BuildIcon() {
  IconShapeServices* shapes = IconShapes::Get();
  if (!shapes || !Camera_Record(element)) return false;
  IconShapeEnsure(body, [&] { return shapes->NewModeled(kBodyModel, 7, true); });
  IconShapeEnsure(pointer, [&] { return shapes->NewPointer(7); });
  IconShapeEnsure(targetLine, [&] { return shapes->NewLine(2003); });
  IconShapeEnsure(pyramid, [&] { return shapes->NewPyramid(2003); });
  IconShapeEnsure(nearDome, [&] { return shapes->NewDome(2, 2); });
  IconShapeEnsure(farDome, [&] { return shapes->NewDome(2, 2); });
  IconShapeEnsure(leftEyeBody, [&] { return shapes->NewModeled(kBodyModel, 2, true); });
  IconShapeEnsure(rightEyeBody, [&] { return shapes->NewModeled(kBodyModel, 2, true); });
  IconShapeEnsure(leftEyeLine, [&] { return shapes->NewLine(2003); });
  IconShapeEnsure(rightEyeLine, [&] { return shapes->NewLine(2003); });
  const CameraIconGeometry g = CameraIconGeometryOf(element);
  float s[4];
  CameraIconGetSizes(&s[0], &s[1], &s[2], &s[3]);
  SetIconSize(s[1]);
  // The pointer sits at the second point, with a third of the body size: a body of 3 gives a
  // pointer of 1. Each shape is tested because the service may not have delivered it.
  if (pointer) pointer->SetPointer(g.distance, s[1] / 3);
  if (targetLine) targetLine->SetLength(g.distance, 2);
  if (pyramid) pyramid->SetPyramid(g.distance, 2 * g.halfHeight, 2 * g.halfWidth);
  if (nearDome) nearDome->SetDome(g.nearDistance, g.halfAngle);
  if (farDome) farDome->SetDome(g.farDistance, g.halfAngle);
  for (IconShape* eye : {leftEyeBody.get(), rightEyeBody.get()})
    if (eye) eye->SetSize(s[1]);
  // The eye lines reach to the convergence distance, not to the camera's target.
  for (IconShape* line : {leftEyeLine.get(), rightEyeLine.get()})
    if (line) line->SetLength(g.convergence, 2);
  return true;
}

// Reaches only shapes that already exist. A camera that has not been built yet picks the size up
// from the global array in BuildIcon.
void CameraPrimitive::SetIconSize(float size) {
  if (body) body->SetSize(size);
  if (pointer) pointer->SetSize(size / 3);
}

// Builds the eye's own offset matrix and combines it with the icon's matrix, so the eye shapes
// follow the camera. Eye 1 is the left one and eye 2 the right one.
Matrix4 CameraPrimitive::EyeMatrix(std::int16_t eye, const CameraIconGeometry& g, const Matrix4& matrix) const {
  const CameraElement* c = Camera_Record(element);
  Matrix4 m;
  CameraStereoEyeMatrix(eye, c ? c->stereoConvergence : 0, g.separation, g.convergence, &m);
  Atlas::MatrixPostMultiply(m, matrix);
  return m;
}

// False means that a shape failed to draw and stops DrawAll. A missing record or shape service
// returns true, so such a camera is skipped without ending the drawing of the others.
bool CameraPrimitive::Draw(ViewRecord* view, DrawContext* context, const Matrix4& matrix, bool) {
  CameraElement* c = Camera_Record(element);
  IconShapeServices* shapes = IconShapes::Get();
  if (!c || !shapes) return true;
  float s[4];
  CameraIconGetSizes(&s[0], &s[1], &s[2], &s[3]);
  // This object lives until Draw returns, so the fourth icon size is the line width for all shapes
  // below.
  IconLineWidthScope width(shapes, context, s[3]);
  if (!BuildIcon()) return true;
  if (!IconShapeDraw(body.get(), view, context, matrix, c->iconColour)) return false;
  if (HasTarget()) {
    if (!IconShapeDraw(pointer.get(), view, context, matrix, c->iconColour)) return false;
    if (!IconShapeDraw(targetLine.get(), view, context, matrix, c->iconColour)) return false;
  }
  // White is the fallback that is passed in; the service may replace it with its own guide colour
  // for the pyramid and domes.
  std::uint8_t guide[4] = {255, 255, 255, 255};
  shapes->GuideColour(guide);
  if (c->cameraFlags & 1u)
    if (!IconShapeDraw(pyramid.get(), view, context, matrix, guide)) return false;
  if (c->cameraFlags & 2u) {
    if (!IconShapeDraw(nearDome.get(), view, context, matrix, guide)) return false;
    if (!IconShapeDraw(farDome.get(), view, context, matrix, guide)) return false;
  }
  // The display flag alone is not enough: the eyes appear only while the camera's stereo is on as
  // well.
  if ((c->cameraFlags & 4u) && c->stereoOn) {
    const CameraIconGeometry g = CameraIconGeometryOf(element);
    const Matrix4 left = EyeMatrix(1, g, matrix), right = EyeMatrix(2, g, matrix);
    if (!IconShapeDraw(leftEyeBody.get(), view, context, left, c->iconColour)) return false;
    if (!IconShapeDraw(leftEyeLine.get(), view, context, left, c->iconColour)) return false;
    if (!IconShapeDraw(rightEyeBody.get(), view, context, right, c->iconColour)) return false;
    if (!IconShapeDraw(rightEyeLine.get(), view, context, right, c->iconColour)) return false;
  }
  return true;
}

int32_t CameraPrimitive::HitTest(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWPoint& point) {
  if (!Hittable() || !BuildIcon()) return 0;
  std::int32_t code = 0;
  // The order sets the priority. Where the body and the pointer overlap under the point, the body
  // wins, and the target line comes last.
  if (IconShapeHits(body.get(), view, context, matrix, point))
    code = kCameraPartBody;
  else if (HasTarget() && IconShapeHits(pointer.get(), view, context, matrix, point))
    code = kCameraPartPointer;
  else if (HasTarget() && IconShapeHits(targetLine.get(), view, context, matrix, point))
    code = kCameraPartTargetLine;
  if (!code) return 0;
  MenuStateServices* menu = MenuState::Get();
  // Without a menu service the tool counts as 0, which CameraAdjustPickCode leaves without effect,
  // so only the held keys can still change the code.
  return CameraAdjustPickCode(code, menu ? menu->Manipulator_CurrentTool() : 0, CameraHeldKeySet());
}

int32_t CameraPrimitive::HitRect(ViewRecord* view, DrawContext* context, const Matrix4& matrix, const FWRect& rect) {
  if (!Hittable() || !BuildIcon()) return 0;
  const bool inBody = IconShapeInside(body.get(), view, context, matrix, rect);
  if (!HasTarget()) return inBody ? 1 : 0;
  // An aimed camera counts as inside only when its body and its pointer both are; one without a
  // target needs just the body.
  return inBody && IconShapeInside(pointer.get(), view, context, matrix, rect) ? 1 : 0;
}

// Grows the caller's bounds by the parts that are switched on, under the same flags as Draw. The
// target line and eye lines are not added, nor is the near dome. The result is 1 in every case,
// even when nothing was added.
int32_t CameraPrimitive::AccumulateBounds(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                          Atlas::Extent* bounds) {
  CameraElement* c = Camera_Record(element);
  if (!c || !BuildIcon()) return 1;
  IconShapeAddBounds(body.get(), view, context, matrix, bounds);
  if (HasTarget()) IconShapeAddBounds(pointer.get(), view, context, matrix, bounds);
  if (c->cameraFlags & 1u) IconShapeAddBounds(pyramid.get(), view, context, matrix, bounds);
  if (c->cameraFlags & 2u) IconShapeAddBounds(farDome.get(), view, context, matrix, bounds);
  if ((c->cameraFlags & 4u) && c->stereoOn) {
    const CameraIconGeometry g = CameraIconGeometryOf(element);
    IconShapeAddBounds(leftEyeBody.get(), view, context, EyeMatrix(1, g, matrix), bounds);
    IconShapeAddBounds(rightEyeBody.get(), view, context, EyeMatrix(2, g, matrix), bounds);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Icon sizes, pick codes and the kind's pick entries

void CameraIconGetSizes(float* s0, float* s1, float* s2, float* s3) {
  if (s0) *s0 = gCameraIconSizes[0];
  if (s1) *s1 = gCameraIconSizes[1];
  if (s2) *s2 = gCameraIconSizes[2];
  if (s3) *s3 = gCameraIconSizes[3];
}

// Pushes the body size into the existing icons at once. The line width needs no push, because Draw
// reads it from the array each time.
void CameraIconSetSizes(float s0, float s1, float s2, float s3) {
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
    if (auto* primitive = dynamic_cast<CameraPrimitive*>(e->primitive)) primitive->SetIconSize(s1);
  gCameraIconSizes[0] = s0;
  gCameraIconSizes[1] = s1;
  gCameraIconSizes[2] = s2;
  gCameraIconSizes[3] = s3;
}

void CameraIconResetSizes() { CameraIconSetSizes(8.0f, 3.0f, 6.0f, 1.0f); }

// The tool is applied first and the keys only to a code that is still 2 to 4. Tool 10 turns code 3
// into 11, which is returned at once whatever keys are held.
std::int32_t CameraAdjustPickCode(std::int32_t code, std::int32_t tool, std::uint32_t keySet) {
  const bool part234 = code >= 2 && code <= 4, part34 = code == 3 || code == 4;
  switch (tool) {
    case 10: if (part234) code = 11; break;
    case 11: if (part234) code = 12; break;
    case 12: if (part234) code = 13; break;
    case 13: if (part34) code = 17; break;
    case 14: if (part34) code = 18; break;
    case 15: if (part234) code = 19; break;
    default: break;
  }
  if (code < 2 || code > 4) return code;
  static constexpr std::int32_t kV[3] = {42, 40, 41};
  static constexpr std::int32_t kAltV[3] = {2, 17, 20};
  static constexpr std::int32_t kAltControl[3] = {2, 18, 21};
  static constexpr std::int32_t kAltVControl[3] = {23, 19, 22};
  const std::int32_t* row = nullptr;
  // Bit 8 (Shift) makes no difference once Alt is held with V or Control, hence the paired cases.
  // Alt and V give set 3, so code 3 reads index 1 of kAltV and becomes 17. V with Shift is 10,
  // which has no row and leaves the code alone.
  switch (keySet) {
    case 2: row = kV; break;
    case 3: case 11: row = kAltV; break;
    case 5: case 13: row = kAltControl; break;
    case 7: case 15: row = kAltVControl; break;
    default: return code;
  }
  return row[code - 2];
}

// The numbers are the Windows virtual key codes of Alt, V, Control and Shift, in the bit order
// that CameraAdjustPickCode expects.
std::uint32_t CameraHeldKeySet() {
  std::uint32_t set = 0;
  if (FWIsKeyDown(18)) set |= 1u;
  if (FWIsKeyDown(86)) set |= 2u;
  if (FWIsKeyDown(17)) set |= 4u;
  if (FWIsKeyDown(16)) set |= 8u;
  return set;
}

std::int32_t CameraPickOne(ViewRecord* view, DrawContext* context, double x, double y, Element* camera) {
  if (!Camera_Record(camera)) return 0;
  return Kind_PrimitiveHitAt(view, context, camera, x, y);
}

std::int32_t CameraPickAny(ViewRecord* view, DrawContext* context, double x, double y, std::uint32_t viewFilter,
                           Element** outCamera) {
  return Kind_PickLast(
      kKindCamera, [&](Element* e) { return e->primitive && PassesViewFilter(viewFilter, e); },
      [&](Element* e) { return CameraPickOne(view, context, x, y, e); }, outCamera);
}

// Works on two projected points, not on the icon's shapes. Both must project into the window even
// in mode 0, where one inside would do. Hidden and locked cameras are refused, as is any mode
// other than 0 and 1.
bool CameraInRect(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* camera) {
  if (!Camera_Record(camera) || !Element_IsVisible(camera) || Element_IsLocked(camera)) return false;
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(camera, nullptr, p);
  Element_GetRotation(camera, nullptr, t);
  FWPoint a, b;
  if (!Kind_ProjectToWindow(view, p, &a) || !Kind_ProjectToWindow(view, t, &b)) return false;
  if (mode == 0) return rect.Contains(a) || rect.Contains(b);
  if (mode == 1) return rect.Contains(a) && rect.Contains(b);
  return false;
}

KindPickRoutines& Camera_PickRoutines() {
  // Made on the first call and kept until the program ends, because Cameras_Install registers its
  // address with the camera kind.
  static CameraPickTable table;
  return table;
}
