// Channel_SetValue by mode and time mode, with its undo records and the
// change notification.
#include "animator/channels/channel_edit.h"
#include "animator/channels/tests/channel_test_support.h"

using namespace channel_test;

namespace {

// Drives the value setters on channels built by the fixture's helpers, then compares what the
// curves hold, which undo calls were recorded and which change codes were posted. The time mode,
// the current frame and gProjectTime are shared state that a setter reads, so a test sets them
// before the call. Undo calls pile up in undo_.calls and codes wait in a queue until DrainCodes
// takes them, so a test with several steps empties both between steps, or the next comparison
// would see old entries.
class ChannelEditTest : public ChannelTest {
 protected:
  // A scalar keyed (time, value) by the curve engine, nothing recorded.
  Channel* Keyed(std::int32_t id, std::initializer_list<std::pair<double, double>> keys) {
    Channel* c = Scalar(id);
    for (auto [t, v] : keys) Channel_InsertKey(c, t, ValueTypeDouble, &v);
    // Drops the undo calls of the setup but not its change codes; a test that compares codes after
    // Keyed drains them itself.
    undo_.calls.clear();
    return c;
  }
  static double FrameValue(Channel* c, std::int32_t frame) {
    // Starts from a value no test stores, so an output left unwritten cannot pass for a frame
    // entry.
    double v = -1;
    Curve_FrameTableGet(Channel_GetMainCurve(c), frame, &v);
    return v;
  }
  static const std::vector<std::int32_t>& ChannelCodes() {
    // Compared as a whole vector, so order and repeats count as well as the codes themselves.
    static const std::vector<std::int32_t> codes = {31, 32, 19, 26, 41, 13, 49};
    return codes;
  }
};

TEST_F(ChannelEditTest, FrameModeWritesTheFrameTableAndExplicitKeyingReplacesTheEntry) {
  SetTimeMode(3);
  SetCurrentFrame(5);
  Channel* c = Scalar(1000, 1);
  const double value = 4;
  Channel_SetValue(c, ValueTypeDouble, &value, 0);
  EXPECT_EQ(FrameValue(c, 5), 4);
  EXPECT_EQ(Channel_MainKeyCount(c), 1) << "keys untouched";
  EXPECT_EQ(ScalarNow(c), 4) << "re-evaluated at the frame";
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"keys", -1000}}));

  undo_.calls.clear();
  const double keyed = 6;
  Channel_SetValue(c, ValueTypeDouble, &keyed, 1);
  // The new key lies at the time of frame 5, not at the number 5, next to the key at 0 the channel
  // began with.
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(c)), (std::vector<double>{0, Time_FrameToTime(5)}));
  // Frame 5 was the table's sole entry, so taking it out leaves the curve without a table.
  EXPECT_FALSE(Curve_HasFrameTable(Channel_GetMainCurve(c))) << "a key wins over the frame entry";
  EXPECT_EQ(ScalarNow(c), 6);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1000}, {"keys", 1000}}));
}

TEST_F(ChannelEditTest, TimeModeTwoChangesTheKeyWithinTheToleranceInsteadOfAddingOne) {
  SetTimeMode(2);
  // 0.01 past the key at time 1, near enough to count as that key: its value goes from 10 to 5 and
  // the count stays 2.
  gProjectTime.currentTime = 1.01;
  Channel* c = Keyed(1000, {{0, 0}, {1, 10}});
  const double value = 5;
  Channel_SetValue(c, ValueTypeDouble, &value, 0);
  EXPECT_EQ(Channel_MainKeyCount(c), 2);
  // Key numbers start at 1, so key 2 is the one at time 1.
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 2), 5);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"key", -1000, 1, 0}}));

  // Half a unit from both keys, outside the tolerance, so this time a key is inserted between
  // them.
  gProjectTime.currentTime = 0.5;
  Channel_SetValue(c, ValueTypeDouble, &value, 0);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(c)), (std::vector<double>{0, 0.5, 1}));
}

TEST_F(ChannelEditTest, LockedChannelsTakeOffKeyValues) {
  SetTimeMode(3);
  SetCurrentFrame(5);
  // A locked constant takes the value as its constant, in mode 0 off its
  // keys and in mode 1 without a re-evaluation; both record and notify.
  for (std::int32_t mode : {0, 1}) {
    // A fresh channel per pass, 1000 then 1010, keeps the flags and constant left by mode 0 out of
    // mode 1.
    Channel* constant = Scalar(1000 + 10 * mode, 1);
    constant->flags |= ChannelLockedBit;
    const double value = 3;
    Channel_SetValue(constant, ValueTypeDouble, &value, mode);
    EXPECT_EQ(Channel_GetMainCurve(constant)->constant, 3) << mode;
    EXPECT_EQ(ScalarNow(constant), 3) << mode;
    EXPECT_FALSE(constant->flags & ChannelOffKeyValueBit) << mode;
    std::vector<UndoCall> expected = {{"current", constant->id}, {"key", -constant->id, 1, 0}};
    // Mode 0 adds a flags record between the other two: current, flags, key. Mode 1 expects
    // current, key.
    if (mode == 0) expected.insert(expected.begin() + 1, {"flags", constant->id});
    EXPECT_EQ(undo_.calls, expected) << mode;
    EXPECT_EQ(DrainCodes(), ChannelCodes()) << mode;
    undo_.calls.clear();
  }

  Channel* animated = Keyed(1020, {{0, 0}, {1, 10}});
  animated->flags |= ChannelLockedBit;
  const double value = 3;
  // With two keys there is no single constant to take the value, so 3 becomes the current value
  // beside the curve and the off-key flag stays set to mark it.
  Channel_SetValue(animated, ValueTypeDouble, &value, 0);
  EXPECT_EQ(ScalarNow(animated), 3);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(animated), 1), 0) << "keys untouched";
  EXPECT_TRUE(animated->flags & ChannelOffKeyValueBit);
}

TEST_F(ChannelEditTest, ModesFourAndFiveSetEveryKeyAndOnlyFourRecordsAndNotifies) {
  Channel* c = Keyed(1000, {{0, 0}, {1, 10}});
  // Without this, codes queued while the keys were set up could fail the check that mode 5 posts
  // nothing.
  DrainCodes();
  const double value = 7;
  Channel_SetValue(c, ValueTypeDouble, &value, 5);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 1), 7);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 2), 7);
  EXPECT_TRUE(DrainCodes().empty());
  EXPECT_TRUE(undo_.calls.empty());

  // The keys already hold 7 from mode 5; mode 4 records and notifies even though the value is the
  // same.
  Channel_SetValue(c, ValueTypeDouble, &value, 4);
  EXPECT_EQ(DrainCodes(), ChannelCodes());
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1000}, {"keys", -1000}}));
}

TEST_F(ChannelEditTest, ALockedChannelInModeTwoOnlyNotifiesAndQueuesItself) {
  Channel* c = Scalar(1000, 1);
  c->flags |= ChannelLockedBit;
  const double value = 9;
  Channel_SetValue(c, ValueTypeDouble, &value, 2);
  EXPECT_EQ(ScalarNow(c), 1);
  EXPECT_EQ(DrainCodes(), ChannelCodes());
  EXPECT_EQ(DirtyChannels_Count(), 1);
  EXPECT_EQ(DirtyChannels_At(0), c);
}

TEST_F(ChannelEditTest, FrameEntriesReadTheBufferByItsType) {
  // One byte keys a vector on all three axes without being read past its end.
  Channel* v = Vector(1010);
  const std::uint8_t yes = 1;
  // The test sets no frame, so the entry is expected at frame 1.
  Channel_SetValue(v, ValueTypeTruth, &yes, 2);
  double z = 0;
  EXPECT_TRUE(Curve_FrameTableGet(&Channel_VectorPart(v)->zCurve, 1, &z));
  EXPECT_EQ(z, 1);
  Channel* colour = Add(ChannelColour, 2000);
  const double grey = 100;
  Channel_SetValue(colour, ValueTypeDouble, &grey, 2);
  double alpha = 0;
  EXPECT_TRUE(Curve_FrameTableGet(&Channel_ColourPart(colour)->alphaCurve, 1, &alpha));
  // The grey of 100 does not reach alpha, which is set to opaque.
  EXPECT_EQ(alpha, 255);
}

TEST_F(ChannelEditTest, ColourCodesByTheirLastDigit) {
  SetTimeMode(3);
  Channel* c = Add(ChannelColour, 2000);
  // Byte order is alpha, red, green, blue: opaque with red 200.
  const std::uint8_t red[4] = {255, 200, 0, 0};
  // The last digit picks the action and the rest comes back: 13 and 12 both return 10, so the
  // result does not tell whether the colour was written.
  EXPECT_EQ(Channel_SetColorValue(c, red, 13), 10);
  EXPECT_EQ(Channel_ColourPart(c)->greenCurve.constant, 255) << "code 3 changes nothing";
  EXPECT_TRUE(DrainCodes().empty());
  EXPECT_EQ(Channel_SetColorValue(c, red, 12), 10);
  EXPECT_EQ(Channel_ColourPart(c)->redCurve.constant, 200);
  EXPECT_EQ(Channel_ColourPart(c)->greenCurve.constant, 0);
  EXPECT_EQ(DrainCodes(), ChannelCodes());
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -2000}, {"keys", -2000}}));
}

TEST_F(ChannelEditTest, TransformNotificationsPostCodeSixOnlyForLights) {
  Element_NotifyTransformChanged(MakeElement(kKindCamera));
  EXPECT_EQ(DrainCodes(), (std::vector<std::int32_t>{36, 31, 32, 26, 19, 16, 51, 1}));
  Element_NotifyTransformChanged(MakeElement(kKindLight));
  EXPECT_EQ(DrainCodes(), (std::vector<std::int32_t>{36, 31, 32, 26, 19, 16, 51, 1, 6}));
}

}  // namespace

namespace {

// While a motion path is shown the commit keys what the path shows: in the
// frame mode a key, not a frame entry, recorded as whole curves.
TEST_F(ChannelEditTest, ThePathSetterKeysInTheFrameModeAndLockedChannelsTakeOnlyTheCurrentValue) {
  SetTimeMode(3);
  SetCurrentFrame(5);
  Channel* c = Keyed(1000, {{0, 0}, {1, 10}});
  const double value = 4;
  Channel_SetValueOnPath(c, ValueTypeDouble, &value);
  // Channel_SetValue in mode 0 would write a frame entry here. The expected order also needs frame
  // 5 to fall before time 1.
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(c)), (std::vector<double>{0, Time_FrameToTime(5), 1}));
  EXPECT_FALSE(Curve_HasFrameTable(Channel_GetMainCurve(c)));
  EXPECT_EQ(ScalarNow(c), 4);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1000}}));

  SetTimeMode(2);
  gProjectTime.currentTime = 1.01;
  undo_.calls.clear();
  const double other = 7;
  Channel_SetValueOnPath(c, ValueTypeDouble, &other);
  EXPECT_EQ(Channel_MainKeyCount(c), 3) << "the key within the tolerance changes";
  // The key at time 1 is now number 3, since the one added at frame 5 moved it up from 2.
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 3), 7);

  c->flags |= ChannelLockedBit;
  const double locked = 9;
  Channel_SetValueOnPath(c, ValueTypeDouble, &locked);
  EXPECT_EQ(ScalarNow(c), 9);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(c), 3), 7) << "keys untouched";
}

}  // namespace

namespace {

// New elements start locked for animation.  A drag of one whose path shows
// commits through the path setter; what it stores must outlive the next
// evaluation and reach the curves the project file keeps, with undo records.
TEST_F(ChannelEditTest, ThePathSetterGivesAnAnimationLockedConstantTheValueAsItsConstant) {
  SetTimeMode(3);
  SetCurrentFrame(5);
  // The lock is set on the element, not by the channel's own ChannelLockedBit, and must act on its
  // channels just the same.
  Element_SetFlagBit2(element_, true);
  Channel* position = Vector(1010);
  undo_.calls.clear();
  const double moved[3] = {42, 0, 0};
  Channel_SetValueOnPath(position, ValueTypeThree, moved);
  EXPECT_EQ(Channel_VectorPart(position)->xCurve.constant, 42);
  EXPECT_EQ(Channel_MainKeyCount(position), 1) << "no key added";
  // The evaluation reads the curves again, so a value held merely as the current one would be lost
  // here; 42 survives because it is the constant.
  Channel_ReevaluateForTimeMode(position);
  double now[3] = {-1, -1, -1};
  Channel_GetCurrentValue(position, ValueTypeThree, now);
  EXPECT_EQ(now[0], 42) << "kept through the evaluation";
  EXPECT_EQ(undo_.calls,
            (std::vector<UndoCall>{{"current", 1010}, {"flags", 1010}, {"key", -1010, 1, 0}}));
  EXPECT_FALSE(DrainCodes().empty()) << "the change is posted";
}

}  // namespace

namespace {

// One channel taking another's animation over: the curves when it takes
// keys, only the value at time 0 when it is locked.
TEST_F(ChannelEditTest, AssigningFromAChannelCopiesItsKeysOrALockedTargetTakesItsValueAtZero) {
  SetTimeMode(2);
  gProjectTime.currentTime = 1;
  // The source gives 10 at the current time and 2 at time 0, so the results show which of the two
  // was taken.
  Channel* source = Keyed(1000, {{0, 2}, {1, 10}, {2, 4}});
  Channel* target = Keyed(1010, {{0, 5}});
  DrainCodes();
  Channel_AssignFrom(target, source);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(target)), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ScalarNow(target), 10) << "re-timed to the current time";
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1010}, {"keys", -1010}}));
  EXPECT_EQ(DrainCodes(), ChannelCodes());

  undo_.calls.clear();
  Channel* locked = Keyed(1020, {{0, 5}});
  locked->flags |= ChannelLockedBit;
  Channel_AssignFrom(locked, source);
  EXPECT_EQ(Channel_MainKeyCount(locked), 1) << "a locked channel keeps its keys";
  EXPECT_EQ(Channel_GetMainCurve(locked)->constant, 2) << "the source's value at time 0";
  // Reading the source at time 0 must not leave it standing at 2.
  EXPECT_EQ(ScalarNow(source), 10) << "the source's current value is left";

  // Nothing between channels of different kinds, from a missing one, nor
  // from a channel onto itself (no undo step that changes nothing).
  undo_.calls.clear();
  Channel* vector = Vector(1030, {1, 2, 3});
  Channel_AssignFrom(vector, source);
  Channel_AssignFrom(target, nullptr);
  Channel_AssignFrom(nullptr, source);
  Channel_AssignFrom(target, target);
  EXPECT_TRUE(undo_.calls.empty());
  EXPECT_EQ(Channel_MainKeyCount(vector), 1);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(target)), (std::vector<double>{0, 1, 2}));
}

TEST_F(ChannelEditTest, TheValueAtZeroIsReadWithoutMovingTheCurrentValue) {
  SetTimeMode(2);
  Channel* c = Keyed(1000, {{0, 3}, {1, 9}});
  gProjectTime.currentTime = 1;
  Channel_ReevaluateForTimeMode(c);
  double v = -1;
  Channel_EvaluateAtZero(c, ValueTypeDouble, &v);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(ScalarNow(c), 9);
  // A missing channel gives the type's zero value.
  double none = 5;
  // The output is written even though the call returns false: 5 becomes 0.
  EXPECT_FALSE(Channel_EvaluateAtZero(nullptr, ValueTypeDouble, &none));
  EXPECT_EQ(none, 0);
  std::uint8_t colour[4] = {1, 2, 3, 4};
  // A colour's zero value is opaque black, alpha 255 first, not four zero bytes.
  Channel_EvaluateAtZero(nullptr, ValueTypeColour, colour);
  EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2], colour[3]}), (std::vector<int>{255, 0, 0, 0}));
}

}  // namespace
