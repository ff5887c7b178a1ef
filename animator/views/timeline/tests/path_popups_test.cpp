// The path window's display and key menus: option toggles, hold, the
// interpolation and extrapolation submenus on the edited channel or the
// selected rows' channels, each undone in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/path_window_commands.h"
#include "animator/dialogs/key_channel_dialog.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/path_popups.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "framework/channel_tree.h"

namespace timeline_test {
namespace {

using layout_test::MakeChannel;

// The menu id sits in the high 16 bits and the item in the low 16, so Command(559, 8) is 559 *
// 65536 + 8 = 36634632. An item above 65535 would spill into the menu id.
constexpr std::int32_t Command(std::int32_t menu, std::int32_t item) { return menu << 16 | item; }

// Each test starts with three scalar channels of one group in the path list, each with keys (0, 0)
// and (1, 1) and holding after its last key. Menus are answered from the choices queue, so a test
// scripts an item first and then opens the popup.
class PathPopupsTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    // The services must be installed before the loop, which reaches them through
    // PathWindowCommands::Get().
    PathWindowCommands_Install(true);
    element = Add(kKindGroup);
    for (std::int32_t id : {7000, 7010, 7020}) {
      Channel* c = MakeChannel(element, id, ChannelScalar);
      const double a = 0, b = 1;
      Channel_InsertKey(c, 0, ValueTypeDouble, &a);
      Channel_InsertKey(c, 1, ValueTypeDouble, &b);
      // Hold on side 2 is the known starting mode that the extrapolation test expects Undo to
      // return to. Menu 562 changes this side, menu 561 side 1.
      Channel_SetExtrapolation(c, 2, ExtrapolateHold);
      PathWindowCommands::Get()->PathWindow_AddChannel(c, false);
      channels.push_back(c);
    }
  }
  void TearDown() override {
    // The services go before the base fixture takes down what they work on.
    PathWindowCommands_Install(false);
    TimelineTest::TearDown();
  }
  FCurveView& State() { return GetTWWindowPath()->GetPathState(); }
  PathChannelList& Rows() { return GetTWWindowPath()->View()->Channels(); }
  // Queues the one answer the popup will take and returns the popup's own result: true where a
  // channel changed, false where nothing did or the item needs no redraw of the curves.
  bool KeyMenu(std::int32_t command, std::int32_t focus) {
    choices.push_back(command);
    return PathWindow_KeyPopup(State(), Rows(), focus, FWPoint(10, 10));
  }
  // Keys are numbered from 1. One key without the bit is enough for false, and a channel without
  // keys would count as holding, which the two keys from SetUp rule out.
  static bool Holds(Channel* c) {
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(c); ++n)
      if (!(Channel_KeyFlags(c, n) & KeyHoldBit)) return false;
    return true;
  }

  Element* element = nullptr;
  // In the order they were added, so channels[i] belongs to row i of the list.
  std::vector<Channel*> channels;
};

TEST_F(PathPopupsTest, DisplayItemsToggleTheirOptionBits) {
  // The flags go back to this value after each item, so the exclusive-or below shows just the bit
  // which that item flipped and nothing left over from earlier ones.
  const std::uint32_t before = State().displayFlags;
  for (std::int32_t item = 1; item <= 9; ++item) {
    choices.push_back(item);
    ASSERT_TRUE(PathWindow_DisplayPopup(State(), FWPoint(10, 10)));
    EXPECT_EQ(State().displayFlags ^ before, 1u << PathDisplay_ItemBit(item)) << item;
    State().displayFlags = before;
  }
  // The loop has used up the queued choices, so this popup is closed without an item.
  EXPECT_FALSE(PathWindow_DisplayPopup(State(), FWPoint(10, 10))) << "nothing chosen";
  EXPECT_EQ(State().displayFlags, before);
  EXPECT_EQ(popups.back().menu, 551);
}

TEST_F(PathPopupsTest, HoldActsOnTheSelectedRowsWithTheListFocusedElseOnTheEditedChannel) {
  // Selecting a row makes its channel the edited one, so after the loop it is that of the last
  // row, channels[2].
  for (FWChannelItem* row : Rows().Items()) row->SetSelected(true);
  ASSERT_EQ(State().active, channels[2]);
  EXPECT_TRUE(KeyMenu(Command(559, 8), kCurveFocusCurves));
  EXPECT_TRUE(Holds(channels[2]));
  EXPECT_FALSE(Holds(channels[0]) || Holds(channels[1])) << "the graph focused: the edited channel only";
  EXPECT_TRUE(KeyMenu(Command(559, 8), kCurveFocusList));
  for (Channel* c : channels) EXPECT_TRUE(Holds(c)) << c->id;
  // The list's command is the last step. channels[2] already held before it, through the graph's
  // command, so it still holds once that step is undone while the other two lose theirs.
  Undo_PerformStep();
  EXPECT_TRUE(Holds(channels[2])) << "one step undone: the list's hold";
  EXPECT_FALSE(Holds(channels[0]) || Holds(channels[1]));
  // Item 9 takes the hold off again, where item 8 sets it.
  EXPECT_TRUE(KeyMenu(Command(559, 9), kCurveFocusList));
  for (Channel* c : channels) EXPECT_FALSE(Holds(c)) << c->id;
  // No selected row with the list focused: nothing.
  for (FWChannelItem* row : Rows().Items()) row->SetSelected(false);
  EXPECT_FALSE(KeyMenu(Command(559, 8), kCurveFocusList));
  for (Channel* c : channels) EXPECT_FALSE(Holds(c)) << c->id;
}

// A locked edited channel takes no hold, interpolation or extrapolation and
// says so once; with the list focused a locked row is left as it is while
// the others change.
TEST_F(PathPopupsTest, ALockedChannelTakesNoKeyMenuItem) {
  for (FWChannelItem* row : Rows().Items()) row->SetSelected(true);
  Channel* edited = State().active;
  ASSERT_EQ(edited, channels[2]);
  // Locked after the selection, so that it is already the edited channel when the menus run.
  edited->flags |= ChannelLockedBit;
  const std::int32_t interpolation = Channel_GetInterpolation(edited);
  const int after = Channel_GetExtrapolation(edited, 2);
  // One hold, two interpolation and two extrapolation items, the last for the side before the
  // first key. Depth and alert count are taken anew for each, so a failure names the command at
  // fault.
  for (std::int32_t command : {Command(559, 8), Command(560, 1), Command(560, 3), Command(562, 3), Command(561, 4)}) {
    const std::int32_t depth = Undo_Depth();
    answers.alerts = 0;
    EXPECT_FALSE(KeyMenu(command, kCurveFocusCurves)) << command;
    EXPECT_EQ(answers.alerts, 1) << command;
    EXPECT_EQ(Undo_Depth(), depth) << command;
  }
  EXPECT_FALSE(Holds(edited));
  EXPECT_EQ(Channel_GetInterpolation(edited), interpolation);
  EXPECT_EQ(Channel_GetExtrapolation(edited, 2), after);
  answers.alerts = 0;
  // True although one row refused: the two unlocked rows changed. The alert comes once, for the
  // one locked row.
  EXPECT_TRUE(KeyMenu(Command(559, 8), kCurveFocusList));
  EXPECT_EQ(answers.alerts, 1);
  EXPECT_TRUE(Holds(channels[0]) && Holds(channels[1]));
  EXPECT_FALSE(Holds(edited)) << "the locked row";
}

TEST_F(PathPopupsTest, ExtrapolationIsOneUndoStepAndTheSameModeChangesNothing) {
  Rows().Items()[0]->SetSelected(true);
  Channel* c = State().active;
  ASSERT_EQ(c, channels[0]);
  // The result is dropped on purpose: reading the codes empties what has been collected so far.
  PostedCodes();
  EXPECT_TRUE(KeyMenu(Command(562, 3), kCurveFocusCurves));
  EXPECT_EQ(Channel_GetExtrapolation(c, 2), ExtrapolateRepeat);
  EXPECT_FALSE(Channel_GetCycleOffset(c, 2));
  Undo_PerformStep();
  EXPECT_EQ(Channel_GetExtrapolation(c, 2), ExtrapolateHold) << "Undo gives the old mode back";
  // Repeat without offset twice: the second changes and posts nothing.
  EXPECT_TRUE(KeyMenu(Command(562, 1), kCurveFocusCurves));
  // Drops the codes of the change just made, so that the list read below holds what the repeated
  // command posts and nothing else.
  PostedCodes();
  const std::int32_t depth = Undo_Depth();
  // The item before has already left side 2 repeating without an offset, which is what item 3 asks
  // for, so there is nothing to change.
  EXPECT_FALSE(KeyMenu(Command(562, 3), kCurveFocusCurves));
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_EQ(std::find(codes.begin(), codes.end(), 42), codes.end()) << "the project is not marked changed";
  EXPECT_EQ(Undo_Depth(), depth) << "no undo step";
  // Menu 561 works on side 1, before the first key; its item 5 repeats with the cycle offset,
  // unlike item 3 of menu 562 above.
  EXPECT_TRUE(KeyMenu(Command(561, 5), kCurveFocusCurves));
  EXPECT_EQ(Channel_GetExtrapolation(c, 1), ExtrapolateRepeat);
  EXPECT_TRUE(Channel_GetCycleOffset(c, 1));
}

// "Key Channel..." opens the key channel dialog on the edited channel, and
// does nothing while none is edited.
TEST_F(PathPopupsTest, KeyChannelShowsTheEditedChannelInItsDialog) {
  ASSERT_TRUE(KeyChannelDialog_Create());
  Rows().Items()[1]->SetSelected(true);
  ASSERT_EQ(State().active, channels[1]);
  const std::int32_t depth = Undo_Depth();
  EXPECT_FALSE(KeyMenu(Command(559, 1), kCurveFocusCurves)) << "the curves need no redraw";
  EXPECT_TRUE(KeyChannelDialog_Shows(channels[1]));
  EXPECT_EQ(Undo_Depth(), depth);
  KeyChannelDialog_Close();
  // Cleared by hand, since the row stays selected and its channel would otherwise still be the
  // edited one.
  State().active = nullptr;
  EXPECT_FALSE(KeyMenu(Command(559, 1), kCurveFocusCurves));
  EXPECT_FALSE(KeyChannelDialog_Shows(channels[1]));
  KeyChannelDialog_Delete();
}

TEST_F(PathPopupsTest, InterpolationItemsComeFromTheTableAndItsDefaultBeyondIt) {
  Rows().Items()[1]->SetSelected(true);
  Channel* c = State().active;
  EXPECT_TRUE(KeyMenu(Command(560, 6), kCurveFocusCurves));
  EXPECT_EQ(Channel_GetInterpolation(c), CurveBezier);
  Undo_PerformStep();
  EXPECT_EQ(Channel_GetInterpolation(c), CurveLinear) << "undone";
  // Bezier again, so that the fall back to linear by the next command is a change that can be
  // seen.
  EXPECT_TRUE(KeyMenu(Command(560, 6), kCurveFocusCurves));
  // Item 40 lies past the end of the item table. It is not refused but takes the table's default,
  // and so still counts as a change.
  EXPECT_TRUE(KeyMenu(Command(560, 40), kCurveFocusCurves));
  EXPECT_EQ(Channel_GetInterpolation(c), CurveLinear) << "the table's default";
}

}  // namespace
}  // namespace timeline_test
