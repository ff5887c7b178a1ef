/*
 * Maps between window pixels, a view's two-dimensional plane and world points, and turns a view
 * into an engine camera. The view kind picks the formulas: kinds 1 to 6 look along an axis, 7 is
 * perspective and 9 is oblique. The free Map functions work on a ViewMapParameters snapshot, while
 * the ViewRecord methods take that snapshot and, for kind 7, go through the camera's frame first.
 * The methods that zoom, scroll or fit change origin and scale, bring the visible size in line
 * with viewport / scale, and rebuild viewMatrix last, since it is derived from the other fields.
 */
#include "animator/display/drawing/view_geometry.h"

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/region.h"
#include "base/math/matrix.h"
#include "base/math/scalar.h"

using Atlas::RoundToDecade;
using Atlas::SnapToGrid;

namespace {

// Fitting and centring clamp the scale to this range, whereas ZoomAbout and SetScaleAbout refuse a
// scale outside it and leave the view as it was.
constexpr double kMinScale = 1e-25, kMaxScale = 1e25;
// Shared by all views: the near plane of a perspective camera, and the least value its far plane
// may take.
double gViewMinimum = 0.1;

// A NaN fails both comparisons, so it counts as out of range.
bool ScaleInRange(double s) { return s >= kMinScale && s <= kMaxScale; }
double ClampScale(double s) { return std::clamp(s, kMinScale, kMaxScale); }

// These kinds look along the same axes as 1 to 3 from the opposite side, so the horizontal plane
// coordinate falls as the pixel column rises. The vertical one runs the same way in both groups.
bool Mirrored(std::int32_t kind) { return kind >= 4 && kind <= 6; }

// The point in the camera's frame (world to camera).
void ToCamera(const Atlas::Matrix4& m, const double in[3], double out[3]) {
  // The copies let in and out be the same array. The matrix may be any transform; WindowToPoint
  // also passes the inverse placement to come back to the world.
  double x = in[0], y = in[1], z = in[2];
  Atlas::TransformPointInPlace(x, y, z, m);
  out[0] = x, out[1] = y, out[2] = z;
}

void Normalize(double v[3]) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of becoming NaN.
  if (length > 0)
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

void Cross(const double a[3], const double b[3], double out[3]) {
  // The result is written while the inputs are still being read, so out must not be a or b.
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// World to view from an eye, a direction and an up vector: x right, y up,
// z along the direction.
Atlas::Matrix4 ViewFrame(const float eye[3], const float direction[3], const float up[3]) {
  double d[3] = {direction[0], direction[1], direction[2]}, u[3] = {up[0], up[1], up[2]}, x[3], y[3];
  Normalize(d);
  Cross(u, d, x);
  if (x[0] == 0 && x[1] == 0 && x[2] == 0) x[0] = 1;  // up along the view: any side will do
  Normalize(x);
  // Crossing in this order fixes the handedness. For kind 3, up (0,1,0) and direction (0,0,1) give
  // x = (1,0,0) and y = (0,1,0); for kind 6 the direction is (0,0,-1) and x turns to (-1,0,0),
  // which matches the mirrored window mapping.
  Cross(d, x, y);
  Atlas::Matrix4 rotation;
  // Points are row vectors, so the axes go into the columns and each output coordinate is a dot
  // product with one axis. For the same reason the translation comes first and the rotation is
  // multiplied on behind it.
  for (int r = 0; r < 3; ++r) rotation.m[r][0] = x[r], rotation.m[r][1] = y[r], rotation.m[r][2] = d[r];
  Atlas::Matrix4 m;
  Atlas::MatrixTranslate(m, -eye[0], -eye[1], -eye[2]);
  Atlas::MatrixPostMultiply(m, rotation);
  return m;
}

// The plane coordinates of a point by the view-kind table.
void PlaneOf(std::int32_t kind, const double p[3], double* a, double* b) {
  switch (kind) {
    case 1:
    case 4: *a = p[0], *b = p[2]; break;
    case 2:
    case 5: *a = p[2], *b = p[1]; break;
    // Half the depth is added to both coordinates: (10, 20, 4) lands on (12, 22). MapWindowToPoint
    // subtracts the same half.
    case 9: *a = p[0] + p[2] / 2, *b = p[1] + p[2] / 2; break;
    // Dividing by depth needs a point in the camera's frame with a depth other than 0;
    // View_ProjectPoint tests for that beforehand.
    case 7: *a = p[0] / p[2], *b = p[1] / p[2]; break;
    default: *a = p[0], *b = p[1]; break;
  }
}

}  // namespace

double GetViewMinimumValue() { return gViewMinimum; }
void SetViewMinimumValue(double value) { gViewMinimum = value; }

// The leading :: reaches the free function; without it the method would call itself without end.
double ViewMinimumRenderServices::GetViewMinimumValue() { return ::GetViewMinimumValue(); }

ViewMapParameters ViewMapParametersOf(const ViewRecord& v) {
  ViewMapParameters p;
  p.originX = v.originHorizontal, p.originY = v.originVertical;
  p.visibleWidth = v.visibleWidth, p.visibleHeight = v.visibleHeight;
  p.scale = v.scale, p.aspect = v.aspect;
  // The shifts are fractions of the viewport, turned into pixels here: a height of 200 and a shift
  // of 0.1 give 20.
  p.offsetVertical = double(v.viewport.Height()) * v.shiftVertical;
  p.offsetHorizontal = double(v.viewport.Width()) * v.shiftHorizontal;
  p.kind = v.kind;
  return p;
}

// The scale must not be 0. Window y grows downward and plane b upward, so with origin 0, visible
// height 100 and scale 2, row 0 gives 100 and row 200 gives 0. For kind 7 the origin is itself a
// pixel position and is subtracted before scaling. Each result goes through RoundToDecade with the
// size of a pixel.
void MapWindowToPlane(const ViewMapParameters& p, double px, double py, double* a, double* b) {
  const double s = p.scale, pixel = 1.0 / s;
  if (Mirrored(p.kind)) {
    *a = RoundToDecade(pixel, p.originX + p.visibleWidth - px / s);
    *b = RoundToDecade(pixel, p.originY + p.visibleHeight - py / s);
  } else if (p.kind == 7) {
    *a = RoundToDecade(p.aspect / s, (p.aspect / s) * (px - p.offsetHorizontal - p.originX));
    *b = RoundToDecade(pixel, (py - p.offsetVertical - p.originY) / s);
  } else if (p.kind == 9) {
    // The inverse of the oblique mapping, which leaves out the visible height.
    *a = RoundToDecade(pixel, p.originX + px / s);
    *b = RoundToDecade(pixel, p.originY - py / s);
  } else {
    *a = RoundToDecade(pixel, p.originX + px / s);
    *b = RoundToDecade(pixel, p.originY + p.visibleHeight - py / s);
  }
}

// Inverts MapWindowToPlane branch by branch, without its rounding; a change to one needs the same
// change in the other. With origin 0, visible height 100 and scale 2, b = 30 gives row 140, and
// 100 - 140 / 2 gives 30 again.
void MapPlaneToWindow(const ViewMapParameters& p, double a, double b, double* px, double* py) {
  const double s = p.scale;
  if (Mirrored(p.kind)) {
    *px = (p.originX + p.visibleWidth - a) * s;
    *py = (p.originY + p.visibleHeight - b) * s;
  } else if (p.kind == 7) {
    *px = a * s / p.aspect + p.originX + p.offsetHorizontal;
    *py = b * s + p.originY + p.offsetVertical;
  } else if (p.kind == 9) {
    *px = (a - p.originX) * s;
    *py = (p.originY - b) * s;
  } else {
    *px = (a - p.originX) * s;
    *py = (p.originY + p.visibleHeight - b) * s;
  }
}

// The point is input as well as output. The axis a view looks along keeps its value, and kinds 7
// and 9 read point[2] as the depth to map at, so the caller must fill it in.
void MapWindowToPoint(const ViewMapParameters& p, double px, double py, double point[3]) {
  double a, b;
  MapWindowToPlane(p, px, py, &a, &b);
  switch (p.kind) {
    case 1:
    case 4: point[0] = a, point[2] = b; break;
    case 2:
    case 5: point[2] = a, point[1] = b; break;
    case 7:
      // The plane holds x / z and y / z, so a positive depth multiplies them back: a = 0.5 at
      // depth 10 gives x = 5. Otherwise the bare ratios are stored.
      if (point[2] > 0)
        point[0] = a * point[2], point[1] = b * point[2];
      else
        point[0] = a, point[1] = b;
      break;
    case 9:
      // The point keeps its depth; x and y make up the oblique shift.
      point[0] = a - point[2] / 2, point[1] = b - point[2] / 2;
      break;
    default: point[0] = a, point[1] = b; break;
  }
}

void MapPointToWindow(const ViewMapParameters& p, const double point[3], double* px, double* py) {
  double a, b;
  PlaneOf(p.kind, point, &a, &b);
  MapPlaneToWindow(p, a, b, px, py);
}

void ViewRecord::Init() {
  *this = ViewRecord{};
}

void ViewRecord::SetKind(std::int32_t k) {
  kind = k;
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::SetCameraTransform(const Atlas::Matrix4& matrix) {
  cameraPlacement = matrix;
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::ResetCameraTransform() { SetCameraTransform(Atlas::Matrix4{}); }

// Although it reads like a query, the call also rebuilds viewMatrix and so cannot be const.
void ViewRecord::GetExtentOrigin(float* x, float* y) {
  *x = boundsLeft, *y = boundsTop;
  BuildViewMatrix(&viewMatrix);
}

// The viewport must have a size, as both ratios divide by it. ToEngineCamera multiplies the
// perspective shifts by them.
void ViewRecord::SetZoomRatios(const FWRect& rect) {
  ratioHorizontal = float(rect.Width()) / float(viewport.Width());
  ratioVertical = float(rect.Height()) / float(viewport.Height());
}

// The smaller ratio wins, so the view fits both ways: a 200 x 100 viewport and a 100 x 100
// rectangle give min(1, 0.5), half the scale. No rectangle means the present scale.
void ViewRecord::GetFitScale(const FWRect* rect, float* out) const {
  if (!rect) {
    *out = scale;
    return;
  }
  *out = scale * std::min(float(rect->Height()) / float(viewport.Height()),
                          float(rect->Width()) / float(viewport.Width()));
}

void ViewRecord::WindowToPlane(double px, double py, double* a, double* b) const {
  MapWindowToPlane(ViewMapParametersOf(*this), px, py, a, b);
}

void ViewRecord::PlaneToWindow(double a, double b, double* px, double* py) const {
  MapPlaneToWindow(ViewMapParametersOf(*this), a, b, px, py);
}

void ViewRecord::WindowToPoint(double px, double py, double point[3]) const {
  if (kind != 7) return MapWindowToPoint(ViewMapParametersOf(*this), px, py, point);
  // Camera views map in the camera's frame.
  double c[3];
  // The old point supplies the depth in c[2], so the result moves across the picture at an
  // unchanged distance from the camera.
  ToCamera(cameraPlacement, point, c);
  MapWindowToPoint(ViewMapParametersOf(*this), px, py, c);
  Atlas::Matrix4 back;
  // A placement without an inverse leaves the point as it came in.
  if (!Atlas::MatrixInvert(cameraPlacement, back)) return;
  ToCamera(back, c, point);
}

void ViewRecord::PointToWindow(double* px, double* py, const double point[3]) const {
  if (kind != 7) return MapPointToWindow(ViewMapParametersOf(*this), point, px, py);
  double c[3];
  ToCamera(cameraPlacement, point, c);
  MapPointToWindow(ViewMapParametersOf(*this), c, px, py);
}

namespace {

// In pixels: the size of the frame, and the gaps from the viewport to it at the left and at the
// bottom. The bottom gap is the one needed because the vertical origin is the plane coordinate of
// the viewport's lower edge.
struct Margins {
  double vw, vh, ml, mb;
};

Margins MarginsOf(const ViewRecord& v) {
  return {double(v.frame.Width()), double(v.frame.Height()), double(v.frame.left - v.viewport.left),
          double(v.viewport.bottom - v.frame.bottom)};
}

// Must follow a change of scale or viewport, since the mappings read the stored visible size: 300
// pixels at scale 2 show 150 units.
void VisibleFromPort(ViewRecord& v) {
  v.visibleWidth = float(v.viewport.Width() / double(v.scale));
  v.visibleHeight = float(v.viewport.Height() / double(v.scale));
}

// An extent with one positive side, such as a straight line, is not empty. Written as a negated
// test so that NaN counts as empty.
bool ExtentEmpty(const ViewRecord& v) { return !(v.boundsWidth > 0) && !(v.boundsHeight > 0); }

}  // namespace

// The box is left, top, right, bottom; null stands for the stored bounds.
void ViewRecord::FitExtent(const float* box) {
  const double ex = box ? box[0] : boundsLeft, ey = box ? box[1] : boundsTop;
  const double ew = box ? box[2] - box[0] : boundsWidth, eh = box ? box[3] - box[1] : boundsHeight;
  if (!(ew > 0) && !(eh > 0)) return;
  const Margins m = MarginsOf(*this);
  const double sx = ew > 0 ? m.vw / ew : 1.0, sy = eh > 0 ? m.vh / eh : 1.0;
  double s;
  // The scale that fills the frame's width is kept if the height then fits. In a 200 x 100 frame,
  // an extent of 50 x 10 gets 200 / 50 = 4, as 4 * 10 is at most 100; 50 x 50 would need 200
  // pixels, so the height decides and the scale is 2. The fitted direction starts at the frame's
  // edge and the other is centred.
  if (m.vh >= sx * eh) {
    s = sx;
    originHorizontal = float(ex - m.ml / s);
    originVertical = float(ey + eh / 2 - (m.vh / 2 + m.mb) / s);
  } else {
    s = sy;
    originHorizontal = float(ex + ew / 2 - (m.vw / 2 + m.ml) / s);
    originVertical = float(ey - m.mb / s);
  }
  scale = float(ClampScale(s));
  VisibleFromPort(*this);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::CenterExtent(const float* box) {
  const double ex = box ? box[0] : boundsLeft, ey = box ? box[1] : boundsTop;
  const double ew = box ? box[2] - box[0] : boundsWidth, eh = box ? box[3] - box[1] : boundsHeight;
  if (!(ew > 0) && !(eh > 0)) return;
  scale = float(ClampScale(scale));
  const Margins m = MarginsOf(*this);
  // The frame's centre lies half its width plus the left gap from the viewport's edge. For an
  // extent from 0 to 100, a frame 200 wide, a gap of 10 and scale 2, the origin is 50 - 110 / 2 =
  // -5, and the frame shows 0 to 100.
  originHorizontal = float(ex + ew / 2 - (m.vw / 2 + m.ml) / scale);
  originVertical = float(ey + eh / 2 - (m.vh / 2 + m.mb) / scale);
  VisibleFromPort(*this);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::ZoomAbout(double cx, double cy, double factor) {
  // A factor above 1 shows more of the plane. A factor of 0, a negative one or NaN gives a scale
  // out of range and changes nothing.
  const double s = scale / factor;
  if (ExtentEmpty(*this) || !ScaleInRange(s)) return;
  // Has to come before VisibleFromPort, as it uses the old visible size: a width of 100 and factor
  // 2 about 50 give an origin of -50, and the new width of 200 then ends at 150.
  originHorizontal = float(cx - factor * visibleWidth / 2);
  originVertical = float(cy - factor * visibleHeight / 2);
  scale = float(s);
  VisibleFromPort(*this);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::SetScaleAbout(double cx, double cy, double s) {
  if (ExtentEmpty(*this) || !ScaleInRange(s)) return;
  scale = float(s);
  originHorizontal = float(cx - viewport.Width() / 2.0 / s);
  originVertical = float(cy - viewport.Height() / 2.0 / s);
  VisibleFromPort(*this);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::ZoomToRect(const FWRect& rect) {
  // An empty port (a window shrunk to nothing) has no aspect to fit to.
  if (ExtentEmpty(*this) || rect.Width() <= 0 || rect.Height() <= 0 || viewport.Width() <= 0 ||
      viewport.Height() <= 0)
    return;
  double ca, cb;
  // The rectangle's centre must be mapped while the old origin and scale still hold; the new
  // origin is then built around it.
  WindowToPlane((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0, &ca, &cb);
  const double portAspect = double(viewport.Width()) / viewport.Height();
  const double rectAspect = double(rect.Width()) / rect.Height();
  // The tighter side decides, so the whole rectangle stays visible. A 50 x 50 rectangle in a 200 x
  // 100 viewport doubles the scale by its height, where the width would have allowed four times.
  double s = portAspect >= rectAspect ? scale * double(viewport.Height()) / rect.Height()
                                      : scale * double(viewport.Width()) / rect.Width();
  scale = float(ClampScale(s));
  VisibleFromPort(*this);
  originHorizontal = float(ca - visibleWidth / 2.0);
  originVertical = float(cb - visibleHeight / 2.0);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::ScrollByPixels(const FWPoint& delta) {
  if (ExtentEmpty(*this)) return;
  const double dh = delta.h / double(scale), dv = delta.v / double(scale);
  // At scale 2 a delta of (10, 10) moves the origin by +5 across and -5 up; the horizontal sign
  // turns in the mirrored kinds, and the vertical one is negative because window y grows downward.
  originHorizontal = float(Mirrored(kind) ? originHorizontal - dh : originHorizontal + dh);
  originVertical = float(originVertical - dv);
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::SetOrigin(float x, float y) {
  originHorizontal = x, originVertical = y;
  BuildViewMatrix(&viewMatrix);
}

// The scale is taken as given, without the clamping of the fitting methods, and must not be 0.
void ViewRecord::SetOriginAndScale(float x, float y, float s) {
  originHorizontal = x, originVertical = y, scale = s;
  VisibleFromPort(*this);
  BuildViewMatrix(&viewMatrix);
}

// Unlike in FitExtent, the box is required. It holds corners, while the record stores a corner and
// a size.
void ViewRecord::SetExtent(const float* box) {
  boundsLeft = box[0], boundsTop = box[1];
  boundsWidth = box[2] - box[0], boundsHeight = box[3] - box[1];
  BuildViewMatrix(&viewMatrix);
}

// The box must already hold a point; one started at zeros would stretch to include the origin.
void Box2DAddPoint(float box[4], float x, float y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

void ViewRecord::SetExtentFromRegion(const RegionBox& region) {
  float box[4] = {0, 0, 0, 0};
  // A negative kind leaves the box at zero, and the empty extent then makes the zoom and scroll
  // methods do nothing. Kinds above 3 contribute just their first corner.
  if (region.kind >= 0) {
    const int count = region.kind <= 3 ? RegionCornerCount(region) : 1;
    for (int c = 0; c < count; ++c) {
      const double p[3] = {region.corners[c][0], region.corners[c][1], region.corners[c][2]};
      double a, b;
      // The corners are world points, not camera ones, so kind 7 takes plain x and y here and
      // avoids the division by depth.
      PlaneOf(kind == 7 ? 3 : kind, p, &a, &b);
      if (c == 0)
        box[0] = box[2] = float(a), box[1] = box[3] = float(b);
      else
        Box2DAddPoint(box, float(a), float(b));
    }
    // A side without size is widened to one unit about its place, 5 becoming 4.5 to 5.5, so that a
    // single point can still be fitted.
    for (int k = 0; k < 2; ++k)
      if (box[k + 2] - box[k] == 0.0f) box[k] -= 0.5f, box[k + 2] += 0.5f;
  }
  SetExtent(box);
}

bool ViewRecord::ClampToExtent() {
  bool moved = false;
  // The view may slide until it just touches the extent: with bounds 0 to 100 and a visible width
  // of 50, the origin stays within -50 to 100.
  const float right = boundsLeft + boundsWidth, top = boundsTop + boundsHeight;
  if (originHorizontal > right) {
    originHorizontal = right, moved = true;
  } else if (originHorizontal < boundsLeft - visibleWidth) {
    originHorizontal = boundsLeft - visibleWidth, moved = true;
  }
  if (originVertical > top) {
    originVertical = top, moved = true;
  } else if (originVertical < boundsTop - visibleHeight) {
    originVertical = boundsTop - visibleHeight, moved = true;
  }
  if (moved) BuildViewMatrix(&viewMatrix);
  return moved;
}

void ViewRecord::SetRects(const FWRect& newPort, const FWRect& newFrame, std::int32_t mode) {
  const FWRect oldPort = viewport;
  viewport = newPort, frame = newFrame;
  // Mode 0 keeps the scale and shows more or less of the plane, and mode 1 rescales about the
  // centre. Any other mode stores the rectangles without touching scale, origin or visible size.
  if (mode == 0) {
    VisibleFromPort(*this);
  } else if (mode == 1) {
    // Only sides that had a size give a ratio: a port fresh from Init, or a
    // window shrunk to nothing, must not make the scale 0/0.
    double r = 0;
    bool any = false;
    const double sides[2][2] = {{double(newPort.Width()), double(oldPort.Width())},
                                {double(newPort.Height()), double(oldPort.Height())}};
    for (const auto& side : sides) {
      if (!(side[1] > 0)) continue;
      const double ratio = side[0] / side[1];
      // The smaller ratio is used: 200 x 100 growing to 400 x 150 gives 2 and 1.5, and the scale
      // grows by 1.5.
      if (!any || std::fabs(ratio) < std::fabs(r)) r = ratio;
      any = true;
    }
    // A side shrunk to nothing gives 0, which would wipe out the scale. Keeping the scale lets the
    // window grow back to the same picture.
    if (!any || r == 0) r = 1;
    float cx, cy;
    // The centre must be read before the scale and visible size change, as the origin is worked
    // back from it.
    GetCenter(&cx, &cy);
    scale = float(ClampScale(scale * r));
    VisibleFromPort(*this);
    originHorizontal = cx - visibleWidth / 2;
    originVertical = cy - visibleHeight / 2;
  }
  BuildViewMatrix(&viewMatrix);
}

void ViewRecord::RoundPoint(double point[3]) const {
  for (int k = 0; k < 3; ++k) point[k] = RoundToDecade(1.0 / scale, point[k]);
}

void SnapPointToGrid(const ViewRecord& view, const double origin[3], const double spacing[3], double point[3]) {
  // Just the axes the view shows are snapped, so the depth of the point survives. Kind 7 snaps all
  // three; kinds not listed leave the point alone.
  bool axes[3] = {false, false, false};
  switch (view.kind) {
    case 3:
    case 6: axes[0] = axes[1] = true; break;
    case 2:
    case 5: axes[1] = axes[2] = true; break;
    case 1:
    case 4: axes[0] = axes[2] = true; break;
    case 7: axes[0] = axes[1] = axes[2] = true; break;
    default: return;
  }
  // A grid of no positive, finite spacing has no lines to snap to: dividing
  // by it would turn the point into NaN.
  for (int k = 0; k < 3; ++k)
    if (axes[k] && spacing[k] > 0 && std::isfinite(spacing[k])) point[k] = SnapToGrid(origin[k], spacing[k], point[k]);
}

void ViewRecord::GetAxes(float eye[3], float direction[3], float up[3]) const {
  // The eye sits over the middle of the visible area with 0 on the viewing axis;
  // SetEngineCameraForRegion moves it back later.
  const float cx = originHorizontal + visibleWidth / 2, cy = originVertical + visibleHeight / 2;
  auto set = [](float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; };
  switch (kind) {
    case 0: set(eye, 0, 0, 0), set(direction, 0, 0, 1), set(up, 0, 1, 0); return;
    case 1: set(eye, cx, 0, cy), set(direction, 0, -1, 0), set(up, 0, 0, 1); return;
    case 2: set(eye, 0, cy, cx), set(direction, -1, 0, 0), set(up, 0, 1, 0); return;
    case 3: set(eye, cx, cy, 0), set(direction, 0, 0, 1), set(up, 0, 1, 0); return;
    case 4: set(eye, cx, 0, cy), set(direction, 0, 1, 0), set(up, 0, 0, 1); return;
    case 5: set(eye, 0, cy, cx), set(direction, 1, 0, 0), set(up, 0, 1, 0); return;
    case 6: set(eye, cx, cy, 0), set(direction, 0, 0, -1), set(up, 0, 1, 0); return;
    default: break;
  }
  // The placement maps world to camera, so its third column is the viewing direction in the world
  // and its negated second column is up, camera y pointing down. The camera's own position is
  // where the inverse sends the origin, its last row; without an inverse the eye falls back to the
  // world origin.
  const auto& m = cameraPlacement.m;
  Atlas::Matrix4 inverse;
  if (Atlas::MatrixInvert(cameraPlacement, inverse))
    set(eye, float(inverse.m[3][0]), float(inverse.m[3][1]), float(inverse.m[3][2]));
  else
    set(eye, 0, 0, 0);
  set(direction, float(m[0][2]), float(m[1][2]), float(m[2][2]));
  set(up, float(-m[0][1]), float(-m[1][1]), float(-m[2][1]));
}

void ViewRecord::BuildViewMatrix(Atlas::Matrix4* matrix) const {
  float eye[3], direction[3], up[3];
  GetAxes(eye, direction, up);
  *matrix = ViewFrame(eye, direction, up);
}

void ViewRecord::GetFrustumExtents(float* right, float* top, float* left, float* bottom) const {
  if (kind == 0) {
    *right = *top = *left = *bottom = 0;
  } else if (kind >= 1 && kind <= 6) {
    *right = visibleWidth / 2, *top = visibleHeight / 2, *left = -visibleWidth / 2, *bottom = -visibleHeight / 2;
  } else if (viewport.Width() > 0 && viewport.Height() > 0) {
    const double pw = viewport.Width(), ph = viewport.Height();
    // The height of the picture at depth 1. A 400 x 200 viewport at scale 100 and aspect 1 gives
    // 2, so top is 1 and right is 2.
    const double u = ph / scale;
    *top = float(u / 2), *bottom = float(-u / 2);
    *right = float(u * (pw / ph) * aspect / 2), *left = -*right;
  } else {
    *right = *top = scale / 2, *left = *bottom = -scale / 2;
  }
}

void ViewRecord::ToEngineCamera(Engine3D::TriD_CameraRecord* camera) const {
  float eye[3], direction[3], up[3];
  GetAxes(eye, direction, up);
  camera->position = {eye[0], eye[1], eye[2]};
  camera->direction = {direction[0], direction[1], direction[2]};
  camera->up = {up[0], up[1], up[2]};
  camera->perspective = kind == 7 ? 1 : 0;
  float right, top, left, bottom;
  GetFrustumExtents(&right, &top, &left, &bottom);
  // The engine takes the horizontal range mirrored in every kind: its frame
  // is always a rotation of the world, and the mirror makes what it draws
  // the axis views' handedness, so its clockwise-front cull keeps the outer
  // faces. A camera's matrix (its inverse placement with y negated) has that
  // handedness too, so the drawing lands where PointToWindow puts it.
  camera->left = right;
  camera->right = left;
  camera->bottom = bottom, camera->top = top;
  if (kind == 7) {
    // The picture centre sits at the origin's pixel position, not
    // necessarily the port's centre.
    const double w = viewport.Width(), h = viewport.Height();
    // As a fraction of the viewport: with a height of 200, an origin at 100 gives 0 and one at 120
    // gives 0.1. An empty viewport gives 0 instead of a division by zero.
    const double centreV = h > 0 ? (originVertical - h / 2) / h : 0;
    const double centreH = w > 0 ? (originHorizontal - w / 2) / w : 0;
    camera->verticalShift = float(shiftVertical * ratioVertical + centreV);
    camera->horizontalShift = float(shiftHorizontal * ratioHorizontal + centreH);
  }
}

void SetEngineCameraFromView(const ViewRecord& view, Engine3D::TriD_Engine* engine) {
  // Starting from the engine's present camera keeps the fields ToEngineCamera does not write, the
  // near and far planes among them.
  Engine3D::TriD_CameraRecord camera = engine->GetCamera();
  view.ToEngineCamera(&camera);
  engine->SetCamera(camera);
}

void ViewRecord::SetEngineCameraForRegion(Engine3D::TriD_Engine* engine, const RegionBox& region) const {
  Engine3D::TriD_CameraRecord camera = engine->GetCamera();
  ToEngineCamera(&camera);
  float eye[3] = {camera.position.x, camera.position.y, camera.position.z};
  const float direction[3] = {camera.direction.x, camera.direction.y, camera.direction.z};
  const float up[3] = {camera.up.x, camera.up.y, camera.up.z};
  const double minimum = GetViewMinimumValue();
  if (camera.perspective) {
    // RegionTransform changes its argument, so it works on a copy. In the view frame z is the
    // distance along the direction, which makes the far corner's z the far plane.
    RegionBox view = region;
    RegionTransform(&view, ViewFrame(eye, direction, up));
    double far[3];
    RegionGetFarCorner(view, far);
    camera.nearPlane = float(minimum);
    camera.farPlane = float(std::max(far[2], minimum));
  } else {
    double c[3];
    RegionGetCenter(region, c);
    const double r = RegionGetRadius(region);
    switch (kind) {
      case 1:
      // Backs the eye off ten radii against the direction, which puts the region in front of it.
      // For kind 1, looking along -y at a centre of y = 5 with radius 2, the eye goes to 5 + 20 =
      // 25, and the planes end up at 18 and 22.
      case 4: eye[1] = float(c[1] - r * direction[1] * 10); break;
      case 3:
      case 6: eye[2] = float(c[2] - r * direction[2] * 10); break;
      case 2:
      case 5: eye[0] = float(c[0] - r * direction[0] * 10); break;
      default: break;
    }
    // Must be stored along with the planes, which are measured from the moved eye.
    camera.position = {eye[0], eye[1], eye[2]};
    RegionBox view = region;
    RegionTransform(&view, ViewFrame(eye, direction, up));
    double centre[3];
    RegionGetCenter(view, centre);
    const double radius = RegionGetRadius(view);
    camera.nearPlane = float(centre[2] - radius);
    camera.farPlane = float(centre[2] + radius);
  }
  engine->SetCamera(camera);
}

bool ViewRecordProjection::View_ProjectPoint(ViewRecord* view, const double point[3], double* h, double* v) {
  if (view->kind == 7) {
    double c[3];
    ToCamera(view->cameraPlacement, point, c);
    // A point at or behind the eye, or with a NaN depth, has no place in the picture; h and v are
    // then left untouched.
    if (!(c[2] > 0)) return false;
  }
  view->PointToWindow(h, v, point);
  return true;
}
