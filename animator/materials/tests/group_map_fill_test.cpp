// The map records plug-ins receive for a group: its first enabled map of a
// type, converted at the current time through the installed map records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/scene/fact_records.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/material_attributes.h"
#include "animator/scene/record_defaults.h"
#include "animator/scene/scene_start.h"

namespace {

// Runs a group with its own map list through a plug-in slot. Scene and map record services are
// brought up first, since the conversion goes through them.
class GroupMapFill : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene_Start();
    MapRecords_Install();
    Element_InitFull(&group_, kKindGroup);
  }
  void TearDown() override {
    // The maps are freed while the services are still installed, and the group's pointer is
    // cleared so that it does not keep a freed list.
    MapRecordListFree(Element_GetTextureMaps(&group_));
    Element_SetTextureMaps(&group_, nullptr);
    // Services go in this order, with the scene stopped last. The unary plus turns each
    // captureless lambda into a plain function pointer, which gives the braced list one element
    // type.
    for (auto uninstall : {+[] { Materials::Install(nullptr); }, +[] { MapRender::Install(nullptr); },
                           +[] { MapRecords::Install(nullptr); }, +[] { Scene_Stop(); }})
      uninstall();
  }
  MapRecord* Add(std::int16_t type) {
    MapRecord* map = MapRecordCreate(&group_, 1, 1, type, 1, nullptr);
    if (Atlas::ObjectNode* head = Element_GetTextureMaps(&group_))
      Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    else
      Element_SetTextureMaps(&group_, map);
    return map;
  }
  MapRecordBody Fill(std::int32_t kind) {
    alignas(8) std::uint8_t block[720];
    // Filled with a pattern first, so a field that the slot leaves unwritten shows up as a wrong
    // value instead of a plausible zero.
    std::memset(block, 0xCD, sizeof block);
    slot_.FillMapRecord(&group_, kind, block);
    MapRecordBody r;
    std::memcpy(&r, block, sizeof r);
    return r;
  }
  MaterialAttributes Attributes(std::int32_t kind) {
    alignas(8) std::uint8_t block[264];
    slot_.FillMapAttributes(&group_, kind, block);
    MaterialAttributes a;
    std::memcpy(&a, block, sizeof a);
    return a;
  }
  GroupElement group_;
  GroupPlugInSlot slot_;
};

TEST_F(GroupMapFill, TheFirstEnabledMapOfTheTypeIsConvertedAndItsFrameCountsFromOne) {
  // The switched-off map comes first and has the right type, so a result of 9 would mean the off
  // bit was ignored, and 8 that the type was.
  MapRecord* off = Add(5);
  off->options |= kMapOptionOff;
  off->bumpScale = 9;
  Add(1)->bumpScale = 8;
  MapRecord* colour = Add(5);
  colour->bumpScale = 0.25;
  colour->offset[0] = 4;
  const MapRecordBody r = Fill(5);
  EXPECT_EQ(r.value, 0.25) << "the switched-off map and the bump map are passed over";
  // The mask keeps the low five bits of mode, so higher flags do not disturb the comparison.
  EXPECT_EQ(r.mode & 31, 10) << "a colour map drives the diffuse colour";
  // The offset of 4 comes out negated in the matrix.
  EXPECT_EQ(r.matrix.m[3][0], -4);
  EXPECT_EQ(r.frameIndex, 1);
  EXPECT_EQ(Fill(1).value, 8.0);
  EXPECT_EQ(Attributes(5).flags1, kMaterialAttributesUnset) << "a map's texture attributes are never set";
}

// The group does hold a map, but of type 1, so a request for type 11 finds nothing to convert.
TEST_F(GroupMapFill, WithoutSuchAMapTheRecordsKeepTheirDefaults) {
  Add(1);
  const MapRecordBody r = Fill(11);
  EXPECT_EQ(r.value, 1.0);
  EXPECT_EQ(r.scale[0], 1.0);
  EXPECT_EQ(r.frameIndex, 1);
  EXPECT_EQ(r.minBlur, 1.0f);
  EXPECT_TRUE(r.matrix.Equals(Atlas::kIdentityMatrix4));
  MaterialAttributes defaults;
  EXPECT_EQ(Attributes(11).flags1, defaults.flags1);
  Element plain;
  Element_InitLight(&plain, kKindLight);
  alignas(8) std::uint8_t block[720];
  slot_.FillMapRecord(&plain, 5, block);  // not a group: the defaults
  MapRecordBody none;
  std::memcpy(&none, block, sizeof none);
  EXPECT_EQ(none.value, 1.0);
}

}  // namespace
