// Curve interpolation: segment data by type and values at any time.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"

namespace {

// Checks the values, slopes, tangents and key parameters that small curves of known shape give.
// Most tests append keys, then call Curve_UpdateTimeRange and Curve_RebuildSegments before asking,
// because the range and the derived tangents come from the whole key list. Evaluation also
// remembers a segment inside the curve, so several tests ask the same time again after a call
// elsewhere and demand the same answer. Tangents and derivatives are measured over one segment,
// not per second, which explains many expected numbers. The later tests push keys to shared times,
// tiny spans and the limits of a double, where results must stay finite.
TEST(CurveEvaluate, ExtrapolationModesAndCycleOffsets) {
  struct Case {
    int before, after;
    bool offsetBefore, offsetAfter;
    double t, expected;
  };
  // The curve runs from 0 to 10 over one second, so a full cycle adds 10. At 3.5 s with offsets,
  // three cycles give 30 and the half cycle 5, hence 35. At -0.25 s the repeated value 7.5 loses
  // one cycle and becomes -2.5. The side that t does not reach is given 2 and no offset in each
  // row.
  const Case cases[] = {
      {2, ExtrapolateRepeat, false, false, 1.25, 2.5},     // the value at 0.25 s
      {2, ExtrapolateOscillate, false, false, 1.25, 7.5},  // the value at 0.75 s
      {2, ExtrapolateHold, false, false, 1.25, 10},
      {2, ExtrapolateFree, false, false, 1.25, 10},
      {2, ExtrapolateRepeat, false, true, 1.25, 12.5},  // 0.25 s plus one cycle
      {2, ExtrapolateRepeat, false, true, 2.0, 20},
      {2, ExtrapolateRepeat, false, true, 3.5, 35},
      {2, ExtrapolateFree, false, true, 1.25, 20},  // the end value stepped by a cycle
      {ExtrapolateRepeat, 2, false, false, -0.25, 7.5},
      {ExtrapolateRepeat, 2, true, false, -0.25, -2.5},
      {ExtrapolateRepeat, 2, true, false, -1.0, -10},
      {ExtrapolateOscillate, 2, false, false, -0.25, 2.5},
      {ExtrapolateOscillate, 2, false, false, -1.25, 7.5},
      {ExtrapolateHold, 2, false, false, -3, 0},
  };
  for (const Case& c : cases) {
    CurveBlock curve;
    FillCurve(&curve, CurveLinear, {{0, 0}, {1, 10}});
    // The second argument picks the side: 1 is before the first key, 2 is after the last. The
    // cycle offset calls use the same numbering.
    Curve_SetExtrapolation(&curve, 1, c.before);
    Curve_SetExtrapolation(&curve, 2, c.after);
    Curve_SetCycleOffset(&curve, 1, c.offsetBefore);
    Curve_SetCycleOffset(&curve, 2, c.offsetAfter);
    EXPECT_NEAR(Curve_Evaluate(&curve, c.t, 0), c.expected, 1e-9)
        << "before " << c.before << " after " << c.after << " t " << c.t;
  }
}

// A curve fresh from Curve_Init has one value and no span to repeat, mirror or offset, so it must
// answer 4 at any time, even with an oscillating side and a cycle offset set.
TEST(CurveEvaluate, AConstantIgnoresItsExtrapolation) {
  CurveBlock curve;
  Curve_Init(&curve, 4, CurveSpline, 0);
  Curve_SetExtrapolation(&curve, 1, ExtrapolateOscillate);
  Curve_SetCycleOffset(&curve, 2, true);
  for (double t : {-10.0, 0.0, 3.3, 1e6}) EXPECT_EQ(Curve_Evaluate(&curve, t, 0), 4);
}

TEST(CurveEvaluate, StepCurveSwitchesHalfAWindowEarly) {
  CurveBlock curve;
  FillCurve(&curve, CurveStep, {{0, 1}, {1, 2}, {2, 3}});
  // Half the 0.2 window is 0.1, so the switch to the key at 1 s happens from 0.9 s on: 0.95
  // already gives 2, while 0.85 still gives 1. With a window of 0, 1.99 keeps the value of the key
  // at 1 s.
  EXPECT_EQ(Curve_Evaluate(&curve, 0.95, 0.2), 2);
  EXPECT_EQ(Curve_Evaluate(&curve, 0.85, 0.2), 1);
  EXPECT_EQ(Curve_Evaluate(&curve, 1.99, 0), 2);
}

TEST(CurveEvaluate, InteriorKeyTimesAnswerTheKeyValue) {
  CurveBlock curve;
  FillCurve(&curve, CurveLinear, {{0, 0}, {1, 5}, {2, 1}});
  // The three earlier times leave the search in the segment before the key, in the one after it,
  // and at the key itself. The answer at 1 s must be exactly 5 in all three cases.
  for (double before : {0.5, 1.5, 1.0}) {
    Curve_Evaluate(&curve, before, 0);  // whatever segment is remembered
    EXPECT_EQ(Curve_Evaluate(&curve, 1, 0), 5);
  }
  // Halfway from 5 down to 1 is 3, so the segment after the key is still interpolated normally.
  EXPECT_EQ(Curve_Evaluate(&curve, 1.5, 0), 3);
}

TEST(CurveEvaluate, HoldKeepsTheKeyValueToTheNextKey) {
  CurveBlock curve;
  FillCurve(&curve, CurveLinear, {{0, 2}, {1, 10}, {2, 0}});
  // The hold bit belongs to the key that starts the segment. Only the stretch from 0 to 1 s is
  // frozen at 2; the next one still runs from 10 to 0 and gives 5 at 1.5 s.
  KeyNumber(curve, 1)->flags |= KeyHoldBit;
  EXPECT_EQ(Curve_Evaluate(&curve, 0.7, 0), 2);
  EXPECT_EQ(Curve_Evaluate(&curve, 1.5, 0), 5);
  // At the next key's own time the answer does not depend on what came before.
  const double atKey = Curve_Evaluate(&curve, 1, 0);
  // Asking inside the held segment first makes it the most recent one, which could otherwise leak
  // its held value into the answer at 1 s.
  Curve_Evaluate(&curve, 0.5, 0);
  EXPECT_EQ(Curve_Evaluate(&curve, 1, 0), atKey);
}

TEST(CurveEvaluate, SlopesAtAKeyDoNotDependOnHistory) {
  CurveBlock curve;
  FillCurve(&curve, CurveHermite, {{0, 0}, {1, 1}, {2, 0}});
  // Arriving with 3 and leaving with -1 gives the key two different slopes, so the answer at 1 s
  // shows which segment was used.
  KeyNumber(curve, 2)->inTangent = 3;
  KeyNumber(curve, 2)->outTangent = -1;  // a corner at 1 s
  // This call and the one at 0.5 s only move the remembered segment, first to the one after the
  // corner and then to the one before it; their results are not needed.
  Curve_DerivativeAt(&curve, 1, 1.5, 0);
  const double fromAfter = Curve_DerivativeAt(&curve, 1, 1.0, 0);
  Curve_DerivativeAt(&curve, 1, 0.5, 0);
  EXPECT_EQ(Curve_DerivativeAt(&curve, 1, 1.0, 0), fromAfter);
  EXPECT_NEAR(fromAfter, -1, 1e-12);  // the segment starting at the key
}

TEST(CurveEvaluate, InsertingOnAHermiteCurveKeepsItsShape) {
  CurveBlock curve;
  Curve_Init(&curve, 0, CurveHermite, 0);
  // Inserting into a constant sets chord tangents, so the tangents 30 and -5 have to be written
  // after this call.
  Curve_InsertKey(&curve, Key_Create(10, 1, CurveHermite));
  Curve_UpdateTimeRange(&curve);
  KeyNumber(curve, 1)->outTangent = 30;
  KeyNumber(curve, 2)->inTangent = -5;
  Curve_RebuildSegments(&curve);
  const double quarter = Curve_Evaluate(&curve, 0.25, 0);
  const double threeQuarters = Curve_Evaluate(&curve, 0.75, 0);
  // The new key's value is read from the curve before the insertion changes it: 0.125 * 30 + 0.5 *
  // 10 + 0.125 * 5 = 9.375. Each half is then a segment of its own, and since tangents count per
  // segment they must be rescaled to the shorter span: 30 becomes 15 at the first key, and the
  // slope 8.75 in the middle becomes 4.375. Without that the values at 0.25 and 0.75 s would move.
  ASSERT_TRUE(Curve_InsertKey(&curve, Key_Create(Curve_Evaluate(&curve, 0.5, 0), 0.5, CurveHermite)));
  Curve_UpdateTimeRange(&curve);
  Curve_RebuildSegments(&curve);
  EXPECT_EQ(curve.count, 3);
  EXPECT_NEAR(Curve_Evaluate(&curve, 0.25, 0), quarter, 1e-9);
  EXPECT_NEAR(Curve_Evaluate(&curve, 0.75, 0), threeQuarters, 1e-9);
}

TEST(CurveEvaluate, InsertingAtTheEndsSetsChordTangents) {
  CurveBlock curve;
  Curve_Init(&curve, 2, CurveHermite, 0);
  Curve_InsertKey(&curve, Key_Create(6, 1, CurveHermite));
  // The chord from 2 to 6 is 4, and both ends take it because a constant has no shape to preserve.
  EXPECT_EQ(KeyNumber(curve, 1)->outTangent, 4);  // the constant's own key too
  EXPECT_EQ(KeyNumber(curve, 2)->inTangent, 4);
  Curve_InsertKey(&curve, Key_Create(1, -1, CurveHermite));
  // The key at -1 s is now number 1 and the former first key is number 2. The new key gets the
  // chord 2 - 1 = 1, while the tangent 4 at the old key stays.
  EXPECT_EQ(KeyNumber(curve, 1)->outTangent, 1);
  EXPECT_EQ(KeyNumber(curve, 2)->inTangent, 4);  // kept: the curve was no constant
}

TEST(CurveEvaluate, HermiteRebuildOfTheCurrentEndKeyOnly) {
  CurveBlock curve;
  FillCurve(&curve, CurveHermite, {{0, 0}, {1, 4}, {2, 10}});
  // Setting all tangents to 1 makes any that the rebuild touches stand out. The 7 on the middle
  // key differs from both the 1 and the end chord of 6, so its source can be recognized.
  for (CurveKey* k = curve.firstKey; k; k = NextKey(k)) k->outTangent = k->inTangent = 1;
  KeyNumber(curve, 2)->inTangent = 7;
  // With this bit a rebuild works only from the selected key, and only if that key is an end of
  // the curve. Key 3 takes the chord 10 - 4 = 6 on both sides, its neighbour copies its in-tangent
  // 7 to its out-tangent, and key 1 keeps its 1.
  curve.flags |= CurveHermiteCurrentOnlyBit;
  Curve_SelectCurrentKey(&curve, 3);
  Curve_RebuildSegments(&curve);
  EXPECT_EQ(KeyNumber(curve, 3)->outTangent, 6);
  EXPECT_EQ(KeyNumber(curve, 3)->inTangent, 6);
  EXPECT_EQ(KeyNumber(curve, 2)->outTangent, 7);  // smooth through its neighbour
  EXPECT_EQ(KeyNumber(curve, 1)->outTangent, 1);
  Curve_SelectCurrentKey(&curve, 2);  // an inner key: nothing changes
  Curve_RebuildSegments(&curve);
  EXPECT_EQ(KeyNumber(curve, 2)->inTangent, 7);
}

TEST(CurveEvaluate, NaturalSplineTangents) {
  CurveBlock curve;
  FillCurve(&curve, CurveSpline, {{0, 0}, {1, 1}, {2, 0}});
  // A natural spline has no curvature at its ends. With unit spans the tangents solve 2a + b = 3,
  // a + 4b + c = 0 and b + 2c = -3, which gives a = 1.5, b = 0 and c = -1.5.
  const double expected[] = {1.5, 0, -1.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(KeyNumber(curve, i + 1)->outTangent, expected[i], 1e-6);
    EXPECT_NEAR(KeyNumber(curve, i + 1)->inTangent, expected[i], 1e-6);
  }
  EXPECT_FLOAT_EQ(KeyNumber(curve, 1)->splineDelta, 1.0f);
  EXPECT_FLOAT_EQ(KeyNumber(curve, 3)->splineDelta, 0.0f);
}

TEST(CurveEvaluate, FlatKeysHoldAndShareTheirNeighboursTangents) {
  CurveBlock curve;
  FillCurve(&curve, CurveSpline, {{0, 0}, {1, 0.00005}, {2, 5}});
  // Marking must come before the rebuild, which uses the flags when it works out tangents. The
  // step of 0.00005 is below the tolerance of 0.0001, so key 2 is marked; the step to 5 is far
  // above it.
  Curve_MarkFlatKeys(&curve, 0.0001);
  Curve_RebuildSegments(&curve);
  EXPECT_TRUE(KeyNumber(curve, 2)->flags & KeyFlatBit);
  EXPECT_FALSE(KeyNumber(curve, 3)->flags & KeyFlatBit);
  // The segment leading to a flat key holds exactly 0 instead of drifting to about 0.000025 at its
  // middle.
  EXPECT_EQ(Curve_Evaluate(&curve, 0.5, 0), 0);
  // The flat key carries the tangents of the distinct key before it.
  EXPECT_EQ(KeyNumber(curve, 2)->outTangent, KeyNumber(curve, 1)->outTangent);
  // The segment that leaves the flat key must still arrive at the value of the last key.
  EXPECT_NEAR(Curve_Evaluate(&curve, 2, 0), 5, 1e-12);
}

TEST(CurveEvaluate, FlatMarkingOfThreeComponents) {
  CurveBlock x, y, z;
  FillCurve(&x, CurveLinear, {{0, 0}, {1, 0.00003}, {2, 1}});
  FillCurve(&y, CurveLinear, {{0, 0}, {1, 0.00003}, {2, 0}});
  FillCurve(&z, CurveBezier, {{0, 0}, {1, 0.00003}, {2, 0}});
  // The second key is 0.00003 from the first in all three components, below the tolerance, so x
  // and y are marked. The third key of x lies almost 1 away and stays unmarked.
  Curve_MarkFlatKeys3(&x, &y, &z, 0.0001);
  EXPECT_TRUE(KeyNumber(x, 2)->flags & KeyFlatBit);
  EXPECT_TRUE(KeyNumber(y, 2)->flags & KeyFlatBit);
  EXPECT_FALSE(KeyNumber(z, 2)->flags & KeyFlatBit);  // Bezier curves keep none
  EXPECT_FALSE(KeyNumber(x, 3)->flags & KeyFlatBit);
}

TEST(CurveEvaluate, TCBTangents) {
  CurveBlock curve;
  FillCurve(&curve, CurveTCB, {{0, 0}, {1, 1}, {2, 2}});
  // With neutral parameters the tangent is the mean of the two neighbouring chords, (1 + 1) / 2 =
  // 1. Tension scales it by one minus its value, so a tension of 1 leaves 0.
  EXPECT_EQ(KeyNumber(curve, 2)->outTangent, 1);
  EXPECT_EQ(KeyNumber(curve, 2)->inTangent, 1);
  KeyNumber(curve, 2)->tension = 1;  // full tension: no slope
  Curve_RebuildSegments(&curve);
  EXPECT_EQ(KeyNumber(curve, 2)->outTangent, 0);
  // The bit sits on the key that ends the segment and makes its approach straight, so a quarter of
  // the way from 1 to 2 gives 1.25 although key 2 now leaves flat.
  KeyNumber(curve, 3)->tangentFlags |= TangentLinearInBit;
  EXPECT_NEAR(Curve_Evaluate(&curve, 1.25, 0), 1.25, 1e-12);
}

TEST(CurveEvaluate, WeightedBezierPassesThroughItsKeys) {
  CurveBlock curve;
  FillCurve(&curve, CurveWeightedBezier, {{0, 1}, {1, 4}});
  CurveKey* k0 = KeyNumber(curve, 1);
  CurveKey* k1 = KeyNumber(curve, 2);
  // The last argument of Curve_EvaluateSegment is the fraction of the segment, from 0 to 1. At
  // either end the key value must come out unchanged, whatever the weights and tangents are.
  k0->outWeight = k1->inWeight = 2;
  k0->outTangent = 9;
  k1->inTangent = -3;
  EXPECT_NEAR(Curve_EvaluateSegment(&curve, k0, k1, 0), 1, 1e-12);
  EXPECT_NEAR(Curve_EvaluateSegment(&curve, k0, k1, 1), 4, 1e-12);
  k0->outWeight = -1;
  k1->inWeight = -1;  // a basis the weights cancel: no division by zero
  EXPECT_TRUE(std::isfinite(Curve_EvaluateSegment(&curve, k0, k1, 0.5)));
}

TEST(CurveEvaluate, BezierAnglesFollowTheChordUnlessSetByHand) {
  CurveBlock curve;
  FillCurve(&curve, CurveBezier, {{0, 0}, {1, 1}, {3, 5}});
  CurveKey* mid = KeyNumber(curve, 2);
  // The angle follows the slope from the previous key to the next, (5 - 0) / (3 - 0) = 5/3, and is
  // kept in degrees. Each tangent is that slope times the length of its own segment, 1 s before
  // the key and 2 s after it.
  EXPECT_NEAR(mid->inAngle, std::atan(5.0 / 3) * DegreesPerRadian, 1e-9);
  EXPECT_NEAR(mid->inTangent, 1 * 5.0 / 3, 1e-6);
  EXPECT_NEAR(mid->outTangent, 2 * 5.0 / 3, 1e-6);
  // The by-hand bit keeps the rebuild from replacing the angle written here, so an angle of 0
  // gives a tangent of 0. The out side ignores the angle and takes the value step to the next key,
  // 5 - 1 = 4.
  mid->tangentFlags = TangentByHandBit | TangentStraightOutBit;
  mid->inAngle = 0;
  Curve_RebuildSegments(&curve);
  EXPECT_EQ(mid->inTangent, 0);
  EXPECT_EQ(mid->outTangent, 4);  // points straight at the next key
}

TEST(CurveEvaluate, SegmentDerivatives) {
  CurveBlock curve;
  FillCurve(&curve, CurveHermite, {{0, 0}, {2, 10}});
  // Tangents equal to the chord of 10 turn the Hermite segment into a straight line: its first
  // derivative is constant and its second is 0.
  KeyNumber(curve, 1)->outTangent = 10;
  KeyNumber(curve, 2)->inTangent = 10;
  // The slope is 10 and not 5 because it counts the change over the whole two-second segment. At 5
  // s, beyond the last key, the end slope still applies.
  for (double t : {0.0, 0.4, 1.0, 2.0, 5.0}) {
    EXPECT_NEAR(Curve_DerivativeAt(&curve, 1, t, 0), 10, 1e-9) << t;
    EXPECT_NEAR(Curve_DerivativeAt(&curve, 2, t, 0), 0, 1e-9) << t;
  }
  // Order 0 is the value itself, here half of 10.
  EXPECT_NEAR(Curve_DerivativeAt(&curve, 0, 1.0, 0), 5, 1e-9);
  KeyNumber(curve, 2)->inTangent = 0;  // eases into the last key
  EXPECT_NEAR(Curve_DerivativeAt(&curve, 1, 2.0, 0), 0, 1e-9);
  CurveBlock linear;
  FillCurve(&linear, CurveLinear, {{0, 1}, {1, 4}});
  // Segment_Derivative takes the fraction 0.3, not a time. On a linear segment the first
  // derivative is the value step 4 - 1 = 3 at any fraction, and the second is 0.
  EXPECT_EQ(Segment_Derivative(&linear, linear.firstKey, NextKey(linear.firstKey), 1, 0.3), 3);
  EXPECT_EQ(Segment_Derivative(&linear, linear.firstKey, NextKey(linear.firstKey), 2, 0.3), 0);
}

TEST(CurveEvaluate, ValueAtFrameTakesFrameTableEntriesFirst) {
  // Frame times depend on the global project settings, which another test may have changed.
  Time_ResetDefaults();
  CurveBlock curve;
  FillCurve(&curve, CurveLinear, {{0, 0}, {1, 30}});  // one per frame at 30 fps
  Curve_FrameTablePut(&curve, 5, 100);
  const double t5 = Time_FrameToTime(5);
  // Frame 5 has a table entry of 100 and frame 6 gets 5 from the curve, so halfway between them
  // lies 52.5. On the next line the entry belongs to the following frame, so the blend runs from 3
  // to 100.
  EXPECT_NEAR(Curve_ValueAtFrame(&curve, 5, t5, t5, 0.5), 100 + (5 - 100) * 0.5, 1e-9);
  EXPECT_NEAR(Curve_ValueAtFrame(&curve, 4, Time_FrameToTime(4), 0, 0.5), 3 + (100 - 3) * 0.5, 1e-9);
  // Neither frame 9 nor frame 10 has an entry, so the curve is evaluated directly at 0.5 s, giving
  // 15 instead of a blend of the two frames.
  EXPECT_NEAR(Curve_ValueAtFrame(&curve, 9, 0, 0.5, 0.5), 15, 1e-9);
  // Starting at -1 shows that the missing y curve really writes 0 and does not just leave its
  // output alone.
  double x = -1, y = -1, z = -1;
  Curve_Evaluate3(&curve, nullptr, &curve, 9, 0, 0.5, 0, &x, &y, &z);
  EXPECT_NEAR(x, 15, 1e-9);
  EXPECT_EQ(y, 0);
  EXPECT_NEAR(z, 15, 1e-9);
}

TEST(CurveEvaluate, KeyParametersInForce) {
  CurveBlock curve;
  FillCurve(&curve, CurveTCB, {{0, 0}, {1, 1}, {2, 0}});
  KeyNumber(curve, 2)->bias = 0.5f;
  // Index 3 reads the bias. A key's parameter applies from its own time until the next key, so 0.5
  // s reads key 1, both 1 s and 1.5 s read key 2, and 9 s reads the last key.
  EXPECT_EQ(Curve_TCBAt(&curve, 3, 0.5), 0);
  EXPECT_EQ(Curve_TCBAt(&curve, 3, 1.0), 0.5f);
  EXPECT_EQ(Curve_TCBAt(&curve, 3, 1.5), 0.5f);
  EXPECT_EQ(Curve_TCBAt(&curve, 3, 9), 0);
  CurveBlock bezier;
  FillCurve(&bezier, CurveBezier, {{0, 0}, {1, 1}, {2, 0}});
  KeyNumber(bezier, 2)->outAngle = 12;
  EXPECT_EQ(Curve_AngleAt(&bezier, AngleOut, 1.5), 12);
  // A curve block without any keys added answers 0 for the angle.
  CurveBlock constant;
  EXPECT_EQ(Curve_AngleAt(&constant, AngleOut, 1.5), 0);
}

// Every type, also with keys that share a time, must give finite values and
// slopes everywhere: at, between and beyond its keys, in every extrapolation.
TEST(CurveEvaluate, EveryTypeStaysFiniteWithSharedKeyTimes) {
  const int types[] = {CurveLinear, CurveSpline, CurveTCB, CurveStep, CurveHermite,
                       CurveBezier, CurveWeightedBezier, CurveSpeed};
  const std::vector<std::vector<std::pair<double, double>>> keySets = {
      {{0, 0}, {1, 5}, {1, 8}, {2, 3}, {2, 3}, {2, -4}, {3, 1}},
      {{1, 2}, {1, 7}},                  // every key at one time
      {{0, 1}, {0, 1}, {0, 6}, {4, 2}},  // three keys at the start
      {{0, 0}, {1, 2}, {1, 4}, {1, 2}, {2, 0}},  // a key whose neighbours coincide
      // Keys apart by less than single precision holds, or so little that
      // whole cycles beyond them outnumber it.
      {{0, 0}, {1e-50, 0}},
      {{0, 0}, {1e-39, 0}},
  };
  for (int type : types) {
    for (const auto& keys : keySets) {
      for (int mode : {ExtrapolateRepeat, ExtrapolateOscillate, ExtrapolateHold, ExtrapolateFree}) {
        // The curve is built anew for each mode, because the end of this loop body adds a key to
        // it and changes its type.
        CurveBlock curve;
        Curve_InitType(&curve, type);
        for (auto [t, v] : keys) Curve_AppendKey(&curve, Key_Create(v, t, type));
        Curve_UpdateTimeRange(&curve);
        Curve_RebuildSegments(&curve);
        Curve_SetExtrapolation(&curve, 1, mode);
        Curve_SetExtrapolation(&curve, 2, mode);
        Curve_SetCycleOffset(&curve, 1, true);
        Curve_SetCycleOffset(&curve, 2, true);
        // The stride of 0.125 is exact in binary, so the sweep hits the key times 0, 1, 2 and 3
        // exactly, where segments of zero length could lead to a division by zero.
        for (double t = -3; t <= 6; t += 0.125) {
          for (int order = 0; order <= 2; ++order) {
            double v = Curve_DerivativeAt(&curve, order, t, 0.1);
            ASSERT_TRUE(std::isfinite(v)) << "type " << type << " mode " << mode << " t " << t << " order " << order;
          }
          ASSERT_TRUE(std::isfinite(Curve_SpeedValueAt(&curve, 1, t)));
        }
        for (CurveKey* k = curve.firstKey; k; k = NextKey(k)) {
          ASSERT_TRUE(std::isfinite(k->outTangent) && std::isfinite(k->inTangent) && std::isfinite(k->outAngle) &&
                      std::isfinite(k->inAngle))
              << "type " << type;
          ASSERT_TRUE(std::isfinite(k->speed));
        }
        // Inserting between keys of one time and turning into Bezier curves.
        CurveKey* extra = Key_Create(9, keys.front().first, type);
        Curve_InsertKey(&curve, extra);
        Curve_SetType(&curve, CurveBezier);
        Curve_RebuildSegments(&curve);
        for (CurveKey* k = curve.firstKey; k; k = NextKey(k))
          ASSERT_TRUE(std::isfinite(k->outAngle) && std::isfinite(k->outTangent) && std::isfinite(k->inTangent));
      }
    }
  }
}

// Key values near the double's range: their differences pass it, yet every
// value, tangent and derivative stays finite, the keys are met at their
// times, and linear and step curves keep the shape they have at ordinary
// sizes.
TEST(CurveEvaluate, KeysNearTheDoublesRangeGiveFiniteValuesAndKeepTheirShape) {
  const int types[] = {CurveLinear, CurveSpline, CurveTCB, CurveStep, CurveHermite, CurveBezier, CurveWeightedBezier};
  // The step from 1e308 to -1e308 is -2e308, beyond the largest double of about 1.8e308, so a
  // plain difference of two keys would already be infinite.
  const std::vector<std::vector<std::pair<double, double>>> keySets = {
      {{0, 1e308}, {1, -1e308}},
      {{0, -1e308}, {1, 1e308}, {2, -1e308}},
      {{0, -DBL_MAX}, {1, DBL_MAX}},
      {{0, DBL_MAX}, {1, DBL_MAX}, {2, 0}},
      {{0, 0}, {1, 1e308}, {2, 0}, {3, -DBL_MAX}},
  };
  for (int type : types) {
    for (const auto& keys : keySets) {
      for (bool offsets : {false, true}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " first " << keys.front().second << " offsets " << offsets);
        CurveBlock curve, ordinary;
        Curve_InitType(&curve, type);
        Curve_InitType(&ordinary, type);
        for (auto [t, v] : keys) {
          Curve_AppendKey(&curve, Key_Create(v, t, type));
          // Scaling by a power of two changes only the exponent, so the second curve has the same
          // shape at ordinary sizes: 1e308 becomes about 9.3e6. Scaling its results back by 2^1000
          // gives the values to expect.
          Curve_AppendKey(&ordinary, Key_Create(std::ldexp(v, -1000), t, type));
        }
        for (CurveBlock* c : {&curve, &ordinary}) {
          Curve_UpdateTimeRange(c);
          Curve_RebuildSegments(c);
          Curve_SetExtrapolation(c, 2, ExtrapolateRepeat);
          Curve_SetCycleOffset(c, 2, offsets);
        }
        for (const CurveKey* k = curve.firstKey; k; k = NextKey(k))
          ASSERT_TRUE(std::isfinite(k->outTangent) && std::isfinite(k->inTangent) && std::isfinite(k->splineDelta))
              << "key at " << k->time;
        // The sweep runs well past the last key, at most 3 s, so with offsets on, several cycles
        // of huge steps pile up and must still give finite results.
        for (double t = -1; t <= 8; t += 0.125) {
          for (int order = 0; order <= 2; ++order)
            ASSERT_TRUE(std::isfinite(Curve_DerivativeAt(&curve, order, t, 0.1))) << "t " << t << " order " << order;
          const double v = Curve_Evaluate(&curve, t, 0.1);
          // The comparison stops at the last key because offset cycles beyond it may leave the
          // range of a double, where the scaled curve would no longer match.
          if (t <= curve.endTime && (type == CurveLinear || type == CurveStep)) {
            EXPECT_DOUBLE_EQ(v, std::ldexp(Curve_Evaluate(&ordinary, t, 0.1), 1000)) << "t " << t;
          }
        }
        // A step curve meets a key within its window.
        for (auto [t, v] : keys) EXPECT_DOUBLE_EQ(Curve_Evaluate(&curve, t, 0.1), v) << "key at " << t;
      }
    }
  }
}

// A key inserted between keys near the range splits their segment into
// finite tangents.
TEST(CurveEvaluate, AKeyInsertedBetweenKeysNearTheRangeTakesFiniteTangents) {
  for (int type : {CurveHermite, CurveBezier}) {
    CurveBlock curve;
    FillCurve(&curve, type, {{0, -DBL_MAX}, {2, DBL_MAX}});
    // The largest tangents together with the largest value step make the insertion work at the
    // limit in each term it adds up.
    for (CurveKey* k = curve.firstKey; k; k = NextKey(k)) k->outTangent = k->inTangent = DBL_MAX;
    CurveKey* middle = Key_Create(0, 1, type);
    Curve_InsertKey(&curve, middle);
    Curve_InsertionTangents(type, 2, curve.firstKey, middle, NextKey(middle));
    for (const CurveKey* k = curve.firstKey; k; k = NextKey(k))
      EXPECT_TRUE(std::isfinite(k->outTangent) && std::isfinite(k->inTangent)) << "type " << type << " key " << k->time;
    for (double t = 0; t <= 2; t += 0.25) EXPECT_TRUE(std::isfinite(Curve_Evaluate(&curve, t, 0))) << t;
  }
}

TEST(CurveEvaluate, AZeroLengthSegmentAnswersItsFirstKeyFlat) {
  CurveBlock curve;
  FillCurve(&curve, CurveHermite, {{0, 0}, {1, 5}, {1, 8}, {2, 8}});
  CurveKey* k1 = KeyNumber(curve, 2);
  // Keys 2 and 3 share 1 s, so the segment starting at key 2 has no length and a fraction of it
  // would be 0 / 0. The slope there must be 0 and the value that of the first of the two keys, 5.
  curve.segmentKey = k1;  // as if remembered from an earlier call
  EXPECT_EQ(Curve_DerivativeAt(&curve, 1, 1.0, 0), 0);
  EXPECT_EQ(Curve_Evaluate(&curve, 1.0, 0), 5);
}

TEST(CurveEvaluate, ValuesDoNotDependOnTheOrderTimesAreAskedIn) {
  // The segment a time falls in, found by a walk from the head: (t0, t1] for
  // values, [t0, t1) for slopes.  The remembered segment and the search from
  // it must give the same, whatever was asked before.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  CurveBlock curve;
  Curve_InitType(&curve, CurveHermite);
  double t = 0;
  for (int i = 0; i < 60; ++i) {
    Curve_AppendKey(&curve, Key_Create(unit(random) * 10, t, CurveHermite));
    // When the time does not advance, the next key gets the same one: indices 4 and 5 share a
    // time, as do 13 and 14, up to 58 and 59 at the very end.
    if (i % 9 != 4) t += 0.1 + unit(random);  // now and then two keys share a time
  }
  Curve_UpdateTimeRange(&curve);
  Curve_RebuildSegments(&curve);
  std::vector<const CurveKey*> keys;
  for (const CurveKey* k = curve.firstKey; k; k = NextKey(k)) keys.push_back(k);
  auto expectedValue = [&](double at) {
    // The walk stops at the first segment whose end is not before the asked time, so a time shared
    // by two keys answers with the first of them.
    size_t i = 1;
    while (i + 1 < keys.size() && at > keys[i]->time) ++i;
    const double span = keys[i]->time - keys[i - 1]->time;
    return Curve_EvaluateSegment(&curve, keys[i - 1], keys[i], span > 0 ? (at - keys[i - 1]->time) / span : 0);
  };
  auto expectedSlope = [&](double at) {
    // This walk also passes keys lying exactly at the asked time, so it steps over segments of
    // zero length and takes the slope of the segment that starts there.
    size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1]->time <= at) ++i;
    const double span = keys[i + 1]->time - keys[i]->time;
    return span > 0 ? Segment_Derivative(&curve, keys[i], keys[i + 1], 1, (at - keys[i]->time) / span) : 0.0;
  };
  // Sweeps forward and back at several strides, scattered times and the
  // keys' own times.
  std::vector<double> times;
  const double end = curve.endTime;
  // Strides from 0.05 s, shorter than the smallest gap of 0.1 s, up to 23 s make the search stay
  // put, move to a neighbour or leap across many keys, in both directions.
  for (double stride : {0.05, 0.7, 1.6, 9.0, 23.0}) {
    for (double at = 0.01; at < end; at += stride) times.push_back(at);
    for (double at = end - 0.01; at > 0; at -= stride) times.push_back(at);
  }
  for (int i = 0; i < 500; ++i) times.push_back(unit(random) * end);
  for (const CurveKey* k : keys) times.push_back(k->time);
  for (size_t i = keys.size(); i-- > 0;) times.push_back(keys[i]->time);
  for (double at : times) {
    // At and beyond the ends the extrapolation rules apply, which the two reference walks do not
    // model.
    if (at <= curve.startTime || at >= curve.endTime) continue;
    // Exact equality is intended: with the same segment chosen, the same arithmetic must give the
    // same bits.
    ASSERT_EQ(Curve_Evaluate(&curve, at, 0), expectedValue(at)) << at;
    ASSERT_EQ(Curve_DerivativeAt(&curve, 1, at, 0), expectedSlope(at)) << at;
  }
  // An edit drops what the search remembered.
  Curve_DeleteKeys(&curve, 30, 0, 0);
  // Key numbers count from 1, so key 30 is index 29 here. The deleted key's pointer has to leave
  // the list before the reference walk reads it again.
  keys.erase(keys.begin() + 29);
  for (int i = 0; i < 200; ++i) {
    const double at = curve.startTime + unit(random) * (curve.endTime - curve.startTime);
    ASSERT_EQ(Curve_Evaluate(&curve, at, 0), expectedValue(at)) << "after the edit, " << at;
  }
}

}  // namespace
