// Glow layers: the list, their values and the channels they own on an element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/scene/scene_start.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/glow_layers.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"

namespace {

// Writes down channel trees, whole channels and layer sets as text in the order they arrive, so a
// test can compare the complete sequence. The remaining calls are ignored.
class UndoLog : public UndoServices {
 public:
  void Undo_RecordKeyChange(Element*, std::int32_t, std::int16_t, std::int32_t) override {}
  void Undo_RecordChannel(Element*, std::int32_t) override {}
  void Undo_RecordChannelKeys(Element*, std::int32_t) override {}
  void Undo_RecordChannelCurrentValue(Element*, std::int32_t) override {}
  void Undo_RecordChannelFlags(Element*, std::int32_t) override {}
  void Undo_RecordChannelTree(Channel* c, std::int16_t k1, std::int16_t k2) override {
    log.push_back("tree " + std::to_string(c->id) + " " + std::to_string(k1) + " " + std::to_string(k2));
  }
  void Undo_RecordWholeChannel(Element*, std::int32_t id) override { log.push_back("whole " + std::to_string(id)); }
  // Answers no throughout, yet the last test still expects its records: deleting channels reports
  // them regardless of this answer.
  bool Undo_IsRecording() override { return false; }
  void Undo_BeginStep() override {}
  void Undo_EndStep() override {}
  void Undo_MarkUnavailable() override {}
  void Undo_RecordCreation(Atlas::ObjectNode*) override {}
  void Undo_RecordLayerSets(UndoSerializable&) override { log.push_back("layer sets"); }
  std::vector<std::string> log;
};

class GlowLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    Scene_Start();
    Undo::Install(&undo_);
    // The element is a member of the fixture and not on the heap, so TearDown frees its channels
    // but never deletes it.
    Element_InitLight(&world_, kKindWorld);
  }
  void TearDown() override {
    // Layers go first, while the element they are bound to and its channels still exist.
    GlowLayers_FreeAll();
    ChannelList_Free(Element_GetChannels(&world_));
    // The list was just freed, so the element must not keep its old head.
    Element_SetChannels(&world_, nullptr);
    // The log dies with the fixture, so it is uninstalled before that.
    Undo::Install(nullptr);
    Scene_Stop();
    // A file that failed to open leaves nothing to close.
    if (resources_ > 0) CloseResourceFile(resources_);
  }
  // Folders and the values inside them stand in one flat chain, so the count includes both.
  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(&world_); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  // Takes a head instead of using the global list, so it can also walk layers that were taken out
  // of it.
  static std::vector<std::string> Names(GlowLayer* list) {
    std::vector<std::string> names;
    for (auto* l = list; l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l)))
      names.emplace_back(l->name.Data(), l->name.Length());
    return names;
  }
  GlowLayer* Animated(const char* name, double radius, double intensity) {
    FWStr<255> text(name);
    GlowLayer* layer = GlowLayer_New(&text, radius, intensity);
    GlowLayers_Append(layer);
    // The channels are made on the layer's element, so it has to be bound before they are created.
    GlowLayer_SetElement(layer, &world_);
    GlowLayer_CreateChannels(layer, false);
    return layer;
  }
  int resources_ = 0;
  UndoLog undo_;
  Element world_;
};

TEST_F(GlowLayersTest, ANewLayerGlowsWithItsValuesAndHasNoMembers) {
  GlowLayer* layer = GlowLayer_New(nullptr, 2, 1);
  GlowLayers_Append(layer);
  EXPECT_EQ(GlowLayer_GetFlags(layer), kGlowLayerEnabled);
  EXPECT_EQ(GlowLayer_MemberCount(layer), 0);
  // No element is bound, so the time makes no difference and the stored value comes back.
  EXPECT_EQ(GlowLayer_RadiusAt(layer, 3), 2);
  EXPECT_EQ(GlowLayer_IntensityAt(layer, 3), 1);
  EXPECT_EQ(Atlas::ObjectNodeKind(layer), kGlowLayerKind);
  EXPECT_EQ(GlowLayer_FindById(GlowLayers_Head(), Atlas::ObjectNodeID(layer)), layer);
  // Bound to an element without a radius channel: the stored value.
  layer->element = &world_;
  EXPECT_EQ(GlowLayer_RadiusAt(layer, 3), 2);
  // No layer at all gives 0 instead of a crash.
  EXPECT_EQ(GlowLayer_RadiusAt(nullptr, 3), 0);
}

TEST_F(GlowLayersTest, RemovingAMemberThatIsNotOneChangesNothing) {
  GlowLayer* layer = GlowLayer_New(nullptr, 2, 1);
  GlowLayers_Append(layer);
  Element other;
  layer->members.push_back({1, &world_});
  // The element was never added: the call reports false and the count stays at 1.
  EXPECT_FALSE(GlowLayer_RemoveMember(layer, &other));
  EXPECT_EQ(GlowLayer_MemberCount(layer), 1);
  EXPECT_TRUE(GlowLayer_RemoveMember(layer, &world_));
  EXPECT_EQ(GlowLayer_MemberCount(layer), 0);
}

TEST_F(GlowLayersTest, ExtractingTheMarkedLayersKeepsBothOrders) {
  for (const char* name : {"A", "B", "C", "D"}) {
    FWStr<255> text(name);
    GlowLayer* layer = GlowLayer_New(&text, 2, 1);
    if (name[0] == 'B' || name[0] == 'D') layer->flags |= kGlowLayerMarked;
    GlowLayers_Append(layer);
  }
  GlowLayer* extracted = nullptr;
  // The return value is the head of what remains. It has to be stored back, since the old head may
  // itself be among the layers taken out.
  GlowLayers_SetHead(GlowLayers_ExtractMarked(GlowLayers_Head(), &extracted));
  EXPECT_EQ(Names(GlowLayers_Head()), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Names(extracted), (std::vector<std::string>{"B", "D"}));
  // These layers are no longer in the global list, so TearDown would miss them. The successor is
  // read before its layer is deleted.
  for (auto* l = extracted; l;) {
    auto* next = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l));
    delete l;
    l = next;
  }
}

TEST_F(GlowLayersTest, AnAnimatedLayerReadsAndSetsItsChannels) {
  GlowLayer* layer = Animated("Fire", 3, 0.5);
  ASSERT_NE(layer->folderChannel, 0);
  Channel* radius = Channel_FindById(Element_GetChannels(&world_), layer->radiusChannel);
  ASSERT_TRUE(radius);
  // The nesting is custom folder, then the layer's folder, then its values.
  EXPECT_EQ(radius->parent->id, layer->folderChannel);
  EXPECT_EQ(radius->parent->parent->id, kCustomChannelFolder);
  const double seven = 7;
  Channel_InsertKey(radius, 1.0, ValueTypeDouble, &seven);
  const double nine = 9;
  Channel_InsertKey(radius, 2.0, ValueTypeDouble, &nine);
  // Halfway between 7 at 1.0 and 9 at 2.0 lies 8. The stored radius is 3, so the result must come
  // from the channel.
  EXPECT_DOUBLE_EQ(GlowLayer_RadiusAt(layer, 1.5), 8);
  // No key was inserted for the intensity, so its channel still gives the value the layer was made
  // with.
  EXPECT_DOUBLE_EQ(GlowLayer_IntensityAt(layer, 1.5), 0.5);
  GlowLayer_Rename(layer, FWStr<255>("Embers"));
  FWStr<255> shown;
  // Renaming has to reach the folder channel too, whose name is kept in a table and found by
  // index.
  ChannelNameTable().Get(Channel_FindById(Element_GetChannels(&world_), layer->folderChannel)->nameIndex, shown);
  EXPECT_TRUE(shown == "Embers");
}

TEST_F(GlowLayersTest, TheLastAnimatedLayerTakesTheCustomFolderWithIt) {
  GlowLayer* first = Animated("One", 2, 1);
  GlowLayer* second = Animated("Two", 2, 1);
  ASSERT_EQ(Ids().size(), 7u);  // the custom folder, and a folder with two values per layer
  // The ids are noted now because deleting the channels resets folderChannel to 0, and the log is
  // checked afterwards.
  const std::int32_t folders[2] = {first->folderChannel, second->folderChannel};
  GlowLayer_DeleteChannels(first, true);
  // Seven less the first layer's folder and its two values leaves four: the custom folder and the
  // second layer's three.
  EXPECT_EQ(Ids().size(), 4u) << "the other layer keeps the custom folder";
  EXPECT_EQ(Ids().front(), kCustomChannelFolder);
  EXPECT_EQ(first->folderChannel, 0);
  // Now the custom folder would be left empty, so it goes as well and no channel remains.
  GlowLayer_DeleteChannels(second, true);
  EXPECT_TRUE(Ids().empty());
  // Each layer's folder is recorded as one tree, without separate entries for its values. The
  // whole-channel record appears once, after the second tree, since the first deletion left the
  // custom folder in use.
  EXPECT_EQ(undo_.log, (std::vector<std::string>{"tree " + std::to_string(folders[0]) + " 1 11",
                                                  "tree " + std::to_string(folders[1]) + " 1 11", "whole 200000"}));
}

}  // namespace
