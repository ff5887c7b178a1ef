// Channel values: evaluation into typed buffers, stores and keys, the speed
// curve, and moving a position channel by a matrix.
#include <cstring>

#include "animator/channels/tests/channel_test_support.h"
#include "base/math/matrix4.h"

using namespace channel_test;

namespace {

using ChannelValuesTest = ChannelTest;

TEST_F(ChannelValuesTest, AScalarEvaluatesIntoEveryNumericBufferType) {
  struct Case {
    double value;
    std::int16_t type;
    double expected;
  };
  const Case cases[] = {
      {0.5, ValueTypeTruth, 1},        {0.4999, ValueTypeTruth, 0},      {40000, ValueTypeInt16, 32760},
      {-2.5, ValueTypeInt16, -3},      {2.75, ValueTypeInt32, 2},        {-1e12, ValueTypeInt32, -2147483648.0},
      {1.25, ValueTypeDouble, 1.25},   {1.25, ValueTypeReal, 1.25},
  };
  for (const Case& test : cases) {
    Channel* c = Scalar(1000, test.value);
    unsigned char out[8] = {};
    Channel_GetCurrentValue(c, test.type, out);
    double got = 0;
    switch (test.type) {
      case ValueTypeTruth: got = out[0]; break;
      case ValueTypeInt16: { std::int16_t v; std::memcpy(&v, out, 2); got = v; break; }
      case ValueTypeInt32: { std::int32_t v; std::memcpy(&v, out, 4); got = v; break; }
      case ValueTypeReal: { float v; std::memcpy(&v, out, 4); got = v; break; }
      default: std::memcpy(&got, out, 8); break;
    }
    EXPECT_EQ(got, test.expected) << test.value << " as type " << test.type;
  }
}

TEST_F(ChannelValuesTest, BufferTypesAKindDoesNotFillKeepTheirPreFill) {
  double d = 9;
  Channel_GetCurrentValue(Vector(1010, {1, 2, 3}), ValueTypeDouble, &d);
  EXPECT_EQ(d, 0.0);
  double three[3] = {9, 9, 9};
  Channel_GetCurrentValue(Add(ChannelColour, 2000), ValueTypeThree, three);
  EXPECT_EQ(std::vector<double>(three, three + 3), (std::vector<double>{0, 0, 0}));
  std::uint8_t colour[4] = {};
  Channel_GetCurrentValue(Scalar(1000, 7), ValueTypeColour, colour);
  EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{255, 0, 0, 0}));
  EXPECT_FALSE(Channel_Evaluate(Folder(3000), nullptr, ValueTypeDouble, &d));
  EXPECT_FALSE(Channel_Evaluate(nullptr, nullptr, ValueTypeDouble, &d));
}

TEST_F(ChannelValuesTest, EvaluationWithoutRequestOrOutputOnlyAnswersTheChangedWord) {
  Channel* c = Scalar(1000);
  const double one = 1, two = 2;
  Channel_InsertKey(c, 0, ValueTypeDouble, &one);
  Channel_InsertKey(c, 1, ValueTypeDouble, &two);
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, 0, 31, 1.0, 1 / 30.0);
  EXPECT_TRUE(Channel_Update(c, &request));
  EXPECT_EQ(ScalarNow(c), 2);
  EXPECT_TRUE(Channel_Evaluate(c, nullptr, 0, nullptr));
  EXPECT_EQ(ScalarNow(c), 2);
  EXPECT_FALSE(Channel_Update(c, &request)) << "the same time again changes nothing";
}

TEST_F(ChannelValuesTest, SetTimingFollowsTheTimeModes) {
  Channel* c = Scalar(1000);
  const double values[3] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) Channel_InsertKey(c, i, ValueTypeDouble, &values[i]);
  Channel_SetTiming(c, 1, 2, 0);
  EXPECT_EQ(ScalarNow(c), 20) << "mode 1: key number 2";
  Channel_SetTiming(c, 3, 46, 1.5);
  EXPECT_EQ(ScalarNow(c), 25);
  Channel_SelectKey(c, 3);
  Channel_SetTiming(c, 0, 99, 99);
  EXPECT_EQ(ScalarNow(c), 30) << "mode 0: the current key";
  EXPECT_EQ(Channel_CurrentKeyIndex(c), 3);
}

TEST_F(ChannelValuesTest, StoresAndInsertsReadAnyBufferTypeAndNullAsTheirDefaults) {
  Channel* c = Scalar(1000, 5);
  Channel_StoreValue(c, KeyCurrent, ValueTypeDouble, nullptr);
  EXPECT_EQ(Channel_GetMainCurve(c)->constant, 0.0);
  const std::uint8_t yes = 1;
  Channel_StoreValue(c, KeyCurrent, ValueTypeTruth, &yes);
  EXPECT_EQ(Channel_GetMainCurve(c)->constant, 1.0);

  Channel* v = Vector(1010, {1, 2, 3});
  ASSERT_TRUE(Channel_InsertKey(v, 1.0, 0, nullptr));
  EXPECT_EQ(Channel_MainKeyCount(v), 2);
  EXPECT_EQ(Curve_KeyValue(&Channel_VectorPart(v)->zCurve, 2), 3) << "a null value keys the current value";
  EXPECT_TRUE(Channel_InsertKey(v, 1.0, 0, nullptr));
  EXPECT_EQ(Channel_MainKeyCount(v), 2) << "a key already at the time stays the only one";

  Channel* colour = Add(ChannelColour, 2000);
  Channel_StoreValue(colour, KeyCurrent, ValueTypeColour, nullptr);
  EXPECT_EQ(Channel_ColourPart(colour)->alphaCurve.constant, 255) << "opaque black";
  EXPECT_EQ(Channel_ColourPart(colour)->redCurve.constant, 0);
  Channel_StoreCurrent(colour, ValueTypeColour, nullptr);
  EXPECT_EQ(Channel_ColourPart(colour)->currentColour, 0u);
}

TEST_F(ChannelValuesTest, FrameValuesGoToEveryValueCurve) {
  Channel* v = Vector(1010);
  const double xyz[3] = {1, 2, 3};
  Channel_PutFrameValue(v, 4, ValueTypeThree, xyz);
  double z = 0;
  EXPECT_TRUE(Curve_FrameTableGet(&Channel_VectorPart(v)->zCurve, 4, &z));
  EXPECT_EQ(z, 3);
  const double all = 8;
  Channel_SetFrameValue(v, -1, ValueTypeDouble, &all);
  Curve_FrameTableGet(&Channel_VectorPart(v)->zCurve, 4, &z);
  EXPECT_EQ(z, 8);
  EXPECT_EQ(Channel_SampleCount(v), 1);
  EXPECT_TRUE(Channel_HasSeveralKeys(v));
  Channel_RemoveFrameRange(v, 1, 10);
  EXPECT_FALSE(Channel_HasSeveralKeys(v));
}

TEST_F(ChannelValuesTest, TheSpeedCurveIsBuiltOnceAndLeftWithoutKeysForAConstant) {
  Channel* c = Scalar(1000, 1);
  Channel_SetSpeedOn(c, true);
  EXPECT_TRUE(Channel_HasSpeedCurve(c));
  EXPECT_EQ(Channel_GetSpeedCurve(c)->firstKey, nullptr);

  Channel* keyed = Scalar(1010);
  for (double t : {0.0, 1.0, 2.0}) {
    const double value = t * 3;
    Channel_InsertKey(keyed, t, ValueTypeDouble, &value);
  }
  Channel_SetSpeedOn(keyed, true);
  const CurveBlock* speed = Channel_GetSpeedCurve(keyed);
  EXPECT_EQ(KeyTimes(speed), (std::vector<double>{0, 1, 2}));
  CurveKey* first = speed->firstKey;
  Channel_SetSpeedOn(keyed, true);
  EXPECT_EQ(Channel_GetSpeedCurve(keyed)->firstKey, first) << "turning it on again builds nothing";
  Channel_SetSpeedOn(keyed, false);
  EXPECT_EQ(Channel_GetSpeedCurve(keyed)->firstKey, nullptr);
}

TEST_F(ChannelValuesTest, TangentFlagsOfAVectorLeaveTheSpeedKeysAlone) {
  Channel* v = Vector(1010, {}, nullptr, CurveBezier);
  for (double t : {0.0, 1.0}) Channel_InsertKey(v, t, 0, nullptr);
  Channel_SetSpeedOn(v, true);
  const std::uint32_t speedFlags = Channel_GetSpeedCurve(v)->firstKey->tangentFlags;
  Channel_SetKeyTangentFlags(v, 9, 0x5);
  EXPECT_EQ(Channel_KeyTangentFlags(v, 2), 0x5u) << "past the end: the last key";
  EXPECT_EQ(KeyList_Last(Channel_VectorPart(v)->zCurve.firstKey)->tangentFlags, 0x5u);
  EXPECT_EQ(Channel_GetSpeedCurve(v)->firstKey->tangentFlags, speedFlags);
}

TEST_F(ChannelValuesTest, DeletingEveryKeyLeavesTheCurrentValueAsTheConstant) {
  Channel* c = Scalar(1000);
  for (double t : {0.0, 1.0}) Channel_InsertKey(c, t, ValueTypeDouble, &t);
  const double six = 6;
  Channel_StoreCurrent(c, ValueTypeDouble, &six);
  Channel_DeleteKeys(c, KeyAll, 2.0);
  EXPECT_EQ(Channel_MainKeyCount(c), 1);
  EXPECT_EQ(Channel_GetMainCurve(c)->constant, 6);
  EXPECT_EQ(Channel_GetMainCurve(c)->startTime, 2);
}

TEST_F(ChannelValuesTest, SelectionFollowsTheMainCurve) {
  Channel* v = Vector(1010);
  for (double t : {0.0, 1.0}) Channel_InsertKey(v, t, 0, nullptr);
  VectorValue* part = Channel_VectorPart(v);
  part->xCurve.firstKey->flags |= KeySelectedBit;
  Curve_SetFlag(&part->xCurve, 4, true);
  Channel_SyncSelection(v);
  EXPECT_TRUE(part->zCurve.firstKey->flags & KeySelectedBit);
  EXPECT_TRUE(Channel_ClearSelection(v));
  EXPECT_FALSE(part->zCurve.firstKey->flags & KeySelectedBit);
  EXPECT_FALSE(Channel_ClearSelection(v));
}

TEST_F(ChannelValuesTest, TransformPointsMovesKeysHandlesAndTheCurrentValue) {
  Atlas::Matrix4 m;  // scales by 2, then moves 10 along x
  for (int i = 0; i < 3; ++i) m.m[i][i] = 2;
  m.m[3][0] = 10;

  Channel* still = Vector(1010, {1, 2, 3});
  Channel_TransformPoints(still, m);
  EXPECT_EQ(Channel_VectorPart(still)->xCurve.constant, 12);
  EXPECT_EQ(Channel_VectorPart(still)->zCurve.constant, 6);
  EXPECT_EQ(Channel_VectorPart(still)->currentValue.x, 12);

  Channel* moving = Vector(1020, {}, nullptr, CurveHermite);
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
  Channel_InsertKey(moving, 0, ValueTypeThree, a);
  Channel_InsertKey(moving, 1, ValueTypeThree, b);
  CurveKey* k = Channel_VectorPart(moving)->xCurve.firstKey;
  k->outTangent = 3;
  Channel_TransformPoints(moving, m);
  EXPECT_EQ(k->value, 10);
  EXPECT_NEAR(k->outTangent, 6, 1e-12) << "tangents scale with the linear part, not the translation";
}

}  // namespace
