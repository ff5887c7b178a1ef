// The path window's channel set as the program fills it: channels and an
// element's channels added as rows, the rows' labels, removing channels,
// scales, and a selected row's channel drawn as the edited curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/path_window_commands.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/views/timeline/path_channels.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/channel_tree.h"
#include "framework/draw/image_buffer.h"

namespace timeline_test {
namespace {

using layout_test::MakeChannel;

// Each test sends channels of one group element named "Box" through the installed command service,
// then reads the outcome in two places that must agree: the rows of the view's channel list and
// the entries of the state's curve set. A row's id is the key of its entry, so CurveSet_Channel
// leads from a row back to its channel. Selecting a row sets the state's active channel, which the
// drawing, scale and removal tests build on. What a step announced is read from the posted codes,
// which are drained by each reading.
class PathChannelsTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    // Must come before any use of Commands(), which dereferences the service without a check.
    PathWindowCommands_Install(true);
    element = Add(kKindGroup);
    Element_SetName(element, FWDynamicString("Box"));
    // Drops the codes posted while setting up, so a test's first reading holds only what its own
    // steps posted.
    PostedCodes();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the service goes while the base fixture's window still
    // stands.
    PathWindowCommands_Install(false);
    TimelineTest::TearDown();
  }
  FCurveView& State() { return GetTWWindowPath()->GetPathState(); }
  PathChannelList& Rows() { return GetTWWindowPath()->View()->Channels(); }
  PathWindowCommandServices& Commands() { return *PathWindowCommands::Get(); }
  bool Posted(std::int32_t code, const std::vector<std::int32_t>& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Makes a scalar channel that rises from 0 at time 0 to 2 at time 1, then falls to 1 at time 3.
  // Keys are passed by address with ValueTypeDouble, so the variables pointed at have to be
  // doubles.
  Channel* Keyed(std::int32_t id) {
    Channel* c = MakeChannel(element, id, ChannelScalar);
    const double zero = 0, two = 2, one = 1;
    Channel_InsertKey(c, 0, ValueTypeDouble, &zero);
    Channel_InsertKey(c, 1, ValueTypeDouble, &two);
    Channel_InsertKey(c, 3, ValueTypeDouble, &one);
    return c;
  }

  Element* element = nullptr;
};

TEST_F(PathChannelsTest, TheSameChannelTwiceGivesOneRowAndMarksTheProjectOnce) {
  Channel* c = MakeChannel(element, 5000, ChannelScalar);
  ASSERT_TRUE(Commands().PathWindow_AddChannel(c, false));
  EXPECT_TRUE(Posted(42, PostedCodes()));
  // The second add is refused: it answers false and posts no 42, the code that marks the project
  // changed.
  EXPECT_FALSE(Commands().PathWindow_AddChannel(c, false));
  EXPECT_FALSE(Posted(42, PostedCodes()));
  // An ASSERT, because the lines below index the first row.
  ASSERT_EQ(Rows().Items().size(), 1u);
  EXPECT_EQ(State().curveSet.entries.size(), 1u);
  FWChannelItem* row = Rows().Items()[0];
  EXPECT_EQ(CurveSet_Channel(State().curveSet, row->GetId()), c);
  EXPECT_TRUE(row->IsChecked());
  // The label: element, channel and scale.
  FWDynamicString name;
  ChannelNameTable().Get(c->nameIndex, name);
  // A new entry has scale 1, shown as a percentage with one decimal after two spaces.
  EXPECT_EQ(std::string(row->GetText().CString()), std::string("Box: ") + name.CString() + "  100.0%");
}

TEST_F(PathChannelsTest, OnlyScalarsAndThreeComponentChannelsWithSpeedAreAdded) {
  Channel* colour = MakeChannel(element, 5010, ChannelColour);
  Channel* three = MakeChannel(element, 5020, ChannelThree);
  EXPECT_FALSE(Commands().PathWindow_AddChannel(colour, false));
  // Refused because its speed curve was never switched on; the kind alone does not qualify it.
  EXPECT_FALSE(Commands().PathWindow_AddChannel(three, false));
  EXPECT_TRUE(Rows().Items().empty());
  EXPECT_FALSE(Posted(42, PostedCodes()));
  // A folder adds the channels of its run that qualify.
  Channel* folder = MakeChannel(element, 5100, ChannelFolder);
  Channel* inside = MakeChannel(element, 5110, ChannelScalar, folder);
  MakeChannel(element, 5120, ChannelColour, folder);
  // The answer is true as soon as something in the folder was added: the scalar gets a row, the
  // colour channel beside it is passed over without failing the call.
  ASSERT_TRUE(Commands().PathWindow_AddChannel(folder, false));
  ASSERT_EQ(Rows().Items().size(), 1u);
  EXPECT_EQ(CurveSet_Channel(State().curveSet, Rows().Items()[0]->GetId()), inside);
  FWDynamicString folderName, name;
  ChannelNameTable().Get(folder->nameIndex, folderName);
  ChannelNameTable().Get(inside->nameIndex, name);
  EXPECT_EQ(std::string(Rows().Items()[0]->GetText().CString()),
            std::string(folderName.CString()) + " / Box: " + name.CString() + "  100.0%");
}

TEST_F(PathChannelsTest, TheDefaultOptionsAddEveryScalarAndEveryThreeComponentChannelWithSpeed) {
  Channel* a = MakeChannel(element, 6000, ChannelScalar);
  Channel* b = MakeChannel(element, 6010, ChannelScalar);
  Channel* slow = MakeChannel(element, 6020, ChannelThree);
  MakeChannel(element, 6030, ChannelThree);
  MakeChannel(element, 6040, ChannelColour);
  // Only this three-component channel gets speed; the one at 6030 stays without, as the case that
  // has to be left out.
  Channel_SetSpeedOn(slow, true);
  std::vector<Channel*> before;
  for (const auto& [key, entry] : State().curveSet.entries) before.push_back(entry.channel);
  ASSERT_TRUE(Commands().PathWindow_AddElementChannels(State(), element, kPathChannelOptionsDefault, false, ""));
  std::vector<Channel*> listed;
  for (const auto& [key, entry] : State().curveSet.entries) listed.push_back(entry.channel);
  // Checked by membership here and by rule on the next line rather than by an exact count, so
  // channels the element has besides these do not upset the test.
  for (Channel* c : {a, b, slow}) EXPECT_NE(std::find(listed.begin(), listed.end(), c), listed.end()) << c->id;
  for (Channel* c : listed) EXPECT_TRUE(c->valueKind == ChannelScalar || Channel_HasSpeedCurve(c)) << c->id;
  EXPECT_EQ(Rows().Items().size(), listed.size());
  // Into a folder row of that name, replacing the element's rows.
  GetTWWindowPath()->View()->NewFolder("Box");
  // Here the fourth argument asks for replacement and the last names the folder row. The folder
  // itself is not among Items(), so the count still equals the number of listed channels.
  ASSERT_TRUE(Commands().PathWindow_AddElementChannels(State(), element, kPathChannelOptionsDefault, true, "Box"));
  EXPECT_EQ(Rows().Items().size(), listed.size()) << "replaced, not added again";
  // A parent on every row shows that none was left at the top level.
  for (FWChannelItem* row : Rows().Items()) EXPECT_NE(row->TreeNode<FWChannelNode>::GetParent(), nullptr);
}

TEST_F(PathChannelsTest, RemovingTheEditedChannelLeavesNoneEditedAndAlwaysRedraws) {
  Channel* c = MakeChannel(element, 5000, ChannelScalar);
  Channel* other = MakeChannel(element, 5010, ChannelScalar);
  Commands().PathWindow_AddChannel(c, false);
  Commands().PathWindow_AddChannel(other, false);
  Rows().Items()[0]->SetSelected(true);
  ASSERT_EQ(State().active, c);
  // Drains the 42 posted by the two adds, which would otherwise fail the check that an unmatched
  // removal posts none.
  PostedCodes();
  // This channel exists on the element but was never listed, so there is nothing to remove.
  EXPECT_FALSE(PathState_RemoveChannel(State(), Rows(), MakeChannel(element, 5020, ChannelScalar)));
  std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_TRUE(Posted(5, codes)) << "posted even when nothing matched";
  EXPECT_FALSE(Posted(42, codes));
  EXPECT_TRUE(PathState_RemoveChannel(State(), Rows(), c));
  codes = PostedCodes();
  EXPECT_TRUE(Posted(5, codes) && Posted(42, codes));
  // The active pointer is cleared along with the entry, so the view does not go on editing a
  // channel it no longer lists.
  EXPECT_EQ(State().active, nullptr);
  ASSERT_EQ(Rows().Items().size(), 1u);
  EXPECT_EQ(CurveSet_Channel(State().curveSet, Rows().Items()[0]->GetId()), other);
  // Only the row of the second channel is left by now; removing by element takes both it and its
  // entry.
  EXPECT_TRUE(PathState_RemoveElement(State(), Rows(), element));
  EXPECT_TRUE(Rows().Items().empty());
  EXPECT_TRUE(State().curveSet.entries.empty());
}

TEST_F(PathChannelsTest, AScaleOfZeroShowsTheEditedChannelAtATinyScale) {
  Channel* c = MakeChannel(element, 5000, ChannelScalar);
  Commands().PathWindow_AddChannel(c, false);
  Rows().Items()[0]->SetSelected(true);
  PathState_SetChannelScale(State(), c, 0);
  EXPECT_EQ(State().channelScale, 0.00001);
  // The two scales part here: the entry keeps the 0 it was given, while the view works with
  // 0.00001. A scale such as 2.5 passes to the view unchanged.
  EXPECT_EQ(CurveSet_Scale(State().curveSet, Rows().Items()[0]->GetId()), 0);
  PathState_SetChannelScale(State(), c, 2.5);
  EXPECT_EQ(State().channelScale, 2.5);
  PathState_RelabelRows(State(), Rows());
  // The label is rebuilt from the entry's scale, 2.5 becoming 250.0%.
  EXPECT_NE(std::string(Rows().Items()[0]->GetText().CString()).find("250.0%"), std::string::npos);
}

// The user's road: a channel sent to the path window is listed; selecting
// its row makes it the edited curve, which the window then draws.
TEST_F(PathChannelsTest, ASelectedRowsChannelIsDrawnInTheWindow) {
  Channel* c = Keyed(5000);
  ASSERT_TRUE(Commands().PathWindow_AddChannel(c, false));
  TWWindowPathView* view = GetTWWindowPath()->View();
  State().colors[kColourCurrentTime] = FWColor::RGB(0, 200, 0);  // apart from the keys' red
  State().displayFlags &= ~kCurveRulers;  // the time ruler has red handles
  // The first hue is red too: the listed channel's background curve.
  CurveSet_SetColour(State().curveSet, Rows().Items()[0]->GetId(), FWColor::RGB(0, 0, 90));
  const FWRect content = GetTWWindowPath()->GetContentRect();
  // Draws the view into a fresh image and counts the pixels of the curve area whose word equals
  // the key colour exactly. Anything else drawn there in that colour would count too, hence the
  // recolouring above.
  auto keyPixels = [&] {
    ImageBuffer image(content);
    view->Draw(image.GetDrawContext());
    int n = 0;
    const FWRect& area = State().curveRect;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += image.Row32(y)[x] == State().colors[kColourKeys].Word();
    return n;
  };
  // This zero is also the baseline: it shows that no other part of the drawing uses the key
  // colour.
  EXPECT_EQ(keyPixels(), 0) << "listed, but nothing is edited yet";
  Rows().Items()[0]->SetSelected(true);
  EXPECT_EQ(State().active, c);
  // The fit puts every key inside the area.
  EXPECT_GT(keyPixels(), 2 * 8);
  // Unticked rows are not drawn behind the edited curve.
  Rows().Items()[0]->SetChecked(false);
  // Unticking acts through the entry's shown flag, which is read here instead of counting pixels.
  EXPECT_FALSE(CurveSet_Flags(State().curveSet, Rows().Items()[0]->GetId()) & kCurveEntryShown);
}

// Entries read from a project name their channels by element kind, index and
// id: those found are bound, one naming an element past its kind's last is
// erased with its rows, and the entry marked edited is edited again.
TEST_F(PathChannelsTest, AfterAProjectReadEntriesAreBoundOrErasedWithTheirRows) {
  Channel* c = Keyed(7000);
  Keyed(7010);
  ASSERT_TRUE(Commands().PathWindow_AddChannel(c, false));
  ASSERT_TRUE(Commands().PathWindow_AddChannel(Channel_FindById(Element_GetChannels(element), 7010), false));
  FCurveSet& set = State().curveSet;
  ASSERT_EQ(set.entries.size(), 2u);
  const std::int32_t index = Element_IndexInKind(element);
  // Puts a bound entry into the state a project read leaves: named by kind, index and id, with no
  // channel. The id has to be taken before the pointer is cleared, and the flags are added to
  // those already set.
  auto unbind = [&](FCurveEntry& e, std::int32_t elementIndex, std::uint32_t flags) {
    e.elementKind = kKindGroup, e.channelId = std::uint32_t(e.channel->id);
    e.elementIndex = std::uint32_t(elementIndex);
    e.channel = nullptr;
    e.flags |= flags;
  };
  auto first = set.entries.begin();
  auto second = std::next(first);
  // The keys are copied out because the rebind erases the second entry, after which its iterator
  // may not be used.
  const std::int32_t kept = first->first, gone = second->first;
  unbind(first->second, index, kCurveEntryEdited);
  unbind(second->second, index + 5, 0);
  // Cleared so that the later check on the active channel can pass only if the rebind restores it
  // from the edited flag.
  State().active = nullptr;
  PathState_RebindEntries(State(), Rows());
  ASSERT_EQ(set.entries.size(), 1u);
  EXPECT_EQ(CurveSet_Channel(set, kept), c);
  EXPECT_FALSE(CurveSet_Contains(set, gone));
  ASSERT_EQ(Rows().Items().size(), 1u) << "the erased entry's row went with it";
  EXPECT_EQ(Rows().Items()[0]->GetId(), kept);
  EXPECT_EQ(State().active, c) << "the entry the project edited";
  // The edited flag is used up by the rebind.
  EXPECT_FALSE(CurveSet_Flags(set, kept) & kCurveEntryEdited);

  // Without rows, one row per entry is made.
  Rows().Clear();
  // Only the pointer is cleared this time; kind, index and id are still those set by the first
  // unbind, and the entry is found again through them.
  set.entries.begin()->second.channel = nullptr;
  PathState_RebindEntries(State(), Rows());
  ASSERT_EQ(Rows().Items().size(), 1u);
  EXPECT_EQ(Rows().Items()[0]->GetId(), kept);
}

}  // namespace
}  // namespace timeline_test
