/*
 * Computes the angles and matrices that aim cameras, and creates a camera at a point in a view. A
 * direction is reduced to a yaw and then, from the depth left after it, a pitch; the look, view,
 * cube-face and pan-tilt code share this scheme. The stereo, lens, tile and cube-face turn
 * functions add to the matrix they are given, so it must be filled beforehand, while the look and
 * view ones start from identity. Creation runs through NewCamera, which takes back its own steps
 * unless it reaches its commit.
 */
#include "animator/elements/camera_view_geometry.h"

#include <cmath>
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/shell_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

using Atlas::Matrix4;

namespace {

constexpr double kPi = 3.1415926292538643;
constexpr double kHalfPi = 1.5707963146269321;
constexpr double kToRadians = 0.017453292;
constexpr double kToDegrees = 57.29578;
constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kCreateFailedItem = 26;

// These two kinds are aimed at a point: the functions below use what Element_GetRotation returns
// for them as a target position, not as angles. A null element counts as kind 0.
bool AimedKind(const Element* element) {
  const std::int32_t kind = element ? Atlas::ObjectNodeKind(element) : 0;
  return kind == kKindCamera || kind == kKindLight;
}

}  // namespace

// Gives minus the usual atan2(q, p), in radians, so turning by it brings the direction onto the
// positive p axis. For p = 1, q = 1 the result is -45 degrees; for p = -1, q = -1 the 45 is
// mirrored to 135 and stays positive. Two zeros give zero, so a target lying on the camera causes
// no turn and no division by zero.
double AngleFromComponents(double p, double q) {
  double a = 0;
  if (p != 0)
    a = std::atan(std::fabs(q) / std::fabs(p));
  else if (q != 0)
    a = kHalfPi;
  if (p < 0) a = kPi - a;
  return q >= 0 ? -a : a;
}

void CameraLookAngles(const double from[3], const double to[3], const double* rollDegrees, double out[3]) {
  const double d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const double yaw = AngleFromComponents(d[2], d[0]);
  // After the yaw the depth equals the horizontal distance, so the pitch stays within a quarter
  // turn either way. For d = (3, 4, 0) the yaw is -90 degrees, z is 3 and out[0] comes to about 53
  // degrees.
  const double z = std::cos(yaw) * d[2] - std::sin(yaw) * d[0];
  const double pitch = AngleFromComponents(z, d[1]);
  out[0] = -pitch;
  out[1] = yaw;
  out[2] = rollDegrees ? *rollDegrees * -kToRadians : 0.0;
}

void CameraLookAtMatrix(const double from[3], const double to[3], const double* rollDegrees, Matrix4* m) {
  double a[3];
  CameraLookAngles(from, to, rollDegrees, a);
  Atlas::MatrixSetIdentity(*m);
  // Yaw must come before pitch, which was measured in the frame the yaw leaves. Roll comes last so
  // that it turns round the viewing axis.
  Atlas::MatrixRotateY(*m, a[1]);
  Atlas::MatrixRotateX(*m, a[0]);
  Atlas::MatrixRotateZ(*m, a[2]);
}

void CameraViewMatrix(const double from[3], const double to[3], const double* rollDegrees, Matrix4* m) {
  double a[3];
  CameraLookAngles(from, to, rollDegrees, a);
  Atlas::MatrixSetIdentity(*m);
  // The eye is moved to the origin first so that the turns pivot on the camera; the offset is in
  // world axes and would be wrong once they were turned.
  Atlas::MatrixTranslate(*m, -from[0], -from[1], -from[2]);
  Atlas::MatrixRotateY(*m, a[1]);
  Atlas::MatrixRotateX(*m, a[0]);
  Atlas::MatrixRotateZ(*m, a[2]);
}

void CameraLookRoll(const Matrix4& m, const double from[3], const double to[3], double* rollDegrees) {
  Matrix4 look;
  CameraLookAtMatrix(from, to, nullptr, &look);
  Matrix4 r;
  // The look matrix is built without roll, so for a matrix aimed along the same line the product
  // has the aim cancelled, and the z angle that remains is the roll.
  Atlas::MatrixMultiply(m, look, r);
  double x = 0, y = 0, z = 0;
  Atlas::MatrixDecompose(r, Atlas::kRotateZXY, x, y, z);
  if (rollDegrees) *rollDegrees = z;
}

void CameraStereoEyeMatrix(std::int16_t eye, std::int16_t mode, double separation, double convergence, Matrix4* m) {
  if (mode < 0) return;
  if (mode == 0 || mode == 1) {
    if (convergence <= 0 || (eye != 1 && eye != 2)) return;
    // Each eye turns by half the convergence angle round the point at that distance on the axis,
    // so both keep it centred. A separation of 6 at distance 100 gives atan(0.03), about 1.7
    // degrees, with opposite signs for the two eyes.
    const double angle = std::atan(separation * 0.5 / convergence);
    Atlas::MatrixTranslate(*m, 0, 0, -convergence);
    Atlas::MatrixRotateY(*m, eye == 1 ? -angle : angle);
    Atlas::MatrixTranslate(*m, 0, 0, convergence);
  } else if (mode == 2 && separation != 0) {
    // This mode shifts the eyes sideways by half the separation each and keeps their axes
    // parallel, so the convergence distance plays no part.
    if (eye == 1) Atlas::MatrixTranslate(*m, separation * 0.5, 0, 0);
    if (eye == 2) Atlas::MatrixTranslate(*m, -separation * 0.5, 0, 0);
  }
}

void CameraDofLensMatrix(std::int32_t index, const std::vector<double>& samples, double lensRadius, double focus,
                         Matrix4* m) {
  // A focus at or behind the lens would tilt the lens by a right angle or
  // more.
  if (focus <= 0 || index < 0 || std::size_t(index) * 2 + 1 >= samples.size()) return;
  // Samples lie in pairs, angle then radius: index 2 reads entries 4 and 5 and needs a list of at
  // least six.
  const double angle = samples[std::size_t(index) * 2], radius = samples[std::size_t(index) * 2 + 1];
  const double x = std::cos(angle) * radius * lensRadius;
  const double y = std::sin(angle) * radius * lensRadius;
  const double length = std::sqrt(x * x + y * y);
  const double v[3] = {length > 0 ? x / length : 0, length > 0 ? y / length : 0, 0};
  // (0, 0, 1) x v.
  const double axis[3] = {-v[1], v[0], 0};
  // The tilt is the angle the lens offset spans as seen from the focus distance: an offset of 1 at
  // focus 10 gives about 5.7 degrees. Since the turn pivots on the focus point, that point stays
  // put for every sample while nearer and farther ones shift.
  const double tilt = std::atan(length / focus);
  Atlas::MatrixTranslate(*m, 0, 0, -focus);
  Matrix4 r;
  if (std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) >= 1e-6)
    Atlas::MatrixFromAxisAngle(r, axis[0], axis[1], axis[2], tilt);
  Atlas::MatrixPostMultiply(*m, r);
  Atlas::MatrixTranslate(*m, 0, 0, focus);
}

void CameraCubeFaceMatrix(std::int32_t face, const double position[3], Matrix4* m) {
  double z = 1, x = 0, y = 0;
  switch (face) {
    case 1: z = -1; break;
    case 3: z = 0, x = -1; break;
    case 4: z = 0, x = 1; break;
    case 5: z = 0, y = 1; break;
    case 6: z = 0, y = -1; break;
    default: break;
  }
  // Faces 5 and 6 have neither x nor z, so the yaw comes out as zero and the pitch alone turns the
  // view up or down. Numbers without a case of their own look along positive z.
  const double yaw = AngleFromComponents(z, x);
  const double zz = std::cos(yaw) * z - std::sin(yaw) * x;
  const double pitch = AngleFromComponents(zz, y);
  Atlas::MatrixSetIdentity(*m);
  Atlas::MatrixTranslate(*m, -position[0], -position[1], -position[2]);
  Atlas::MatrixRotateY(*m, yaw);
  Atlas::MatrixRotateX(*m, -pitch);
  Atlas::MatrixRotateZ(*m, 0);
}

// Turns the given matrix in place, without a position. Face 1 and unlisted numbers leave it as it
// is.
void CameraCubeFaceRotate(std::int32_t face, Matrix4* m) {
  switch (face) {
    case 2: Atlas::MatrixRotateY(*m, 180 * kToRadians); break;
    case 3: Atlas::MatrixRotateY(*m, 90 * kToRadians); break;
    case 4: Atlas::MatrixRotateY(*m, -90 * kToRadians); break;
    case 5: Atlas::MatrixRotateX(*m, -90 * kToRadians); break;
    case 6: Atlas::MatrixRotateX(*m, 90 * kToRadians); break;
    default: break;
  }
}

void TiledViewMatrix(std::int32_t tile, double distance, Matrix4* m, std::int32_t rows, double tiltMin,
                     double tiltMax, std::int32_t columns, double panMin, double panMax) {
  // The product is taken in 64 bits so that large row and column counts cannot overflow. A tile
  // outside the grid leaves the matrix unchanged.
  if (tile < 1 || columns < 1 || rows < 1 || std::int64_t(rows) * columns < tile) return;
  Atlas::MatrixTranslate(*m, 0, 0, -distance);
  // Tiles count from 1 along each row: with four columns, tile 6 is row 1, column 1.
  const std::int32_t row = (tile - 1) / columns, column = (tile - 1) % columns;
  // Dividing by the column count leaves panMax out, so four columns over 0 to 360 give 0, 90, 180
  // and 270 and no view appears twice.
  Atlas::MatrixRotateY(*m, (panMin + double(column) / columns * (panMax - panMin)) * kToRadians);
  // Tilt includes both ends, hence the division by rows - 1: three rows from -30 to 30 give -30, 0
  // and 30. A single row would divide by zero and takes tiltMin.
  const double tilt = rows > 1 ? tiltMin + double(row) / (rows - 1) * (tiltMax - tiltMin) : tiltMin;
  Atlas::MatrixRotateX(*m, tilt * kToRadians);
  Atlas::MatrixTranslate(*m, 0, 0, distance);
}

void ElementPanTilt(Element* element, double* pan, double* tilt) {
  if (!AimedKind(element)) return;
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(element, nullptr, p);
  Element_GetRotation(element, nullptr, t);
  const double d[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
  const double yaw = AngleFromComponents(d[2], d[0]);
  const double z = std::cos(yaw) * d[2] - std::sin(yaw) * d[0];
  if (pan) *pan = yaw * kToDegrees;
  // The sign is turned so that a target above the element has a positive tilt. From the origin to
  // (1, 1, 0) the pan is -90 and the tilt 45.
  if (tilt) *tilt = -AngleFromComponents(z, d[1]) * kToDegrees;
}

void ElementAimFromPanTilt(Element* element, double pan, double tilt, double out[3]) {
  if (!AimedKind(element)) return;
  double p[3] = {0, 0, 0}, t[3] = {0, 0, 0};
  Element_GetPosition(element, nullptr, p);
  Element_GetRotation(element, nullptr, t);
  // hypot: the squared distance of a far target would overflow, and the
  // infinity times the rotation's zeros leave the point at NaN.
  const double dist = std::hypot(t[0] - p[0], t[1] - p[1], t[2] - p[2]);
  Matrix4 m;
  // Both angles are negated to undo the signs ElementPanTilt reports, and the old distance to the
  // target is kept, so only the direction changes.
  Atlas::MatrixRotateEuler(m, Atlas::kRotateXYZ, -tilt * kToRadians, -pan * kToRadians, 0);
  Atlas::MatrixTranslate(m, p[0], p[1], p[2]);
  double v[3] = {0, 0, dist};
  Atlas::TransformPointInPlace(v[0], v[1], v[2], m);
  const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
  for (int i = 0; i < 3; ++i) out[i] = finite ? v[i] : t[i];
}

namespace {

// Takes a camera the tool made back out of the scene unless it was
// committed.
class NewCamera {
 public:
  ~NewCamera() {
    // Each flag is set after its step has succeeded, so only completed steps are reversed, with
    // the element itself deleted last. Exceptions are caught because one leaving a destructor,
    // perhaps during unwinding, would end the program.
    if (committed_ || !camera_) return;
    try {
      if (inLayout_)
        if (LayoutServices* layout = Layout::Get()) layout->LayoutWindow_ForgetElement(camera_);
      if (inScene_) ElementList_Remove(camera_);
      Element_Delete(camera_);
    } catch (...) {
      // A camera the scene may still list is left rather than freed.
    }
  }

  Element* Run(TWWindowView* view, const FWPoint& point) {
    ViewsServices* views = Views::Get();
    if (!views) throw std::logic_error("the views are not installed");
    camera_ = Element_Create(kKindCamera);
    if (!camera_) throw std::logic_error("no camera could be made");
    double p[3] = {0, 0, 0};
    const double origin[3] = {0, 0, 0};
    views->ScreenToWorld(view, point, origin, p);
    views->SnapToGrid(view, p);
    Element_AddToScene(camera_);
    inScene_ = true;
    ElementStoreCreationPoint(camera_, p);
    Element_SetChannelTiming(camera_, gProjectTime.timeMode);
    Constraints_EvaluateFor(camera_);
    if (LayoutServices* layout = Layout::Get()) {
      layout->Layout_AddElement(camera_);
      inLayout_ = true;
    }
    if (UndoServices* undo = Undo::Get()) {
      undo->Undo_BeginStep();
      try {
        undo->Undo_RecordCreation(camera_);
      } catch (...) {
        // The step is closed on this path too, so it does not stay open. Rethrowing before the
        // commit lets the destructor remove the camera.
        undo->Undo_EndStep();
        undo->Undo_MarkUnavailable();
        throw;
      }
      undo->Undo_EndStep();
    }
    // From here the camera stays even if a later call throws, since its creation may already be
    // recorded for undo.
    committed_ = true;
    App_EndTemporaryTool();
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    return camera_;
  }

 private:
  Element* camera_ = nullptr;
  bool inScene_ = false;
  bool inLayout_ = false;
  bool committed_ = false;
};

void ShowCreateFailed() {
  try {
    if (ShellServices* shell = Shell::Get()) shell->ShowAlert(kAlertList, kCreateFailedItem);
  } catch (...) {
    // Nothing is left to report it with.
  }
}

}  // namespace

void ElementStoreCreationPoint(Element* element, const double point[3]) {
  Channel* channels = Element_GetChannels(element);
  // Mode 1 keeps the position in one three-value channel, mode 2 in a channel per axis, 1030, 1040
  // and 1050. Other modes and missing channels store nothing.
  switch (TransformPart_Mode(Element_GetOptionBits(element), TransformPosition)) {
    case 1:
      if (Channel* c = Channel_FindById(channels, 1010)) Channel_StoreValue(c, KeyAll, ValueTypeThree, point);
      break;
    case 2:
      for (int axis = 0; axis < 3; ++axis)
        if (Channel* c = Channel_FindById(channels, 1030 + 10 * axis))
          Channel_StoreValue(c, KeyAll, ValueTypeDouble, &point[axis]);
      break;
    default: break;
  }
}

Element* CameraCreateAtViewPoint(TWWindowView* view, const FWPoint& point) {
  Element* made = nullptr;
  try {
    // Being local to the try block, the tool is destroyed before the handler runs, so an
    // uncommitted camera has been dealt with by the time the alert appears.
    NewCamera tool;
    made = tool.Run(view, point);
  } catch (...) {
    ShowCreateFailed();
    return nullptr;
  }
  return made;
}

void ElementAimAtDistance(const double p[3], const double t[3], double distance, double out[3]) {
  constexpr double kSmallest = 0.00001;
  const double old = std::hypot(t[0] - p[0], t[1] - p[1], t[2] - p[2]);
  // A distance of zero becomes a tiny one, because a target placed exactly on p would lose the
  // direction. With p at the origin, t at (0, 0, 4) and distance 10, the result is (0, 0, 10).
  const double e = distance == 0 ? kSmallest : distance;
  const double divisor = old == 0 ? kSmallest : old;
  // The direction first: a huge distance over a short old one would
  // overflow to infinity, and infinity times 0 leave the point at NaN.
  double moved[3];
  for (int i = 0; i < 3; ++i) moved[i] = p[i] + e * ((t[i] - p[i]) / divisor);
  const bool finite = std::isfinite(moved[0]) && std::isfinite(moved[1]) && std::isfinite(moved[2]);
  for (int i = 0; i < 3; ++i) out[i] = finite ? moved[i] : t[i];
}
