// The groups' answers to the render hand-off, from the group record's own
// fields, as the installed render slot gives them.
#include "animator/groups/group_render_answers.h"

#include <gtest/gtest.h>

#include "animator/groups/tests/group_scene.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/groups/group_record_slots.h"
#include "animator/handoff/tests/scene_doubles.h"
#include "animator/materials/maps/map_owner_settings.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

namespace {

using handoff_test::MapDesc;
using handoff_test::MapServicesDouble;

class GroupRenderAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene is started before the groups' services are installed, and the render services are
    // fetched last, once there is something to fetch.
    StartGroupScene();
    Groups_Install();
    render_ = GroupRender::Get();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // render_ without checking it.
    ASSERT_NE(render_, nullptr);
  }
  void TearDown() override {
    // A loop of its own, so that the maps are off every group before the first one is deleted and
    // no deletion comes across a map node made by maps_.
    for (Element* e : made_) Element_SetTextureMaps(e, nullptr);
    for (Element* e : made_) Element_Delete(e);
    // maps_ is a member of the fixture, so the pointers to it are withdrawn before it is
    // destroyed.
    MapRender::Install(nullptr);
    MapRecords::Install(nullptr);
    GroupRecords::Install(nullptr);
    GroupRender::Install(nullptr);
    Element_ResetRegistry();
  }
  GroupElement* NewGroup() {
    Element* e = Element_Create(kKindGroup);
    made_.push_back(e);
    return Group_Record(e);
  }
  // Left out of SetUp on purpose of order: a test can first ask for its answers with no map
  // services and then call this.
  void InstallMaps() {
    MapRender::Install(&maps_);
    MapRecords::Install(&maps_);
  }
  // A material channel, as the material code gives a group its own.
  static void AddChannel(Element* e, std::int16_t kind, std::int32_t id) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = e;
    // The value type and the default value have to agree: a scalar points to a double, a colour to
    // four bytes with alpha first. Both defaults are static, so the pointers remain valid after
    // this function returns.
    d.valueType = kind == ChannelScalar ? ValueTypeDouble : ValueTypeColour;
    static constexpr double kZero = 0;
    static constexpr std::uint8_t kBlack[4] = {255, 0, 0, 0};
    d.defaultValue = kind == ChannelScalar ? static_cast<const void*>(&kZero) : kBlack;
    Channel* c = Channel_Create(d);
    ASSERT_NE(c, nullptr);
    // The list that comes back from the append is stored on the element again, so this works for a
    // group's first channel as well as for further ones.
    Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
  }
  static void SetDouble(Element* e, std::int32_t id, double value) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    Channel_SetValue(c, ValueTypeDouble, &value, 0);
  }
  static void SetColour(Element* e, std::int32_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    // Alpha comes first and is always 255, so setting 0, 0, 0 gives the same four bytes as the
    // default black.
    const std::uint8_t argb[4] = {255, r, g, b};
    Channel_SetColorValue(c, argb, 1);
  }

  GroupRenderServices* render_ = nullptr;
  MapServicesDouble maps_;
  std::vector<Element*> made_;
};

// The reflection switch (bit 2 of 'rflg') has no say: a new group's word
// is 8, and it renders.
TEST_F(GroupRenderAnswers, AGroupRendersWithARenderTypeOtherThan15WhateverItsRenderFlags) {
  // Render type 15 is the only one that stops a group. The table pairs it with flags 0 and 0x4,
  // and pairs its neighbour 14 with every flag set.
  const struct Case {
    std::uint32_t renderFlags;
    std::uint32_t shadingField;
    bool renders;
  } cases[] = {
      {0x4, 3, true}, {0x8, 3, true}, {0xc, 0, true}, {0x4, 15, false}, {0xffffffff, 14, true}, {0, 15, false},
  };
  for (const Case& c : cases) {
    GroupElement* g = NewGroup();
    g->material.values[1] = std::int32_t(c.renderFlags);
    // The render type sits in bits 8 to 11. Those bits are cleared first and the others kept; type
    // 3 becomes 0x300 and type 15 becomes 0xf00.
    g->material.optionWord = (g->material.optionWord & ~0xf00u) | c.shadingField << 8;
    EXPECT_EQ(render_->Group_Renders(g), c.renders) << std::hex << c.renderFlags << " " << c.shadingField;
    EXPECT_EQ(render_->Group_RenderFlags(g), c.renderFlags);
  }
  // A null group is a permitted argument: it does not render and has no flags.
  EXPECT_FALSE(render_->Group_Renders(nullptr));
  EXPECT_EQ(render_->Group_RenderFlags(nullptr), 0u);
  EXPECT_TRUE(render_->Group_Renders(NewGroup())) << "a group as it is made";
}

// A group linked in mode 1 takes its master's surface: the master decides
// whether it renders; in mode 2 the group's own block does.
TEST_F(GroupRenderAnswers, TheLinkDecidesTheMasterAndTheInstanceSource) {
  GroupElement* group = NewGroup();
  GroupElement* other = NewGroup();
  EXPECT_EQ(render_->Group_GetMaster(group), group);
  EXPECT_EQ(render_->Group_GetInstanceSource(group), group);
  EXPECT_EQ(render_->Group_GetInstanceMode(group), 0) << "no source: no mode";

  // Type 15 goes on the other group before any link exists, so each answer below depends on the
  // link mode alone.
  other->material.optionWord |= 0xf00u;  // render type 15
  group->linkedMaterial = other;
  group->materialLinkMode = 2;
  EXPECT_EQ(render_->Group_GetMaster(group), group);
  EXPECT_EQ(render_->Group_GetInstanceSource(group), other);
  EXPECT_EQ(render_->Group_GetInstanceMode(group), 2);
  // In mode 2 the other group is the instance source but not the master, so its type 15 does not
  // count.
  EXPECT_TRUE(render_->Group_Renders(group));

  group->materialLinkMode = 1;
  EXPECT_EQ(render_->Group_GetMaster(group), other);
  EXPECT_EQ(render_->Group_GetInstanceMode(group), 1);
  EXPECT_FALSE(render_->Group_Renders(group)) << "the master's render type is 15";
  // Only the master changes, to type 0, and the linked group's answer turns with it; nothing is
  // cached in the group.
  other->material.optionWord &= ~0xf00u;
  EXPECT_TRUE(render_->Group_Renders(group));
}

TEST_F(GroupRenderAnswers, CubeAndMirrorMapsAreTheFirstEnabledReflectionMapsOfTheGroupThenItsSource) {
  GroupElement* group = NewGroup();
  GroupElement* source = NewGroup();
  EXPECT_EQ(render_->Group_GetCubeReflectionMap(group), nullptr) << "no map services: no maps";
  InstallMaps();
  MapDesc disabledCube;
  // The right class and projection for a cube map, but switched off. The next one is enabled with
  // the right projection and the wrong class, so each fails on exactly one condition.
  disabledCube.mapClass = 2, disabledCube.projection = 4, disabledCube.enabled = false;
  MapDesc textureCube;
  textureCube.mapClass = 1, textureCube.projection = 4;
  MapDesc cube;
  cube.mapClass = 2, cube.projection = 4;
  MapDesc mirror;
  // Differs from the cube map in the projection alone: 5 for a mirror, 4 for a cube.
  mirror.mapClass = 2, mirror.projection = 5;
  maps_.Add(group, disabledCube);
  maps_.Add(group, textureCube);
  EXPECT_EQ(render_->Group_GetCubeReflectionMap(group), nullptr);
  Atlas::ObjectNode* sourceCube = maps_.Add(source, cube);
  Atlas::ObjectNode* sourceMirror = maps_.Add(source, mirror);
  // The source already has both maps, but a group without a link must not find them.
  EXPECT_EQ(render_->Group_GetCubeReflectionMap(group), nullptr) << "no link yet";
  group->linkedMaterial = source;
  group->materialLinkMode = 2;
  EXPECT_EQ(render_->Group_GetCubeReflectionMap(group), sourceCube);
  EXPECT_EQ(render_->Group_GetMirrorMap(group), sourceMirror);
  // Added behind the two unsuitable maps, so the search has to pass over those and still finish
  // the group's own maps before it turns to the source.
  Atlas::ObjectNode* ownCube = maps_.Add(group, cube);
  EXPECT_EQ(render_->Group_GetCubeReflectionMap(group), ownCube) << "the group's own map comes first";
  // The two kinds are looked up separately: a cube map of its own does not stop the group from
  // using the source's mirror map.
  EXPECT_EQ(render_->Group_GetMirrorMap(group), sourceMirror);
}

TEST_F(GroupRenderAnswers, TheEffectTestNeedsChannel2290AndOneOfFlag28AColourOrAType13Map) {
  GroupElement* group = NewGroup();
  InstallMaps();
  EXPECT_FALSE(render_->Group_PassesEffectTest(group, 0)) << "without the channels";
  // Both channels start at their defaults, 0 and black, so adding them satisfies no condition yet.
  AddChannel(group, ChannelScalar, 2290);
  AddChannel(group, ChannelColour, 2190);
  // Bit 28 is one of the three alternatives, but it is not enough while channel 2290 is at 0. From
  // the 0.5 below onward that channel stays on, and only the alternatives vary.
  group->material.values[1] = 1 << 28;
  EXPECT_FALSE(render_->Group_PassesEffectTest(group, 0)) << "channel 2290 at 0";
  SetDouble(group, 2290, 0.5);
  EXPECT_TRUE(render_->Group_PassesEffectTest(group, 0));
  group->material.values[1] = 0;
  EXPECT_FALSE(render_->Group_PassesEffectTest(group, 0)) << "black channel 2190, no map";
  // One step of blue is the smallest colour that is not black, and it already counts.
  SetColour(group, 2190, 0, 0, 1);
  EXPECT_TRUE(render_->Group_PassesEffectTest(group, 0));
  // Back to black with bit 28 still clear, which leaves the map as the only thing that can pass
  // the test.
  SetColour(group, 2190, 0, 0, 0);
  MapDesc effect;
  effect.type = 13;
  effect.enabled = false;
  Atlas::ObjectNode* map = maps_.Add(group, effect);
  EXPECT_FALSE(render_->Group_PassesEffectTest(group, 0)) << "a disabled map";
  // The same map is switched on in place, so its enabled state is the only difference from the
  // check before.
  maps_.Of(map).enabled = true;
  EXPECT_TRUE(render_->Group_PassesEffectTest(group, 0));
}

TEST_F(GroupRenderAnswers, StoredValuesBlurAndRadiosityComeFromTheRecord) {
  GroupElement* group = NewGroup();
  // Both start at -1, so the zeros below show that the call wrote them.
  std::int32_t first = -1, second = -1;
  render_->GroupUserValues(group, &first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  group->source.valueA = 7;
  group->source.valueB = 3;
  render_->GroupUserValues(group, &first, &second);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 3);
  EXPECT_FALSE(render_->GroupReplicatesChildren(group));

  EXPECT_EQ(render_->GroupBlurSamples(group), 0) << "blur mode none";
  group->source.method = 2;
  EXPECT_EQ(render_->GroupBlurSamples(group), 2);

  EXPECT_TRUE(render_->GroupRadiositySwitch(group)) << "'drad' on by default";
  group->drad = 0;
  EXPECT_FALSE(render_->GroupRadiositySwitch(group));
  EXPECT_FLOAT_EQ(render_->GroupRadiosityValue(group), 0.65f);
  // The radiosity value is the material's first factor, which was 0.65 in the new group; changing
  // it changes the answer directly.
  group->material.factors[0] = 0.25;
  EXPECT_FLOAT_EQ(render_->GroupRadiosityValue(group), 0.25f);
}

// Cube faces are rendered from the centre of the group's bounds where the
// group stands, not from the centre of its model's own coordinates.
TEST_F(GroupRenderAnswers, TheCubeCentreIsTheBoundsCentreWhereTheGroupIsPlaced) {
  GroupElement* group = NewGroup();
  // The centre is halfway along each axis: (-1 + 3) / 2 = 1, (-1 + 1) / 2 = 0 and (-1 + 5) / 2 =
  // 2.
  RegionSetBox(&group->source.extent, -1, -1, -1, 3, 1, 5);
  double centre[3];
  render_->RegionGetCenter(group, centre);
  EXPECT_EQ(std::vector<double>(centre, centre + 3), (std::vector<double>{1, 0, 2}));
  // Matrix 1 (here a scale by 2) applies before matrix 6 (a move).
  for (int i = 0; i < 3; ++i) group->transform.m[0].m[i][i] = 2;
  // The move is in the fourth row. Scaling (1, 0, 2) gives (2, 0, 4), and the move then gives (12,
  // 20, 34); moving first would have given 22 for x.
  group->transform.m[5].m[3][0] = 10, group->transform.m[5].m[3][1] = 20, group->transform.m[5].m[3][2] = 30;
  render_->RegionGetCenter(group, centre);
  EXPECT_NEAR(centre[0], 12, 1e-9);
  EXPECT_NEAR(centre[1], 20, 1e-9);
  EXPECT_NEAR(centre[2], 34, 1e-9);
}

// What a map's render word and owner test ask of its group: its own texture
// coordinates for map 0, whether it is an instance, its display setting
// and visibility.  Without the groups' answers every owner gives defaults.
TEST_F(GroupRenderAnswers, AMapsRenderWordAndOwnerTestAskItsGroup) {
  GroupElement* group = NewGroup();
  GroupElement* source = NewGroup();
  MapRecord map;
  map.options = 1u << 2;  // the word is built, not taken from the fixed table
  map.mapType = 5;
  map.owner = group;
  // Bit 5 of the word is set when the group has no coordinates of its own, so the flag reads the
  // opposite way round from coordinateList.
  const auto coordinatesBit = [&] { return (MapRenderWord(map, group) >> 5 & 1u) != 0; };
  struct Case {
    const char* what;
    // Bit 5 follows coordinateList alone. The owner test passes for a visible group with its
    // display setting on, or for an instance, which passes even when hidden.
    std::uint8_t coordinateList, displayOn;
    bool visible, instance;
    bool wordBit5, ownerTest;
  } cases[] = {
      {"no coordinates of its own", 0, 0, true, false, true, false},
      {"coordinates of its own", 1, 0, true, false, false, false},
      {"shown by its display setting", 1, 1, true, false, false, true},
      {"display setting but hidden", 1, 1, false, false, false, false},
      {"an instance", 1, 0, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets all four inputs, so nothing is left over from the case before.
    group->coordinateList = c.coordinateList;
    group->displayParameterOn = c.displayOn;
    group->instanceSource = c.instance ? source : nullptr;
    Element_SetVisible(group, c.visible);
    EXPECT_EQ(coordinatesBit(), c.wordBit5);
    EXPECT_EQ(MapOwnerTest(&map, group), c.ownerTest);
  }
  // The last case left the group an instance with its own coordinates. Both are undone, which
  // restores the state in which the first case found bit 5 set.
  group->instanceSource = nullptr;
  group->coordinateList = 0;
  // With the owners' answers gone, the same group with coordinateList 0 now gives a clear bit, so
  // the set bit earlier really came from the group.
  MapOwners::Install(nullptr);
  EXPECT_FALSE(coordinatesBit()) << "the defaults say every group carries its coordinates";
}

}  // namespace
