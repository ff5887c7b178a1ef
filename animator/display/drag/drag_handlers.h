#pragma once
// The handlers of the drag kinds, each running the step loop from the start
// values and leaving its result in the slots the commit reads.
#include <cstdint>

#include "animator/display/drag/drag_loop.h"
#include "animator/display/drag/element_drag_commit.h"

namespace drag_kinds {

// Kinds 27-31: the trackball of the rotate handle turns the aim point and
// roll (rotation modes 1 and 2) or the angles (mode 3).
void DragRotate(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                const Start& s, DragResult& r);
// Kinds 101-103: the move along the world axis (or, for angles with the move
// handle not world-aligned, the element's own axis).
void DragMoveAxis(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                  const Start& s, DragResult& r);
// Kinds 2-4 and 8-16: the position, the aim point or both follow the mouse
// exactly, all three components or one.
void DragMoveAimed(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                   const Start& s, DragResult& r);
// Kinds 40-42: the position, the aim point or both slide on the line
// through them; where both show on one window point, the aimed moves.
void DragDolly(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
               const Start& s, DragResult& r);

}  // namespace drag_kinds

namespace drag_kinds {

// Kind 43 on a camera: the zoom by the drag's speed factor, shown in the
// camera view (the channel is written by the commit); on a light: the cone
// and edge angles, kept inside (0, 180).
void DragZoomOrCone(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                    DragResult& r);
// Kinds 44 and 45: the camera turns about its aim point, or the aim point
// about the camera, on the view's trackball.
void DragCameraOrbit(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                     const Start& s, DragResult& r);
// Kind 47: camera and aim point move together across the view.
void DragCameraPan(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                   DragResult& r);
// Kind 48: the camera's image shift, a frame's size per frame's size dragged.
void DragCameraShift(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, DragResult& r);
// Kinds 50-53 on an effector of subtype 4: its size (2010) by the drag's
// speed factor, its children following; channel and children are put back
// for the commit.
void DragEffectorSize(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                      DragResult& r);
bool IsSizedEffector(const Element* e);
// Kind 72: an IK handle's offset (2010-2030) follows the mouse in the world.
void DragIKHandleOffset(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start,
                        DragResult& r);
// Kind 73: an IK handle's value, one per horizontal pixel.
void DragIKHandleValue(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, DragResult& r);

}  // namespace drag_kinds

namespace drag_kinds {

// Kinds 250-253 on a light: a corner of its rectangle follows the mouse;
// width and height are twice the corner's distances from the centre in the
// rectangle's plane (0 on the wrong side of it).
void DragLightArea(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                   DragResult& r);
// The area light (type 7) keeps its rectangle in 5040 and 5050, the other
// types in 5460 and 5470.
constexpr std::int32_t kAreaLightType = 7;
constexpr std::int32_t kAreaWidthChannel = 5040, kAreaHeightChannel = 5050;
struct LightAreaChannels {
  std::int32_t width, height;
};
constexpr LightAreaChannels LightAreaChannelsOf(std::int32_t lightType) {
  return lightType == kAreaLightType ? LightAreaChannels{kAreaWidthChannel, kAreaHeightChannel}
                                     : LightAreaChannels{5460, 5470};
}

}  // namespace drag_kinds
