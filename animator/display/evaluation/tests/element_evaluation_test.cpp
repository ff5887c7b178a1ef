// One element's channels brought to the shown time, by the project's time
// mode, with the channels a constraint drives left to the constraint.
#include "animator/display/evaluation/element_evaluation.h"

#include <gmock/gmock.h>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/scene/constraint_drive_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"

using namespace channel_test;
using ::testing::_;
using ::testing::Return;

namespace {

// Stands in for the constraint engines: it reports one channel id as driven, whichever engine is
// asked, and gives fixed results for the other calls.
class OneDrivenChannel : public ConstraintDriveServices {
 public:
  bool DrivesChannel(ConstraintEngine*, std::int32_t id) override { return id == driven; }
  bool ConstraintChannelsMatch(std::int32_t, ConstraintEngine*, std::span<const std::int32_t>) override {
    return true;
  }
  std::uint8_t IKHandleFollowOption(Element*) override { return 0; }
  int ForceSetTransform(Element*, const double*, const double*, const double*) override { return 0; }
  int IKHandleSnapToTarget(Element*, const double*, const double*, const double*) override { return 0; }
  void IKHandleGoalPosition(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
  void ElementReadPositionChannels(Element*, double out[3]) override { out[0] = out[1] = out[2] = 0; }
  std::int32_t driven = 1040;
};

class EvaluationTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    Rigging::Install(&rigging_);
    ConstraintDrives::Install(&drives_);
    // The element's constraint list: a node without an engine, then one
    // whose engine drives channel 1040.
    Atlas::ObjectNodeInsertAfter(&bare_, &constraint_);
    Element_SetLinkedObject(element_, &bare_);
    // gmock tries the newest ON_CALL first, so the catch-all has to come before the case for
    // constraint_. In the other order it would hide that case and no node would have an engine.
    ON_CALL(rigging_, GetConstraintEngineOf(_)).WillByDefault(Return(nullptr));
    // The cast address serves only as a non-null token, since OneDrivenChannel never looks at the
    // engine it is given.
    ON_CALL(rigging_, GetConstraintEngineOf(&constraint_))
        .WillByDefault(Return(reinterpret_cast<ConstraintEngine*>(&constraint_)));
    free_ = KeyedFrom0To20(1030);
    driven_ = KeyedFrom0To20(1040);
  }
  // Unlinks and uninstalls before the fixture's members are destroyed, because the element and
  // both service slots were given their addresses.
  void TearDown() override {
    Element_SetLinkedObject(element_, nullptr);
    Rigging::Install(nullptr);
    ConstraintDrives::Install(nullptr);
    ChannelTest::TearDown();
  }
  // Keys 0 at frame 1 and 20 at frame 21; current value 99, current key 2.
  Channel* KeyedFrom0To20(std::int32_t id) {
    Channel* c = Scalar(id, 0);
    const double end = 20, stale = 99;
    Channel_InsertKey(c, Time_FrameToTime(21), ValueTypeDouble, &end);
    Channel_SelectKey(c, 2);
    // 99 lies outside the keys' range of 0 to 20, so a channel that still reads 99 was not
    // evaluated.
    Channel_StoreCurrent(c, ValueTypeDouble, &stale);
    return c;
  }
  static double Now(Channel* c) {
    // No test here expects -1, so a read that stores nothing fails its check.
    double v = -1;
    Channel_GetCurrentValue(c, ValueTypeDouble, &v);
    return v;
  }

  scene_test::NiceMockRigging rigging_;
  OneDrivenChannel drives_;
  Atlas::ObjectNode bare_, constraint_;
  Channel* free_ = nullptr;
  Channel* driven_ = nullptr;
};

TEST_F(EvaluationTest, OnlyTheDrivenChannelIsConstrained) {
  EXPECT_FALSE(ChannelIsConstrained(free_)) << "the node without an engine drives nothing";
  EXPECT_TRUE(ChannelIsConstrained(driven_));
  EXPECT_FALSE(ChannelIsConstrained(nullptr));
}

TEST_F(EvaluationTest, TheFrameModesEvaluateTheFreeChannelsAtTheCurrentFrame) {
  // A mode the project cannot hold (a damaged file) evaluates as the frame
  // modes do.
  for (int mode : {2, 3, 4, 9}) {
    // Stored afresh in each round: the round before left 10, which would let a mode that evaluates
    // nothing pass.
    const double stale = 99;
    Channel_StoreCurrent(free_, ValueTypeDouble, &stale);
    SetTimeMode(mode);
    // Frame 11 is halfway from frame 1 to frame 21, so the value expected is halfway from 0 to 20,
    // which is 10.
    SetCurrentFrame(11);
    EvaluateElementsAtCurrentFrame(element_);
    EXPECT_NEAR(Now(free_), 10, 1e-9) << "mode " << mode;
    EXPECT_EQ(Now(driven_), 99) << "mode " << mode << ": the constraint computes it";
  }
}

TEST_F(EvaluationTest, TheKeyModeSetsEveryChannelsFrameButEvaluatesOnlyTheFreeOnes) {
  SetTimeMode(1);
  SetCurrentFrame(11);
  // The driven channel must start on key 2, or finding it on key 1 afterwards would not show that
  // the call moved it.
  ASSERT_EQ(Channel_CurrentKeyIndex(driven_), 2);
  EvaluateElementsAtCurrentFrame(element_);
  EXPECT_EQ(Now(free_), 0) << "the first key's value";
  EXPECT_EQ(Channel_CurrentKeyIndex(free_), 1);
  EXPECT_EQ(Channel_CurrentKeyIndex(driven_), 1) << "a constrained channel's frame is set too";
  EXPECT_EQ(Now(driven_), 99) << "but it is not evaluated";
  // Null has to return before any channels are asked for; getting past this call is the whole
  // check.
  EvaluateElementsAtCurrentFrame(nullptr);
}

}  // namespace
