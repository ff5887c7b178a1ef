/*
 * Makes a smoke from a click or a dragged rectangle, passing Light_CreateGuarded a callback that
 * finds the place, sets the size and finishes the element.
 */
#include "animator/elements/smoke_placement.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/tool_placement.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/views_services.h"

namespace {

constexpr std::int16_t kSmokeFailedItem = 94;

// The unit box about the smoke's origin, scaled by its scale channels.
void Size(Element* e, double scale) {
  SmokeElement* s = SmokeRecord(e);
  if (!s) return;
  for (double& v : s->sizes) v = 1.0;
  // The box stays a unit cube and the wanted size goes into the scale channels alone; putting it
  // in both would apply it twice. A size of 3 leaves the box at -0.5 to 0.5 and stores 3 on each
  // axis.
  RegionSetBox(&s->kindData.boxRegion, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
  for (std::int32_t id : {1200, 1210, 1220})
    if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &scale);
}

}  // namespace

Element* PlaceSmokeAtPoint(TWWindowView* view, const FWPoint& point) {
  ViewsServices* views = Views::Get();
  // Without the views there is no way to place the point, so this gives up before any element is
  // made.
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindSmoke, nullptr, [&](Element* e) {
    double p[3];
    ToolPlacementPoint(view, views, point, p);
    Size(e, 1.0);
    Element_FinishToolCreation(e, p, false);
  }, kSmokeFailedItem);
}

Element* PlaceSmokeInRect(TWWindowView* view, const FWRect& rect) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindSmoke, nullptr, [&](Element* e) {
    double centre[3], size = 0;
    ToolPlacementRect(view, views, rect, centre, &size);
    Size(e, size);
    Element_FinishToolCreation(e, centre, false);
  }, kSmokeFailedItem);
}
