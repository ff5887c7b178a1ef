// Operations over all channels of an element and the transform-mode
// conversion between vector and component channels.
#include <cmath>

#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/tests/support/allocation_failure.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/transform_channels.h"

using namespace channel_test;

namespace {

class ElementChannelTest : public ChannelTest {
 protected:
  void SetModes(std::uint32_t position, std::uint32_t rotation, std::uint32_t second, std::uint32_t scale) {
    Element_SetOptionBlock(element_, position | rotation << 4 | second << 8 | scale << 12);
  }
  std::uint32_t Mode(int part) const { return TransformPart_Mode(Element_GetOptionBits(element_), part); }
  // The value at a time, kept out of the channel's current value.
  static void EvaluateAt(Channel* c, double t, std::int16_t type, void* out) {
    ChannelTiming request;
    ChannelTiming_Init(&request, 2, TimingNoStoreBit, Time_TimeToFrame(t), t, 1 / 30.0);
    Channel_Evaluate(c, &request, type, out);
  }
  static double At(Channel* c, double t) {
    double v = 0;
    EvaluateAt(c, t, ValueTypeDouble, &v);
    return v;
  }
  static Triple VectorAt(Channel* c, double t) {
    Triple v{};
    EvaluateAt(c, t, ValueTypeThree, v.data());
    return v;
  }
  // A Hermite position vector keyed at 0, 1 and 2 s.
  Channel* KeyedPosition(Channel* parent) {
    Channel* v = Vector(1010, {}, parent, CurveHermite);
    const double keys[3][3] = {{0, 1, 2}, {5, -1, 4}, {2, 2, -3}};
    for (int i = 0; i < 3; ++i) Channel_InsertKey(v, i, ValueTypeThree, keys[i]);
    Channel_RebuildCurve(v);
    return v;
  }
};

TEST_F(ElementChannelTest, ScaleFactorsAndRotationOffsetsTouchOnlyTheirChannels) {
  Channel* sx = Scalar(1200, 1);
  Channel* sy = Scalar(1210, 1);
  Channel* sz = Scalar(1220, 1);
  const double factors[3] = {1, 2, 1};
  Element_ApplyScaleFactors(element_, nullptr, nullptr, nullptr, factors, nullptr, false);
  EXPECT_EQ(Channel_GetMainCurve(sx)->constant, 1);
  EXPECT_EQ(Channel_GetMainCurve(sy)->constant, 2);
  EXPECT_EQ(Channel_GetMainCurve(sz)->constant, 1);

  Channel* rx = Scalar(1120, 10);
  Channel* roll = Scalar(1110, 1);
  const double rotation[3] = {0, 0, 15};
  Element_ApplyScaleFactors(element_, nullptr, nullptr, rotation, nullptr, nullptr, false);
  EXPECT_EQ(Channel_GetMainCurve(rx)->constant, 10);
  EXPECT_EQ(Channel_GetMainCurve(roll)->constant, 16);
}

TEST_F(ElementChannelTest, PositionAndSecondPointOffsetsFollowTheModesAndTheKind) {
  SetModes(1, 3, 2, 2);
  Channel* position = Vector(1010, {1, 1, 1});
  Channel* pivotY = Scalar(1070, 0);
  const double offset[3] = {1, 2, 3};
  const double dt = 0.5;
  Channel_InsertKey(pivotY, 1.0, 0, nullptr);
  Element_ApplyScaleFactors(element_, offset, offset, nullptr, nullptr, &dt, false);
  EXPECT_EQ(Channel_VectorPart(position)->zCurve.constant, 4);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(pivotY), 1), 2);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(pivotY)), (std::vector<double>{0.5, 1.5}));
}

TEST_F(ElementChannelTest, QueriesOverTheChannelsOfAnElementAndOfAFoldersRun) {
  Channel* folder = Folder(kTransformFolder);
  Channel* a = Scalar(1030, 0, folder);
  Scalar(1000, 0);
  Channel_SetKeyTime(a, KeyCurrent, 0.2);  // the constant's own key
  for (double t : {0.6, 1.0}) Channel_InsertKey(a, t, 0, nullptr);
  EXPECT_TRUE(Element_HasAnimatedChannels(folder));
  EXPECT_EQ(ChannelRun_MaxKeyCount(folder), 3);
  EXPECT_EQ(Element_MaxKeyCount(element_), 3);
  EXPECT_TRUE(Element_HasKeyOnFrame(element_, Time_TimeToFrame(0.6)));
  EXPECT_FALSE(ChannelRun_HasKeyOnFrame(folder, 2));

  double first = -1, last = -1;
  Element_KeyTimeRange(element_, &first, &last);
  EXPECT_EQ(first, 0) << "folders and constants count from 0";
  EXPECT_EQ(last, 1.0);
  EXPECT_EQ(Element_NearestKeyTime(element_, 0.5), 0.6);
  EXPECT_EQ(Element_SnapToKey(element_, 0.55, 0.1), 0.6);
  EXPECT_EQ(Element_SnapToKey(element_, 0.4, 0.05), 0.5) << "none inside the window: time + 2 x window";
  EXPECT_TRUE(Element_HasAnimatedTransform(element_));

  Element_ScaleKeyTimes(element_, 0, 0);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(a)), (std::vector<double>{0.2, 0.6, 1.0})) << "factor 0 changes nothing";
  Element_ScaleKeyTimes(element_, 0, 2);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(a)), (std::vector<double>{0.4, 1.2, 2.0}));
}

TEST_F(ElementChannelTest, SplittingAHermiteVectorAndJoiningItBackKeepsTheValuesAtEveryKey) {
  SetModes(1, 3, 0, 2);
  Channel* folder = Folder(kTransformFolder);
  Scalar(1000);
  Channel* before = Scalar(1005, 0, folder);
  Channel* position = KeyedPosition(folder);
  Scalar(1120, 0, folder);
  std::vector<Triple> expected;
  for (double t : {0.0, 1.0, 2.0}) expected.push_back(VectorAt(position, t));

  ASSERT_TRUE(Element_SetTransformMode(element_, TransformPosition, 2));
  EXPECT_EQ(Mode(TransformPosition), 2u);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1970, 1005, 1030, 1040, 1050, 1120, 1000}));
  Channel* y = Channel_FindById(Head(), 1040);
  EXPECT_EQ(y->parent, folder);
  EXPECT_EQ(Channel_GetInterpolation(y), CurveBezier);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(y)), (std::vector<double>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(At(y, i), expected[size_t(i)][1], 1e-9);
  EXPECT_EQ(folder->descendantCount, 5);
  EXPECT_EQ(layout_.updates, std::vector<std::int32_t>{kTransformFolder});

  ASSERT_TRUE(Element_SetTransformMode(element_, TransformPosition, 1));
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1970, 1005, 1010, 1120, 1000}));
  Channel* joined = Channel_FindById(Head(), 1010);
  EXPECT_EQ(Channel_GetInterpolation(joined), CurveHermite);
  for (int i = 0; i < 3; ++i) {
    const Triple v = VectorAt(joined, i);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(v[size_t(axis)], expected[size_t(i)][size_t(axis)], 1e-9);
  }
  EXPECT_EQ(before->parent, folder);
}

TEST_F(ElementChannelTest, JoiningGivesEveryComponentTheUnionOfTheKeyTimes) {
  SetModes(2, 3, 0, 2);
  const double t1 = Time_FrameToTime(1), t5 = Time_FrameToTime(5), t10 = Time_FrameToTime(10);
  Channel* x = Scalar(1030, 0);
  Channel* y = Scalar(1040, 7);
  Scalar(1050, 3);
  const double one = 1, ten = 10;
  Channel_InsertKey(x, t1, ValueTypeDouble, &one);
  Channel_InsertKey(x, t10, ValueTypeDouble, &ten);
  Channel_SetKeyTime(y, 0, t5);  // y's one key lies at frame 5

  ASSERT_TRUE(Element_SetTransformMode(element_, TransformPosition, 1));
  Channel* v = Channel_FindById(Head(), 1010);
  VectorValue* part = Channel_VectorPart(v);
  for (const CurveBlock* c : {&part->xCurve, &part->yCurve, &part->zCurve})
    EXPECT_EQ(KeyTimes(c), (std::vector<double>{t1, t5, t10}));
  EXPECT_NEAR(VectorAt(v, t5)[0], 1 + 9 * (t5 - t1) / (t10 - t1), 0.5) << "x keeps its own shape there";
  EXPECT_EQ(VectorAt(v, t10), (Triple{10, 7, 3}));
}

TEST_F(ElementChannelTest, OnlyConversionsBetweenVectorAndComponentsAreMade) {
  SetModes(1, 3, 0, 2);
  Channel* rx = Scalar(1120, 30);
  Scalar(1130, 40);
  Scalar(1140, 50);
  // Rotation mode 3 to 1 would leave the element reading a 1100 it lacks and
  // lose its angles.
  EXPECT_FALSE(Element_SetTransformMode(element_, TransformRotation, 1));
  EXPECT_EQ(Mode(TransformRotation), 3u);
  EXPECT_EQ(Channel_FindById(Head(), 1120), rx);
  EXPECT_FALSE(Element_SetTransformMode(element_, TransformSecondPoint, 1)) << "from mode 0";
  EXPECT_EQ(Mode(TransformSecondPoint), 0u);
  EXPECT_FALSE(Element_SetTransformMode(element_, TransformPosition, 3));
  EXPECT_EQ(Mode(TransformPosition), 1u);
  EXPECT_FALSE(Element_SetTransformMode(element_, TransformPosition, 1)) << "already there";
}

TEST_F(ElementChannelTest, AConversionThatRunsOutOfMemoryLeavesTheListAsItWas) {
  SetModes(1, 3, 0, 2);
  Channel* position = KeyedPosition(nullptr);
  Scalar(1120);
  for (int succeed = 0; succeed < 6; ++succeed) {
    {
      FailingAllocations fail(succeed);
      EXPECT_FALSE(Element_SetTransformMode(element_, TransformPosition, 2));
    }
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1010, 1120})) << succeed;
    EXPECT_EQ(Channel_FindById(Head(), 1010), position);
    EXPECT_EQ(Mode(TransformPosition), 1u);
  }
  ASSERT_TRUE(Element_SetTransformMode(element_, TransformPosition, 2));
  for (int succeed = 0; succeed < 6; ++succeed) {
    {
      FailingAllocations fail(succeed);
      EXPECT_FALSE(Element_SetTransformMode(element_, TransformPosition, 1));
    }
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1030, 1040, 1050, 1120})) << succeed;
    EXPECT_EQ(KeyTimes(Channel_GetMainCurve(Channel_FindById(Head(), 1050))), (std::vector<double>{0, 1, 2}));
  }
}

TEST_F(ElementChannelTest, JoiningIntoACustomChannelUsesTheOpenBlock) {
  Channel* x = Scalar(1030, 1);
  Channel* y = Scalar(1040, 2);
  Channel* z = Scalar(1050, 3);
  Scalar(1000);
  CustomChannels_BeginAtEnd(element_, 1, 1, 0, 0, 3100);
  std::int32_t id = 0;
  Element_SetChannels(element_, Channel_JoinComponents(Head(), x, y, z, 0, 5, &id));
  CustomChannels_End();
  EXPECT_EQ(id, 3100);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3100, 1000}));
  EXPECT_EQ(XYZ(Channel_VectorPart(Channel_FindById(Head(), 3100))->currentValue), (Triple{1, 2, 3}));
}

TEST_F(ElementChannelTest, TransformCountsAndCommitsFollowTheModes) {
  SetModes(2, 3, 0, 2);
  Channel* y = Scalar(1040);
  for (double t : {0.0, 1.0, 2.0}) Channel_InsertKey(y, t, 0, nullptr);
  Channel* sx = Scalar(1200, 1);
  EXPECT_EQ(Element_TransformKeyCount(element_, TransformPosition), 3);
  EXPECT_EQ(Element_TransformKeyCount(element_, TransformRotation), 0);
  const double current = 2.5;
  Channel_StoreCurrent(sx, ValueTypeDouble, &current);
  Element_CommitTransformValues(element_);
  EXPECT_EQ(Channel_GetMainCurve(sx)->constant, 2.5);

  Element_DeleteTransformChannels(element_, TransformPosition);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1200}));
}

TEST_F(ElementChannelTest, ClearingTheTransformFolderKeepsTheFolder) {
  Channel* folder = Folder(kTransformFolder);
  Scalar(1030, 0, folder);
  Scalar(1040, 0, folder);
  Scalar(1000);
  Element_ClearTransformFolder(element_);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1970, 1000}));
}

}  // namespace

// A channel edited and then taken out of the list before the idle flush must
// not stay pending: the flush would read the freed channel.
TEST_F(ElementChannelTest, ChannelsDeletedWhilePendingLeaveThePendingSet) {
  SetModes(1, 3, 0, 2);
  Channel* folder = Folder(kTransformFolder);
  Channel* position = KeyedPosition(folder);
  Channel* sx = Scalar(1200, 1, folder);
  Channel* custom = Scalar(3000);
  for (Channel* c : {position, sx, custom}) Channel_NotifyChanged(c);
  ASSERT_EQ(DirtyChannels_Count(), 3);

  ASSERT_TRUE(Element_SetTransformMode(element_, TransformPosition, 2));  // deletes 1010
  Channel_DeleteGroup(element_, 3000);
  Channel_ResetRefCounts(Head());
  Element_ClearTransformFolder(element_);  // deletes 1030-1050 and 1200
  EXPECT_EQ(DirtyChannels_Count(), 0);
  DirtyChannels_Flush();
}
