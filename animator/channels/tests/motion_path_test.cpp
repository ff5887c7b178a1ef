// Motion path bounds and key picking.
#include "animator/channels/motion_path.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/view_projection_services.h"
#include "base/math/matrix.h"

namespace {

using namespace channel_test;

// Projects (x, y, z) to pixels (10 x, 10 y).
class TenPixelsAUnit : public ViewProjectionServices {
 public:
  // The view record is not looked at, so the tests can pass null for it. Depth is dropped, which
  // makes a distance of 0.1 in x or y one pixel.
  bool View_ProjectPoint(ViewRecord*, const double p[3], double* h, double* v) override {
    *h = p[0] * 10;
    *v = p[1] * 10;
    return true;
  }
};

// The project's length and the installed projection are global. SetUp puts both in place after the
// base fixture, and the tests then build paths on the base's element_.
class MotionPathTest : public ChannelTest {
 protected:
  void SetUp() override {
    ChannelTest::SetUp();
    gProjectTime.frameCount = 100;
    // The end time is a separate field and has to be set along with the frame count.
    gProjectTime.endTime = Time_FrameToTime(100);
    ViewProjection::Install(&projection_);
  }
  void TearDown() override {
    // The installed pointer leads to a member of this fixture, so it is taken out before the
    // fixture is destroyed.
    ViewProjection::Install(nullptr);
    ChannelTest::TearDown();
  }
  // A position path in mode 1 with keys at the frames.
  Channel* PositionPath(std::initializer_list<std::pair<int32_t, Triple>> keys, int interpolation = CurveHermite) {
    // The option block selects which channels make up the path: mode 1 reads the vector channel
    // 1010, mode 2 the three scalars 1030, 1040 and 1050.
    Element_SetOptionBlock(element_, 1);
    Channel* c = Vector(1010, {}, nullptr, interpolation);
    for (auto& [frame, value] : keys) EXPECT_TRUE(Channel_InsertKey(c, Time_FrameToTime(frame), ValueTypeThree, value.data()));
    // This runs after the keys are in, since it compares the channel's first key with the first
    // frame asked for.
    DropConstantsKey(c, keys.begin()->first);
    // With both sides held, the path's range ends one frame after its last key. Any other setting
    // could stretch it to the project's end.
    for (int side : {1, 2}) Channel_SetExtrapolation(c, side, ExtrapolateHold);
    return c;
  }
  // The first key made from a constant keeps the constant's own key at time
  // 0; a path starting later drops it.
  static void DropConstantsKey(Channel* c, int32_t firstFrame) {
    // The time check protects the path's own keys: once the constant's key is gone, key 1 lies at
    // firstFrame itself and is not deleted.
    if (firstFrame > 1 && Channel_KeyTime(c, 1) < Time_FrameToTime(firstFrame)) Channel_DeleteKeys(c, 1, 0);
  }
  TenPixelsAUnit projection_;
};

TEST_F(MotionPathTest, AHeldPathIsSampledOverItsKeysAndOneFrameMore) {
  Channel* c = PositionPath({{10, {1, 0, 0}}, {20, {3, 2, 0}}}, CurveLinear);
  int32_t first = 0, last = 0;
  // Curves 2 and 3 are the channel's x and y. The other inputs may be null, and so may y, as the
  // later call shows.
  ASSERT_TRUE(MotionPath_FrameRange(Channel_GetCurve(c, 2), Channel_GetCurve(c, 3), nullptr, nullptr, nullptr,
                                    nullptr, &first, &last));
  EXPECT_EQ(first, 10);
  // The last key is at frame 20, and the frame after it is included.
  EXPECT_EQ(last, 21);
  double min[3], max[3];
  ASSERT_TRUE(MotionPath_Bounds(element_, 1, nullptr, min, max));
  EXPECT_NEAR(min[0], 1, 1e-9);
  EXPECT_NEAR(max[0], 3, 1e-9);
  EXPECT_NEAR(max[1], 2, 1e-9);
  // Through a matrix.
  Atlas::Matrix4 moved;
  Atlas::MatrixTranslate(moved, 0, 0, 5);
  // The matrix is applied to the sampled points: z is 0 along the whole path, so its minimum
  // becomes 5.
  ASSERT_TRUE(MotionPath_Bounds(element_, 1, &moved, min, max));
  EXPECT_NEAR(min[2], 5, 1e-9);

  // A side that does not hold reaches the project's end.
  Channel_SetExtrapolation(c, 2, ExtrapolateRepeat);
  MotionPath_FrameRange(Channel_GetCurve(c, 2), nullptr, nullptr, nullptr, nullptr, nullptr, &first, &last);
  // The project has 100 frames, and the extra frame is added here as well.
  EXPECT_EQ(last, 101);
  EXPECT_FALSE(MotionPath_Bounds(element_, 2, nullptr, min, max)) << "no rotation path";
}

TEST_F(MotionPathTest, KeysBeyondTheProjectHaveNoBounds) {
  // Both keys lie after frame 100, so a held path has no frame left to sample.
  PositionPath({{120, {1, 0, 0}}, {130, {2, 0, 0}}});
  double min[3], max[3];
  EXPECT_FALSE(MotionPath_Bounds(element_, 1, nullptr, min, max));
}

TEST_F(MotionPathTest, ThePickToleranceCutsTheDistanceToWholePixels) {
  // The distance loses its fraction before the comparison: 3.9 counts as 3 and is within a
  // tolerance of 3, while 4.0 is not.
  EXPECT_TRUE(PickWithin(0, 3.9f, 3));
  EXPECT_TRUE(PickWithin(3.9f, 0, 3));
  EXPECT_FALSE(PickWithin(0, 4.0f, 3));
  EXPECT_FALSE(PickWithin(10, 5.5f, 3));

  // The keys project to (0, 0), (50, 50) and (100, 0), far enough apart that a point can hit only
  // one of them.
  Channel* c = PositionPath({{1, {0, 0, 0}}, {10, {5, 5, 0}}, {20, {10, 0, 0}}});
  CurveBlock* x = Channel_GetCurve(c, 2);
  CurveBlock* y = Channel_GetCurve(c, 3);
  int32_t index = 0;
  // The second key lies at pixels (50, 50).
  EXPECT_EQ(MotionPath_HitKeys(x, y, nullptr, nullptr, nullptr, nullptr, nullptr, 53.9, 50, nullptr, &index), 1);
  // Key numbers count from 1.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(MotionPath_HitKeys(x, y, nullptr, nullptr, nullptr, nullptr, nullptr, 54.0, 50, nullptr, &index), 0);
  // The second point is added to every key.
  Channel* second = Vector(1020, {1, 0, 0});
  // The added x of 1 moves the second key from pixel 50 to 60. The second point's missing y and z
  // add nothing.
  EXPECT_EQ(MotionPath_HitKeys(x, y, nullptr, Channel_GetCurve(second, 2), nullptr, nullptr, nullptr, 60, 50, nullptr,
                               &index),
            1);
}

TEST_F(MotionPathTest, TheFirstKeyHasNoInHandleAndTheLastNoOutHandle) {
  Channel* c = PositionPath({{1, {0, 0, 0}}, {10, {3, 3, 0}}, {20, {6, 0, 0}}});
  CurveBlock* x = Channel_GetCurve(c, 2);
  CurveBlock* y = Channel_GetCurve(c, 3);
  CurveKey* first = x->firstKey;
  CurveKey* last = static_cast<CurveKey*>(Atlas::ObjectNodeLast(first));
  CurveKey* firstY = y->firstKey;
  CurveKey* lastY = static_cast<CurveKey*>(Atlas::ObjectNodeLast(firstY));
  // Out handle of the first key at its value plus a third of its out-tangent.
  const double outX = first->value + Key_GetTangent(first, CurveHermite, TangentOut) / 3;
  const double outY = firstY->value + Key_GetTangent(firstY, CurveHermite, TangentOut) / 3;
  // The answer names the handle: 2 for out, 3 for in and 0 for neither.
  EXPECT_EQ(MotionPath_HitKeyHandles(first, firstY, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, outX * 10,
                                     outY * 10),
            2);
  const double inX = last->value - Key_GetTangent(last, CurveHermite, TangentIn) / 3;
  const double inY = lastY->value - Key_GetTangent(lastY, CurveHermite, TangentIn) / 3;
  EXPECT_EQ(MotionPath_HitKeyHandles(last, lastY, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, inX * 10,
                                     inY * 10),
            3);
  // Where the missing handle would be, nothing is hit.
  const double noInX = first->value - Key_GetTangent(first, CurveHermite, TangentIn) / 3;
  const double noInY = firstY->value - Key_GetTangent(firstY, CurveHermite, TangentIn) / 3;
  // The check needs the two spots to be more than 0.5 units, or 5 pixels, apart in x or y. Closer
  // than that, the point could hit the real out handle instead.
  if (std::abs(noInX - outX) > 0.5 || std::abs(noInY - outY) > 0.5) {
    EXPECT_EQ(MotionPath_HitKeyHandles(first, firstY, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, noInX * 10,
                                       noInY * 10),
              0);
  }

  // The current key's handles widen the bounds of a Hermite path in mode 1.
  x->currentKey = first;
  // Both curves need their current key set, because the two calls below take the key from the
  // curves and not as an argument.
  y->currentKey = firstY;
  double min[3], max[3];
  ASSERT_TRUE(MotionPath_HandleBounds(x, y, nullptr, nullptr, nullptr, nullptr, nullptr, min, max));
  // These bounds cover the current key and its handles, not the path: the last key's x of 6 is not
  // part of the expected maximum.
  EXPECT_NEAR(max[0], std::max(first->value, outX), 1e-9);
  int32_t index = 0;
  EXPECT_EQ(MotionPath_HitCurrentKeyHandles(x, y, nullptr, nullptr, nullptr, nullptr, nullptr, outX * 10, outY * 10,
                                            nullptr, &index),
            2);
  EXPECT_EQ(index, 1);
}

TEST_F(MotionPathTest, APathInMode2NeverAddsHandles) {
  Element_SetOptionBlock(element_, 2);
  for (int32_t id : {1030, 1040, 1050}) {
    Channel* c = Scalar(id, 0, nullptr, CurveHermite);
    // Only channel 1030 moves, from 0 to 10, so the path runs along x alone.
    const double a = 0, b = id == 1030 ? 10 : 0;
    ASSERT_TRUE(Channel_InsertKey(c, Time_FrameToTime(1), ValueTypeDouble, &a));
    ASSERT_TRUE(Channel_InsertKey(c, Time_FrameToTime(11), ValueTypeDouble, &b));
    DropConstantsKey(c, 1);
    for (int side : {1, 2}) Channel_SetExtrapolation(c, side, ExtrapolateHold);
  }
  double min[3], max[3];
  // The same call as for a mode 1 path now gathers x, y and z from three scalar channels.
  ASSERT_TRUE(MotionPath_Bounds(element_, 1, nullptr, min, max));
  EXPECT_NEAR(min[0], 0, 1e-9);
  EXPECT_NEAR(max[0], 10, 1e-9) << "the sampled path only";
}

}  // namespace
