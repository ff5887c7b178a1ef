// The corners of an area light's rectangle dragged in the views.
#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drag/drag_handlers.h"
#include "animator/scene/elements_services.h"
#include "animator/elements/light_primitive.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/math/matrix.h"

namespace drag_kinds {

namespace {

double Current(Element* e, std::int32_t id) {
  double v = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

void StoreCurrent(Element* e, std::int32_t id, double v) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreCurrent(c, ValueTypeDouble, &v);
}

}  // namespace

void DragLightArea(TWWindowView* view, Element* e, const DependencyList& list, std::int16_t kind, FWPoint start,
                   DragResult& r) {
  ElementsServices* elements = Elements::Get();
  if (Atlas::ObjectNodeKind(e) != kKindLight || !elements) return;
  const LightAreaChannels ids = LightAreaChannelsOf(elements->LightGetType(e));
  double width = Current(e, ids.width), height = Current(e, ids.height);
  r.first[0] = width, r.first[1] = height, r.first[2] = 0;
  // The corner's side of the centre: 250 upper left, 251 upper right, 252
  // lower right, 253 lower left.
  const int sx = kind == 251 || kind == 252 ? 1 : -1;
  const int sy = kind == 250 || kind == 251 ? 1 : -1;
  // The area light's rectangle lies in its own plane; the other types' at
  // their aim point.
  Atlas::Matrix4 world, inverse;
  Element_GetWorldMatrix(e, &world);
  if (ids.width != kAreaWidthChannel) {
    const Atlas::Matrix4 light = world;
    LightTransformToTarget(e, light, &world);
  }
  if (!Atlas::MatrixInvert(world, inverse)) return;
  double corner[3] = {sx * width / 2, sy * height / 2, 0};
  Atlas::TransformPointInPlace(corner[0], corner[1], corner[2], world);
  FWPoint at;
  if (!WindowAt(view, corner, &at)) return;
  const int dh = start.h - at.h, dv = start.v - at.v;
  Track(view, start, list, [&](FWPoint point) {
    FWPoint held;
    held.Set(point.h - dh, point.v - dv);
    double p[3];
    if (!WorldAt(view, held, p, corner)) return false;
    SnapWhileCapsLock(p, view);
    Atlas::TransformPointInPlace(p[0], p[1], p[2], inverse);
    // A corner dragged past the centre leaves nothing on its side.
    const double w = p[0] * sx > 0 ? 2 * std::abs(p[0]) : 0;
    const double h = p[1] * sy > 0 ? 2 * std::abs(p[1]) : 0;
    if (!std::isfinite(w) || !std::isfinite(h) || (w == width && h == height)) return false;
    width = w, height = h;
    StoreCurrent(e, ids.width, width);
    StoreCurrent(e, ids.height, height);
    Show(e, 62, width);
    Show(e, 63, height);
    return true;
  });
  r.first[0] = width, r.first[1] = height;
}

}  // namespace drag_kinds
