// Frame rates and presets, clamping and snapping the current time, going to
// a picked key, typed stores and channel samples for the layout window.
#include <cmath>
#include <cstring>

#include "animator/channels/tests/channel_test_support.h"
#include "animator/scene/project_time_ops.h"

using namespace channel_test;

namespace {

class ProjectTimeOpsTest : public ChannelTest {};

// Frames count from 1, so rescaling works on the frame less one: (11 - 1) * 2 + 1 = 21 and (31 -
// 1) * 2 + 1 = 61. The count of 300 follows the same way, 299 * 2 + 1 = 599, which keeps the end
// time at 299 / 30 = 598 / 60 seconds. The tolerance is half a frame at the new rate.
TEST_F(ProjectTimeOpsTest, DoublingTheRateRescalesTheRenderRange) {
  gProjectTime.rangeFirst = 11;
  gProjectTime.rangeLast = 31;
  gProjectTime.currentTime = 1.0;
  Time_SetFrameRate(60, false);
  EXPECT_EQ(gProjectTime.rangeFirst, 21);
  EXPECT_EQ(gProjectTime.rangeLast, 61);
  EXPECT_EQ(gProjectTime.frameCount, 599);
  EXPECT_NEAR(gProjectTime.endTime, 9.9666666666, 1e-9);
  EXPECT_EQ(gProjectTime.currentFrame, 61);
  EXPECT_EQ(gProjectTime.timeTolerance, 1 / 120.0);
}

TEST_F(ProjectTimeOpsTest, RatesThatAreNotPositiveAreRefused) {
  gProjectTime.rangeFirst = 11;
  gProjectTime.rangeLast = 31;
  gProjectTime.currentTime = 1.0;
  // Negative zero and NaN are here because a test for rate < 0 would let both pass, and infinity
  // because it is positive and still has to be refused.
  for (double rate : {0.0, -5.0, -0.0, std::nan(""), double(INFINITY)}) {
    EXPECT_FALSE(Time_SetFrameRate(rate, true)) << rate;
    EXPECT_EQ(gProjectTime.framesPerSecond, 30) << rate;
    EXPECT_EQ(gProjectTime.frameCount, 300) << rate;
    EXPECT_EQ(Time_FrameCount(), 300) << rate;
    // The call passes true, so a 0 here shows that a refused rate stores nothing at all, not even
    // the fields setting.
    EXPECT_EQ(gProjectTime.fields, 0) << rate;
    EXPECT_EQ(gProjectTime.rangeFirst, 11) << rate;
    EXPECT_EQ(gProjectTime.timeTolerance, 1 / 60.0) << rate;
  }
  // A project read with a rate of 0 has no ratio to rescale its range by.
  gProjectTime.framesPerSecond = 0;
  EXPECT_TRUE(Time_SetFrameRate(30, false));
  EXPECT_EQ(gProjectTime.rangeFirst, 11);
  EXPECT_EQ(gProjectTime.rangeLast, 31);
  EXPECT_EQ(gProjectTime.frameCount, 300);
}

TEST_F(ProjectTimeOpsTest, PresetsAndTheirRates) {
  struct Case {
    double rate;
    bool fields;
    std::int32_t preset;
  };
  // Preset 1 is the answer for a rate without a preset of its own: 29.97 gives it, and so does 60
  // without fields, while 60 with fields is preset 3.
  for (const Case& c : {Case{60, false, 1}, Case{60, true, 3}, Case{50, true, 5}, Case{30, false, 2},
                        Case{25, false, 4}, Case{24, false, 6}, Case{29.97, false, 1}})
    EXPECT_EQ(Time_PresetForRate(c.rate, c.fields), c.preset) << c.rate << " " << c.fields;
  Time_SetFrameRatePreset(5);
  EXPECT_EQ(gProjectTime.framesPerSecond, 50);
  EXPECT_EQ(gProjectTime.fields, 1);
  // Reads back one below the number that was set, counting from 0: preset 5 gives 4 and preset 1
  // gives 0.
  EXPECT_EQ(Time_FrameRatePreset(), 4);
  Time_SetFrameRatePreset(1);
  EXPECT_EQ(gProjectTime.framesPerSecond, 50) << "a rate of the user's stays";
  EXPECT_EQ(Time_FrameRatePreset(), 0);
}

TEST_F(ProjectTimeOpsTest, ClampingSnapsToTheFrameByTimeMode) {
  const double frameTime = Time_FrameToTime(10);
  for (int mode : {3, 1}) {
    SetTimeMode(mode);
    // An offset of 1e-8 is small enough for mode 3 to pull the time onto the frame. Mode 1 leaves
    // the time as it is, yet both modes work out frame 10.
    gProjectTime.currentTime = frameTime + 1e-8;
    Time_ClampCurrent();
    EXPECT_EQ(gProjectTime.currentTime == frameTime, mode == 3) << "time mode " << mode;
    EXPECT_EQ(gProjectTime.currentFrame, 10);
  }
  SetTimeMode(2);
  gProjectTime.currentTime = frameTime + 0.01;
  Time_ClampCurrent();
  EXPECT_NE(gProjectTime.currentTime, frameTime) << "layout closed: only within 1e-7";
  layout_.displayMode = 2;
  Time_ClampCurrent();
  EXPECT_EQ(gProjectTime.currentTime, frameTime) << "frames shown: within a frame";

  // A time past the end comes back to the end time. With rangeMode 2 and fields on, the range end
  // of 500 is brought down to 299, one below the 300 frames of the project.
  gProjectTime.currentTime = 100;
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeLast = 500;
  gProjectTime.fields = 1;
  Time_ClampCurrent();
  EXPECT_NEAR(gProjectTime.currentTime, gProjectTime.endTime, 1e-6);
  EXPECT_EQ(gProjectTime.rangeLast, 299);
}

TEST_F(ProjectTimeOpsTest, StoringTypedValues) {
  // Negative values part the two integer kinds: Int32 turns -2.5 into 0, while Int16 rounds it
  // away from zero to -3. Truth stores 1 for 0.5 rather than cutting it to 0.
  std::int32_t whole = -1;
  Value_StoreTyped(ValueTypeInt32, &whole, -2.5);
  EXPECT_EQ(whole, 0);
  std::uint8_t flag = 0;
  Value_StoreTyped(ValueTypeTruth, &flag, 0.5);
  EXPECT_EQ(flag, 1);
  std::int16_t small = 0;
  Value_StoreTyped(ValueTypeInt16, &small, -2.5);
  EXPECT_EQ(small, -3);
  double d = 0;
  Value_StoreTyped(ValueTypeThree, &d, 1.5);
  EXPECT_EQ(d, 1.5);
  Value_StoreTyped(ValueTypeColour, &d, 9);
  EXPECT_EQ(d, 1.5) << "other kinds store nothing";
}

TEST_F(ProjectTimeOpsTest, GoingToAKeyMovesTheTimeAndRetimesTheElement) {
  SetTimeMode(3);
  Channel* c = Scalar(1000);
  Channel* other = Scalar(1010);
  const double a = 1, b = 3;
  Channel_InsertKey(c, 1.0, ValueTypeDouble, &a);
  Channel_InsertKey(c, 2.0, ValueTypeDouble, &b);
  Channel_InsertKey(other, 2.0, ValueTypeDouble, &b);
  // Key 2 is the one at 1.0 s and key 3 the one at 2.0 s, as number 1 is a key the channel already
  // holds. Key 3 is made current here and the queue emptied, so that going to it again has to be
  // silent.
  Channel_SelectKey(c, 3);
  DrainCodes();

  Time_GoToKey(1, element_, 0, 1000, 3);
  EXPECT_TRUE(DrainCodes().empty()) << "the current key: nothing";

  Time_GoToKey(1, element_, 0, 1000, 2);
  EXPECT_EQ(gProjectTime.currentTime, 1.0);
  EXPECT_EQ(gProjectTime.currentFrame, 31);
  EXPECT_EQ(gProjectTime.currentKeyNumber, 2);
  EXPECT_EQ(Channel_CurrentKeyIndex(c), 2);
  EXPECT_EQ(ScalarNow(c), 1);
  // This channel has no key at 1.0 s, so 1.5 is interpolated, half way to the 3 it holds at 2.0 s.
  EXPECT_EQ(ScalarNow(other), 1.5) << "the element's other channels follow";
  EXPECT_EQ(DrainCodes(), (std::vector<std::int32_t>{36, 23, 50, 19, 1, 16}));
}

TEST_F(ProjectTimeOpsTest, SamplesForTheLayoutWindow) {
  Channel* c = Scalar(1000, 0, nullptr, CurveTCB);
  const double a = 0, b = 30;
  Channel_InsertKey(c, 1.0, ValueTypeDouble, &a);
  Channel_InsertKey(c, 2.0, ValueTypeDouble, &b);
  Curve_SetKeyTCB(Channel_GetMainCurve(c), 2, 1, 0.5f);
  FrameEntry out;
  // At 30 frames per second frame 61 is 2.0 s, exactly on the second key. Frame 46 is 1.5 s,
  // between the keys, so the value lies strictly between 0 and 30 and the key flag is clear.
  Channel_SampleForDisplay(element_, 1002, 61, 1, &out);
  EXPECT_EQ(out.value, 30);
  EXPECT_EQ(out.flags, 1u) << "a key on the frame";
  Channel_SampleForDisplay(element_, 1002, 46, 10, &out);
  EXPECT_EQ(out.flags, 0u);
  EXPECT_GT(out.value, 0);
  EXPECT_LT(out.value, 30);
  Channel_SampleForDisplay(element_, 1002, 46, 13, &out);
  EXPECT_EQ(out.value, 0.5) << "kind 13 is kind 4, the tension of the segment";

  c->flags |= ChannelOffKeyValueBit;
  SetCurrentFrame(61);
  const double live = 12;
  // The key on frame 61 holds 30, so a sample of 12 can only come from the current value stored
  // here.
  Channel_StoreCurrent(c, ValueTypeDouble, &live);
  Channel_SampleForDisplay(element_, 1002, 61, 1, &out);
  EXPECT_EQ(out.value, 12) << "the live value at the current frame";
  // Frame 0 lies before the first frame; the entry is overwritten with zeros instead of keeping
  // the 12 of the sample before.
  Channel_SampleForDisplay(element_, 1002, 0, 1, &out);
  EXPECT_EQ(out.value, 0);
  EXPECT_EQ(out.frame, 0);
}

}  // namespace
