// Fill velocity from the key menu: the selected rows' speed curves take one
// speed in one undo step; refused with a note when nothing can change.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/path_window_commands.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/path_fill_velocity.h"
#include "animator/views/timeline/path_popups.h"
#include "animator/views/timeline/path_window_commands.h"
#include "animator/views/timeline/tests/timeline_test_support.h"
#include "base/fw_string.h"
#include "framework/channel_tree.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/key_characters.h"

namespace timeline_test {
namespace {

using layout_test::MakeChannel;

class PathFillVelocityTest : public TimelineTest {
 protected:
  void SetUp() override {
    TimelineTest::SetUp();
    FillVelocity_Settings() = {};
    answering = std::make_unique<Answerer>();
    PathWindowCommands_Install(true);
    element = Add(kKindGroup);
    for (std::int32_t id : {7000, 7010, 7020}) {
      Channel* c = MakeChannel(element, id, ChannelScalar);
      for (auto [t, v] : {std::pair{0.0, 0.0}, {1.0, 2.0}, {2.0, 3.0}, {3.0, 7.0}})
        Channel_InsertKey(c, t, ValueTypeDouble, &v);
      if (id != 7020) Channel_SetSpeedOn(c, true);
      PathWindowCommands::Get()->PathWindow_AddChannel(c, false);
      channels.push_back(c);
    }
    for (Channel* c : {channels[0], channels[1]}) {
      ASSERT_TRUE(Channel_HasSpeedCurve(c));
      // Speeds set by the user: rebuilds keep them.
      float speed = 1;
      for (CurveKey* k = Keys(c); k; k = NextKey(k)) {
        Key_SetSpeedParam(k, 1, speed++);
        k->flags |= KeySpeedSetBit;
      }
    }
  }
  void TearDown() override {
    PathWindowCommands_Install(false);
    answering.reset();
    FillVelocity_Settings() = {};
    TimelineTest::TearDown();
  }
  FCurveView& State() { return GetTWWindowPath()->GetPathState(); }
  PathChannelList& Rows() { return GetTWWindowPath()->View()->Channels(); }
  static CurveKey* Keys(Channel* c) { return Channel_GetSpeedCurve(c)->firstKey; }
  static std::vector<float> Speeds(Channel* c) {
    std::vector<float> out;
    for (CurveKey* k = Keys(c); k; k = NextKey(k)) out.push_back(Key_GetSpeedParam(k, 1));
    return out;
  }
  void SelectRows(std::initializer_list<std::size_t> rows) {
    for (std::size_t n : rows) Rows().Items()[n]->SetSelected(true);
  }
  // The dialog answered: the source and keys popups, the speed, then OK.
  static std::function<void(FWWindow*)> Choose(std::int32_t source, std::int32_t keys, const char* speed) {
    return [=](FWWindow* dialog) {
      FWSetPopupValue(dialog, CFillVelocityDialog::kSource, source, nullptr);
      FWSetPopupValue(dialog, CFillVelocityDialog::kKeys, keys, nullptr);
      FWSetEditTextString(dialog, CFillVelocityDialog::kSpeed, FWDynamicString(speed), nullptr);
    };
  }

  Element* element = nullptr;
  std::vector<Channel*> channels;
  // Made once the window system is.
  std::unique_ptr<Answerer> answering;
};

TEST_F(PathFillVelocityTest, TheTypedSpeedFillsEverySelectedRowsKeysInOneStep) {
  SelectRows({0, 1, 2});
  answering->Next(FWKey::kReturn, Choose(0, 0, "5"));
  const std::int32_t depth = Undo_Depth();
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(answering->answered, 1);
  for (Channel* c : {channels[0], channels[1]}) {
    EXPECT_EQ(Speeds(c), (std::vector<float>{5, 5, 5, 5})) << c->id;
    for (CurveKey* k = Keys(c); k; k = NextKey(k)) EXPECT_TRUE(k->flags & KeySpeedSetBit);
  }
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{1, 2, 3, 4})) << "undone";
  EXPECT_EQ(Speeds(channels[1]), (std::vector<float>{1, 2, 3, 4}));
}

// A typed speed past what a float holds would make every key infinitely
// fast: the text is refused and the speed typed before is used.
TEST_F(PathFillVelocityTest, ASpeedPastAFloatKeepsTheSpeedBefore) {
  FillVelocity_Settings().speed = 2;
  SelectRows({0});
  answering->Next(FWKey::kReturn, Choose(0, 0, "99999999999999999999999999999999999999999"));
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(answering->answered, 1);
  EXPECT_EQ(FillVelocity_Settings().speed, 2);
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{2, 2, 2, 2}));
}

// Each channel spreads its own first selected key's speed to its later
// selected keys; keys not selected keep their speed and their flag.
TEST_F(PathFillVelocityTest, TheFirstKeySourceWithOnlySelectedSpreadsEachChannelsFirstSelectedSpeed) {
  SelectRows({0, 1});
  for (Channel* c : {channels[0], channels[1]}) {
    int n = 0;
    for (CurveKey* k = Keys(c); k; k = NextKey(k), ++n) {
      if (n == 1 || n == 3) k->flags = (k->flags | KeySelectedBit) & ~KeySpeedSetBit;
    }
  }
  Key_SetSpeedParam(NextKey(Keys(channels[1])), 1, 9);
  answering->Next(FWKey::kReturn, Choose(1, 1, "0"));
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{1, 2, 3, 2}));
  EXPECT_EQ(Speeds(channels[1]), (std::vector<float>{1, 9, 3, 9})) << "channels do not share the speed";
  EXPECT_TRUE(NextKey(Keys(channels[0]))->flags & KeySpeedSetBit) << "a key changed is set by the user";
}

TEST_F(PathFillVelocityTest, NothingToChangeIsANoteAndCancelChangesNothing) {
  // Rows whose channels run without speed: a note, no dialog.
  SelectRows({2});
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(answers.alerts, 1);
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_NE(answers.shown[0].find("controlled speed"), std::string::npos) << answers.shown[0];
  EXPECT_EQ(answering->answered, 0);

  // Only the selected keys, none selected: a note after the dialog, no step.
  SelectRows({0});
  const std::int32_t depth = Undo_Depth();
  answering->Next(FWKey::kReturn, Choose(0, 1, "5"));
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(answers.alerts, 2);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{1, 2, 3, 4}));

  // Cancel: the speed typed and the source stay as they were.
  FillVelocity_Settings().speed = 2;
  answering->Next(FWKey::kEscape, Choose(1, 0, "8"));
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(FillVelocity_Settings().speed, 2);
  EXPECT_EQ(FillVelocity_Settings().source, 0);
  EXPECT_EQ(Undo_Depth(), depth);

  // The only speed row locked: the locked note, no dialog, its speeds kept.
  channels[0]->flags |= ChannelLockedBit;
  answers.shown.clear();
  const int answered = answering->answered;
  answering->Next(FWKey::kEscape);  // closes a dialog that should not open
  FillVelocity_Run(State(), Rows());
  EXPECT_EQ(answering->answered, answered) << "no dialog";
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_NE(answers.shown[0].find("cannot take keys"), std::string::npos) << answers.shown[0];
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(Undo_Depth(), depth);
}

// The key menu's item 11 runs it on the window's rows.
TEST_F(PathFillVelocityTest, TheKeyMenuRunsIt) {
  SelectRows({0});
  answering->Next(FWKey::kReturn, Choose(0, 0, "6"));
  choices.push_back(559 << 16 | 11);
  PathWindow_KeyPopup(State(), Rows(), kCurveFocusList, FWPoint(10, 10));
  EXPECT_EQ(Speeds(channels[0]), (std::vector<float>{6, 6, 6, 6}));
}

}  // namespace
}  // namespace timeline_test
