// What follows the keys: the file's rotation orders given to the matched
// elements, or the rotation keys turned into the elements' own orders or
// into aim points.
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "animator/interchange/motion/motion_import.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_part_records.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"

namespace {

// Curve samples are in degrees while the matrix routine takes radians: 90 becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kAimDistance = 100.0;

// The object's three rotation curves (first, second, third rotation slot),
// wherever binding put them.
struct RotationCurves {
  CurveBlock* slot[3] = {};
  // Turning a rotation into another order or an aim point mixes all three angles, so an object
  // with a curve missing is left unconverted.
  bool Complete() const { return slot[0] && slot[1] && slot[2]; }
};

// The object index is 1-based, as in the channel records. If two channels claim the same slot, the
// later one in the list wins.
RotationCurves RotationCurvesOf(MotionImportState& state, std::int32_t object) {
  RotationCurves r;
  for (const MotionImportChannel& c : state.channels) {
    if (c.object != object || !c.targetCurve) continue;
    int slot = -1;
    switch (c.channelId) {
      case 1120: case 1240: slot = 0; break;
      case 1130: case 1250: slot = 1; break;
      case 1140: case 1260: slot = 2; break;
      // Components 2, 3 and 4 become slots 0, 1 and 2. Another component falls outside the range
      // test below and is ignored.
      case 1100: slot = c.component - 2; break;
      default: break;
    }
    if (slot >= 0 && slot < 3) r.slot[slot] = c.targetCurve;
  }
  return r;
}

// False when one of the curves has no sample at the frame. The output may then be partly filled,
// and the callers leave that frame alone.
bool Sample(const RotationCurves& r, std::int32_t frame, double out[3]) {
  for (int i = 0; i < 3; ++i)
    if (!Curve_FrameTableGet(r.slot[i], frame, &out[i])) return false;
  return true;
}

void Store(const RotationCurves& r, std::int32_t frame, const double v[3]) {
  for (int i = 0; i < 3; ++i) Curve_FrameTablePut(r.slot[i], frame, v[i]);
}

Atlas::Matrix4 RotationMatrix(int order, const double degrees[3]) {
  Atlas::Matrix4 m;
  Atlas::MatrixRotateEuler(m, order, degrees[0] * kRadiansPerDegree, degrees[1] * kRadiansPerDegree,
                           degrees[2] * kRadiansPerDegree);
  return m;
}

// Angles read in the file's order, rewritten in the element's own.
void ConvertRotationKey(const MotionImportObject& o, const RotationCurves& r, std::int32_t frame) {
  double angles[3];
  if (!Sample(r, frame, angles)) return;
  // The matrix carries the turn itself, free of any order, from the file's order to the element's.
  // The result overwrites the samples it came from, so a frame may be converted only once.
  const Atlas::Matrix4 m = RotationMatrix(o.rotationOrder, angles);
  double out[3];
  Atlas::MatrixDecompose(m, Element_GetRotationMode(o.element), out[0], out[1], out[2]);
  Store(r, frame, out);
}

// Angles held in the aim channels become the point 100 units ahead of the
// element along its turned Z axis, and the third angle its roll.
void RotationKeyToAim(MotionImportState& state, const MotionImportObject& o, const RotationCurves& r,
                      std::int32_t frame) {
  double angles[3];
  if (!Sample(r, frame, angles)) return;
  // The position is taken at the frame being converted, not at the current time, so the imported
  // position keys must already be in their curves.
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
  double position[3];
  Element_GetPosition(o.element, &timing, position);
  // Order 0 means the file gave none, and YXZ stands in for it.
  const Atlas::Matrix4 m = RotationMatrix(o.rotationOrder ? int(o.rotationOrder) : int(Atlas::kRotateYXZ), angles);
  // With all angles 0 the direction stays (0, 0, 100), so an element at (10, 0, 5) aims at (10, 0,
  // 105).
  Atlas::Vector3 ahead(0, 0, kAimDistance);
  ahead.TransformDirection(m);
  const double aim[3] = {position[0] + ahead.x, position[1] + ahead.y, position[2] + ahead.z};
  // The aim point replaces the angles in the same three curves. The third angle survives in the
  // local copy, from which the roll is written next.
  Store(r, frame, aim);
  // The object's 1-based index comes from its address within the list, so the caller must pass a
  // reference into state.objects and not a copy.
  for (MotionImportChannel& c : state.channels)
    if (c.object == std::int32_t(&o - state.objects.data()) + 1 && c.channelId == 1110 && c.targetCurve)
      Curve_FrameTablePut(c.targetCurve, frame, angles[2]);
}

// A field of view in degrees becomes the camera's zoom; without the
// camera's lens it cannot, and the sample goes.
void ConvertZoomKey(MotionImportState& state, std::int32_t object, std::int32_t frame) {
  MotionCameraLensServices* lens = MotionCameraLens::Get();
  for (const MotionImportChannel& c : state.channels) {
    if (c.object != object || c.channelId != 2000 || !c.targetCurve) continue;
    double fov;
    if (!Curve_FrameTableGet(c.targetCurve, frame, &fov)) continue;
    if (lens) Curve_FrameTablePut(c.targetCurve, frame, lens->ZoomOfFieldOfView(c.targetChannel->element, fov));
    else Curve_FrameTableRemove(c.targetCurve, frame);
  }
}

}  // namespace

void MotionImport_ApplyRotationOrders(MotionImportState& state) {
  // Both bits have to be set: at least one order differs, and the orders are to be applied.
  if ((state.options & (kMotionOrdersDiffer | kMotionApplyOrders)) != (kMotionOrdersDiffer | kMotionApplyOrders)) return;
  if (!(state.options & kMotionTakeFileOrders)) return;
  for (MotionImportObject& o : state.objects) {
    if ((o.flags & kMotionObjectSkipped) || !(o.flags & kMotionObjectOrderDiffers) || !o.rotationOrder || !o.element)
      continue;
    // Recorded ahead of the change, while the element still has its old order.
    Undo_RecordRotationOrder(o.element);
    Element_SetRotationMode(o.element, o.rotationOrder);
  }
}

bool MotionImport_PostProcessKeys(MotionImportState& state) {
  const std::uint32_t s = state.options;
  const bool convert = (s & (kMotionOrdersDiffer | kMotionApplyOrders)) == (kMotionOrdersDiffer | kMotionApplyOrders);
  // A BVA import goes on even with nothing to convert, because its elements' base frames are
  // replaced after the key loop.
  if (state.kind != kMotionBVA && !(s & (kMotionHasZoom | kMotionRotationToAim)) && !convert) return true;
  const bool convertKeys = convert && (s & kMotionConvertRotations);
  for (std::size_t i = 0; i < state.objects.size(); ++i) {
    MotionImportObject& o = state.objects[i];
    if ((o.flags & kMotionObjectSkipped) || !o.element) continue;
    // Gathered once per object, since the conversions change samples but not which curves are
    // bound.
    const RotationCurves r = RotationCurvesOf(state, std::int32_t(i + 1));
    const bool rotation = (o.flags & kMotionObjectRotation) && r.Complete();
    for (std::int32_t k = 0; k < state.frameCount; ++k) {
      const std::int32_t frame = state.firstFrame + k;
      if (convertKeys && rotation && (o.flags & kMotionObjectOrderDiffers) && o.rotationOrder)
        ConvertRotationKey(o, r, frame);
      // BindToAim cleared the order flag of such an object, so its angles arrive here as the file
      // gave them.
      if ((s & kMotionRotationToAim) && rotation && (o.flags & kMotionObjectAim)) RotationKeyToAim(state, o, r, frame);
      if ((s & kMotionHasZoom) && (o.flags & kMotionObjectZoom)) ConvertZoomKey(state, std::int32_t(i + 1), frame);
    }
    if (state.kind == kMotionBVA) {
      // The base frame gives way to a default link only after all the object's frames are done,
      // with its undo record made first.
      Undo_RecordBaseFrame(o.element);
      Element_SetBaseFrame(o.element, HierarchyLink());
    }
  }
  return true;
}
