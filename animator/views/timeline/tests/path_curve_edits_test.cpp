// The path window's Edit commands on the edited curve's time selection
// through the key-point clipboard, and its curve menu: each change one undo
// step, a clipboard that cannot be filled or read changing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/path_window_commands.h"
#include "animator/channels/path_window_edit_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/path_curve_edits.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "framework/channel_tree.h"
#include "framework/controls/edit_text.h"
#include "framework/key_characters.h"
#include "framework/program_clipboard.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "base/fw_string.h"

namespace timeline_test {
namespace {

using layout_test::MakeChannel;
using Keys = std::vector<std::pair<double, double>>;

constexpr Atlas::FourCC kOtherType = Atlas::MakeFourCC("TWSP");

class PathCurveEditsTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    char pattern[] = "/tmp/path_clip_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temp_ = pattern;
    Atlas::FS_RegisterFolder(1004, Atlas::FS_Locator(temp_.c_str()));
    ClearClipboard();
    PathWindowCommands_Install(true);
    PathWindowEdit_Install(true);
    element = Add(kKindGroup);
    for (std::int32_t id : {7000, 7010}) {
      Channel* c = MakeChannel(element, id, ChannelScalar);
      for (auto [t, v] : {std::pair{0.0, 0.0}, {3.0, 3.0}}) Channel_InsertKey(c, t, ValueTypeDouble, &v);
      PathWindowCommands::Get()->PathWindow_AddChannel(c, false);
      channels.push_back(c);
    }
    Rows().Items()[0]->SetSelected(true);
    ASSERT_EQ(State().active, channels[0]);
    State().focus = kCurveFocusCurves;
  }
  void TearDown() override {
    PathWindowEdit_Install(false);
    PathWindowCommands_Install(false);
    ClearClipboard();
    std::system(("rm -rf '" + temp_ + "'").c_str());
    TimelineTest::TearDown();
  }
  FCurveView& State() { return GetTWWindowPath()->GetPathState(); }
  PathChannelList& Rows() { return GetTWWindowPath()->View()->Channels(); }
  void Select(double from, double to) { State().timeFrom = from, State().timeTo = to; }
  static Keys KeysOf(Channel* c) {
    Keys out;
    const CurveBlock* curve = Channel_GetMainCurve(c);
    for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) out.emplace_back(k->time, k->value);
    return out;
  }
  // A plain file where the scratch folder goes: no scratch file can be made.
  void BlockScratch() { ASSERT_EQ(std::system(("touch '" + temp_ + "/Scratch Files'").c_str()), 0); }

  Element* element = nullptr;
  std::vector<Channel*> channels;
  std::string temp_;
};

// The Edit menu reaches the path window through its service: copy puts the
// selection on the clipboard, paste puts it in at a time of the curve.
TEST_F(PathCurveEditsTest, CopyThenPasteThroughTheEditMenuIsOneUndoStep) {
  PathWindowEditServices* edit = PathWindowEdit::Get();
  ASSERT_NE(edit, nullptr);
  Select(1, 1);
  EXPECT_FALSE(edit->PathEdit_Can(PathEditMode::kCopy)) << "a selection without width";
  Select(1, 2);
  ASSERT_TRUE(edit->PathEdit_Can(PathEditMode::kCopy));
  edit->PathEdit_Run(PathEditMode::kCopy);
  ASSERT_TRUE(ClipboardHasType(kKeyPointsClipType));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}})) << "a copy changes nothing";

  // Into the other channel, at the start of its keys' span.
  Rows().Items()[0]->SetSelected(false);
  Rows().Items()[1]->SetSelected(true);
  ASSERT_EQ(State().active, channels[1]);
  Select(4, 5);
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(edit->PathEdit_Can(PathEditMode::kPaste));
  edit->PathEdit_Run(PathEditMode::kPaste);
  const Keys pasted = KeysOf(channels[1]);
  ASSERT_EQ(pasted.size(), 4u);
  EXPECT_EQ(pasted[2], (std::pair{4.0, 1.0})) << "the clip's first key at the selection's start";
  EXPECT_EQ(pasted[3], (std::pair{5.0, 2.0}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(KeysOf(channels[1]), (Keys{{0, 0}, {3, 3}})) << "undone";
}

TEST_F(PathCurveEditsTest, CutRemovesTheSelectionClosingTheGap) {
  Select(1, 2);
  ASSERT_TRUE(PathState_EditCommand(State(), Rows(), PathEditMode::kCut));
  EXPECT_TRUE(ClipboardHasType(kKeyPointsClipType));
  const Keys left = KeysOf(channels[0]);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_NEAR(left.back().first, 2, 1e-4) << "the tail moved back by the selection's width";
  Undo_PerformStep();
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
}

// A copy or cut whose scratch file cannot be made says so once, leaves the
// clipboard's data and the curve as they were and answers false.
TEST_F(PathCurveEditsTest, AScratchFileThatCannotBeWrittenChangesNothing) {
  const std::uint8_t other[] = {1, 2, 3};
  PutClipboardData(kOtherType, other, sizeof other);
  BlockScratch();
  Select(1, 2);
  const std::int32_t depth = Undo_Depth();
  for (PathEditMode mode : {PathEditMode::kCopy, PathEditMode::kCut}) {
    answers.alerts = 0;
    EXPECT_FALSE(PathState_EditCommand(State(), Rows(), mode));
    EXPECT_EQ(answers.alerts, 1);
    EXPECT_TRUE(ClipboardHasType(kOtherType)) << "the clipboard as it was";
    EXPECT_EQ(ClipboardDataSize(kOtherType), sizeof other);
  }
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
  EXPECT_EQ(Undo_Depth(), depth);
}

// Key points from elsewhere that do not read as an envelope change nothing.
TEST_F(PathCurveEditsTest, DamagedKeyPointsOnTheClipboardChangeNothing) {
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {'F', 'O', 'R', 'M', 0, 0, 1, 0, 'e', 'n', 'v', 'l'},  // a FORM longer than the data
      {'v', 'r', 's', 'n', 0, 0, 0, 4, 0, 0, 3, 0xE8},        // no curve
  };
  const std::int32_t depth = Undo_Depth();
  for (const auto& bytes : damaged) {
    PutClipboardData(kKeyPointsClipType, bytes.data(), std::uint32_t(bytes.size()));
    answers.alerts = 0;
    EXPECT_FALSE(PathState_EditCommand(State(), Rows(), PathEditMode::kPaste));
    EXPECT_EQ(answers.alerts, 1);
  }
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(PathCurveEditsTest, ClearWithTheListFocusedRemovesTheSelectedRows) {
  State().focus = kCurveFocusList;
  ASSERT_TRUE(PathState_CanEditCommand(State(), Rows(), PathEditMode::kDelete));
  ASSERT_TRUE(PathState_EditCommand(State(), Rows(), PathEditMode::kDelete));
  ASSERT_EQ(Rows().Items().size(), 1u);
  EXPECT_EQ(CurveSet_Channel(State().curveSet, Rows().Items()[0]->GetId()), channels[1]);
  EXPECT_EQ(State().active, nullptr) << "the edited channel's row went";
  EXPECT_EQ(KeysOf(channels[0]).size(), 2u) << "the channel keeps its keys";
}

// The curve menu's whole-curve items act on the edited channel with the
// graph focused, on every selected row's channel with the list focused; one
// selected row is the edited channel's single form.
TEST_F(PathCurveEditsTest, CurveItemsFollowTheFocusAndUndoInOneStep) {
  Select(10, 20);
  EXPECT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 2));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{10, 0}, {20, 3}}));
  EXPECT_EQ(KeysOf(channels[1]), (Keys{{0, 0}, {3, 3}}));
  Undo_PerformStep();
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));

  // One selected row with the list focused: the same as the graph.
  EXPECT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusList, 2));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{10, 0}, {20, 3}}));
  EXPECT_EQ(KeysOf(channels[1]), (Keys{{0, 0}, {3, 3}}));
  Undo_PerformStep();

  for (FWChannelItem* row : Rows().Items()) row->SetSelected(true);
  EXPECT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusList, 8));
  for (Channel* c : channels) EXPECT_EQ(KeysOf(c), (Keys{{0, 3}, {3, 0}})) << c->id;
  Undo_PerformStep();
  for (Channel* c : channels) EXPECT_EQ(KeysOf(c), (Keys{{0, 0}, {3, 3}})) << "both undone in one step";

  EXPECT_FALSE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 4)) << "item 4 does nothing";
}

TEST_F(PathCurveEditsTest, CropKeepsTheSelectionAndALockedChannelSaysSo) {
  Channel_SetExtrapolation(channels[0], 2, ExtrapolateRepeat);
  Select(1, 2);
  EXPECT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 10));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{1, 1}, {2, 2}}));
  Undo_PerformStep();
  EXPECT_EQ(Channel_GetExtrapolation(channels[0], 2), ExtrapolateRepeat) << "the curve's ends undone too";
  channels[0]->flags |= ChannelLockedBit;
  answers.alerts = 0;
  EXPECT_FALSE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 10));
  EXPECT_EQ(answers.alerts, 1);
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
}

// The Edit menu's Cut, Paste and Clear and the curve menu's fits, move,
// reverse and flip leave a locked edited channel as it was, each saying so
// once; Copy still copies.
TEST_F(PathCurveEditsTest, ALockedEditedChannelTakesNoEditOrCurveItem) {
  Select(1, 2);
  ASSERT_TRUE(PathState_EditCommand(State(), Rows(), PathEditMode::kCopy));
  channels[0]->flags |= ChannelLockedBit;
  const Keys before = KeysOf(channels[0]);
  const auto locked = [&](const char* what, const std::function<bool()>& command) {
    const std::int32_t depth = Undo_Depth();
    answers.alerts = 0;
    EXPECT_FALSE(command()) << what;
    EXPECT_EQ(answers.alerts, 1) << what;
    EXPECT_EQ(Undo_Depth(), depth) << what;
    EXPECT_EQ(KeysOf(channels[0]), before) << what;
  };
  locked("cut", [&] { return PathState_EditCommand(State(), Rows(), PathEditMode::kCut); });
  locked("paste", [&] { return PathState_EditCommand(State(), Rows(), PathEditMode::kPaste); });
  locked("clear", [&] { return PathState_EditCommand(State(), Rows(), PathEditMode::kDelete); });
  for (std::int32_t item : {2, 3, 5, 7, 8})
    locked("curve item", [&] { return PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, item); });
  answers.alerts = 0;
  EXPECT_TRUE(PathState_EditCommand(State(), Rows(), PathEditMode::kCopy)) << "a copy changes nothing";
  EXPECT_EQ(answers.alerts, 0);
}

// Bake and reduce asks for its tolerance, then replaces the selection with
// as few keys as follow the curve there; its part starts at the selection.
TEST_F(PathCurveEditsTest, BakeAndReduceReplacesTheSelectionWithTheKeysItNeeds) {
  Answerer answerer;
  Select(1, 2);
  answerer.Next(FWKey::kReturn, [](FWWindow* dialog) {
    FWSetEditTextString(dialog, 5, FWDynamicString("0.001"), nullptr);
  });
  ASSERT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 11));
  EXPECT_EQ(answerer.answered, 1);
  CurveBlock* curve = Channel_GetMainCurve(channels[0]);
  for (double t : {0.5, 1.25, 1.5, 1.75, 2.5}) EXPECT_NEAR(Curve_Evaluate(curve, t, 0), t, 0.05) << t;
  EXPECT_LE(curve->count, 6) << "the ramp's frames reduced";
  Undo_PerformStep();
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
}

// The reference is the curve as it was when its row was chosen, until Set
// Reference takes it anew; Revert gives the channel its keys in one step.
TEST_F(PathCurveEditsTest, RevertToReferenceGivesBackTheCurveAsItWasChosen) {
  ASSERT_NE(State().reference, nullptr) << "taken when the row was chosen";
  Select(10, 20);
  ASSERT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 2));
  ASSERT_TRUE(FCurveView_RevertToReference(State()));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{0, 0}, {3, 3}}));
  Undo_PerformStep();
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{10, 0}, {20, 3}})) << "the revert undone";
  ASSERT_TRUE(FCurveView_SetReference(State()));
  ASSERT_TRUE(PathCurves_RunItem(State(), Rows(), kCurveFocusCurves, 5));
  ASSERT_TRUE(FCurveView_RevertToReference(State()));
  EXPECT_EQ(KeysOf(channels[0]), (Keys{{10, 0}, {20, 3}})) << "the reference set anew";
}

}  // namespace
}  // namespace timeline_test
