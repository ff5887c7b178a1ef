/*
 * Carries a drag in a view from the press to the committed channels. View_DragElement waits for
 * motion, hands path tangents and track points to their own routines, and otherwise looks for an
 * element that may move and collects its dependencies. Drag_Element then opens the undo step, has
 * Drag_Dispatch read the start pose and run one handler, and commits while the step is still open.
 * The handlers here store current values on each step that changes something and leave the last
 * pose in DragResult, in the slots the commit reads for the same kind.
 */
#include "animator/display/drag/element_drag.h"

#include "animator/display/drag/drag_handlers.h"
#include "animator/display/drag/drag_loop.h"
#include "animator/display/drag/path_tangent_drag.h"
#include "animator/display/drag/track_point_drag.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/transform_channels.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/elements/camera_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/drag_routines.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/transform_channel_binding.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

namespace {

using namespace drag_kinds;

// Each scope closes what it opened on every exit, a throw from the channel
// or constraint layers included: the step keeps what was written, the flag
// clears, the plug-ins leave the interactive context and an IK handle
// follows its target again.
class UndoStep {
 public:
  // When a step is already recording, undo_ stays null and the destructor ends nothing, so that
  // step remains its owner's to close.
  explicit UndoStep(bool wanted) {
    UndoServices* undo = Undo::Get();
    if (wanted && undo && !undo->Undo_IsRecording()) {
      undo->Undo_BeginStep();
      undo_ = undo;
    }
  }
  ~UndoStep() {
    if (undo_) undo_->Undo_EndStep();
  }

 private:
  UndoServices* undo_ = nullptr;
};

class InteractiveContext {
 public:
  explicit InteractiveContext(TWWindowView* view) : views_(DragViews::Get()) {
    if (views_) views_->PlugIn_BeginInteractive(view);
  }
  ~InteractiveContext() { End(); }
  // Clearing views_ makes a second call harmless, so an explicit End followed by the destructor
  // ends the context once.
  void End() {
    if (views_) views_->PlugIn_EndInteractive();
    views_ = nullptr;
  }

 private:
  DragViewServices* views_;
};

class RunningFlag {
 public:
  RunningFlag() { Drag_SetRunning(true); }
  ~RunningFlag() { Drag_SetRunning(false); }
};

class ReleasedTarget {
 public:
  // For other kinds of element owners_ stays null and the destructor does nothing.
  explicit ReleasedTarget(Element* element) {
    if (Atlas::ObjectNodeKind(element) != kKindIKHandle) return;
    owners_ = SceneOwners::Get();
    if (owners_) owners_->IKHandle_ReleaseTarget(element);
    element_ = element;
  }
  ~ReleasedTarget() {
    if (owners_) owners_->IKHandle_FollowTarget(element_);
  }

 private:
  SceneOwnerServices* owners_ = nullptr;
  Element* element_ = nullptr;
};

// Kinds 1, 5, 6, 7: the view-plane move of the position, x, y or z.
void DragMove(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
              const Start& s, DragResult& r) {
  PathEdit path(e, PathEdit::kPosition, s.position);
  Atlas::Matrix4 parentDelta;
  Element_GetParentDeltaMatrix(e, &parentDelta);
  double anchor[3];
  // Leaving here keeps the start position that the dispatcher put in the result, so the commit
  // writes that.
  if (!WorldAt(view, start, anchor)) return;
  double previous[3] = {s.position[0], s.position[1], s.position[2]};
  TrackMove(view, start, list, e, [&](FWPoint point) {
    double at[3];
    // A view without a world point there (degenerate) moves nothing.
    if (!WorldAt(view, point, at)) return false;
    // Measured from the press and applied to the start position, not to the last step, so rounding
    // does not build up over a long drag.
    const double w[3] = {at[0] - anchor[0], at[1] - anchor[1], at[2] - anchor[2]};
    double p[3];
    Drag_ComputeMovePosition(e, parentDelta, s.position, w, SnapWhileCapsLock, view, p);
    // Kinds 5, 6 and 7 free x, y and z; the other two axes go back to their last values, which are
    // still those of the start. For kind 6, p of (4, 5, 6) with previous (1, 2, 3) becomes (1, 5,
    // 3).
    if (kind >= 5 && kind <= 7)
      for (int i = 0; i < 3; ++i)
        if (i != kind - 5) p[i] = previous[i];
    if (!Finite(p) || std::equal(p, p + 3, previous)) return false;
    // Needs both the new and the old position, so it comes before previous is overwritten.
    path.Step(p, previous);
    Element_StoreCurrentTransform(e, p, s.aim, s.scale);
    std::copy(p, p + 3, previous);
    Show(e, 1, p);
    return true;
  });
  std::copy(previous, previous + 3, r.first);
}

// Kinds 20, 21 turn the position about the aim point, 17, 18 the aim point
// about the position: a degree per horizontal pixel about the parent's x
// axis (20, 17) or y axis (21, 18).
void DragOrbit(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
               const Start& s, DragResult& r) {
  const bool turnsPosition = kind == 20 || kind == 21;
  const bool aboutX = kind == 20 || kind == 17;
  double position[3] = {s.position[0], s.position[1], s.position[2]};
  double aim[3] = {s.aim[0], s.aim[1], s.aim[2]};
  // These point into the two arrays above, so writing through moving also updates the position or
  // aim that Element_RotateApply and the final copies read.
  double* moving = turnsPosition ? position : aim;
  const double* centre = turnsPosition ? aim : position;
  PathEdit path(e, turnsPosition ? PathEdit::kPosition : PathEdit::kAim, moving);
  std::int16_t lastH = start.h;
  Track(view, start, list, [&](FWPoint point) {
    // The factor turns degrees into radians. Each step turns the last point by the pixels since
    // then: a 90-pixel step about x takes an offset of (0, 1, 0) to (0, 0, 1). Purely vertical
    // motion gives an angle of 0 and is ignored.
    const double angle = (point.h - lastH) * 0.017453292;
    lastH = point.h;
    if (angle == 0) return false;
    const double c = std::cos(angle), sn = std::sin(angle);
    double d[3] = {moving[0] - centre[0], moving[1] - centre[1], moving[2] - centre[2]};
    double turned[3];
    if (aboutX)
      turned[0] = d[0], turned[1] = d[1] * c - d[2] * sn, turned[2] = d[1] * sn + d[2] * c;
    else
      turned[0] = d[0] * c + d[2] * sn, turned[1] = d[1], turned[2] = -d[0] * sn + d[2] * c;
    double next[3];
    for (int i = 0; i < 3; ++i) next[i] = centre[i] + turned[i];
    // The snapped point is also where the next step starts, since moving takes it over; the steps
    // are not recomputed from the start pose.
    SnapWhileCapsLock(next, view);
    if (!Finite(next)) return false;
    path.Step(next, moving);
    std::copy(next, next + 3, moving);
    Element_RotateApply(e, position, aim, s.roll);
    Show(e, turnsPosition ? 1 : 2, moving);
    return true;
  });
  std::copy(position, position + 3, r.first);
  std::copy(aim, aim + 3, r.second);
}

// Kind 46: the camera slides on the line through its start and its aim, a
// hundredth of the start distance per pixel down; the aim point is reached
// after 100 pixels and passed after that.
void DragCameraDolly(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                     DragResult& r) {
  Atlas::Matrix4 parent, inverse;
  // Start and aim are taken through this matrix, the slide is worked out there, and the inverse
  // brings the result back. Without an inverse the drag ends with the start position in the
  // result.
  Element_GetCachedMatrix4(e, &parent);
  if (!Atlas::MatrixInvert(parent, inverse)) return;
  double w0[3] = {s.position[0], s.position[1], s.position[2]}, a[3] = {s.aim[0], s.aim[1], s.aim[2]};
  Atlas::TransformPointInPlace(w0[0], w0[1], w0[2], parent);
  Atlas::TransformPointInPlace(a[0], a[1], a[2], parent);
  // At -1 the formula below gives the start and at 0 the aim. With the start at 0 and the aim at
  // 10, 30 pixels down make t -0.7 and the coordinate 10 + 10 * -0.7 = 3.
  double t = -1;
  double position[3] = {s.position[0], s.position[1], s.position[2]};
  std::int16_t lastV = start.v;
  Track(view, start, list, [&](FWPoint point) {
    const int dv = point.v - lastV;
    lastV = point.v;
    if (dv == 0) return false;
    t += dv / 100.0;
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = a[i] + (a[i] - w0[i]) * t;
    Atlas::TransformPointInPlace(p[0], p[1], p[2], inverse);
    if (!Finite(p)) return false;
    std::copy(p, p + 3, position);
    // The aim stays at its start value, so just the position has to reach the commit.
    Element_RotateApply(e, position, s.aim, s.roll);
    Show(e, 1, position);
    return true;
  });
  std::copy(position, position + 3, r.first);
}

// Kinds 24, 25, 26: a degree per horizontal pixel on the x, y or z angle of
// rotation mode 3, within the joint's locks and limits.
void DragJointAxis(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                   const Start& s, DragResult& r) {
  JointConstraint joint;
  Element_GetPivotRecord(e, &joint);
  double angles[3] = {s.aim[0], s.aim[1], s.aim[2]}, overshoot[3];
  // Taken once from the start angles; the same array then goes into each rotation step together
  // with the running angles.
  Link_LimitOvershoot(&joint, angles, overshoot);
  std::int16_t lastH = start.h;
  Track(view, start, list, [&](FWPoint point) {
    const double was = angles[kind - 24];
    Link_ApplyRotationStep(e, kind, &joint, point.h - lastH, overshoot, angles);
    // Moves on even when the step below changes nothing, so pixels spent on a step without effect
    // are not made up for later.
    lastH = point.h;
    if (angles[kind - 24] == was) return false;
    Element_StoreCurrentTransform(e, s.position, angles, s.scale);
    Show(e, 20 + kind - 24, angles[kind - 24]);
    return true;
  });
  // The commit for these kinds reads a single angle from slot 0 and writes that axis alone.
  r.first[0] = angles[kind - 24];
}

// Kinds 19, 22, 23: a degree of roll per horizontal pixel.
void DragRoll(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
              DragResult& r) {
  double roll = s.roll;
  Track(view, start, list, [&](FWPoint point) {
    // Counted from the press and not wrapped at 360: a start roll of 10 and 15 pixels to the right
    // give 25, and a long drag can add up to more than a full turn.
    const double next = s.roll + (point.h - start.h);
    if (next == roll) return false;
    roll = next;
    Element_RotateApply(e, s.position, s.aim, roll);
    Show(e, 3, roll);
    return true;
  });
  r.firstScalar = roll;
}

// Kinds 32-35: the start scale times the tracking speed of the drag.
void DragScale(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
               const Start& s, DragResult& r) {
  // Null for the uniform kind 32, where axis would be -1; the uses of axis below are therefore
  // kept to the single-axis kinds.
  TransScalar* handle = kind == 32 ? nullptr : TransScalar::Instance();
  const int axis = kind - 33;
  if (handle) handle->SetActiveAxis(axis + 2);
  double scale[3] = {s.scale[0], s.scale[1], s.scale[2]};
  // Resets the handle's drawn scale on every way out of the drag, a throw included.
  struct Reset {
    TransScalar* handle;
    ~Reset() {
      if (handle) handle->ResetDragScale();
    }
  } reset{handle};
  Track(view, start, list, [&](FWPoint point) {
    // The factor applies to the start scale each time, not to the last step. For kind 34, a start
    // of (2, 3, 4) and a factor of 1.5 give (2, 4.5, 4).
    const double f = Time_TrackingSpeed(start, point);
    double next[3] = {s.scale[0], s.scale[1], s.scale[2]};
    if (kind == 32)
      for (double& c : next) c *= f;
    else
      next[axis] *= f;
    // A start of 0 has no ratio (and stays 0): the handle shows the factor.
    if (handle) handle->SetDragScale(s.scale[axis] != 0 ? next[axis] / s.scale[axis] : f);
    if (!Finite(next) || std::equal(next, next + 3, scale)) return false;
    std::copy(next, next + 3, scale);
    Element_StoreCurrentTransform(e, s.position, s.aim, scale);
    if (kind == 32)
      Show(e, 4, scale);
    else
      Show(e, 30 + axis, scale[axis]);
    return true;
  });
  // For a single axis the commit takes the value from slot 0, so it has to replace the x scale
  // that the dispatcher put there. A y scale of 4.5 from kind 34 ends up in first[0].
  if (kind == 32)
    std::copy(scale, scale + 3, r.first);
  else
    r.first[0] = scale[axis];
}

}  // namespace

// Polls until the pointer leaves the start or the button goes up; a press released in place
// therefore comes back as false.
bool Drag_WaitForMotion(TWWindowView* view, FWPoint start) {
  while (FWIsMouseButtonDown())
    if (!Same(Mouse(view), start)) return true;
  return false;
}

void Drag_Dispatch(TWWindowView* view, Element* element, const DependencyList& list, std::int16_t kind,
                   FWPoint start, DragResult& result) {
  // Declared first, so the target is released before the start pose is read and followed again
  // after the handler has finished, which is before Drag_Commit runs.
  ReleasedTarget ik(element);
  Start s;
  Element_GetPosition(element, nullptr, s.position);
  Element_GetRotationRoll(element, nullptr, s.aim, &s.roll);
  const std::uint32_t rotationMode = TransformPart_Mode(Element_GetOptionBits(element), TransformRotation);
  // The call above is still needed in mode 3 for the roll; this one then replaces the aim point
  // with the angles, so s.aim means different things to the handlers depending on the mode.
  if (rotationMode == 3) Element_GetRotation(element, nullptr, s.aim);
  // Every handler that stores the whole transform keeps the start scale.
  Element_GetScale(element, nullptr, s.scale);
  // Filled before the handler runs, so that one which returns early leaves the start values for
  // the commit to write. The scale kinds get the scale in place of the position, because their
  // commit reads first as a scale.
  std::copy(s.position, s.position + 3, result.first);
  std::copy(s.aim, s.aim + 3, result.second);
  result.firstScalar = s.roll;
  if (kind >= 32 && kind <= 35) std::copy(s.scale, s.scale + 3, result.first);
  // Covers the handler alone: the start values are already read, and the flag clears before an IK
  // handle follows its target again.
  RunningFlag running;
  switch (kind) {
    case 1: case 5: case 6: case 7: DragMove(view, element, list, kind, start, s, result); break;
    case 2: case 3: case 4: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
      DragMoveAimed(view, element, list, kind, start, s, result);
      break;
    case 27: case 28: case 29: case 30: case 31: DragRotate(view, element, list, kind, start, s, result); break;
    case 40: case 41: case 42: DragDolly(view, element, list, kind, start, s, result); break;
    case 101: case 102: case 103: DragMoveAxis(view, element, list, kind, start, s, result); break;
    case 17: case 18: case 20: case 21: DragOrbit(view, element, list, kind, start, s, result); break;
    case 19: case 22: case 23: DragRoll(view, element, list, start, s, result); break;
    case 24: case 25: case 26: DragJointAxis(view, element, list, kind, start, s, result); break;
    case 43: DragZoomOrCone(view, element, list, start, s, result); break;
    case 44: case 45: DragCameraOrbit(view, element, list, kind, start, s, result); break;
    case 46: DragCameraDolly(view, element, list, start, s, result); break;
    case 47: DragCameraPan(view, element, list, start, s, result); break;
    case 48: DragCameraShift(view, element, list, start, result); break;
    case 50: case 51: case 52: case 53: DragEffectorSize(view, element, list, start, s, result); break;
    case 72: DragIKHandleOffset(view, element, list, start, result); break;
    case 73: DragIKHandleValue(view, element, list, start, result); break;
    case 250: case 251: case 252: case 253: DragLightArea(view, element, list, kind, start, result); break;
    case 32: case 33: case 34: case 35: DragScale(view, element, list, kind, start, s, result); break;
    default: break;
  }
}

bool Drag_Element(Element* element, std::int16_t kind, TWWindowView* view, FWPoint start,
                  const DependencyList& list) {
  // Direct callers get the click test here. After View_DragElement it normally returns at once,
  // because the pointer has already left the start.
  if (!Drag_WaitForMotion(view, start)) return false;
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  const bool axisTests[3] = {JointAxisTest4(&joint), JointAxisTest5(&joint), JointAxisTest6(&joint)};
  // Kinds 24, 25 and 26 test entries 0, 1 and 2. Refusing here, before the undo step opens, leaves
  // no empty step behind.
  if (kind >= 24 && kind <= 26 && !axisTests[kind - 24]) return false;
  // The camera dialog's option (flag bit 6) lets navigation leave the undo
  // history alone.
  const CameraElement* camera = Camera_Record(element);
  // Applies to kinds 43 to 47 on a camera; kind 48 is recorded whatever the flag says.
  const bool unrecorded = kind >= 43 && kind <= 47 && camera && ((camera->cameraFlags >> 6) & 1);
  DragResult result;
  {
    // The nesting sets the order: the interactive context closes after the handler, the commit
    // then writes the channels, and the undo step ends last so that it contains those writes.
    UndoStep step(!unrecorded);
    {
      InteractiveContext context(view);
      Drag_Dispatch(view, element, list, kind, start, result);
    }
    Drag_Commit(element, list, kind, result);
  }
  if (GroupsServices* groups = Groups::Get()) groups->MarkPlugInChannelChanged(element, 4);
  return true;
}

bool View_DragElement(TWWindowView* view, FWPoint start, Element* element, std::int16_t kind) {
  if (!element) return false;
  if (!Drag_WaitForMotion(view, start)) {
    App_EndTemporaryTool();
    return true;  // a click: nothing changes
  }
  // These kinds act on the picked element itself, without the search for a movable parent or the
  // dependency list. The two ranges do not overlap, so comparing with 63 is enough to tell them
  // apart.
  if ((kind >= 60 && kind <= 63) || (kind >= 200 && kind <= 203)) {
    const bool ran = kind <= 63 ? Drag_PathTangent(element, kind, view, start) : Drag_TrackPoint(element, kind, view, start);
    if (!ran) return false;
    App_EndTemporaryTool();
    return true;
  }
  // May be a parent of the picked element. The drag acts on the mover, while the editor change
  // posted below still names the element that was picked.
  Element* mover = Drag_FindMovableElement(kind, element);
  if (!mover) return false;
  DependencyList list;
  if (!Constraints_Collect(mover, &list)) return false;
  if (!Drag_Element(mover, kind, view, start, list)) return false;
  Element_PostChange(kChangeShowInEditor, element, 0x7ffff0ff);
  Element_PostChange(kChangeRedrawViews, ChangeNumber(4), 0x7fffff00);
  App_EndTemporaryTool();
  return true;
}
