// The channels of a map in its owner's channel list: the maps folder, one
// folder per map with its placement, parameter, HDR and projection
// channels, rebuilt when the projection changes, kept in list order, found
// from any channel inside, and the change a displayed map's channel posts.
#include "animator/materials/maps/map_record_channels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/materials/maps/map_record_channel_ids.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "base/fourcc.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;

// Frees an owner in the order its parts depend on each other. The map list is read and detached
// from the element before it is freed, so the element never points at freed maps; then the
// channels go, and the element last.
struct OwnerFree {
  void operator()(GroupElement* g) const {
    Atlas::ObjectNode* maps = Element_GetTextureMaps(g);
    Element_SetTextureMaps(g, nullptr);
    MapRecordListFree(maps);
    ChannelList_FreeAll(Element_GetChannels(g));
    delete g;
  }
};
using Owner = std::unique_ptr<GroupElement, OwnerFree>;

// The kind matters to the displayed-map test, which needs a camera; the other tests take the
// default group.
Owner NewOwner(int kind = kKindGroup) {
  Owner g(new GroupElement);
  Element_InitFull(g.get(), kind);
  return g;
}

// A map appended to the owner's list.
MapRecord* AddMap(Element* owner, std::int16_t role, std::int16_t projection, std::int16_t type = 5) {
  MapRecord* map = MapRecordCreate(owner, role, projection, type, 1, nullptr);
  // The result of the append is stored back as the list head, because for the first map the head
  // itself changes.
  Element_SetTextureMaps(owner, Atlas::ListAppend(Element_GetTextureMaps(owner), map));
  return map;
}

// The tests keep ids and look channels up again, since rebuilding and deleting can invalidate a
// pointer. Null means the list holds no channel with that id, and several tests rely on that
// answer to prove a removal.
Channel* Find(const Element* owner, std::int32_t id) { return Channel_FindById(Element_GetChannels(owner), id); }

double ValueOf(const Element* owner, std::int32_t id) {
  // A missing channel leaves -1 here, so the caller's comparison fails as well. The check is an
  // EXPECT because the fatal gtest assertions cannot be used in a function that returns a value.
  double v = -1;
  Channel* c = Find(owner, id);
  EXPECT_NE(c, nullptr);
  if (c) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
  return v;
}

// The builder that fails at its n-th channel.
class FailingBuilder : public MapChannelBuilder {
 public:
  // The count starts at one: with 5, four channels are made and the fifth throws.
  explicit FailingBuilder(int failAt) : failAt_(failAt) {}
  void Begin(Element* owner, std::int16_t group, std::int16_t selection, std::int32_t rootId,
             std::int16_t rootName) override {
    real_.Begin(owner, group, selection, rootId, rootName);
  }
  std::int32_t Add(std::int32_t type, const char* name, bool editable, const void* value, std::int32_t after,
                   std::int32_t parent) override {
    // Folder ends pass through uncounted, because the type test short-circuits before the
    // increment. The throw comes before the call to the real builder, so the failing channel is
    // not made at all. The equality test makes a single failure; additions after it would go
    // through again.
    if (type != CustomLabelEnd && ++added_ == failAt_) throw std::runtime_error("no room for the channel");
    return real_.Add(type, name, editable, value, after, parent);
  }
  // Closing calls are forwarded unconditionally, so the real builder's folder and block can still
  // be closed after the throw.
  void EndFolder() override { real_.EndFolder(); }
  void End() override { real_.End(); }

 private:
  int failAt_;
  int added_ = 0;
  // Bound when this object is constructed, so construct it before installing it. Bound afterwards,
  // it could refer to itself and forward its calls without end.
  MapChannelBuilder& real_ = MapChannelBuilderInUse();
};

// Answers with the same map whichever element asks. A test can therefore claim that a map is
// displayed for an owner of any kind and see what the code under test decides by itself.
class DisplayedDouble : public DisplayedMapServices {
 public:
  const MapRecord* DisplayedImageMap(const Element*) override { return shown; }
  const MapRecord* shown = nullptr;
};

class MapRecordChannelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  // The installed builder and display service are locals of the test bodies, so both pointers are
  // cleared here, where it also happens after a fatal assertion has ended a test early.
  void TearDown() override {
    MapChannelBuilders::Install(nullptr);
    DisplayedMaps::Install(nullptr);
  }
};

TEST_F(MapRecordChannelsTest, TheFirstMapMakesTheMapsFolderAndTheLastOneTakesItAway) {
  Owner owner = NewOwner();
  MapRecord* a = AddMap(owner.get(), 1, 1);
  MapRecord* b = AddMap(owner.get(), 1, 1);
  // Set before the channels are created, because the opacity channel takes its starting value from
  // this field.
  a->opacity = 0.25;
  ASSERT_TRUE(MapRecordCreateChannels(*a, false));
  Channel* maps = Find(owner.get(), kMapsFolderId);
  ASSERT_NE(maps, nullptr);
  // Zero is the id that stands for no channel, here and in the other id fields of a map.
  ASSERT_NE(a->channelFolder, 0);
  EXPECT_EQ(Find(owner.get(), a->channelFolder)->parent, maps);
  // The whole tree: placement, parameters with HDR, projection with sizes
  // and the frame.
  EXPECT_EQ(Find(owner.get(), a->placementChannels[kOffset])->parent->id, a->placementChannels[kPlacementFolder]);
  EXPECT_EQ(ValueOf(owner.get(), a->parameterChannels[kOpacity]), 0.25);
  EXPECT_NE(a->parameterChannels[kDisplaceOffset], 0);
  EXPECT_NE(a->hdr.tone.channels[3], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Find(owner.get(), a->projectionChannels[i])->parent->id, a->projectionFolder);
  // Projection 1 uses three of the four slots; the unused one keeps id 0.
  EXPECT_EQ(a->projectionChannels[3], 0);
  EXPECT_EQ(Find(owner.get(), a->frameChannel)->parent->id, a->projectionFolder);

  ASSERT_TRUE(MapRecordCreateChannels(*b, false));
  // The second map still has its folder, so the shared maps folder must survive this deletion and
  // go with the next one.
  MapRecordDeleteChannels(*a, false);
  EXPECT_EQ(a->channelFolder, 0);
  EXPECT_EQ(a->projectionFolder, 0);
  EXPECT_EQ(a->frameChannel, 0);
  EXPECT_NE(Find(owner.get(), kMapsFolderId), nullptr);
  MapRecordDeleteChannels(*b, false);
  EXPECT_EQ(Find(owner.get(), kMapsFolderId), nullptr);
  // The owner had no channels besides those of its maps, so its list must end up empty, without a
  // stray folder or end marker.
  EXPECT_EQ(Element_GetChannels(owner.get()), nullptr);
}

TEST_F(MapRecordChannelsTest, AProjectionChangeRebuildsTheProjectionChannels) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, 1);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  const std::int32_t folder = map->projectionFolder;
  // Counts the run of direct children right behind a folder and stops at the first channel with
  // another parent. This is enough for the projection folder, whose children are plain channels; a
  // nested folder would cut the count short.
  auto children = [&](std::int32_t id) {
    int n = 0;
    Channel* f = Find(owner.get(), id);
    for (Channel* c = Channel_Next(f); c && c->parent == f; c = Channel_Next(c)) ++n;
    return n;
  };
  ASSERT_EQ(children(folder), 4);  // three sizes and the frame

  map->projection = 3;
  map->params.doubles[1] = 360, map->params.doubles[2] = 180;
  MapRecordAddProjectionChannels(*map, false);
  // The folder is reused with its id while its contents are replaced, so ids held for the folder
  // stay valid across this change.
  EXPECT_EQ(map->projectionFolder, folder);
  // Four slots and the frame. Leftovers from the three sizes of the former projection would raise
  // the count.
  EXPECT_EQ(children(folder), 5);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(map->projectionChannels[i], 0) << i;
    EXPECT_EQ(Find(owner.get(), map->projectionChannels[i])->parent->id, folder) << i;
  }
  // Slots start from the parameter of the same index: doubles[2] was set to 180, so slot 2 reads
  // 180.
  EXPECT_EQ(ValueOf(owner.get(), map->projectionChannels[2]), 180.0);

  // Projection 5 has no channels of its own, so the folder goes too, and its id, the frame id and
  // all the slot ids return to 0.
  map->projection = 5;
  MapRecordAddProjectionChannels(*map, false);
  EXPECT_EQ(map->projectionFolder, 0);
  EXPECT_EQ(Find(owner.get(), folder), nullptr);
  EXPECT_EQ(map->frameChannel, 0);
  for (std::int32_t id : map->projectionChannels) EXPECT_EQ(id, 0);
}

TEST_F(MapRecordChannelsTest, AnEnvironmentMapsAngleIsResetAndAMapWithoutFolderGetsNothing) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 2, 8, 11);
  // Any value other than 180 would do. Creating the channels overwrites the field itself, not just
  // the channel's starting value, so both read 180 below.
  map->params.doubles[0] = 60;
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  EXPECT_EQ(map->params.doubles[0], 180.0);
  EXPECT_EQ(ValueOf(owner.get(), map->projectionChannels[0]), 180.0);
  EXPECT_EQ(map->projectionChannels[1], 0);

  // This map never had its channels created and so has no map folder to hold a projection folder.
  // Projection 1 would otherwise have given it three sizes and a frame.
  MapRecord* bare = AddMap(owner.get(), 1, 1);
  MapRecordAddProjectionChannels(*bare, false);
  EXPECT_EQ(bare->projectionFolder, 0);
  EXPECT_EQ(bare->frameChannel, 0);
}

TEST_F(MapRecordChannelsTest, OnlyAnimatableShaderValuesGetChannelsAfterTheSizes) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, kProjectionShaderMap);
  ShaderParameterSet declared{1, 1, {}};
  const std::uint32_t animated = 1u << 30;
  // Two conditions are needed for a channel: the animated flag and a type that can be animated.
  // "gain" and "on" meet both, "fixed" lacks the flag, and "mode" has the flag but is a POPU
  // value.
  declared.entries = {ShaderParameterOf(Atlas::MakeFourCC("REAL"), "gain", animated),
                      ShaderParameterOf(Atlas::MakeFourCC("REAL"), "fixed"),
                      ShaderParameterOf(Atlas::MakeFourCC("POPU"), "mode", animated),
                      ShaderParameterOf(Atlas::MakeFourCC("BOOL"), "on", animated)};
  declared.entries[0].real[0] = 0.5;
  declared.entries[1].real[0] = 1;
  declared.entries[2].whole[0] = 2;
  declared.entries[3].whole[0] = 1;
  map->params.shaderValues = ShaderValuesCreate(declared);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  // A reference into the live set, not a copy, so the checks at the end of the test see the ids
  // cleared by the deletion.
  const std::vector<ShaderValue>& v = map->params.shaderValues->values;
  EXPECT_EQ(v[1].channel, 0);
  EXPECT_EQ(v[2].channel, 0);
  ASSERT_NE(v[0].channel, 0);
  ASSERT_NE(v[3].channel, 0);
  // Shader channels stand directly behind the last size and keep the declared order. The two
  // values without channels leave no gap, so "on" follows "gain".
  EXPECT_EQ(Channel_Next(Find(owner.get(), map->projectionChannels[2]))->id, v[0].channel);
  EXPECT_EQ(Channel_Next(Find(owner.get(), v[0].channel))->id, v[3].channel);
  EXPECT_EQ(ValueOf(owner.get(), v[0].channel), 0.5);
  EXPECT_EQ(ValueOf(owner.get(), v[3].channel), 1.0);
  // A shader map has no HDR channels.
  EXPECT_EQ(map->hdr.low.channel, 0);

  // Packing and evaluation read an animated value from its channel.
  ShaderValueSet& set = *map->params.shaderValues;
  // The stored value is made to differ from the channel's 0.5, so a result of 0.5 can only have
  // come from the channel.
  set.values[0].value = std::bit_cast<std::uint32_t>(9.0f);
  std::vector<std::uint8_t> block(ShaderValuesBlockSize(&set));
  ASSERT_TRUE(ShaderValuesPack(set, owner.get(), 0, block.data(), block.size()));
  // The first value lies at bytes 8 to 11 of the block, most significant byte first: 0.5 as a
  // float is 0x3F000000, hence 3F 00 00 00.
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 8, block.begin() + 12), (std::vector<std::uint8_t>{0x3F, 0, 0, 0}));
  // Unlike packing, evaluation is checked for writing the channel's value back into the set: the
  // stored 9.0 becomes 0.5.
  ShaderValuesEvaluate(set, owner.get());
  EXPECT_EQ(std::bit_cast<float>(set.values[0].value), 0.5f);

  MapRecordDeleteShaderChannels(*map, false);
  EXPECT_EQ(v[0].channel, 0);
  EXPECT_EQ(v[3].channel, 0);
  // Deleting the shader channels must leave the sizes in the same folder alone.
  EXPECT_NE(Find(owner.get(), map->projectionChannels[2]), nullptr);
}

// A whole-number or real value animated far past the word's range, or to
// a NaN, packs as the nearest value the word holds.
TEST_F(MapRecordChannelsTest, AnAnimatedValueOutOfRangePacksAsTheNearestWord) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, kProjectionShaderMap);
  ShaderParameterSet declared{1, 1, {}};
  declared.entries = {ShaderParameterOf(Atlas::MakeFourCC("SINT"), "count", 1u << 30)};
  map->params.shaderValues = ShaderValuesCreate(declared);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  ShaderValueSet& set = *map->params.shaderValues;
  Channel* c = Find(owner.get(), set.values[0].channel);
  ASSERT_NE(c, nullptr);
  // The limits are those of a signed 32-bit word: 3e9 exceeds 2147483647 and becomes 0x7FFFFFFF.
  // -7.5 packs as 0xFFFFFFF8, which is -8, so the fraction is not simply cut off. A NaN has no
  // nearest value and packs as 0.
  const struct {
    double value;
    std::uint32_t word;
  } cases[] = {{1e300, 0x7FFFFFFFu}, {-1e300, 0x80000000u}, {3e9, 0x7FFFFFFFu}, {-7.5, 0xFFFFFFF8u},
               {std::nan(""), 0u}, {HUGE_VAL, 0x7FFFFFFFu}};
  for (const auto& k : cases) {
    Channel_SetValue(c, ValueTypeDouble, &k.value, 0);
    std::vector<std::uint8_t> block(ShaderValuesBlockSize(&set));
    ASSERT_TRUE(ShaderValuesPack(set, owner.get(), 0, block.data(), block.size()));
    // The bytes are joined by hand, highest first, so the comparison does not depend on the byte
    // order of the machine running the test.
    const std::uint32_t word = std::uint32_t(block[8]) << 24 | std::uint32_t(block[9]) << 16 |
                               std::uint32_t(block[10]) << 8 | block[11];
    EXPECT_EQ(word, k.word) << k.value;
  }
  // A real value the same way: held within a float's finite range.
  declared.entries = {ShaderParameterOf(Atlas::MakeFourCC("REAL"), "gain", 1u << 30)};
  // The channel ids live in the value set, so the channels are deleted before the set is replaced;
  // afterwards nothing would lead to them.
  MapRecordDeleteShaderChannels(*map, false);
  map->params.shaderValues = ShaderValuesCreate(declared);
  // Adds the shader channels alone. The map's folder and its other channels are still in place
  // from the first creation.
  MapRecordAddShaderChannels(*map);
  ShaderValueSet& reals = *map->params.shaderValues;
  Channel* r = Find(owner.get(), reals.values[0].channel);
  ASSERT_NE(r, nullptr);
  for (const double value : {1e300, -1e300}) {
    Channel_SetValue(r, ValueTypeDouble, &value, 0);
    std::vector<std::uint8_t> block(ShaderValuesBlockSize(&reals));
    ASSERT_TRUE(ShaderValuesPack(reals, owner.get(), 0, block.data(), block.size()));
    const std::uint32_t word = std::uint32_t(block[8]) << 24 | std::uint32_t(block[9]) << 16 |
                               std::uint32_t(block[10]) << 8 | block[11];
    // A plain conversion of 1e300 to float would not give a finite number; the packed word must
    // hold FLT_MAX instead, with the sign kept.
    EXPECT_EQ(std::bit_cast<float>(word), value > 0 ? FLT_MAX : -FLT_MAX) << value;
  }
}

// A float field animated past a float's range is evaluated finite: the
// renderer divides and takes logarithms of these.
TEST_F(MapRecordChannelsTest, FloatFieldsAnimatedPastTheirRangeEvaluateFinite) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, 1);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  // One field from the parameters, one HDR limit and one tone value, so the clamping is checked in
  // three separate places.
  const std::int32_t ids[] = {map->parameterChannels[kMmapValue], map->hdr.high.channel, map->hdr.tone.channels[1]};
  for (std::int32_t id : ids) {
    Channel* c = Find(owner.get(), id);
    ASSERT_NE(c, nullptr) << id;
  }
  // 2.5 shows that a value within range passes through unchanged, so the limits do not disturb
  // ordinary animation.
  const struct {
    double value;
    float expected;
  } cases[] = {{1e300, FLT_MAX}, {-1e300, -FLT_MAX}, {2.5, 2.5f}};
  for (const auto& k : cases) {
    for (std::int32_t id : ids) Channel_SetValue(Find(owner.get(), id), ValueTypeDouble, &k.value, 0);
    MapRecordEvaluateAt(*map, MapTime{});
    EXPECT_EQ(map->mmapValue, k.expected) << k.value;
    EXPECT_EQ(map->hdr.high.value, k.expected) << k.value;
    // Tone channels and tone values are offset by one: channels[1] drives values[0].
    EXPECT_EQ(map->hdr.tone.values[0], k.expected) << k.value;
  }
}

TEST_F(MapRecordChannelsTest, TheMapIsFoundFromAChannelDeepInsideItsFolder) {
  Owner owner = NewOwner();
  MapRecord* a = AddMap(owner.get(), 1, 1);
  MapRecord* b = AddMap(owner.get(), 1, 1);
  ASSERT_TRUE(MapRecordCreateChannels(*a, false));
  ASSERT_TRUE(MapRecordCreateChannels(*b, false));
  // Map folder, parameters, HDR folder, tone folder, then the channel.
  Channel* deep = Find(owner.get(), b->hdr.tone.channels[0]);
  ASSERT_NE(deep, nullptr);
  // Confirms the depth first, so that the search below really has to climb four levels before it
  // meets the map's folder.
  ASSERT_EQ(deep->parent->parent->parent->parent->id, b->channelFolder);
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), deep), b);
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), Find(owner.get(), a->frameChannel)), a);
  // The maps folder is shared by all maps of the owner and lies above their folders, so it leads
  // to no single map.
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), Find(owner.get(), kMapsFolderId)), nullptr);
}

TEST_F(MapRecordChannelsTest, FoldersFollowTheListOrderAfterTheMapsAreReordered) {
  Owner owner = NewOwner();
  MapRecord* a = AddMap(owner.get(), 1, 1);
  MapRecord* b = AddMap(owner.get(), 1, 3);
  MapRecord* c = AddMap(owner.get(), 1, 2);
  for (MapRecord* m : {a, b, c}) ASSERT_TRUE(MapRecordCreateChannels(*m, false));
  // The list becomes c, a, b.
  Element_SetTextureMaps(owner.get(), Atlas::ObjectNodeMoveToFront(Element_GetTextureMaps(owner.get()), c));
  // Moving a record does not move its channels; this call brings them into line. It is given the
  // new head of the list, c.
  MapRecordListOrderChannels(c);

  std::vector<std::int32_t> folders;
  Channel* maps = Find(owner.get(), kMapsFolderId);
  // Walks the whole remaining list but keeps just the direct children of the maps folder, so
  // nested folders and channels do not appear in the result.
  for (Channel* ch = Channel_Next(maps); ch; ch = Channel_Next(ch))
    if (ch->parent == maps) folders.push_back(ch->id);
  EXPECT_EQ(folders, (std::vector<std::int32_t>{c->channelFolder, a->channelFolder, b->channelFolder}));
  // Each folder still holds its own channels, right behind it.
  EXPECT_EQ(MapRecordFindByChannel(owner.get(), Find(owner.get(), b->projectionChannels[3])), b);
  // The end of c's run must be followed at once by a's folder, which shows that whole folders were
  // moved with their contents and not just the folder entries.
  EXPECT_EQ(Channel_Next(Channel_RunEnd(Find(owner.get(), c->channelFolder)))->id, a->channelFolder);

  // A damaged map whose folder id names the maps folder itself: ordering
  // and deleting leave the other maps' channels alone.
  MapRecord* damaged = AddMap(owner.get(), 1, 1);
  damaged->channelFolder = kMapsFolderId;
  MapRecordListOrderChannels(c);
  MapRecordDeleteChannels(*damaged, false);
  // The bad id is cleared without deleting what it names. Following it would have removed the maps
  // folder and, with it, the channels of a, b and c.
  EXPECT_EQ(damaged->channelFolder, 0);
  for (MapRecord* m : {a, b, c}) EXPECT_EQ(Find(owner.get(), m->channelFolder)->parent->id, kMapsFolderId);
}

TEST_F(MapRecordChannelsTest, ADisplayedMapsShapingChannelPostsTheChange) {
  Owner camera = NewOwner(kKindCamera);
  MapRecord* map = AddMap(camera.get(), 2, 3, 21);
  // Built exactly like the first map, so the one thing that sets them apart is which of them is
  // displayed.
  MapRecord* other = AddMap(camera.get(), 2, 3, 21);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  ASSERT_TRUE(MapRecordCreateChannels(*other, false));
  DisplayedDouble displayed;
  displayed.shown = map;
  DisplayedMaps::Install(&displayed);
  struct Case {
    const char* what;
    std::int32_t id;
    std::int32_t posted;
  };
  // A change is posted when the channel belongs to the displayed map and also shapes how it is
  // shown. The names count slots from one, so "sphere slot 3" is index 2.
  const Case cases[] = {
      {"sphere slot 3", map->projectionChannels[2], 1},
      {"sphere slot 1", map->projectionChannels[0], 0},
      {"a rotation", map->placementChannels[kRotationY], 1},
      {"the opacity", map->parameterChannels[kOpacity], 0},
      {"another map's slot 3", other->projectionChannels[2], 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MapRecordChannelChanged(camera.get(), Find(camera.get(), c.id)), c.posted) << c.what;

  Owner group = NewOwner();
  MapRecord* grouped = AddMap(group.get(), 2, 3, 21);
  ASSERT_TRUE(MapRecordCreateChannels(*grouped, false));
  // The service now reports this map as displayed, and the channel is the one that posted for the
  // camera. The answer is still 0, so the kind of owner decides too.
  displayed.shown = grouped;
  EXPECT_EQ(MapRecordChannelChanged(group.get(), Find(group.get(), grouped->projectionChannels[2])), 0);
}

TEST_F(MapRecordChannelsTest, AFailingBuilderAnswersFalseAndTheMapKeepsTheIdsMadeSoFar) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, 1);
  FailingBuilder builder(5);
  MapChannelBuilders::Install(&builder);
  // The builder's exception must not leave this call; it is turned into a false result.
  EXPECT_FALSE(MapRecordCreateChannels(*map, false));
  // Folder, placement folder, offset and rotation x were made.
  EXPECT_NE(map->channelFolder, 0);
  EXPECT_NE(map->placementChannels[kRotationX], 0);
  // The fifth addition was rotation y, so its id was never stored and stays 0.
  EXPECT_EQ(map->placementChannels[kRotationY], 0);
  EXPECT_EQ(Find(owner.get(), map->placementChannels[kRotationY]), nullptr);
  // The builder's block was ended: a later run works.
  MapChannelBuilders::Install(nullptr);
  // The second run starts with ids left over from the failed one and must still get through to the
  // frame channel.
  EXPECT_TRUE(MapRecordCreateChannels(*map, false));
  EXPECT_NE(map->frameChannel, 0);
}

TEST_F(MapRecordChannelsTest, CurvesAreCopiedBetweenTheChannelsBothMapsHave) {
  Owner from = NewOwner(), to = NewOwner();
  MapRecord* source = AddMap(from.get(), 1, 3);
  MapRecord* sameKind = AddMap(to.get(), 1, 3);
  MapRecord* flat = AddMap(to.get(), 1, 1);
  for (MapRecord* m : {source, sameKind, flat}) ASSERT_TRUE(MapRecordCreateChannels(*m, false));
  const double one = 1, two = 2;
  // The opacity curve runs from 1 at time 0 to 2 at time 1. Reading 2 at time 1 from a target map
  // therefore proves that the keys were copied, not just a current value.
  ASSERT_TRUE(Channel_InsertKey(Find(from.get(), source->parameterChannels[kOpacity]), 0.0, ValueTypeDouble, &one));
  ASSERT_TRUE(Channel_InsertKey(Find(from.get(), source->parameterChannels[kOpacity]), 1.0, ValueTypeDouble, &two));
  ASSERT_TRUE(Channel_InsertKey(Find(from.get(), source->projectionChannels[3]), 1.0, ValueTypeDouble, &two));

  auto at = [&](const Element* owner, std::int32_t id, double time) {
    // Starts at 0, so a read that delivers nothing cannot be mistaken for the expected 2.
    double v = 0;
    MapOwnerChannelValue(owner, id, time, ValueTypeDouble, &v);
    return v;
  };
  // Placement (offset, three rotations), eight parameters, six HDR
  // channels and, for the same projection, the four sphere slots.
  EXPECT_EQ(MapRecordCopyChannelCurves(*source, *sameKind, nullptr), 4 + 8 + 6 + 4);
  EXPECT_EQ(at(to.get(), sameKind->parameterChannels[kOpacity], 1.0), 2.0);
  EXPECT_EQ(at(to.get(), sameKind->projectionChannels[3], 1.0), 2.0);
  // Another projection takes no projection curves.
  EXPECT_EQ(MapRecordCopyChannelCurves(*source, *flat, nullptr), 4 + 8 + 6);
  EXPECT_EQ(at(to.get(), flat->parameterChannels[kOpacity], 1.0), 2.0);
}

TEST_F(MapRecordChannelsTest, AnOlderMapGetsItsDisplacementOffsetChannelBesideTheScale) {
  Owner owner = NewOwner();
  MapRecord* map = AddMap(owner.get(), 1, 1);
  ASSERT_TRUE(MapRecordCreateChannels(*map, false));
  // Imitates a map made without this channel: the channel is removed here and its id is set to 0
  // below. Both are needed, since a nonzero id would make the map count as already having one.
  Channel_DeleteGroup(owner.get(), map->parameterChannels[kDisplaceOffset]);
  Channel_ResetRefCounts(Element_GetChannels(owner.get()));
  map->parameterChannels[kDisplaceOffset] = 0;
  MapRecordAddOffsetChannel(*map);
  const std::int32_t id = map->parameterChannels[kDisplaceOffset];
  ASSERT_NE(id, 0);
  // The new channel goes directly behind the scale and into the same parameters folder, not to the
  // end of the list.
  EXPECT_EQ(Channel_Next(Find(owner.get(), map->parameterChannels[kDisplaceScale]))->id, id);
  EXPECT_EQ(Find(owner.get(), id)->parent->id, map->parameterChannels[kParametersFolder]);
  // Nothing for a map that has one, or whose scale has no channel.
  MapRecordAddOffsetChannel(*map);
  EXPECT_EQ(map->parameterChannels[kDisplaceOffset], id);
  // No channels were created for this map, so there is no scale channel to place the offset
  // behind, and the id must stay 0.
  MapRecord* bare = AddMap(owner.get(), 1, 1);
  MapRecordAddOffsetChannel(*bare);
  EXPECT_EQ(bare->parameterChannels[kDisplaceOffset], 0);
}

}  // namespace
