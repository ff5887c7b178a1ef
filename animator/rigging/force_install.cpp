// The force kind in the scene's tables and in the slots through which the
// files and the views reach it.
#include "animator/display/drawing/region.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/force_record_services.h"
#include "animator/rigging/force_region_services.h"
#include "animator/rigging/smoke_force_record_services.h"
#include "animator/scene/element_kind.h"

void ForceRegionOf(Element* force, RegionBox* region) {
  if (ForceUsesRegion(force)) RegionSetUnitBox(region, 1);
  else RegionClear(region);
}

namespace {

class Records final : public ForceRecordServices {
 public:
  void ForceWrite(Atlas::Strm_Stream& s, Element* force) override { ForceElementWrite(s, force); }
  void ForceRead(Atlas::Strm_Stream& s, Element* force) override { ForceElementRead(s, force); }
  void ForceResolveReference(Element* force) override {
    ForceElementResolve(force);
    ForceElementResolveTarget(force);
  }
  void ForceFinishSetUp(Element* force) override { ForceRecordApply(force); }
};

class ObjectRecords final : public ForceObjectRecordServices {
 public:
  void ForceRecordWrite(Atlas::Strm_Stream& s, Element* force) override { ForceObjectRecordWrite(s, force); }
};

class Regions final : public ForceRegionServices {
 public:
  void Force_GetRegion(Element* force, RegionBox* out) override { ForceRegionOf(force, out); }
};

Records records;
ObjectRecords objectRecords;
Regions regions;

}  // namespace

void Forces_Install() {
  Element_SetKindRoutines(kKindForce, &Force_KindRoutines());
  Kind_SetChannelTable(kKindForce, &Force_ChannelTable());
  ForceRecords::Install(&records);
  ForceObjectRecords::Install(&objectRecords);
  ForceRegions::Install(&regions);
}

void Forces_Uninstall() {
  Element_SetKindRoutines(kKindForce, nullptr);
  Kind_SetChannelTable(kKindForce, nullptr);
  ForceRecords::Install(nullptr);
  ForceObjectRecords::Install(nullptr);
  ForceRegions::Install(nullptr);
}
