// The world element: its record and channels as a new scene gets them, its
// kind tables, copies and the settings of older projects.
#include <stdexcept>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/string_lists.h"

namespace {

using ::testing::_;

// Creates world elements through the registry and checks their record fields and channels, along
// with the free functions that copy, convert and query them. The fixture opens the program
// resources before it installs the world kind, and each test then works on fresh records. Channel
// values are read by evaluating at time 0 rather than from stored fields. Worlds from NewWorld are
// left for TearDown to delete, whereas copies made with Element_Create are freed by the test that
// made them.
class WorldTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    // A failed assertion leaves SetUp at once, so the world kind is never installed without its
    // resources.
    ASSERT_NE(resources_, 0);
    Worlds_Install();
  }
  void TearDown() override {
    // The elements are deleted while their kind is still installed, and the resource file closes
    // only after both steps. The handle is tested because it is 0 when opening failed.
    ElementList_DeleteAll();
    Worlds_Uninstall();
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  WorldElement* NewWorld() { return World_Record(Add(kKindWorld)); }
  static Channel* ById(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  // Values at time 0.
  static double Scalar(Element* e, std::int32_t id) {
    double v = 0;
    ChannelTiming at;
    ChannelTiming_Init(&at, 2, TimingNoStoreBit, 0, 0.0, 0);
    Channel_Evaluate(ById(e, id), &at, ValueTypeDouble, &v);
    return v;
  }
  static std::vector<int> Colour(Element* e, std::int32_t id) {
    std::uint8_t c[4] = {};
    ChannelTiming at;
    ChannelTiming_Init(&at, 2, TimingNoStoreBit, 0, 0.0, 0);
    Channel_Evaluate(ById(e, id), &at, ValueTypeColour, c);
    // The bytes widen to int so that a mismatch prints as numbers rather than characters.
    return {c[0], c[1], c[2], c[3]};
  }
  int resources_ = 0;
};

TEST_F(WorldTest, ANewWorldHasItsNameFieldsAndChannelValues) {
  WorldElement* w = NewWorld();
  ASSERT_NE(w, nullptr);
  FWDynamicString name;
  // The expected name comes from the same resource list, so the test does not depend on its
  // wording.
  GetIndStringToFWString(name, 30004, 2);
  EXPECT_EQ(Element_NameString(w), name);
  EXPECT_EQ(w->optionWord, 0);
  EXPECT_EQ(w->fogColourSource, 1);
  EXPECT_EQ(w->fogType, 1);
  EXPECT_EQ(w->giLevel, 1);
  EXPECT_EQ(w->giValueA, 3);
  EXPECT_EQ(w->giValueB, 1);
  EXPECT_EQ(w->giSet, nullptr);
  EXPECT_EQ(Colour(w, 2410), (std::vector<int>{255, 32, 32, 32}));
  EXPECT_EQ(Colour(w, 2140), (std::vector<int>{255, 0, 0, 0}));
  EXPECT_EQ(Colour(w, 2590), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(Colour(w, 2620), (std::vector<int>{255, 255, 255, 255}));
  struct Value {
    std::int32_t id;
    double value;
  };
  for (const Value& v : {Value{2100, 0}, Value{2110, 0}, Value{2120, 0}, Value{2130, 1}, Value{2500, 1},
                         Value{2510, 0}, Value{2520, 200}, Value{2540, 176}, Value{2610, 0.5}, Value{2750, 50},
                         Value{2790, 1}})
    EXPECT_EQ(Scalar(w, v.id), v.value) << v.id;
  std::vector<std::int32_t> ids;
  // Follows the sibling links to the end. The count and the two end ids together catch a channel
  // that is missing, added or placed outside the first or last position.
  for (Channel* c = Element_GetChannels(w); c; c = Channel_Next(c)) ids.push_back(c->id);
  EXPECT_EQ(ids.size(), 37u);
  EXPECT_EQ(ids.front(), 2410);
  EXPECT_EQ(ids.back(), 2780);
  // Two links are checked in turn: 2790 hangs under 2080, which itself hangs under 2050.
  EXPECT_EQ(ById(w, 2790)->parent, ById(w, 2080));
  EXPECT_EQ(ById(w, 2080)->parent, ById(w, 2050));
  EXPECT_EQ(ById(w, 2640)->nameIndex, 269);
  EXPECT_EQ(ById(w, 2750)->nameIndex, 336);
}

TEST_F(WorldTest, TheKindsTableHasSevenRows) {
  // Rows count from 1. Index 0 and index 8, one past the last row, both answer 0, so 0 means no
  // channel.
  EXPECT_EQ(WorldChannelAt(0), 0);
  EXPECT_EQ(WorldChannelAt(7), 2500);
  EXPECT_EQ(WorldChannelAt(8), 0);
  std::vector<std::uint8_t> mask(2, 0);
  WorldChannelSetEnabled(mask, 2500, true);
  WorldChannelSetEnabled(mask, 2510, true);  // not in the table
  // The bit is not the row number: 2500 is in row 7 but sets bit 5 of the second byte. The exact
  // match also proves that 2510 left no bit in this byte.
  EXPECT_EQ(mask[1], 1u << 5);
  EXPECT_EQ(WorldChannelCountEnabled(mask), 1);
  EXPECT_EQ(WorldChannelFirstEnabled(mask), 2500);
  EXPECT_FALSE(WorldChannelIsEnabled(mask, 2510));
  EXPECT_EQ(WorldChannelNameId(2200), 139);
  EXPECT_EQ(WorldChannelNameId(2670), 272);
  // An id without a name answers 0, in this lookup and in the B one below.
  EXPECT_EQ(WorldChannelNameId(2680), 0);
  EXPECT_EQ(WorldChannelNameIdB(2140), 147);
  EXPECT_EQ(WorldChannelNameIdB(2510), 0);
}

TEST_F(WorldTest, ACopyTakesTheSettingsButNotTheAttachedObject) {
  WorldElement* source = NewWorld();
  // 5, 4 and 9 differ from a new world's 0, 1 and 1, so a copy left at its initial values would
  // fail.
  source->optionWord = 5;
  source->fogType = 4;
  source->giValueB = 9;
  source->attached = std::make_unique<TWWorldImportAux>();
  WorldElement* copy = World_Record(Element_Create(kKindWorld));
  WorldRecordCopy(source, copy);
  EXPECT_EQ(copy->optionWord, 5);
  EXPECT_EQ(copy->fogType, 4);
  EXPECT_EQ(copy->giValueB, 9);
  EXPECT_EQ(copy->attached, nullptr);
  // The option word 5 is binary 101: flags 0 and 2 are set and flag 1 is clear. A null element
  // answers false.
  EXPECT_TRUE(ElementFlagTest(copy, 0));
  EXPECT_FALSE(ElementFlagTest(copy, 1));
  EXPECT_TRUE(ElementFlagTest(copy, 2));
  EXPECT_FALSE(ElementFlagTest(nullptr, 0));
  WorldRecordFree(copy);
}

// What the render hand-off writes of the world: a fog type a damaged
// project gives outside the renderer's four is the linear one; the GI
// selection holds the set's members only; anything but a world answers the
// defaults.
TEST_F(WorldTest, TheRenderSettingsComeFromTheRecordAndAFogTypeOutsideTheFourIsLinear) {
  WorldElement* world = NewWorld();
  // Values 2, 1 and 3 differ from one another, so two GI fields swapped on the way to the settings
  // would show.
  world->giValueA = 2;
  world->giValueB = 1;
  world->giLevel = 3;
  world->fogColourSource = 3;
  for (std::int16_t type : {1, 2, 3, 4, 0, 5, -7}) {
    world->fogType = type;
    // Types 1 to 4 pass through unchanged; 0, 5 and -7 become 1. The field is signed, so the check
    // needs a lower bound too.
    EXPECT_EQ(GetWorldRenderSettings(world).hazeMode, type >= 1 && type <= 4 ? type : 1) << type;
  }
  const WorldRenderSettings s = GetWorldRenderSettings(world);
  EXPECT_EQ(s.giInterpolation, 2);
  EXPECT_EQ(s.giSourceMode, 1);
  EXPECT_EQ(s.giQuality, 3);
  EXPECT_EQ(WorldHazeColorSource(world), 3);
  Element* member = Add(kKindGroup);
  Element* other = Add(kKindGroup);
  EXPECT_FALSE(WorldGISelectionHolds(world, member)) << "no set";
  world->giSet = SelectionSet_Create(nullptr);
  SelectionSet_AddElement(world->giSet, member);
  EXPECT_TRUE(WorldGISelectionHolds(world, member));
  EXPECT_FALSE(WorldGISelectionHolds(world, other));
  // The group is a member of the set, so only its kind can make this false.
  EXPECT_FALSE(WorldGISelectionHolds(member, member)) << "not a world";
  EXPECT_EQ(WorldHazeColorSource(member), 0);
  EXPECT_EQ(GetWorldRenderSettings(nullptr).hazeMode, 1);
  // The test frees the set it created and clears the pointer, so the world deleted in TearDown no
  // longer refers to it.
  SelectionSet_Free(world->giSet);
  world->giSet = nullptr;
}

// The destination belongs to the caller: a copy that throws leaves it for
// the caller to free once (a second free would be caught by the address
// sanitizer).
TEST_F(WorldTest, ACopyThatThrowsLeavesTheDestinationToItsOwner) {
  WorldElement* source = NewWorld();
  WorldElement* copy = World_Record(Element_Create(kKindWorld));
  scene_test::NiceMockDeformers deformers;
  Deformers::Install(&deformers);
  Atlas::ObjectNode fake;
  // A non-null node makes the copy call Deformation_Copy, where the mock throws. The node lives on
  // the stack, so the pointer must be cleared before the world is deleted.
  source->deformations = &fake;
  EXPECT_CALL(deformers, Deformation_Copy(_, _)).WillOnce(::testing::Throw(std::runtime_error("copy")));
  EXPECT_THROW(WorldRecordCopy(source, copy), std::runtime_error);
  source->deformations = nullptr;
  // The mock is a local, so it is uninstalled before it goes out of scope.
  Deformers::Install(nullptr);
  // The destination is still recognised as a world after the exception, and the free below is its
  // only one.
  EXPECT_EQ(World_Record(copy), copy);
  WorldRecordFree(copy);
}

TEST_F(WorldTest, OlderProjectsSettingsMoveIntoTheWorld) {
  WorldElement* w = NewWorld();
  LegacyWorldSettings legacy;
  legacy.fogColourSource = 3;
  legacy.fogType = 2;
  // Old bits 11 and 12 become new bits 0 and 2, giving the 5 checked below.
  legacy.optionWord = 1u << 11 | 1u << 12;
  legacy.distances[0] = 40;
  legacy.distances[1] = 5;
  const std::uint8_t fog[4] = {255, 10, 20, 30}, background[4] = {255, 1, 2, 3};
  std::copy(fog, fog + 4, legacy.colours[0]);
  std::copy(background, background + 4, legacy.colours[1]);
  WorldApplyLegacySettings(legacy, w);
  EXPECT_EQ(w->fogColourSource, 3);
  EXPECT_EQ(w->fogType, 2);
  EXPECT_EQ(w->optionWord, 5);
  // The two distances cross over: entry 0 goes to channel 2110 and entry 1 to channel 2100.
  EXPECT_EQ(Scalar(w, 2110), 40);
  EXPECT_EQ(Scalar(w, 2100), 5);
  EXPECT_EQ(Colour(w, 2140), (std::vector<int>{255, 10, 20, 30}));
  EXPECT_EQ(Colour(w, 2410), (std::vector<int>{255, 1, 2, 3}));
}

TEST_F(WorldTest, FogCurvesMapTheDistanceOntoTheAmounts) {
  // The curve value scales the span between the two amounts: 0.2 + (1.2 - 0.2) · 0.7071 = 0.9071.
  EXPECT_NEAR(WorldFogCurve(3, 0.5, 0.2, 1.2), 0.2 + 0.70710678, 1e-6);
  EXPECT_NEAR(WorldFogCurve(4, 0.5, 0, 1), 0.8660254, 1e-6);
  EXPECT_NEAR(WorldFogCurve(1, 0.25, 0, 2), 0.5, 1e-6);
  EXPECT_NEAR(WorldFogCurve(9, 0.25, 0, 2), 0.5, 1e-6) << "other types are linear";
  // A negative distance gives the low amount itself. The f suffix matters in an exact comparison,
  // since 0.3 as a float and as a double differ.
  EXPECT_EQ(WorldFogCurve(1, -1, 0.3, 1), 0.3f);
  // Type 2 leaves the low amount out: the result is about 0.632, not 0.3 + 0.7 · 0.632 = 0.742,
  // and a negative distance gives 0 instead of 0.3.
  EXPECT_NEAR(WorldFogCurve(2, 2, 0.3, 1), 1 - std::exp(-1.0), 1e-6);
  EXPECT_EQ(WorldFogCurve(2, -1, 0.3, 1), 0.0f);
}

}  // namespace
