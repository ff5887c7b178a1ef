// The moves of the position and aim point that follow the mouse: along an
// axis of the move handle, exactly under the mouse, or on the line through
// position and aim point.
#include <algorithm>
#include <cmath>

#include "animator/channels/transform_channels.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/drag_routines.h"
#include "base/math/matrix.h"

namespace drag_kinds {

namespace {

constexpr std::uint16_t kKeyV = 0x56;

bool IsCameraOrLight(const Element* e) {
  const int kind = Atlas::ObjectNodeKind(e);
  return kind == kKindCamera || kind == kKindLight;
}

// Tells whether Start::aim holds a point or angles. DragMoveAxis carries it along only when it is
// a point.
bool AimedRotation(const Element* e) {
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
  return mode == 1 || mode == 2;
}

// The parent's space and the world: P carries a parent-space point into the
// world, its inverse back.
struct ParentSpace {
  explicit ParentSpace(const Element* e) {
    Element_GetCachedMatrix4(e, &toWorld);
    // A parent without an inverse, such as one scaled to zero on an axis, leaves toParent as a
    // default-constructed matrix.
    if (!Atlas::MatrixInvert(toWorld, toParent)) toParent = Atlas::Matrix4();
  }
  void World(const double in[3], double out[3]) const {
    std::copy(in, in + 3, out);
    Atlas::TransformPointInPlace(out[0], out[1], out[2], toWorld);
  }
  void Parent(const double in[3], double out[3]) const {
    std::copy(in, in + 3, out);
    Atlas::TransformPointInPlace(out[0], out[1], out[2], toParent);
  }
  Atlas::Matrix4 toWorld, toParent;
};

// A camera or light is re-aimed at the aim point; other kinds keep their
// angles and scale.
void StoreMoved(Element* e, const double position[3], const double aim[3], const Start& s) {
  if (IsCameraOrLight(e))
    Element_RotateApply(e, position, aim, s.roll);
  else
    Element_StoreCurrentTransform(e, position, s.aim, s.scale);
}

// Locked joint axes keep their start values (unless bit 2 of the node flags
// frees them); position limits clamp.
void ApplyJointToPosition(Element* e, const double startPosition[3], double p[3]) {
  JointConstraint joint;
  Element_GetPivotRecord(e, &joint);
  const std::uint32_t linkFlags = Element_GetHierarchyFlags(e);
  if (JointAllowsChannel(&joint, linkFlags, 1) && !((linkFlags >> 2) & 1)) {
    const bool free[3] = {JointAxisTest1(&joint), JointAxisTest2(&joint), JointAxisTest3(&joint)};
    for (int i = 0; i < 3; ++i)
      if (!free[i]) p[i] = startPosition[i];
  }
  // Limits are applied after the locks, so a locked axis is clamped too, even if its start value
  // lay outside. With limits -5 and 5, a 7 becomes 5.
  if ((RecordGetSecondWord(&joint) >> 1) & 1) {
    double lo[3], hi[3];
    LinkGetPositionLimits(&joint, lo, hi);
    for (int i = 0; i < 3; ++i) p[i] = std::min(std::max(p[i], lo[i]), hi[i]);
  }
}

bool InCameraView(TWWindowView* view) {
  DragViewServices* views = DragViews::Get();
  return views && views->DragView_Kind(view) == 4;
}

// The displacement turned into the element's own frame, all but one
// component dropped, and turned back.
void AlongOwnAxis(const Element* e, int axis, double d[3]) {
  Atlas::Matrix4 pivot, frame, inverse;
  Element_GetPivotFrame(e, &pivot);
  // Without scale in the frame, the displacement keeps its true length along the axis.
  Atlas::MatrixOrthonormalize(pivot, frame);
  Atlas::Matrix4 rotation;
  // The translation is dropped because d is a displacement, not a point. What remains is a pure
  // rotation, so its transpose serves as its inverse.
  Atlas::MatrixRotationPart(frame, rotation);
  Atlas::MatrixTranspose(rotation, inverse);
  double local[3] = {d[0], d[1], d[2]};
  Atlas::TransformPointInPlace(local[0], local[1], local[2], inverse);
  // For an element turned 90 degrees about z and axis 0, the displacement (3, 5, 0) comes back as
  // (0, 5, 0), because its own x axis lies along the world's y.
  for (int i = 0; i < 3; ++i)
    if (i != axis) local[i] = 0;
  Atlas::TransformPointInPlace(local[0], local[1], local[2], rotation);
  std::copy(local, local + 3, d);
}

// Which point a kind of the aimed family moves, and which component (-1
// all three).
struct AimedKind {
  PathEdit::Point moves;
  int axis;
};
// The single-component kinds come in runs of three, x first: 9 gives both points and axis 1. The
// default serves 14 to 16, so 15 gives the aim point and axis 1; a kind outside the family would
// yield an axis out of range.
AimedKind AimedKindOf(std::int16_t kind) {
  switch (kind) {
    case 2: return {PathEdit::kBoth, -1};
    case 8: case 9: case 10: return {PathEdit::kBoth, kind - 8};
    case 3: return {PathEdit::kPosition, -1};
    case 11: case 12: case 13: return {PathEdit::kPosition, kind - 11};
    case 4: return {PathEdit::kAim, -1};
    default: return {PathEdit::kAim, kind - 14};
  }
}

// The point the mouse holds: its window point's offset from the start stays
// fixed, and the mouse gives world points in the plane through it.
class HeldPoint {
 public:
  HeldPoint(TWWindowView* view, const double world[3], FWPoint start) : view_(view) {
    std::copy(world, world + 3, plane_);
    FWPoint at;
    valid_ = WindowAt(view, world, &at);
    // If the point shows at (200, 100) and the drag starts at (203, 98), the offsets are 3 and -2.
    // A mouse at (213, 98) then stands for (210, 100), and the point does not jump to the mouse on
    // the first step.
    if (valid_) dh_ = start.h - at.h, dv_ = start.v - at.v;
  }
  // To be checked before At: without a window point the offsets stay 0 and the grab would not be
  // kept.
  bool Valid() const { return valid_; }
  bool At(FWPoint mouse, double out[3]) const {
    FWPoint p;
    p.Set(mouse.h - dh_, mouse.v - dv_);
    return WorldAt(view_, p, out, plane_);
  }

 private:
  TWWindowView* view_;
  double plane_[3];
  int dh_ = 0, dv_ = 0;
  bool valid_ = false;
};

// The position and aim point of a move as it goes: each step's moved point
// replaces the one the kind moves (the aim keeping its start offset when
// both move), goes through the path keys and is stored.
class MovedPoints {
 public:
  MovedPoints(Element* e, const Start& s, PathEdit::Point moves)
      : e_(e), s_(s), moves_(moves), path_(e, moves, s.position, s.aim) {}
  const double* Moving() const { return moves_ == PathEdit::kAim ? aim_ : position_; }
  bool Take(const double moved[3]) {
    double p[3] = {position_[0], position_[1], position_[2]}, a[3] = {aim_[0], aim_[1], aim_[2]};
    if (moves_ == PathEdit::kAim) {
      std::copy(moved, moved + 3, a);
    } else {
      std::copy(moved, moved + 3, p);
      // The aim is rebuilt from the start values on each step, so rounding does not add up. With
      // the position starting at (0, 0, 0) and the aim at (0, 0, 10), a move to (2, 0, 0) puts the
      // aim at (2, 0, 10).
      if (moves_ == PathEdit::kBoth)
        for (int i = 0; i < 3; ++i) a[i] = s_.aim[i] + p[i] - s_.position[i];
    }
    if (!Finite(p) || !Finite(a)) return false;
    // An unchanged point answers false, which spares the caller a solve and a restart of the
    // redraws.
    if (std::equal(p, p + 3, position_) && std::equal(a, a + 3, aim_)) return false;
    // The path keys come before the copies below, because Step needs the previous values to form
    // its differences.
    path_.Step(p, position_, a, aim_);
    std::copy(p, p + 3, position_);
    std::copy(a, a + 3, aim_);
    StoreMoved(e_, position_, aim_, s_);
    if (moves_ != PathEdit::kAim) Show(e_, 1, position_);
    if (moves_ != PathEdit::kPosition) Show(e_, 2, aim_);
    return true;
  }
  // If no step was accepted, these are the start values.
  void Fill(DragResult& r) const {
    std::copy(position_, position_ + 3, r.first);
    std::copy(aim_, aim_ + 3, r.second);
  }

 private:
  Element* e_;
  // Held by reference, so the Start must outlive this object. It must also stay declared before
  // position_ and aim_, whose initializers read it.
  const Start& s_;
  PathEdit::Point moves_;
  PathEdit path_;
  double position_[3] = {s_.position[0], s_.position[1], s_.position[2]};
  double aim_[3] = {s_.aim[0], s_.aim[1], s_.aim[2]};
};

}  // namespace

void DragMoveAxis(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                  const Start& s, DragResult& r) {
  // Kinds 101, 102 and 103 give the axes 0, 1 and 2.
  const int axis = kind - 101;
  const bool aimed = AimedRotation(e);
  bool aimFollows = false;
  if (aimed) {
    ElementsServices* elements = Elements::Get();
    const bool lightWithoutTarget =
        Atlas::ObjectNodeKind(e) == kKindLight && !(elements && elements->Light_IsAimed(e));
    // V is read once, when the drag starts. A light that is not aimed never takes its aim point
    // along.
    aimFollows = !lightWithoutTarget && FWIsKeyDown(kKeyV) != 0;
  }
  PathEdit path(e, aimed ? PathEdit::kBoth : PathEdit::kPosition, s.position, s.aim);
  double reference[3];
  Element_ReferencePoint(e, &reference[0], &reference[1], &reference[2], 3);
  const double origin[3] = {0, 0, 0};
  // Under perspective the same mouse travel covers more of the world the farther away the plane
  // lies, so in the camera view the plane goes through the element itself.
  const double* plane = InCameraView(view) ? reference : origin;
  double anchor[3];
  // Leaving here keeps the result slots as the caller set them.
  if (!WorldAt(view, start, anchor, plane)) return;
  Translator* handle = Translator::Instance();
  const bool ownAxis = !aimed && handle && !handle->worldAligned;
  double position[3] = {s.position[0], s.position[1], s.position[2]};
  double aim[3] = {s.aim[0], s.aim[1], s.aim[2]};
  double lastQ[3] = {anchor[0], anchor[1], anchor[2]};
  TrackMove(view, start, list, e, [&](FWPoint point) {
    double q[3];
    if (!WorldAt(view, point, q, plane) || std::equal(q, q + 3, lastQ)) return false;
    std::copy(q, q + 3, lastQ);
    double d[3] = {q[0] - anchor[0], q[1] - anchor[1], q[2] - anchor[2]};
    // Every step starts again from the reference point and the whole displacement, so snapping and
    // joint limits do not build up. With the reference at 10, the anchor at 1 and the mouse at 4
    // on the axis, the result is 13.
    double world[3] = {reference[0], reference[1], reference[2]};
    if (ownAxis) {
      AlongOwnAxis(e, axis, d);
      for (int i = 0; i < 3; ++i) world[i] += d[i];
    } else {
      world[axis] += d[axis];
    }
    SnapWhileCapsLock(world, view);
    double p[3];
    Element_WorldToLocal(e, world[0], world[1], world[2], &p[0], &p[1], &p[2]);
    // Joint limits work on the local position and come after snapping, so the grid cannot push the
    // element past them.
    ApplyJointToPosition(e, s.position, p);
    double a[3] = {s.aim[0], s.aim[1], s.aim[2]};
    // The aim follows the position after locks and limits. If a limit stops the element, the aim
    // stops with it and their offset stays the same.
    if (aimFollows)
      for (int i = 0; i < 3; ++i) a[i] += p[i] - s.position[i];
    if (!Finite(p) || !Finite(a)) return false;
    if (std::equal(p, p + 3, position) && std::equal(a, a + 3, aim)) return false;
    path.Step(p, position, aimed ? a : nullptr, aim);
    std::copy(p, p + 3, position);
    std::copy(a, a + 3, aim);
    StoreMoved(e, position, aimed ? aim : s.aim, s);
    Show(e, 1, position);
    if (aimed) Show(e, 2, aim);
    return true;
  });
  std::copy(position, position + 3, r.first);
  // For an element with angles, r.second is left untouched.
  if (aimed) std::copy(aim, aim + 3, r.second);
}

void DragMoveAimed(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                   const Start& s, DragResult& r) {
  const AimedKind k = AimedKindOf(kind);
  const ParentSpace parent(e);
  double held[3];
  // The start values are in the parent's space, while the mouse is followed in the world. Each
  // step therefore goes out through World and comes back through Parent.
  parent.World(k.moves == PathEdit::kAim ? s.aim : s.position, held);
  const HeldPoint mouse(view, held, start);
  if (!mouse.Valid()) return;
  MovedPoints points(e, s, k.moves);
  TrackMove(view, start, list, e, [&](FWPoint point) {
    double world[3];
    if (!mouse.At(point, world)) return false;
    SnapWhileCapsLock(world, view);
    double moved[3];
    parent.Parent(world, moved);
    // The other components are taken from the last accepted point, after snapping, so the grid
    // cannot shift them. The axes are those of the parent's space, not the world's: kind 12
    // changes only the parent's y.
    if (k.axis >= 0)
      for (int i = 0; i < 3; ++i)
        if (i != k.axis) moved[i] = points.Moving()[i];
    return points.Take(moved);
  });
  points.Fill(r);
}

void DragDolly(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
               const Start& s, DragResult& r) {
  const ParentSpace parent(e);
  double w0[3], a0[3];
  parent.World(s.position, w0);
  parent.World(s.aim, a0);
  // Seen end on the line gives no direction on the window.
  if (!Drag_PointsApartOnScreen(view, e, s.position, s.aim)) return DragMoveAimed(view, e, list, kind == 40 ? 3 : kind == 41 ? 4 : 2, start, s, r);
  const bool movesAim = kind == 41;
  // The mouse holds the aim point for kind 41 and the position for 40 and 42.
  const HeldPoint mouse(view, movesAim ? a0 : w0, start);
  if (!mouse.Valid()) return;
  // The line is fixed at the start of the drag. Later steps are measured against it even when both
  // points move.
  const double d[3] = {a0[0] - w0[0], a0[1] - w0[1], a0[2] - w0[2]};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Written this way round, the test also turns away a NaN; a zero length would divide by zero
  // below.
  if (!(dd > 0)) return;
  MovedPoints points(e, s, kind == 40 ? PathEdit::kPosition : kind == 41 ? PathEdit::kAim : PathEdit::kBoth);
  DragViewServices* views = DragViews::Get();
  // Track is used here and not TrackMove, so a dolly does not update the position read-outs.
  Track(view, start, list, [&](FWPoint point) {
    double x[3];
    if (!mouse.At(point, x)) return false;
    // The mouse's point is projected on the line, with t = 0 at the position and 1 at the aim
    // point. For a line from (0, 0, 0) to (10, 0, 0) and a mouse at (4, 3, 0), t is 40 / 100 = 0.4
    // and the point becomes (4, 0, 0). t is not clamped, so a point can slide past the other one.
    const double t = ((x[0] - w0[0]) * d[0] + (x[1] - w0[1]) * d[1] + (x[2] - w0[2]) * d[2]) / dd;
    double on[3] = {w0[0] + t * d[0], w0[1] + t * d[1], w0[2] + t * d[2]};
    if (views) views->DragView_RoundPoint(view, on);
    SnapWhileCapsLock(on, view);
    double moved[3];
    parent.Parent(on, moved);
    return points.Take(moved);
  });
  points.Fill(r);
}

}  // namespace drag_kinds
