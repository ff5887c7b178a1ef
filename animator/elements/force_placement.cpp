/*
 * Turns a click or a dragged rectangle in a view into a new force element. Both entry points hand
 * Light_CreateGuarded a callback that works out the placement, stores the scale and then finishes
 * the creation, so they differ only in where the centre and the scale come from. Without the views
 * services they return null before anything is created.
 */
#include "animator/elements/force_placement.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/tool_placement.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/views_services.h"

namespace {

// 'STR#' 25102 text 230 through the creation alert.
constexpr std::int16_t kForceFailedItem = 230;

// Writes the same value to the channels 1200, 1210 and 1220 under KeyAll, which keeps the scale
// uniform; a channel the element lacks is skipped.
void Scale(Element* e, double scale) {
  for (std::int32_t id : {1200, 1210, 1220})
    if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &scale);
}

}  // namespace

Element* ForceCreateAtPoint(TWWindowView* view, const FWPoint& point) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindForce, nullptr, [&](Element* e) {
    double p[3];
    ToolPlacementPoint(view, views, point, p);
    Scale(e, 1.0);
    Element_FinishToolCreation(e, p, false);
  }, kForceFailedItem);
}

Element* ForceCreateInRect(TWWindowView* view, const FWRect& rect) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindForce, nullptr, [&](Element* e) {
    double centre[3], size = 0;
    ToolPlacementRect(view, views, rect, centre, &size);
    Scale(e, size);
    Element_FinishToolCreation(e, centre, false);
  }, kForceFailedItem);
}
