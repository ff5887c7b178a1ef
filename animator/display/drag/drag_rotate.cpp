// The rotate handle's drags, kinds 27 (inner sphere), 28-30 (the rings) and
// 31 (outer sphere), on the trackball of the handle's outer sphere.
#include <algorithm>
#include <cmath>

#include "animator/channels/transform_channels.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/drag_routines.h"

namespace drag_kinds {

namespace {

// Leaves the angles as they are unless bit 7 of the record's second word is set. With limits of
// -45 and 90, an angle of 120 becomes 90 and one of -60 becomes -45.
void ClampToRotationLimits(const JointConstraint& joint, double a[3]) {
  if (!((RecordGetSecondWord(&joint) >> 7) & 1)) return;
  double lo[3], hi[3];
  LinkGetRotationLimits(&joint, lo, hi);
  for (int i = 0; i < 3; ++i) a[i] = std::min(std::max(a[i], lo[i]), hi[i]);
}

}  // namespace

void DragRotate(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                const Start& s, DragResult& r) {
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
  // In modes 1 and 2 s.aim holds an aim point and the roll is separate; in mode 3 it holds three
  // angles in degrees. The branches below differ in what they compute, store and show for that
  // reason.
  const bool aimed = mode == 1 || mode == 2;
  if (!aimed && mode != 3) return;
  JointConstraint joint;
  Element_GetPivotRecord(e, &joint);
  // Indexed by ring: kind 28 uses entry 0, 29 entry 1 and 30 entry 2. In mode 3 a false entry also
  // holds its angle during the sphere drags.
  const bool free[3] = {JointAxisTest4(&joint), JointAxisTest5(&joint), JointAxisTest6(&joint)};
  // A ring of an axis the joint locks does not turn at all.
  if (!aimed && kind >= 28 && kind <= 30 && !free[kind - 28]) return;

  DragFrame frame;
  frame.Init();
  Atlas::Matrix4 centre;
  Element_ReferencePoint(e, &centre.m[3][0], &centre.m[3][1], &centre.m[3][2], 3);
  if (DragViewServices* views = DragViews::Get()) views->DragFrame_SetupForView(frame, view, kind, centre, start);
  DragFrame_InitFromElement(e, s.position, s.aim, s.roll, frame);

  const bool light = Atlas::ObjectNodeKind(e) == kKindLight;
  double now[3] = {s.aim[0], s.aim[1], s.aim[2]}, roll = s.roll;
  Track(view, start, list, [&](FWPoint point) {
    frame.SetCurrentPoint(point);
    double next[3], nextRoll = roll;
    if (aimed) {
      double x = 0, y = 0, z = 0, turned = 0;
      frame.GetTargetAndRoll(x, y, z, turned);
      // The frame gives the target relative to the element, so adding the start position turns it
      // into an aim point.
      next[0] = s.position[0] + x, next[1] = s.position[1] + y, next[2] = s.position[2] + z;
      nextRoll = light ? -turned : turned;
    } else {
      frame.GetAnglesDegrees(next[0], next[1], next[2]);
      // Clamping comes before the locked axes are restored, so a locked axis keeps its start angle
      // even when that lies outside the limits.
      ClampToRotationLimits(joint, next);
      for (int i = 0; i < 3; ++i)
        if (!free[i]) next[i] = s.aim[i];
    }
    // A rejected step leaves now and roll at the last stored pose, which is what the commit
    // receives.
    if (!Finite(next) || !std::isfinite(nextRoll)) return false;
    if (std::equal(next, next + 3, now) && nextRoll == roll) return false;
    std::copy(next, next + 3, now);
    roll = nextRoll;
    if (aimed) {
      Element_RotateApply(e, s.position, now, roll);
      Show(e, 2, now);
      Show(e, 3, roll);
    } else {
      Element_StoreCurrentTransform(e, s.position, now, s.scale);
      Show(e, 3, now);
    }
    return true;
  });
  std::copy(now, now + 3, r.second);
  if (aimed) r.firstScalar = roll;
}

}  // namespace drag_kinds
