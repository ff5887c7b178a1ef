// The force kind in the scene's tables and in the slot through which the
// views ask for its region.
#include "animator/display/drawing/region.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/force_region_services.h"
#include "animator/scene/element_kind.h"

void ForceRegionOf(Element* force, RegionBox* region) {
  if (ForceUsesRegion(force)) RegionSetUnitBox(region, 1);
  else RegionClear(region);
}

namespace {

class Regions final : public ForceRegionServices {
 public:
  void Force_GetRegion(Element* force, RegionBox* out) override { ForceRegionOf(force, out); }
};

Regions regions;

}  // namespace

void Forces_Install() {
  Element_SetKindRoutines(kKindForce, &Force_KindRoutines());
  Kind_SetChannelTable(kKindForce, &Force_ChannelTable());
  ForceRegions::Install(&regions);
}

void Forces_Uninstall() {
  Element_SetKindRoutines(kKindForce, nullptr);
  Kind_SetChannelTable(kKindForce, nullptr);
  ForceRegions::Install(nullptr);
}
