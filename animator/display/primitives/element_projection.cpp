/*
 * Turns a three-part channel value of an element into a window point: both entry points hand their
 * channel id to one helper, which takes the value through a cached element matrix, tests its depth
 * in a camera view and asks the view for the window coordinates.
 */
#include "animator/display/primitives/element_projection.h"

#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/drawing/view_record.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "base/math/matrix.h"
#include "base/math/matrix4.h"

namespace {

constexpr int kCameraViewKind = 7;
// M5: the frame the element's channels are read in.
constexpr int kChannelFrameMatrixIndex = 4;

bool ProjectChannelPoint(const ViewRecord& view, const Element* element, std::int32_t id, float* x, float* y) {
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
  double p[3] = {0, 0, 0};
  if (!channel) return false;
  Channel_GetCurrentValue(channel, ValueTypeThree, p);
  TransformRecord cache;
  Element_CopyMatrixCache(element, &cache);
  Atlas::TransformPointInPlace(p[0], p[1], p[2], cache.m[kChannelFrameMatrixIndex]);
  if (view.kind == kCameraViewKind) {
    // The depth test moves a copy, because PointToWindow below is given p as it stood before the
    // camera placement.
    double c[3] = {p[0], p[1], p[2]};
    Atlas::TransformPointInPlace(c[0], c[1], c[2], view.cameraPlacement);
    // Negating the comparison turns away NaN as well as a depth equal to the limit; x and y stay
    // unwritten.
    if (!(c[2] > GetViewMinimumValue())) return false;
  }
  double h = 0, v = 0;
  view.PointToWindow(&h, &v, p);
  *x = float(h);
  *y = float(v);
  return true;
}

}  // namespace

bool Element_ProjectPosition(const ViewRecord& view, const Element* element, float* x, float* y) {
  return ProjectChannelPoint(view, element, 1010, x, y);
}

bool Element_ProjectRotationPoint(const ViewRecord& view, const Element* element, float* x, float* y) {
  return ProjectChannelPoint(view, element, 1100, x, y);
}
