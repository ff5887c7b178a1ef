// Thinning a curve's frame keys into keys within a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "animator/channels/curve_fit.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"

namespace {

// 101 frames at 30 per second from time 0.
class CurveFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time_ResetDefaults();
    gProjectTime.framesPerSecond = 30;
    gProjectTime.startTime = 0;
    gProjectTime.endTime = 100.0 / 30;
    gProjectTime.frameCount = Time_FrameCount();
  }
  void TearDown() override { Time_ResetDefaults(); }

  // A sine of amplitude 10 and a period of 50 frames, one frame key per frame.
  static double Sine(std::int32_t frame) { return 10 * std::sin(2 * std::numbers::pi * (frame - 1) / 50.0); }
  void Sample(CurveBlock& curve, int type) {
    Curve_Init(&curve, 0, type, 0);
    for (std::int32_t f = 1; f <= 101; ++f) Curve_FrameTableAdd(&curve, FrameEntry{0, f, Sine(f)});
  }
  static double At(CurveBlock& curve, std::int32_t frame) { return Curve_Evaluate(&curve, Time_FrameToTime(frame), 0); }
  static double KeyFrame(const CurveKey* k) { return Time_TimeToFrame(k->time); }
};

TEST_F(CurveFitTest, EveryFrameStaysWithinTheToleranceWithFewerKeysThanSamples) {
  struct Case {
    int type;
    double tolerance;
    bool fewer;
  } cases[] = {{CurveLinear, 1, true}, {CurveTCB, 1, true}, {CurveBezier, 1, true}, {CurveSpline, 1, true},
               {CurveLinear, 0, false}, {CurveLinear, 0.01, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " tolerance " << c.tolerance);
    CurveBlock source, fitted;
    Sample(source, c.type);
    ASSERT_TRUE(Curve_FitKeys(&source, &fitted, 1, 101, c.tolerance, false));
    if (c.fewer) EXPECT_LT(fitted.count, 101);
    for (std::int32_t f = 1; f <= 101; ++f) {
      // Exact but for the rounding of a segment's end.
      if (c.tolerance == 0) EXPECT_NEAR(At(fitted, f), Sine(f), 1e-12) << "frame " << f;
      else EXPECT_LE(std::fabs(At(fitted, f) - Sine(f)), c.tolerance) << "frame " << f;
    }
    EXPECT_EQ(fitted.frameTable->size(), 101u) << "the frame keys are the caller's to drop";
  }
}

TEST_F(CurveFitTest, AWideToleranceKeepsTheFirstAndLastFrameAndTheKeysOutsideTheRange) {
  CurveBlock source, fitted;
  Sample(source, CurveLinear);
  for (double t : {Time_FrameToTime(5), Time_FrameToTime(90)}) ASSERT_TRUE(Curve_InsertKey(&source, Key_Create(50, t, CurveLinear)));
  Curve_UpdateTimeRange(&source);
  ASSERT_TRUE(Curve_FitKeys(&source, &fitted, 20, 60, 100, false));
  std::vector<double> frames;
  for (const CurveKey* k = fitted.firstKey; k; k = NextKey(k)) frames.push_back(KeyFrame(k));
  // Frame 1 holds the key the constant became.
  EXPECT_EQ(frames, (std::vector<double>{1, 5, 20, 60, 90}));
  EXPECT_EQ(Curve_KeyValue(&fitted, 3), Sine(20));
  EXPECT_EQ(Curve_KeyValue(&fitted, 4), Sine(60));
}

TEST_F(CurveFitTest, NothingIsMadeForSpeedCurvesOrAnEmptyRangeAndARangePastTheProjectIsCut) {
  CurveBlock source, fitted;
  Sample(source, CurveLinear);
  EXPECT_FALSE(Curve_FitKeys(&source, &fitted, 50, 40, 1, false));
  EXPECT_FALSE(Curve_FitKeys(&source, &fitted, 102, 200, 1, false));
  EXPECT_EQ(fitted.count, 1);
  EXPECT_EQ(fitted.frameTable, nullptr) << "untouched";
  CurveBlock speed;
  Sample(speed, CurveSpeed);
  EXPECT_FALSE(Curve_FitKeys(&speed, &fitted, 1, 101, 1, false));
  // A last frame of the integer's largest value makes keys for the
  // project's frames only (a key per frame would not fit in memory).
  ASSERT_TRUE(Curve_FitKeys(&source, &fitted, -5, std::numeric_limits<std::int32_t>::max(), 0, false));
  EXPECT_EQ(fitted.count, 101);
  EXPECT_EQ(KeyFrame(fitted.firstKey), 1);
  EXPECT_EQ(KeyFrame(KeyList_Last(fitted.firstKey)), 101);
}

TEST_F(CurveFitTest, AToleranceThatIsNoNumberOrBelowZeroKeepsEveryFrame) {
  for (double tolerance : {std::numeric_limits<double>::quiet_NaN(), -1.0}) {
    CurveBlock source, fitted;
    Sample(source, CurveLinear);
    ASSERT_TRUE(Curve_FitKeys(&source, &fitted, 1, 101, tolerance, false));
    EXPECT_EQ(fitted.count, 101) << tolerance;
  }
}

}  // namespace
