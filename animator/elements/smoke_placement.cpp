#include "animator/elements/smoke_placement.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/views_services.h"

namespace {

constexpr std::int16_t kSmokeFailedItem = 94;

void SnappedWorldPoint(TWWindowView* view, ViewsServices* views, const FWPoint& point, double out[3]) {
  const double origin[3] = {0, 0, 0};
  std::fill(out, out + 3, 0.0);
  views->ScreenToWorld(view, point, origin, out);
  views->SnapToGrid(view, out);
}

// The unit box about the smoke's origin, scaled by its scale channels.
void Size(Element* e, double scale) {
  SmokeElement* s = SmokeRecord(e);
  if (!s) return;
  for (double& v : s->sizes) v = 1.0;
  RegionSetBox(&s->kindData.boxRegion, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
  for (std::int32_t id : {1200, 1210, 1220})
    if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &scale);
}

}  // namespace

Element* PlaceSmokeAtPoint(TWWindowView* view, const FWPoint& point) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindSmoke, nullptr, [&](Element* e) {
    double p[3];
    SnappedWorldPoint(view, views, point, p);
    Size(e, 1.0);
    Element_FinishToolCreation(e, p, false);
  }, kSmokeFailedItem);
}

Element* PlaceSmokeInRect(TWWindowView* view, const FWRect& rect) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindSmoke, nullptr, [&](Element* e) {
    double a[3], b[3], centre[3];
    SnappedWorldPoint(view, views, FWPoint(std::int16_t(rect.top), std::int16_t(rect.left)), a);
    SnappedWorldPoint(view, views, FWPoint(std::int16_t(rect.bottom), std::int16_t(rect.right)), b);
    for (int k = 0; k < 3; ++k) centre[k] = (a[k] + b[k]) / 2;
    const auto extent = [&](int k) { return std::fabs(a[k] - b[k]); };
    double size = 0;
    switch (views->View_ProjectionKind(view)) {
      case 1: case 4: size = std::max(extent(0), extent(2)); break;
      case 2: case 5: size = std::max(extent(1), extent(2)); break;
      default: size = std::max(extent(0), extent(1)); break;
    }
    Size(e, size);
    Element_FinishToolCreation(e, centre, false);
  }, kSmokeFailedItem);
}
