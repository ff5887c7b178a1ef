// The effector's size and the IK handle's offset dragged in the views.
#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/scene/elements_services.h"
#include "animator/rigging/ik_handle_offset_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/world_placement.h"
#include "animator/shell/drag_routines.h"
#include "base/math/matrix.h"

namespace drag_kinds {

namespace {

// Id 2010 serves both the effector's size and the IK handle's first offset; the kind checks in the
// two handlers keep them apart.
constexpr std::int32_t kSizeChannel = 2010;
constexpr std::int32_t kOffsetChannels[3] = {2010, 2020, 2030};

Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

void StoreCurrent(Element* e, std::int32_t id, double v) {
  if (Channel* c = Find(e, id)) Channel_StoreCurrent(c, ValueTypeDouble, &v);
}

void RescaleChildren(Element* e, double from, double to) {
  if (from == to) return;
  if (ElementsServices* elements = Elements::Get()) elements->Effector_RescaleChildren(e, from, to);
}

}  // namespace

bool IsSizedEffector(const Element* e) {
  return Atlas::ObjectNodeKind(e) == kKindEffector && Element_GetSubtype(e) == 4;
}

// Each step multiplies the start size by the tracking speed and rescales the children from the
// last size to the new one. With a start of 20, factors of 1.5 and then 2 rescale them from 20 to
// 30, then from 30 to 40.
void DragEffectorSize(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start, const Start& s,
                      DragResult& r) {
  if (!IsSizedEffector(e)) return;
  Channel* channel = Find(e, kSizeChannel);
  if (!channel) return;
  double start0 = 0;
  Channel_GetCurrentValue(channel, ValueTypeDouble, &start0);
  double value = start0;
  r.firstScalar = r.secondScalar = start0;
  // The children follow each step; afterwards they and the channel are back
  // at the start, so the commit and the undo step begin from there.
  struct PutBack {
    Element* e;
    const double& start;
    // Held by reference, so the destructor sees the size of the last step and takes the children
    // back from there.
    const double& value;
    ~PutBack() {
      RescaleChildren(e, value, start);
      StoreCurrent(e, kSizeChannel, start);
    }
  } putBack{e, start0, value};
  Track(view, start, list, [&](FWPoint point) {
    const double next = Time_TrackingSpeed(start, point) * start0;
    if (!std::isfinite(next) || next == value) return false;
    // Has to run before value is overwritten, since value is still the size the children were last
    // scaled to.
    RescaleChildren(e, value, next);
    value = next;
    StoreCurrent(e, kSizeChannel, value);
    Element_StoreCurrentTransform(e, s.position, s.aim, s.scale);
    Show(e, 50, value);
    return true;
  });
  std::copy(s.aim, s.aim + 3, r.second);
  // The commit rescales the children from firstScalar to secondScalar, so the end size is saved
  // here before putBack returns the element to the start.
  r.secondScalar = value;
}

void DragIKHandleOffset(TWWindowView* view, Element* e, const DependencyList& list, FWPoint start,
                        DragResult& r) {
  if (Atlas::ObjectNodeKind(e) != kKindIKHandle) return;
  double offset[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (Channel* c = Find(e, kOffsetChannels[i])) Channel_GetCurrentValue(c, ValueTypeDouble, &offset[i]);
  // The dispatcher left the rotation in this slot and the commit writes the slot to the offset
  // channels, so the offset has to replace it before the early returns below.
  std::copy(offset, offset + 3, r.second);
  IKHandleOffsetServices* offsets = IKHandleOffsets::Get();
  if (!offsets) return;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(e, &world);
  double origin[3];
  Atlas::MatrixTranslationPart(world, origin[0], origin[1], origin[2]);
  double startWorld[3];
  offsets->IKHandle_OffsetToWorld(e, offset, startWorld);
  for (int i = 0; i < 3; ++i) startWorld[i] += origin[i];
  if (!Finite(startWorld)) return;
  // Anchored as the axis move is: in the plane through the world origin, or
  // in the camera view at the handle's depth.
  double reference[3];
  Element_ReferencePoint(e, &reference[0], &reference[1], &reference[2], 3);
  const double zero[3] = {0, 0, 0};
  DragViewServices* views = DragViews::Get();
  const double* plane = views && views->DragView_Kind(view) == 4 ? reference : zero;
  double anchor[3];
  if (!WorldAt(view, start, anchor, plane)) return;
  Track(view, start, list, [&](FWPoint point) {
    double q[3];
    if (!WorldAt(view, point, q, plane)) return false;
    double d[3], next[3];
    // The mouse's shift since the press is added to the start point, then the origin comes off
    // because the conversion works on vectors relative to it. With start 5, anchor 2, mouse 4 and
    // origin 1 this gives 6.
    for (int i = 0; i < 3; ++i) d[i] = startWorld[i] + q[i] - anchor[i] - origin[i];
    offsets->IKHandle_WorldToOffset(e, d, next);
    if (!Finite(next) || std::equal(next, next + 3, offset)) return false;
    std::copy(next, next + 3, offset);
    for (int i = 0; i < 3; ++i) StoreCurrent(e, kOffsetChannels[i], offset[i]);
    Show(e, 61, offset);
    return true;
  });
  std::copy(offset, offset + 3, r.second);
}

}  // namespace drag_kinds
