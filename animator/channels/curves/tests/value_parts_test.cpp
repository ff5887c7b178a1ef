// Value parts: key edits across the components and evaluation by request.
#include <gtest/gtest.h>

#include <memory>

#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/channels/curves/tests/support/allocation_failure.h"
#include "animator/channels/curves/value_parts.h"

namespace {

// The frame duration comes from the project time settings, so these must be in place before a
// request is made.
ChannelTiming Request(int mode, int frame, double time, std::uint32_t options = 0) {
  ChannelTiming r;
  ChannelTiming_Init(&r, std::int16_t(mode), options, frame, time, Time_FrameDuration());
  return r;
}

class ValuePartTest : public ::testing::Test {
 protected:
  // Project time is shared state. The expected values below count on its default of 30 frames per
  // second, where frame n lies at (n - 1) / 30 s.
  void SetUp() override { Time_ResetDefaults(); }
};

TEST_F(ValuePartTest, InsertingWhereAKeySitsChangesNothing) {
  ScalarValue part;
  ScalarValue_Init(&part, 3, 1, CurveLinear, 0);
  // The constant 3 becomes a key of its own at 0 s, so a single insertion leaves two keys in the
  // value curve and two in the speed curve.
  ASSERT_TRUE(ScalarValue_InsertKey(&part, 1, 8, true));
  ASSERT_EQ(part.valueCurve.count, 2);
  ASSERT_EQ(part.speedCurve.count, 2);
  const double speedLength = part.speedCurve.firstKey->value;
  // The result says that a key sits at that time, not that one was added. The 99 is dropped, and
  // the length measured before stays.
  EXPECT_TRUE(ScalarValue_InsertKey(&part, 1, 99, true));
  EXPECT_EQ(part.valueCurve.count, 2);
  EXPECT_EQ(part.speedCurve.count, 2);
  EXPECT_EQ(Curve_KeyValue(&part.valueCurve, 2), 8);
  EXPECT_EQ(part.speedCurve.firstKey->value, speedLength);
}

TEST_F(ValuePartTest, FinishingMeasuresTheSpeedCurve) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 1, CurveLinear, 0);  // the constant's own key comes first
  // Only the last insertion passes true, which finishes the edit: the lengths |10 - 0| and |4 -
  // 10| are measured once all the keys are in.
  ScalarValue_InsertKey(&part, 2, 10, false);
  ScalarValue_InsertKey(&part, 3, 4, true);
  EXPECT_NEAR(Curve_KeyValue(&part.speedCurve, 1), 10, 1e-9);
  EXPECT_NEAR(Curve_KeyValue(&part.speedCurve, 2), 6, 1e-9);
  EXPECT_EQ(Curve_KeyValue(&part.speedCurve, 3), 0);
  EXPECT_EQ(part.valueCurve.endTime, 3);
  EXPECT_EQ(part.speedCurve.endTime, 3);
}

TEST_F(ValuePartTest, FlatBitsReachTheSpeedKeys) {
  ScalarValue part;
  ScalarValue_Init(&part, 1, 1, CurveSpline, 0);
  ScalarValue_InsertKey(&part, 1, 1.00001, false);
  ScalarValue_InsertKey(&part, 2, 5, true);
  // The flat bit sits on the later key of a nearly equal pair, here 1 and 1.00001. The speed key
  // of the same number carries it too, while key 3, after the change to 5, does not.
  EXPECT_TRUE(Curve_KeyFlags(&part.valueCurve, 2) & KeyFlatBit);
  EXPECT_TRUE(Curve_KeyFlags(&part.speedCurve, 2) & KeyFlatBit);
  EXPECT_FALSE(Curve_KeyFlags(&part.speedCurve, 3) & KeyFlatBit);
}

TEST_F(ValuePartTest, RequestModes) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 0, CurveLinear, 0);
  ScalarValue_InsertKey(&part, 1, 30, true);
  part.currentValue = 7;
  part.previousValue = 6;

  // Mode 5 answers the stored current value and leaves the previous one alone. A null request is
  // answered the same way.
  ChannelTiming current = Request(5, 0, 0);
  EXPECT_EQ(ScalarValue_Evaluate(&part, &current, nullptr), 7);
  EXPECT_EQ(part.previousValue, 6);
  EXPECT_EQ(ScalarValue_Evaluate(&part, nullptr, nullptr), 7);

  // Frame 4 is at 0.1 s, where the curve is 30 * 0.1 = 3. The no-store bit returns this value
  // without touching the current or previous value.
  ChannelTiming quiet = Request(2, 4, Time_FrameToTime(4), TimingNoStoreBit);
  EXPECT_NEAR(ScalarValue_Evaluate(&part, &quiet, nullptr), 3, 1e-9);
  EXPECT_EQ(part.currentValue, 7);
  EXPECT_EQ(part.previousValue, 6);

  ChannelTiming at = Request(3, 4, Time_FrameToTime(4));
  double out = 0;
  EXPECT_NEAR(ScalarValue_Evaluate(&part, &at, &out), 3, 1e-9);
  EXPECT_NEAR(out, 3, 1e-9);
  EXPECT_NEAR(part.currentValue, 3, 1e-9);
  // A storing evaluation moves the old current value, 7, into the previous one and marks the part
  // as changed. Repeating the same request yields 3 again, so the mark is cleared.
  EXPECT_EQ(part.previousValue, 7);
  EXPECT_EQ(part.changed, 1);
  ScalarValue_Update(&part, &at);
  EXPECT_EQ(part.changed, 0);

  // In mode 1 the frame field is a key number, so this reads the second key. The previous value
  // becomes 30 as well, not the 3 held until then, and mode 6 then reads it back.
  ChannelTiming key = Request(1, 2, 0);
  EXPECT_EQ(ScalarValue_Evaluate(&part, &key, nullptr), 30);
  EXPECT_EQ(part.previousValue, 30);
  ChannelTiming previous = Request(6, 0, 0);
  EXPECT_EQ(ScalarValue_Evaluate(&part, &previous, nullptr), 30);
  // An unknown mode gives 0 instead of an error.
  ChannelTiming unknown = Request(9, 0, 0);
  EXPECT_EQ(ScalarValue_Evaluate(&part, &unknown, nullptr), 0);
}

TEST_F(ValuePartTest, CurrentKeyRequestsAfterAMissedSnapAnswerFromTheCurve) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 0, CurveLinear, 0);  // the default 0 stays behind as the constant
  ScalarValue_InsertKey(&part, 1, 5, false);
  ScalarValue_InsertKey(&part, 2, 10, true);
  ColourValue colour;
  ColourValue_Init(&colour, {0, 0, 0, 0}, 0, CurveLinear);
  ColourValue_InsertKey(&colour, 1, {0, 50, 0, 0}, false);
  ColourValue_InsertKey(&colour, 2, {0, 100, 0, 0}, true);
  struct Case {
    double snapAt, requestTime, scalar;
    std::uint8_t red;
  };
  // Snapping to 2 s finds a key, so its value 10 is the answer although the request is for 0.5 s.
  // The other snaps find no key within 0.1 s, so the request time counts: 5 * 0.5 = 2.5, then 5 +
  // 5 * 0.5 = 7.5, and past the last key its value, 10.
  for (const Case& c : {Case{2, 0.5, 10, 100}, Case{1.5, 0.5, 2.5, 25}, Case{1.5, 1.5, 7.5, 75}, Case{2.5, 3, 10, 100}}) {
    Curve_SnapToKey(&part.valueCurve, c.snapAt, 0.1);
    Curve_SnapToKey(&colour.redCurve, c.snapAt, 0.1);
    ChannelTiming r = Request(0, 0, c.requestTime);
    EXPECT_EQ(ScalarValue_Evaluate(&part, &r, nullptr), c.scalar) << c.snapAt << " " << c.requestTime;
    EXPECT_EQ(UnpackColour(ColourValue_Evaluate(&colour, &r, nullptr)).red, c.red) << c.snapAt;
  }
}

TEST_F(ValuePartTest, FrameTableEntriesAndBlendRanges) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 0, CurveLinear, 0);
  ScalarValue_InsertKey(&part, 1, 30, true);
  // The curve itself would give 30 * 9 / 30 = 9 at frame 10, so an answer of 100 can only come
  // from the table entry.
  Curve_FrameTablePut(&part.valueCurve, 10, 100);
  ChannelTiming at10 = Request(3, 10, Time_FrameToTime(10));
  EXPECT_EQ(ScalarValue_EvalCurve(&part, &part.valueCurve, &at10), 100);
  // A blend between frames 10 and 11, a quarter of the way.
  ChannelTiming blend = Request(4, 10, Time_FrameToTime(10) + 0.25 / 30);
  ChannelTiming_SetRange(&blend, 10, 11, Time_FrameToTime(10), Time_FrameToTime(11));
  // Frame 10 supplies 100 from the table and frame 11 supplies 10 from the curve, so a quarter of
  // the way gives 77.5.
  EXPECT_NEAR(ScalarValue_EvalCurve(&part, &part.valueCurve, &blend), 100 + (10 - 100) * 0.25, 1e-9);
  ChannelTiming_SetRange(&blend, 10, 11, 0.5, 0.5);  // no width: the first end
  EXPECT_EQ(ScalarValue_EvalCurve(&part, &part.valueCurve, &blend), 100);
}

TEST_F(ValuePartTest, BetweenFramesWithoutRetimingIsTheRequestTime) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 0, CurveLinear, 0);
  ScalarValue_InsertKey(&part, 1, 30, true);
  for (double fraction : {0.5, -0.5, 0.25}) {
    // For 0.5 this is 4.5 / 30 s and the value 4.5; the negative fraction lies before the frame,
    // at 3.5 / 30 s.
    const double t = Time_FrameToTime(5) + fraction / 30;
    ChannelTiming r = Request(2, 5, t);
    EXPECT_NEAR(ScalarValue_EvalCurve(&part, &part.valueCurve, &r), 30 * t, 1e-9) << fraction;
  }
}

TEST_F(ValuePartTest, BetweenFramesOfARetimedChannelBlendsCachedTimes) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 1, CurveLinear, 0);
  // The curve rises by 1 per second, so an evaluated value is also the time at which the curve was
  // read.
  ScalarValue_InsertKey(&part, 10, 10, true);
  part.cache.first = 1;
  part.cache.last = 3;
  // The array holds one time for each frame from first to last, so its length must match those two
  // fields. Frame 4 is outside and answers the fallback, 9.
  part.cache.times = std::make_shared<std::vector<double>>(std::vector<double>{0.1, 0.5, 2.0});
  EXPECT_EQ(ScalarValue_RetimedTime(&part, 2, 9), 0.5);
  EXPECT_EQ(ScalarValue_RetimedTime(&part, 4, 9), 9);
  ChannelTiming r = Request(2, 2, Time_FrameToTime(2) + 0.5 / 30);
  // Halfway between frames 2 and 3 the cached times 0.5 and 2.0 are blended to 1.25 s, and the
  // curve is read there.
  EXPECT_NEAR(ScalarValue_EvalCurve(&part, &part.valueCurve, &r), (0.5 + 2.0) / 2, 1e-9);
  part.speedOn = 0;
  EXPECT_EQ(ScalarValue_RetimedTime(&part, 2, 9), 9);
  // Turning re-timing off keeps the cache: RetimedTime ignores it and answers the fallback, while
  // CachedTime still reads it.
  EXPECT_EQ(ScalarValue_CachedTime(&part, 2, 9), 0.5);
}

TEST_F(ValuePartTest, DeletingAllKeysLeavesTheCurrentValue) {
  ScalarValue part;
  ScalarValue_Init(&part, 0, 1, CurveLinear, 0);
  ScalarValue_InsertKey(&part, 1, 5, true);
  part.currentValue = 4;
  ScalarValue_DeleteKeys(&part, KeyAll, 0.5);
  // A count of 1 is what a curve without keys reports for its constant. That constant is the
  // current value 4, not one of the deleted keys' values 0 and 5.
  EXPECT_EQ(part.valueCurve.count, 1);
  EXPECT_EQ(part.valueCurve.constant, 4);
  EXPECT_EQ(part.valueCurve.startTime, 0.5);
  EXPECT_EQ(part.speedCurve.count, 1);
}

TEST_F(ValuePartTest, CopyLeavesTheCacheBehind) {
  ScalarValue from, to;
  ScalarValue_Init(&from, 1, 1, CurveLinear, 0);
  ScalarValue_InsertKey(&from, 1, 5, true);
  from.cache.first = from.cache.last = 4;
  from.cache.single = 0.7;
  ScalarValue_Init(&to, 0, 0, CurveLinear, 0);
  ScalarValue_Copy(&from, &to);
  EXPECT_EQ(to.valueCurve.count, 2);
  EXPECT_EQ(to.speedCurve.count, 2);
  EXPECT_EQ(to.speedOn, 1);
  // A first frame of -1 marks an empty cache, so the copy has to build its own.
  EXPECT_EQ(to.cache.first, -1);
}

TEST_F(ValuePartTest, KeysThatCannotBeMadeLeaveEveryCurve) {
  ScalarValue scalar;
  ScalarValue_Init(&scalar, 1, 1, CurveLinear, 0);
  {
    FailingAllocations fail(1);  // the value key, not the speed key
    EXPECT_FALSE(ScalarValue_AppendKey(&scalar, 0, 1));
  }
  // The value key that was made is not kept without its speed key, so the two curves still match.
  EXPECT_EQ(scalar.valueCurve.firstKey, nullptr);
  EXPECT_EQ(scalar.speedCurve.firstKey, nullptr);

  VectorValue vector;
  VectorValue_Init(&vector, {1, 2, 3}, 1, CurveLinear);
  {
    // Four keys and the x curve's own key; the y curve's own key fails.
    FailingAllocations fail(5);
    EXPECT_FALSE(VectorValue_InsertKey(&vector, 1, {4, 5, 6}, true));
  }
  // The keys made before the failure reach none of the curves: each still holds only its constant.
  for (CurveBlock* c : {&vector.xCurve, &vector.yCurve, &vector.zCurve, &vector.speedCurve}) {
    EXPECT_EQ(c->count, 1);
    EXPECT_EQ(c->firstKey, nullptr);
  }
  EXPECT_EQ(vector.xCurve.constant, 1);
  // With the allocations working again, the same insertion succeeds, so the failed one left the
  // part usable.
  EXPECT_TRUE(VectorValue_InsertKey(&vector, 1, {4, 5, 6}, true));
  EXPECT_EQ(vector.yCurve.count, 2);
}

TEST_F(ValuePartTest, VectorsEvaluateAllThreeComponents) {
  VectorValue part;
  VectorValue_Init(&part, {0, 0, 0}, 0, CurveLinear);
  VectorValue_InsertKey(&part, 1, {30, 60, -30}, true);
  // Frame 11 is at 10 / 30 s, a third of the way to the keys at 1 s.
  ChannelTiming r = Request(3, 11, Time_FrameToTime(11));
  Atlas::Vector3 v = VectorValue_Evaluate(&part, &r, nullptr);
  EXPECT_NEAR(v.x, 10, 1e-9);
  EXPECT_NEAR(v.y, 20, 1e-9);
  EXPECT_NEAR(v.z, -10, 1e-9);
  EXPECT_EQ(part.changed, 1);
  VectorValue_SetKeyValue(&part, 2, {3, 3, 3});
  EXPECT_EQ(Curve_KeyValue(&part.zCurve, 2), 3);
  VectorValue_SetType(&part, CurveSpline);
  EXPECT_EQ(part.yCurve.type, CurveSpline);
}

TEST_F(ValuePartTest, ColourChannels) {
  ColourValue part;
  ColourValue_Init(&part, {128, 10, 20, 30}, 0, CurveLinear);
  // Alpha is the lowest byte, followed by red, green and blue: 128 is 0x80, 10 is 0x0a, 20 is 0x14
  // and 30 is 0x1e.
  EXPECT_EQ(part.currentColour, 0x1e140a80u);
  EXPECT_EQ(part.redCurve.constant, 10);
  EXPECT_EQ(part.alphaCurve.constant, 128);
  ColourValue_Init(&part, {0, 0, 0, 0}, 0, CurveLinear);
  ColourValue_InsertKey(&part, 1, {200, 255, 100, 30}, true);
  ChannelTiming r = Request(3, 16, Time_FrameToTime(16));  // half way
  // Channels are cut to whole numbers, not rounded: 255 / 2 = 127.5 gives 127.
  EXPECT_EQ(ColourValue_Evaluate(&part, &r, nullptr), PackColour({100, 127, 50, 15}));
  part.alphaOn = 0;  // declared without alpha: opaque whatever the alpha curve holds
  EXPECT_EQ(UnpackColour(ColourValue_Evaluate(&part, &r, nullptr)).alpha, 255);
  ChannelTiming black = Request(7, 0, 0);
  // Mode 7 gives opaque black, with only the alpha byte set; mode 8 gives a value with all bits
  // set.
  EXPECT_EQ(ColourValue_Evaluate(&part, &black, nullptr), 255u);
  ChannelTiming beyond = Request(8, 0, 0);
  EXPECT_EQ(ColourValue_Evaluate(&part, &beyond, nullptr), 0xffffffffu);
  EXPECT_TRUE(ColourValue_InsertKey(&part, 1, {1, 2, 3, 4}, true));  // a key sits there
  EXPECT_EQ(part.redCurve.count, 2);
  ColourValue_DeleteKeys(&part, 1, 0);
  EXPECT_EQ(part.greenCurve.count, 1);
  // With the first key deleted, the remaining key's green, 100, becomes the constant. It also
  // shows that the 3 offered by the insertion above was not taken.
  EXPECT_EQ(part.greenCurve.constant, 100);
}

}  // namespace
