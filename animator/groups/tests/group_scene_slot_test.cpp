// What the scene reaches through the groups' slot: the box of the deformed
// box cache, strength-map lists copied, freed and resized, the layout row
// of a plug-in group and the plug-in marks of a channel change.
#include "animator/groups/group_scene_slot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/custom_channels.h"
#include "animator/display/drawing/region.h"
#include "animator/groups/group_map_entries.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/tests/group_scene.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/scene/materials_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"

namespace {

// Map records as plain nodes; a copy takes the source's wrap flags.
class CountedMaps : public MaterialsServices {
 public:
  // Each record made here raises live and each one freed in MapRecordListFree lowers it, so a leak
  // leaves the count above zero and a double free takes it below. The element handed in plays no
  // part.
  Atlas::ObjectNode* MapRecordCreateDefault(Element*) override {
    auto* map = new MapRecord;
    Atlas::ObjectNodeInit(map, kObjectTextureMap, 1);
    ++live;
    return map;
  }
  void MapRecordCopy(Atlas::ObjectNode* source, Atlas::ObjectNode* target) override {
    // The single field carried over is what lets a test tell a real copy from a freshly made
    // record, which has no such marker set.
    static_cast<MapRecord*>(target)->wordD = static_cast<MapRecord*>(source)->wordD;
  }
  Atlas::ObjectNode* MapRecordListFree(Atlas::ObjectNode* head) override {
    while (head) {
      // The link lives inside the node, so it has to be read before the delete.
      Atlas::ObjectNode* next = head->next;
      delete static_cast<MapRecord*>(head);
      --live;
      head = next;
    }
    // The whole list is gone by now, so the new head is null. A null list skips the loop and gives
    // the same answer without touching the count.
    return nullptr;
  }
  void Group_RefreshInstanceFromMaster(Element*) override {}
  const GroupMaterialBlock* Material_GetBlock(const Element*) override { return nullptr; }
  void Material_PushFromGroup(Element*, bool) override {}
  void Material_PullToGroup(Element*, bool) override {}
  int live = 0;
};

// Logs the element and id of each row update in call order, so a test can check both how many
// updates were asked for and which row they named.
class RowLog : public LayoutChannelServices {
 public:
  void Layout_UpdateElementChannel(Element* element, std::int32_t id) override { rows.push_back({element, id}); }
  std::int32_t Layout_TimeDisplayMode() override { return 0; }
  std::vector<std::pair<Element*, std::int32_t>> rows;
};

class GroupSceneSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene start empties the element registry and registers the group kind, so it comes
    // before the services are installed and before a test makes its elements.
    StartGroupScene();
    GroupScene_Install();
    Materials::Install(&maps_);
  }
  void TearDown() override {
    // The services hold a plain pointer to maps_, a member of this fixture, so the pointer is
    // taken back before the fixture is destroyed. The count is read last, once the test and any
    // derived teardown have freed their entries.
    Groups::Install(nullptr);
    Materials::Install(nullptr);
    EXPECT_EQ(maps_.live, 0) << "every map record made was freed once";
  }
  // Makes one unlinked entry that the caller must free with FreeGroupMapEntryList. Kind 2 entries
  // also get a map record from maps_, which raises the live count; wordD is set to 0x55 as a
  // marker to look for in copies.
  GroupMapEntry* Entry(std::int32_t kind, const char* name, std::vector<std::uint8_t> data) {
    GroupMapEntry* entry = NewGroupMapEntry(nullptr);
    entry->entryKind = kind;
    entry->name = name;
    entry->data = std::move(data);
    if (kind == 2) {
      entry->map = static_cast<MapRecord*>(maps_.MapRecordCreateDefault(nullptr));
      entry->map->wordD = 0x55;
    }
    return entry;
  }
  // Follows n links from the head and yields null if the list ends first. On a list of two,
  // At(list, 1) is the second entry and At(list, 2) is null, which is how a test checks that a
  // copy has no extra entry.
  static GroupMapEntry* At(Atlas::ObjectNode* list, int n) {
    while (list && n--) list = Atlas::ObjectNodeNext(list);
    return static_cast<GroupMapEntry*>(list);
  }

  GroupSceneSlot slot_;
  CountedMaps maps_;
};

TEST_F(GroupSceneSlotTest, TheBoxOfARegionHasItsCornersAndTheEdgesAlongItsSides) {
  // The number of sides with a length decides the counts: with k such sides there are 2^k corners
  // and k * 2^(k-1) edges, so 3 sides give 8 and 12. The point is the exception: the formula gives
  // 0 edges, but one edge is expected, joining its single corner to itself.
  const struct {
    double hi[3];
    std::int32_t corners, edges;
  } rows[] = {{{0, 0, 0}, 1, 1}, {{2, 0, 0}, 2, 1}, {{2, 3, 0}, 4, 4}, {{2, 3, 4}, 8, 12}};
  for (const auto& r : rows) {
    RegionBox region;
    RegionInit(&region, 1);
    RegionSetBox(&region, 0, 0, 0, r.hi[0], r.hi[1], r.hi[2]);
    BoxIndexArray* indices = nullptr;
    VertexList* corners = nullptr;
    ASSERT_TRUE(slot_.Region_BuildBox(region, &indices, &corners)) << r.corners;
    ASSERT_EQ(corners->Count(), r.corners);
    ASSERT_EQ(EdgeTableCount(&indices->edges), r.edges);
    for (const EdgeRecord& e : indices->edges) {
      // With the pair in ascending order, the next check on the second index bounds the first one
      // too, so both reads from the corner list stay in range.
      ASSERT_LE(e.firstVertex, e.secondVertex);
      ASSERT_LT(e.secondVertex, r.corners);
      double a[4], b[4];
      corners->Get(e.firstVertex, a);
      corners->Get(e.secondVertex, b);
      // Counts the axes on which the two ends differ: 1 is a side, 2 a face diagonal, 3 a line
      // through the box. The point's edge has equal ends and counts 0.
      int differ = 0;
      for (int k = 0; k < 3; ++k) differ += a[k] != b[k];
      EXPECT_EQ(differ, r.corners == 1 ? 0 : 1) << "an edge runs along one side, never across a face";
    }
    // Both results belong to the caller and are released differently: the index array through the
    // slot, the corner list with delete.
    slot_.BoxIndexArray_Free(indices);
    delete corners;
  }
  // A region that was initialised but given no box has nothing to build from. The call reports
  // false and leaves both pointers null, so there is nothing to free.
  RegionBox empty;
  RegionInit(&empty, 1);
  BoxIndexArray* indices = nullptr;
  VertexList* corners = nullptr;
  EXPECT_FALSE(slot_.Region_BuildBox(empty, &indices, &corners));
  EXPECT_EQ(indices, nullptr);
  EXPECT_EQ(corners, nullptr);
}

TEST_F(GroupSceneSlotTest, ACopiedListHasItsOwnEntriesAndMapRecordsInOrder) {
  GroupMapEntry* first = Entry(1, "Weights", {1, 2, 3});
  GroupMapEntry* second = Entry(2, "Picture", {9});
  Atlas::ObjectNodeInsertAfter(first, second);
  Atlas::ObjectNode* copy = slot_.GroupMapEntryList_Copy(first, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_EQ(At(copy, 0)->name, FWStr<255>("Weights"));
  EXPECT_EQ(At(copy, 0)->data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(At(copy, 0)->changed);
  ASSERT_NE(At(copy, 1), nullptr);
  EXPECT_EQ(At(copy, 1)->name, FWStr<255>("Picture"));
  ASSERT_NE(At(copy, 1)->map, nullptr);
  EXPECT_NE(At(copy, 1)->map, second->map) << "a copy never shares the source's map record";
  EXPECT_EQ(At(copy, 1)->map->wordD, 0x55);
  EXPECT_TRUE(At(copy, 1)->changed) << "its bytes are recomputed from the map";
  EXPECT_EQ(At(copy, 2), nullptr);
  EXPECT_EQ(slot_.GroupMapEntryList_Copy(nullptr, nullptr), nullptr);
  // Each list is freed on its own. Two map records are live at this point; a record shared by both
  // lists would be deleted twice and upset the count at teardown.
  slot_.FreeGroupMapEntryList(first);
  slot_.FreeGroupMapEntryList(copy);
}

TEST_F(GroupSceneSlotTest, ACopyThatFailsPartWayLeavesNothingBehind) {
  GroupMapEntry* first = Entry(1, "Weights", {1, 2, 3});
  GroupMapEntry* second = Entry(2, "Picture", {9});
  Atlas::ObjectNodeInsertAfter(first, second);
  Materials::Install(nullptr);  // the texture entry's copy cannot be made
  // The first entry needs no map record, so the failure comes at the second, when one copied entry
  // already exists and has to be cleaned up.
  EXPECT_THROW(slot_.GroupMapEntryList_Copy(first, nullptr), std::logic_error);
  // The services go back before the source is freed, because its map record is released and
  // counted through them.
  Materials::Install(&maps_);
  EXPECT_EQ(maps_.live, 1) << "only the source's map record";
  slot_.FreeGroupMapEntryList(first);
}

TEST_F(GroupSceneSlotTest, ResizingKeepsAStrengthMapsBytesAndFillsTheNewOnesWith255) {
  GroupMapEntry* strength = Entry(1, "Weights", {1, 2, 3});
  GroupMapEntry* image = Entry(2, "Picture", {7, 7});
  // Growing from 3 to 5 appends two bytes of 255, and shrinking to 2 cuts from the end, so the
  // bytes that remain keep their places.
  slot_.GroupMapEntry_Resize(strength, 5);
  EXPECT_EQ(strength->data, (std::vector<std::uint8_t>{1, 2, 3, 255, 255}));
  slot_.GroupMapEntry_Resize(strength, 2);
  EXPECT_EQ(strength->data, (std::vector<std::uint8_t>{1, 2}));
  slot_.GroupMapEntry_Resize(strength, -4);
  EXPECT_TRUE(strength->data.empty()) << "a negative count is none";
  slot_.GroupMapEntry_Resize(image, 2);
  EXPECT_FALSE(image->changed) << "the same count changes nothing";
  slot_.GroupMapEntry_Resize(image, 4);
  EXPECT_EQ(image->data.size(), 4u);
  EXPECT_FALSE(image->changed) << "an image map is recomputed at once (here from no image)";
  slot_.FreeGroupMapEntryList(strength);
  slot_.FreeGroupMapEntryList(image);
}

class GroupSceneSlotScene : public GroupSceneSlotTest {
 protected:
  void TearDown() override {
    // The elements go first, while the group routines and services are still installed; the base
    // teardown then removes those and checks the map count.
    groups_.Clear();
    LayoutChannels::Install(nullptr);
    GroupSceneSlotTest::TearDown();
  }
  // A dependency value of -1 gives a group without a plug-in instance, while 0 gives one whose
  // instance has no dependency bits set.
  Element* NewGroup(Element* parent, std::int32_t dependencies) { return groups_.Add(parent, dependencies); }
  SceneGroups groups_;
};

TEST_F(GroupSceneSlotScene, TheScenesChannelChangeMarksThePlugInAncestors) {
  Element* plugIn = NewGroup(nullptr, 1 << 1);
  Element* child = NewGroup(plugIn, -1);
  Groups::Get()->MarkPlugInChannelChanged(child, 4);
  EXPECT_TRUE(Group_Record(plugIn)->plugIn->stateFlags & (1u << 3)) << "a transform below it makes a reset due";
  // Cleared so that the next check sees what the second call sets and not the mark left by the
  // first.
  Group_Record(plugIn)->plugIn->stateFlags = 0;
  // The plug-in was made with mask 1 << 1, which is 2, so bit 0 is clear and this change leaves
  // the flags at 0.
  Groups::Get()->MarkPlugInChannelChanged(child, 3);
  EXPECT_EQ(Group_Record(plugIn)->plugIn->stateFlags, 0u) << "time changes matter only with dependency bit 0";
}

TEST_F(GroupSceneSlotScene, APlugInRefreshUpdatesTheLayoutRowOfThePlugInsChannels) {
  RowLog layout;
  LayoutChannels::Install(&layout);
  Element* plain = NewGroup(nullptr, -1);
  slot_.Layout_MarkRow(plain, 3);
  EXPECT_TRUE(layout.rows.empty()) << "a group without plug-in channels has no such row";
  Element* plugIn = NewGroup(nullptr, 0);
  // Channel_AddCustom names no element: the channel goes to the one named in the open Begin, so
  // the order Begin, add, End matters.
  CustomChannels_Begin(plugIn, 11, 1, kModelPlugInChannelFolder, 0, 135, 20000);
  const double value = 1;
  Channel_AddCustom(CustomReal, &value, "Size", 0, false, false, &value, 0, 0);
  CustomChannels_End();
  ASSERT_TRUE(HasModelPlugInChannels(plugIn));
  slot_.Layout_MarkRow(plugIn, 3);
  ASSERT_EQ(layout.rows.size(), 1u);
  // The id compared is the folder the channels were begun under, not the 3 handed to
  // Layout_MarkRow.
  EXPECT_EQ(layout.rows[0], (std::pair<Element*, std::int32_t>{plugIn, kModelPlugInChannelFolder}));
  // The test frees the channels itself and clears the element's pointer, so that deleting the
  // element at teardown does not meet a freed list.
  ChannelList_Free(Element_GetChannels(plugIn));
  Element_SetChannels(plugIn, nullptr);
}

}  // namespace
