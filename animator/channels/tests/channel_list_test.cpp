// Channel records and lists: creation, deletion, filtered walks, tree
// counters, component curves, copying into another element, free ids, locks.
#include <stdexcept>

#include "animator/channels/channel_edit.h"
#include "animator/channels/tests/channel_test_support.h"
#include "base/string_lists.h"

using namespace channel_test;

namespace {

using ChannelListTest = ChannelTest;

TEST_F(ChannelListTest, CreateRefusesUnknownValueKindsAndFillsDefaults) {
  // An unknown kind yields null instead of a channel, so callers have to test the result.
  for (std::int16_t kind : {std::int16_t(2), std::int16_t(5), std::int16_t(-1)}) {
    ChannelDeclaration d;
    d.valueKind = kind;
    EXPECT_EQ(Channel_Create(d), nullptr) << kind;
  }
  Channel* white = Add(ChannelColour, 2000);
  std::uint8_t bytes[4] = {};
  Channel_GetColor(white, bytes);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_TRUE(Channel_HasAlpha(white));

  // An RGB colour evaluates opaque whatever its alpha curve holds.
  const std::uint8_t half[4] = {10, 20, 30, 40};
  // The first byte, 10, is alpha. It is replaced by 255 on evaluation, while 20, 30 and 40 come
  // through unchanged.
  Channel* rgb = Add(ChannelColour, 2010, nullptr, half, CurveLinear, nullptr, ValueTypeOpaqueColour);
  EXPECT_FALSE(Channel_HasAlpha(rgb));
  ChannelTiming request;
  ChannelTiming_Init(&request, 3, 0, 1, 0, 0);
  Channel_Evaluate(rgb, &request, ValueTypeColour, bytes);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{255, 20, 30, 40}));
}

TEST_F(ChannelListTest, CreateLocksNewChannelsWhileThePreferenceIsOffUnlessDeclaredUnlocked) {
  AnimationPrefs().newChannelsUnlocked = 0;
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  Channel* locked = Channel_Create(d);
  d.flags = ChannelCreateUnlockedBit;
  Channel* unlocked = Channel_Create(d);
  EXPECT_EQ(locked->flags, ChannelLockedBit);
  EXPECT_EQ(unlocked->flags, 0u);
  // These two were created directly and never put into an element's list, so the test owns them
  // and frees them itself.
  Channel_Free(locked);
  Channel_Free(unlocked);
}

// The filter is state shared by all walks, not part of the list: the step function receives only a
// channel. Starting a second walk inside a first would therefore replace the first one's filter.
TEST_F(ChannelListTest, FilteredWalksMatchGroupNumbersBySignAndNeverNest) {
  const std::int16_t groups[] = {0, 1, 2, 3, 4, -2};
  std::int32_t id = 1000;
  for (std::int16_t g : groups) Scalar(id += 10)->group = g;
  auto walk = [&](Channel* first) {
    std::vector<std::int16_t> seen;
    for (Channel* c = first; c; c = Channel_NextFiltered(c)) seen.push_back(c->group);
    return seen;
  };
  // A positive number matches that group exactly.
  EXPECT_EQ(walk(Channel_SetFilter(Head(), 2)), (std::vector<std::int16_t>{2}));
  // A negative number is an upper limit: -3 lets through every group up to 3, so 4 drops out while
  // 0 and -2 stay.
  EXPECT_EQ(walk(Channel_SetFilter(Head(), -3)), (std::vector<std::int16_t>{0, 1, 2, 3, -2}));
  EXPECT_EQ(Channel_CurrentFilter().mode, 0) << "the walk's end clears the mode";

  // Filter 0 returns no first channel, although the list holds one of group 0, and leaves mode 1
  // set. The filter therefore outlives the call, and the first match is then the second channel,
  // of group 1. Only clearing the filter brings back all six.
  EXPECT_EQ(Channel_SetFilter(Head(), 0), nullptr);
  EXPECT_EQ(Channel_CurrentFilter().mode, 1);
  EXPECT_EQ(Channel_FirstFiltered(Head()), Channel_Next(Head()));
  EXPECT_EQ(walk(Channel_ClearFilter(Head())).size(), 6u);
}

TEST_F(ChannelListTest, ResetRefCountsDerivesTheTreeAndStopsAtACycle) {
  Channel* root = Folder(3000);
  Channel* inner = Folder(3010, root);
  Scalar(3020, 0, inner);
  Scalar(3030, 0, root);
  Scalar(3040);
  EXPECT_FALSE(Channel_ResetRefCounts(Head()));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, 3010, 3020, 3030, 3040}));
  // Children are the direct ones, 3010 and 3030. Descendants include 3020 below the inner folder,
  // which makes 3.
  EXPECT_EQ(root->childCount, 2);
  EXPECT_EQ(root->descendantCount, 3);
  EXPECT_EQ(inner->descendantCount, 1);
  EXPECT_EQ(Channel_FindById(Head(), 3020)->depth, 2);

  // The root now lies in its own sub-folder, so following parents upwards never ends. The function
  // reports this by returning true. The link is put back afterwards so that the loop does not
  // outlast the test.
  root->parent = inner;
  EXPECT_TRUE(Channel_ResetRefCounts(Head()));
  root->parent = nullptr;
}

TEST_F(ChannelListTest, ComponentCurvesByTheLastDigit) {
  Channel* vector = Vector(1030);
  VectorValue* v = Channel_VectorPart(vector);
  // The id splits into the channel's id and a last digit that picks the curve: 1033 is channel
  // 1030, curve 3. The digit's meaning depends on the kind: 3 is y on a vector, the value on a
  // scalar and red on a colour.
  EXPECT_EQ(Channel_FindComponentCurve(Head(), 1033), &v->yCurve);
  EXPECT_EQ(Channel_FindComponentCurve(Head(), 1034), &v->zCurve);
  EXPECT_EQ(Channel_FindComponentCurve(Head(), 1031), nullptr) << "speed curve off";
  Channel* scalar = Scalar(1130);
  EXPECT_EQ(Channel_FindComponentCurve(Head(), 1133), &Channel_ScalarPart(scalar)->valueCurve);
  Channel* colour = Add(ChannelColour, 2000);
  ColourValue* c = Channel_ColourPart(colour);
  EXPECT_EQ(Channel_GetCurve(colour, 2), &c->alphaCurve);
  EXPECT_EQ(Channel_GetCurve(colour, 3), &c->redCurve);
  EXPECT_EQ(Channel_GetCurve(colour, 5), &c->blueCurve);
  // No channel 4000 exists, so the lookup ends in null, just as it does for a curve that is
  // switched off.
  EXPECT_EQ(Channel_FindComponentCurve(Head(), 4003), nullptr);
}

TEST_F(ChannelListTest, NextFreeIdTakesTheLowestFreeStepAboveTheBase) {
  struct Case {
    std::vector<std::int32_t> taken;
    std::int32_t expected;
  };
  // Steps are 10 wide and the base itself counts: with 3000, 3010 and 3030 taken the gap 3020 is
  // used, and with only 3010 taken the answer is 3000. Ids below the base, such as 2990, play no
  // part.
  const Case cases[] = {{{3000, 3010, 3030}, 3020}, {{3010}, 3000}, {{3000, 3010}, 3020}, {{}, 3000},
                        {{2990, 1000}, 3000}};
  for (const Case& test : cases) {
    // Each case gets its own element, so ids taken in one case cannot influence the next.
    Element* e = MakeElement(kKindGroup);
    for (std::int32_t id : test.taken) Add(ChannelScalar, id, nullptr, nullptr, CurveLinear, e);
    EXPECT_EQ(Channel_NextFreeId(Element_GetChannels(e), 3000), test.expected);
  }
}

TEST_F(ChannelListTest, DeletingReleasesTheEditableNameAndTellsTheWindows) {
  StringTable& names = ChannelNameTable();
  const std::int32_t base = names.EditableCount();
  for (int i = 0; i < 4; ++i) names.AddEditable(FWStr<255>("name"));
  Channel* c = Scalar(3000);
  // Editable names are referred to by negative index, counted from 1. This one names the last of
  // the four just added.
  c->nameIndex = std::int16_t(-(base + 4));
  windows_.shown = c;
  // The channel leaves the list before it is deleted, and the element takes the list's new head,
  // which differs when the first channel goes.
  Element_SetChannels(element_, static_cast<Channel*>(Atlas::ObjectNodeUnlink(Head(), c)));
  Channel_Delete(c);
  EXPECT_EQ(windows_.closes, 1);
  EXPECT_EQ(windows_.removed, std::vector<Channel*>{c});
  // Getting the same number back proves that the slot was released. Had it stayed in use, the new
  // name could not have landed there.
  EXPECT_EQ(names.AddEditable(FWStr<255>("again")), base + 4);
}

TEST_F(ChannelListTest, DeleteChildrenAndMoveBlockTakeExactlyTheFoldersRun) {
  Scalar(1000);
  Channel* folder = Folder(3000);
  Scalar(3010, 0, folder);
  Channel* inner = Folder(3020, folder);
  Scalar(3030, 0, inner);
  Scalar(3040);

  Channel* block = Channel_FindById(Head(), 3020);
  // The block is folder 3020 with its run, here just 3030. It becomes a list of its own that ends
  // in null, and the return value is the head of what remains.
  Channel* rest = ChannelList_MoveBlock(Head(), block);
  EXPECT_EQ(Channel_Next(block)->id, 3030);
  EXPECT_EQ(Channel_Next(Channel_Next(block)), nullptr);
  ChannelList_Free(block);
  Element_SetChannels(element_, rest);
  // The list has been cut, so the counters are derived again before the outer folder's run is
  // deleted.
  Channel_ResetRefCounts(rest);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1000, 3000, 3010, 3040}));

  // With true the folder goes together with its sub-channels, so the folder pointer must not be
  // used afterwards.
  Element_SetChannels(element_, Channel_DeleteChildren(Head(), folder, true));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1000, 3040}));
}

TEST_F(ChannelListTest, CopyIntoPutsEveryChannelAtTheEndOfItsFoldersRun) {
  // Source: folder 3000 holding 3010 and 3020, then 3100 at the top.
  Element* source = MakeElement(kKindGroup);
  Channel* sourceFolder = Add(ChannelFolder, 3000, nullptr, nullptr, CurveLinear, source);
  const double seven = 7;
  Add(ChannelScalar, 3010, sourceFolder, &seven, CurveLinear, source);
  Add(ChannelScalar, 3020, sourceFolder, &seven, CurveLinear, source);
  Add(ChannelScalar, 3100, nullptr, nullptr, CurveLinear, source)->flags |= ChannelLockedBit;

  // Target: the folder with only 3010, followed by an unrelated channel.
  Channel* folder = Folder(3000);
  Scalar(3010, 0, folder);
  Scalar(4000);

  // Channels are matched by id: 3010 is found, 3020 is added inside the folder's run ahead of
  // 4000, and 3100, which has no folder, goes to the end. The returned head has to be stored in
  // the element.
  Channel* head = ChannelList_CopyInto(Element_GetChannels(source), Head(), element_);
  Element_SetChannels(element_, head);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, 3010, 3020, 4000, 3100}));
  EXPECT_EQ(folder->descendantCount, 2);
  EXPECT_EQ(ScalarNow(Channel_FindById(head, 3020)), 7);
  // The copy belongs to the target element, not to the one it came from.
  EXPECT_EQ(Channel_FindById(head, 3020)->element, element_);
  EXPECT_TRUE(Channel_FindById(head, 3100)->flags & ChannelLockedBit);

  // Deleting the folder's sub-channels leaves the unrelated channels alone.
  Element_SetChannels(element_, Channel_DeleteChildren(Head(), folder, false));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, 4000, 3100}));
}

TEST_F(ChannelListTest, CopyIntoMovesAFoundChannelIntoItsNewFolderWithItsRun) {
  Element* source = MakeElement(kKindGroup);
  Channel* sourceFolder = Add(ChannelFolder, 3000, nullptr, nullptr, CurveLinear, source);
  Channel* sourceInner = Add(ChannelFolder, 3100, sourceFolder, nullptr, CurveLinear, source);
  Add(ChannelScalar, 3110, sourceInner, nullptr, CurveLinear, source);

  Channel* inner = Folder(3100);
  Scalar(3110, 0, inner);
  Folder(3000);
  // The target starts as 3100, 3110, 3000, with 3100 at the top level. The source has 3100 inside
  // 3000, so the found channel moves behind that folder and brings 3110 along, keeping the
  // folder's run unbroken.
  Element_SetChannels(element_, ChannelList_CopyInto(Element_GetChannels(source), Head(), element_));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, 3100, 3110}));
  EXPECT_EQ(Channel_FindById(Head(), 3000)->descendantCount, 2);
}

TEST_F(ChannelListTest, EqualAndCopyIdsCompareRunsChannelByChannel) {
  Channel* a = Scalar(1000);
  Channel* b = Scalar(2000);
  // The ids 1000 and 2000 differ and the result is still true, so ids take no part in the
  // comparison.
  EXPECT_TRUE(ChannelList_Equal(a, b)) << "two single scalars compare one pair";
  // Any address that is not null will do: it only has to make the two source fields differ.
  b->source = &b;
  EXPECT_FALSE(ChannelList_Equal(a, b));
  ChannelList_CopyIds(a, b);
  EXPECT_EQ(b->id, 1000);
  EXPECT_EQ(b->source, nullptr);
  EXPECT_FALSE(ChannelList_Equal(a, Vector(3000)));
}

TEST_F(ChannelListTest, EditableOnlyWithoutLocksOnTheChannelItsFoldersItsElementOrTheProgram) {
  Channel* folder = Folder(3000);
  Channel* c = Scalar(3010, 0, folder);
  EXPECT_TRUE(Channel_IsEditable(c));
  // Each lock is set alone and lifted before the next one, so every refusal can be traced to a
  // single cause.
  folder->flags |= ChannelLockedBit;
  EXPECT_FALSE(Channel_IsEditable(c));
  folder->flags = 0;
  Element_SetFlagBit2(element_, true);
  EXPECT_FALSE(Channel_IsEditable(c));
  Element_SetFlagBit2(element_, false);
  AnimationPrefs().allChannelsLocked = 1;
  EXPECT_FALSE(Channel_IsEditable(c));
  AnimationPrefs().allChannelsLocked = 0;
  // A channel without an element has no element lock to ask about and counts as editable, whereas
  // a null channel does not.
  c->element = nullptr;
  EXPECT_TRUE(Channel_IsEditable(c));
  EXPECT_FALSE(Channel_IsEditable(nullptr));
}

TEST_F(ChannelListTest, WithoutAStartedSceneChannelWorkThatNeedsItRaises) {
  Channel* c = Scalar(1000, 2.5);
  Scene_Stop();
  // Nothing may read a default in the scene's place: no element lock, no
  // change messages, no pending channel.
  EXPECT_THROW(Channel_IsEditable(c), std::logic_error);
  EXPECT_THROW(Channel_NotifyChanged(c), std::logic_error);
  const double four = 4;
  // The count of 0 below shows that the failed calls left no channel pending.
  EXPECT_THROW(Channel_SetValue(c, ValueTypeDouble, &four, 0), std::logic_error);
  EXPECT_EQ(DirtyChannels_Count(), 0);
  // With the scene running again the same call succeeds, which ties the exceptions to the stopped
  // scene and not to the channel.
  Scene_Start();
  Channel_NotifyChanged(c);
  EXPECT_EQ(DirtyChannels_Count(), 1);
  EXPECT_FALSE(DrainCodes().empty());
}

}  // namespace
