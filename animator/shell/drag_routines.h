#pragma once
// The small routines under the interactive drags of the views and dialogs:
// storing a dragged transform as the current values of an element's
// channels, a move's position under joint locks, grid and limits, and a
// rotation step under joint rotation limits.
#include <cstdint>

#include "animator/scene/rigging_services.h"
#include "base/service_slot.h"

struct DragFrame;
struct Element;
struct JointConstraint;
struct RegionBox;
namespace Atlas {
struct Matrix4;
}

// The element kinds' open dialogs, which show a dragged element's values
// while the drag runs; their owners stand on the shell and fill the slot.
class DragLiveValueServices {
 public:
  virtual ~DragLiveValueServices() = default;
  // One value of a live-value kind (1 position, 2 aim point, 3 rotation or
  // roll, 4 scale, 20 and up the handles' own) to the element's dialog,
  // when it shows that element.
  virtual void Dialog_ShowLiveValue(Element* element, std::int32_t valueKind, const double value[3]) = 0;
};
using DragLiveValues = ServiceSlot<DragLiveValueServices>;

// One live value to the open dialog of the element's kind (cameras,
// lights, groups, effectors, smoke, IK handles, lighting stages, forces);
// other kinds have none.
void Drag_ApplyElementStep(Element* element, std::int32_t valueKind, const double value[3]);
// Every element of a dependency list, in order, shows its position,
// rotation and (for the kinds that have one) scale: cameras and lights as
// kinds 1 and 2, the others as 1, 3 and 4.
void Drag_ApplyToList(const DependencyList& list);
// The region record an element keeps (a smoke element's box); an empty
// region of value 1 for null.
void Group_GetReferenceBox(const Element* element, RegionBox* out);

// Position by its mode, rotation always as the three angles 1120-1140, scale
// by its mode; then the element's local matrix from them.
void Element_StoreCurrentTransform(Element* element, const double position[3], const double rotation[3],
                                   const double scale[3]);
// Cameras and lights: position, the aim point (rotation modes 1 and 2, with
// the roll) or angles (a camera in mode 3) as current values.  An aim point
// on the position gives no direction: the previous aim and roll stay.
// Other kinds are left alone.
void Element_RotateApply(Element* element, const double position[3], const double rotation[3], double roll);

// Per component: below the joint's minimum rotation the (negative) distance
// to it, above the maximum the distance past it, else 0; all 0 while the
// joint's limits are off.
void Link_LimitOvershoot(const JointConstraint* joint, const double value[3], double out[3]);
// One rotation step of code 24, 25 or 26 (x, y, z) on `value`, with the
// component's overshoot carried between steps in `overshoot`.
void Link_ApplyRotationStep(Element* element, std::int32_t code, const JointConstraint* joint, double delta,
                            double overshoot[3], double value[3]);

// Where a move drag puts the element: `worldOffset` is the mouse's move in
// the world; `frame` takes it into the element's parent frame (its inverse
// back), `offset` is the element's start position in that frame.  Locked
// joint axes drop their component (unless the hierarchy flags' bit 2 frees
// them), the result snaps to the grid through `snap` (may be null) and is
// clamped to the joint's position limits when they are on.
void Drag_ComputeMovePosition(Element* element, const Atlas::Matrix4& frame, const double offset[3],
                              const double worldOffset[3], void (*snap)(double point[3], void* context),
                              void* snapContext, double out[3]);

// The rotation drag's start from the element: its second cached matrix
// (rotation part, transposed); in rotation modes 1 and 2 the direction from
// `position` to `rotation` (the aim point) with the roll (negated for a
// light), in order 5; in mode 3 the angles `rotation` in the element's
// rotation order.
void DragFrame_InitFromElement(Element* element, const double position[3], const double rotation[3], double roll,
                               DragFrame& frame);
