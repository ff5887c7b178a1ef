// Lights: creation with their fields and channels, the kind's tables,
// copies and the area channels older lights gain.
#include <algorithm>
#include <stdexcept>

#include "animator/channels/channel_prefs.h"
#include "animator/elements/lighting_stage_element.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/scene/undo_ring.h"

namespace {

using light_test::LightTest;
using ::testing::_;

// Gives a position instead of a yes or no so that tests can compare neighbours; a missing id gives
// -1, and a repeated one its first place.
std::int32_t IndexOf(const std::vector<std::int32_t>& ids, std::int32_t id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : std::int32_t(it - ids.begin());
}

// Two lights and a stage come first, so the unnamed light is number 4.
TEST_F(LightTest, ALightMadeWithoutANameCountsTheLightsAndStagesBeforeIt) {
  NewLight();
  NewLight();
  Add(kKindLightingStage);
  Element* fourth = NewLightElement(nullptr);
  FWDynamicString expected;
  GetIndStringToFWString(expected, 30009, 2);
  // The substitution must succeed here, or the expected name would still hold the raw placeholder.
  ASSERT_TRUE(expected.SubstituteParam(FWStr<3>("4"), 0)) << "entry 2 carries its placeholder";
  EXPECT_EQ(Element_NameString(fourth), expected);
  FreeLightElement(fourth);
  FWStr<255> given("Key");
  Element* named = NewLightElement(&given);
  EXPECT_EQ(Element_NameString(named), FWStr<31>("Key"));
  // With this light and the unnamed one both freed, three elements again stand before the stage,
  // which therefore also gets 4.
  FreeLightElement(named);
  // A stage is numbered from the same count.
  Element* stage = NewLightingStageElement(nullptr);
  FWDynamicString stageName;
  GetIndStringToFWString(stageName, 30009, 2);
  stageName.SubstituteParam(FWStr<3>("4"), 0);
  EXPECT_EQ(Element_NameString(stage), stageName);
  FreeLightingStageElement(stage);
}

TEST_F(LightTest, ANewLightHasItsDefaultFields) {
  LightElement* l = NewLight();
  EXPECT_EQ(l->type, kLightRadial);
  EXPECT_EQ(l->modeWord, 1);
  EXPECT_EQ(l->linkMask, 0xFFFFFFFFu);
  EXPECT_EQ(l->masterLight, nullptr);
  EXPECT_EQ(l->engineLight.type, 2);
  EXPECT_EQ(l->shadow.type, 0);
  EXPECT_EQ(l->shadow.Flags(), 1u << 4 | 1u << 24);
  EXPECT_EQ(l->luxValue, 20.0);
  EXPECT_EQ(l->optionBits, 1u << kLightOptionDropoffPercent);
  EXPECT_EQ(l->photonMapSettings.flags, 1u << 6 | 1u << 10);
  EXPECT_EQ(l->photonMapSettings.factor, 1.0f);
  EXPECT_EQ(l->objectList.mode, 0);
  EXPECT_FALSE(LightObjectList_InUse(&l->objectList));
  // The whole array is compared, so a flag set beyond the seven listed fails the test just as a
  // missing one does.
  std::vector<int> flags(std::begin(l->flags), std::end(l->flags));
  std::vector<int> expected(kLightFlagCount, 0);
  for (int f : {kLightFogOption2, kLightGlowOption2, kLightSpecularOn, kLightDiffuseOn, kLightShowCone,
                kLightShowFlare, kLightLightsViews})
    expected[std::size_t(f)] = 1;
  EXPECT_EQ(flags, expected);
  EXPECT_EQ(Element_GetRotationMode(l), 14);
  EXPECT_TRUE(Element_HasDisplayOption(l, 1));
  EXPECT_TRUE(Element_HasDisplayOption(l, 2));
  EXPECT_TRUE(Element_GetHierarchyFlags(l) & (1u << 3));
  EXPECT_TRUE(Element_GetHierarchyFlags(l) & (1u << 29));
}

TEST_F(LightTest, ANewLightsChannelsFollowItsTableWithTheAreaSizeAfterTheRoll) {
  LightElement* l = NewLight();
  const std::vector<std::int32_t> ids = ChannelIds(l);
  // Checked first because a missing 1110 would give -1, and -1 + 1 = 0 could then pass for a real
  // position in the next comparison.
  ASSERT_GE(IndexOf(ids, 1110), 0);
  // These four checks pin one unbroken run: 1110, 5030, 5040, 5050, 2050.
  EXPECT_EQ(IndexOf(ids, 5030), IndexOf(ids, 1110) + 1);
  EXPECT_EQ(IndexOf(ids, 5040), IndexOf(ids, 5030) + 1);
  EXPECT_EQ(IndexOf(ids, 5050), IndexOf(ids, 5030) + 2);
  EXPECT_EQ(IndexOf(ids, 2050), IndexOf(ids, 5050) + 1);
  EXPECT_EQ(ids.front(), 1000);
  EXPECT_EQ(ids.back(), 5440);
  // Together with the first and last ids, the count catches a channel added or lost in the
  // stretches that no other check looks at.
  EXPECT_EQ(ids.size(), 85u);
  EXPECT_EQ(ChannelById(l, 5030)->parent, ChannelById(l, 1970));
  EXPECT_EQ(ChannelById(l, 5360)->parent, ChannelById(l, 5350));
  for (std::int32_t locked : {2220, 2230}) EXPECT_TRUE(ChannelById(l, locked)->flags & ChannelLockedBit) << locked;
  EXPECT_FALSE(ChannelById(l, 2210)->flags & ChannelLockedBit);
  std::uint8_t shadow[4] = {}, colour[4] = {};
  Channel_GetCurrentValue(ChannelById(l, 4030), ValueTypeColour, shadow);
  Channel_GetCurrentValue(ChannelById(l, 2050), ValueTypeColour, colour);
  EXPECT_EQ((std::vector<int>(shadow, shadow + 4)), (std::vector<int>{255, 0, 0, 0}));
  EXPECT_EQ((std::vector<int>(colour, colour + 4)), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(Scalar(l, 2010), 45.0);
  EXPECT_EQ(Scalar(l, 5040), 10.0);
  EXPECT_EQ(Scalar(l, 4010), 1280.0);
  // The comparison is exact: 0.65 narrowed to a float would read back as about 0.64999998 and
  // fail.
  EXPECT_EQ(Scalar(l, 5250), 0.65);
  EXPECT_EQ(ChannelById(l, 5310)->nameIndex, 316);
  EXPECT_EQ(ChannelById(l, 5360)->nameIndex, 316);
  EXPECT_EQ(ChannelById(l, 2220)->group, 4);
  EXPECT_EQ(ChannelById(l, 2220)->selection, 2);
}

TEST_F(LightTest, SplitKeyDefaultsDeclareComponentChannels) {
  AnimationPrefWords& prefs = AnimationPrefs();
  // The preferences are shared state reached by reference, so they are copied here and put back as
  // soon as the light is made, before any check can end the test early.
  const AnimationPrefWords kept = prefs;
  prefs.newPositionMode = 2;
  prefs.newSecondPointMode = 2;
  LightElement* l = NewLight();
  prefs = kept;
  const std::vector<std::int32_t> ids = ChannelIds(l);
  // Mode 2 gives three component channels for each point: 1030, 1040 and 1050 stand in for 1010,
  // and 1240, 1250 and 1260 for 1100.
  for (std::int32_t id : {1030, 1040, 1050, 1240, 1250, 1260}) EXPECT_GE(IndexOf(ids, id), 0) << id;
  EXPECT_LT(IndexOf(ids, 1010), 0);
  EXPECT_LT(IndexOf(ids, 1100), 0);
  EXPECT_EQ(ChannelById(l, 1040)->nameIndex, 7);
  // The light keeps the mode in its own option bits, so it still reads 2 although the preferences
  // have been restored.
  EXPECT_EQ(TransformPart_Mode(Element_GetOptionBits(l), TransformPosition), 2u);
}

TEST_F(LightTest, TheKindsTablesAnswerThroughTheSceneDispatch) {
  // Positions count from 1 and the table has 41 entries; 0 and 42 fall outside it and answer 0.
  EXPECT_EQ(LightChannelAt(0), 0);
  EXPECT_EQ(LightChannelAt(1), 1000);
  EXPECT_EQ(LightChannelAt(41), 2260);
  EXPECT_EQ(LightChannelAt(42), 0);
  std::vector<std::uint8_t> mask(8, 0);
  LightChannelSetEnabled(mask, 2230, true);
  // 5440 is a channel of a new light, yet enabling it must leave the mask alone: only bit 5 of
  // byte 5 is set, and the count stays 1.
  LightChannelSetEnabled(mask, 5440, true);  // not in the table
  EXPECT_EQ(mask[5], 1u << 5);
  EXPECT_EQ(LightChannelCountEnabled(mask), 1);
  EXPECT_EQ(LightChannelFirstEnabled(mask), 2230);
  EXPECT_TRUE(LightChannelIsEnabled(mask, 2230));
  EXPECT_FALSE(LightChannelIsEnabled(mask, 5440));
  EXPECT_EQ(LightChannelSlot(1030), 6);
  // A name id of 0 doesn't mean that the channel is unknown: 1030 has slot 6 and still answers 0
  // here. An unknown id such as 9999 answers slot 0.
  EXPECT_EQ(LightChannelNameId(1030), 0);
  EXPECT_EQ(LightChannelNameId(3040), 0);
  EXPECT_EQ(LightChannelNameId(3010), 90);
  EXPECT_EQ(LightChannelSlot(9999), 0);
}

TEST_F(LightTest, TheAreaChannelsAreAddedOnlyWhereTheyAreMissingAndATransformFolderIsThere) {
  LightElement* l = NewLight();
  const std::vector<std::int32_t> before = ChannelIds(l);
  EXPECT_EQ(LightAddMissingChannels(l, nullptr, nullptr), Element_GetChannels(l));
  EXPECT_EQ(ChannelIds(l), before) << "a list with 5030 stays as it is";

  // An older light: the area folder goes after the transform folder's run.
  Channel* area = ChannelById(l, 5030);
  // The deletion has to take folder 5030 along with its children, since a list that still holds
  // 5030 gets nothing added. The call returns the list's head, which must be stored back in the
  // light.
  Element_SetChannels(l, Channel_DeleteChildren(Element_GetChannels(l), area, true));
  Channel_ResetRefCounts(Element_GetChannels(l));
  ASSERT_EQ(ChannelById(l, 5040), nullptr);
  LightAddMissingChannels(l, nullptr, nullptr);
  // Comparing the full id list checks the order as well, so the area channels must return to the
  // exact places they had.
  EXPECT_EQ(ChannelIds(l), before);
  EXPECT_EQ(Scalar(l, 5050), 10.0);

  // Without a transform folder nothing is added.
  Element_SetChannels(l, Channel_DeleteChildren(Element_GetChannels(l), ChannelById(l, 1970), true));
  Channel_ResetRefCounts(Element_GetChannels(l));
  const std::vector<std::int32_t> bare = ChannelIds(l);
  LightAddMissingChannels(l, nullptr, nullptr);
  EXPECT_EQ(ChannelIds(l), bare);
}

TEST_F(LightTest, ACopyTakesTheSettingsAndAFileNameOfItsOwn) {
  LightElement* source = NewLight(kLightSpot);
  LightElement* master = NewLight();
  source->modeWord = 3;
  source->flags[kLightShadowsOn] = 1;
  source->shadow.samples = 30;
  source->flareFlags = 5;
  LightSetMaster(source, master);
  source->luxValue = 7;
  LightObjectList_SetMode(&source->objectList, 1);
  source->photonMapSettings.file = Atlas::FS_Locator("/maps/Key.phm");
  source->settings[0] = 9;  // kept by the target
  // Plain nodes on the stack are enough, because the test only looks at whether the pointers
  // survive the copy.
  Atlas::ObjectNode sourcePicture, targetPicture;
  source->pictureMap = &sourcePicture;
  source->pictureMapMode = 5;
  // Created directly instead of through NewLight, so the test owns the target and frees it itself
  // at the end.
  LightElement* target = Light_Record(Element_Create(kKindLight));
  target->pictureMap = &targetPicture;  // one of the maps the copy replaces
  target->pictureMapMode = 2;
  CopyLightElement(source, target);
  EXPECT_EQ(target->pictureMap, nullptr) << "as a camera's picture, the picture map is not copied";
  EXPECT_EQ(target->pictureMapMode, 0);
  // The source outlives this test body while the node is a local, so the pointer must be dropped
  // before teardown.
  source->pictureMap = nullptr;
  EXPECT_EQ(target->type, kLightSpot);
  EXPECT_EQ(target->engineLight.type, 3);
  EXPECT_EQ(target->modeWord, 3);
  EXPECT_EQ(target->flags[kLightShadowsOn], 1);
  EXPECT_EQ(target->shadow.samples, 30);
  EXPECT_EQ(target->flareFlags, 5u);
  EXPECT_EQ(target->masterLight, master);
  EXPECT_EQ(target->luxValue, 7);
  EXPECT_EQ(target->objectList.mode, 1);
  EXPECT_EQ(target->settings[0], 0);
  // The number goes after the complete leaf, extension included, and the extension is then
  // repeated: Key.phm, (2), .phm.
  EXPECT_EQ(target->photonMapSettings.file.Leaf(), FWStr<31>("Key.phm(2).phm"))
      << "a copy never shares the photon map of its source";
  FreeLightElement(target);
}

// A copy that fails part-way leaves the target, which the caller owns,
// valid: the caller frees it once (a second free would be caught by the
// address sanitizer).
TEST_F(LightTest, ACopyThatThrowsPartWayLeavesTheTargetToItsOwner) {
  LightElement* source = NewLight(kLightSpot);
  // A non-null constraint list is what makes the copy call the rigging mock, which throws; the
  // node's contents play no part.
  Atlas::ObjectNode fakeConstraints;
  source->constraints = &fakeConstraints;
  EXPECT_CALL(rigging_, ConstraintListFromTargets(_, _)).WillOnce(::testing::Throw(std::runtime_error("copy")));
  LightElement* target = Light_Record(Element_Create(kKindLight));
  EXPECT_THROW(CopyLightElement(source, target), std::runtime_error);
  // Detached because the node is a local and the source is still around after the test body ends.
  source->constraints = nullptr;
  EXPECT_EQ(Light_Record(target), target);
  EXPECT_NE(Element_GetChannels(target), nullptr);
  FreeLightElement(target);
}

TEST_F(LightTest, CreatingAndFreeingALightTellTheViews) {
  // One notice for the making and one for the freeing; the expectation has to be in place before
  // the light is created.
  EXPECT_CALL(views_, LightSetChanged()).Times(2);
  Element* l = NewLightElement(nullptr);
  FreeLightElement(l);
}

}  // namespace
