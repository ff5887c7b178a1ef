// Curve edits and queries: time and value warps, split and join, key lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/tests/curve_fixtures.h"

namespace {

TEST(RangeRemap, Modes) {
  struct Case {
    int mode;
    double x, lo, hi, oldPivot, newPivot, expected;
  };
  // Mode 1 stretches both sides of the pivot with the ends fixed: moving 5 to 8 sends 2.5 to 2.5 *
  // 8 / 5 = 4 and 7.5 to 8 + 2.5 * 2 / 5 = 9. Mode 2 holds the low end: 4 scales to 8, while 12,
  // past the high end, shifts by 5 to 17. Mode 3 holds the high end: 6 becomes 10 - 4 * 10 / 5 =
  // 2, and -2 shifts to -7. An unknown mode returns x.
  const Case cases[] = {
      {1, 5, 0, 10, 5, 8, 8},     {1, 2.5, 0, 10, 5, 8, 4},  {1, 7.5, 0, 10, 5, 8, 9},
      {1, 12, 0, 10, 5, 8, 12},   {1, 0, 0, 10, 0, 8, 0},    // a pivot on the range's end: no warp
      {1, 10, 0, 10, 10, 8, 10},  {1, 3, 0, 10, 5, 11, 3},   // a new pivot outside: no warp
      {2, 4, 0, 10, 5, 10, 8},    {2, 12, 0, 10, 5, 10, 17}, {2, -1, 0, 10, 5, 10, -1},
      {3, 6, 0, 10, 5, 0, 2},     {3, -2, 0, 10, 5, 0, -7},  {7, 3, 0, 10, 5, 8, 3},
  };
  for (const Case& c : cases) {
    double r = RangeRemap(c.mode, c.x, c.lo, c.hi, c.oldPivot, c.newPivot);
    // A pivot on an end of the range makes one side zero wide, so a division by that width would
    // show up here as an infinity or NaN.
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_DOUBLE_EQ(r, c.expected) << "mode " << c.mode << " x " << c.x;
  }
}

TEST(CurveEdits, OffsetTimesBySelector) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  Curve_OffsetTimes(&c, 2, 5);  // a key number moves nothing
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 2}));
  // The false start shows which path is taken: -6 is -7 plus 1, whereas re-reading the keys would
  // give 1.
  c.startTime = -7;  // KeyAll moves the range ends without re-reading the keys
  Curve_OffsetTimes(&c, KeyAll, 1);
  EXPECT_EQ(Times(c), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(c.startTime, -6);
  KeyNumber(c, 3)->flags |= KeySelectedBit;
  // Moving a selection can change which times are outermost, so here the range is read from the
  // keys again. That also replaces the false -6 with 1.
  Curve_OffsetTimes(&c, KeySelected, 2);
  EXPECT_EQ(Times(c), (std::vector<double>{1, 2, 5}));
  EXPECT_EQ(c.startTime, 1);
  EXPECT_EQ(c.endTime, 5);

  CurveBlock constant;
  Curve_OffsetTimes(&constant, KeySelected, 3);  // not selected: stays
  EXPECT_EQ(constant.startTime, 0);
  // A constant has no key flags, so the curve's own selected bit decides whether it moves, and
  // both ends of its range move together.
  constant.flags |= CurveSelectedBit;
  Curve_OffsetTimes(&constant, KeySelected, 3);
  EXPECT_EQ(constant.startTime, 3);
  EXPECT_EQ(constant.endTime, 3);
}

TEST(CurveEdits, NegativeScaleReversesTheKeys) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {4, 2}});
  // Scaling by -1 about time 2 sends 0, 1, 4 to 4, 3, 0. The list has to be reversed to stay in
  // time order, including its backward links, which the PreviousKey check covers.
  Curve_ScaleTimes(&c, 2, -1);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 3, 4}));
  EXPECT_EQ(Values(c), (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(c.startTime, 0);
  EXPECT_EQ(c.endTime, 4);
  EXPECT_EQ(PreviousKey(KeyNumber(c, 2)), c.firstKey);
  Curve_ScaleTimes(&c, 0, 2);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 6, 8}));
}

TEST(CurveEdits, RemapTimesOfMarkedKeys) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {2.5, 1}, {7.5, 2}, {10, 3}});
  for (int n : {2, 3}) KeyNumber(c, n)->flags |= KeyMarkedBit;
  // Keys 2 and 3 warp as in mode 1 of RangeRemap, 2.5 to 4 and 7.5 to 9. The unmarked end keys
  // stay put.
  Curve_RemapTimes(&c, KeyMarked, 1, 0, 10, 5, 8);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 4, 9, 10}));
}

TEST(CurveEdits, ReverseTimeMirrorsKeysAndTangents) {
  CurveBlock c;
  FillCurve(&c, CurveBezier, {{0, 0}, {1, 5}, {4, 2}});
  // Reversal swaps the two sides of a key, so a straight outgoing tangent on the first key must
  // turn up as a straight incoming one on the last.
  KeyNumber(c, 1)->tangentFlags |= TangentStraightOutBit | TangentByHandBit;
  const double before = Curve_Evaluate(&c, 1.5, 0);
  Curve_ReverseTime(&c);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 3, 4}));
  EXPECT_EQ(Values(c), (std::vector<double>{2, 5, 0}));
  EXPECT_TRUE(KeyNumber(c, 3)->tangentFlags & TangentStraightInBit);
  EXPECT_FALSE(KeyNumber(c, 3)->tangentFlags & TangentStraightOutBit);
  // The span is 0 to 4, so time t maps to 4 - t and the value once at 1.5 is now found at 2.5.
  // This fails if the tangents are not mirrored along with the keys.
  EXPECT_NEAR(Curve_Evaluate(&c, 4 - 1.5, 0), before, 1e-9);
}

TEST(CurveEdits, SeparateEqualTimes) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {1, 3}, {2, 2}});
  Curve_SeparateEqualTimes(&c);
  // The earlier key of the pair gives way, moving back by 0.00001, so the later one keeps its
  // exact time.
  EXPECT_NEAR(KeyNumber(c, 2)->time, 0.99999, 1e-12);
  EXPECT_FALSE(Curve_HasDuplicateTimes(&c));
}

TEST(CurveEdits, ValueEdits) {
  CurveBlock c;
  FillCurve(&c, CurveHermite, {{0, 2}, {1, 7}});
  KeyNumber(c, 1)->outTangent = 4;
  Curve_FrameTablePut(&c, 3, 1);
  // Each value becomes 0 + 10 - v, so 2 turns into 8 and 7 into 3, and the tangent changes sign
  // with the slope. The frame table is left alone: its entry is still 1 before the offset below.
  Curve_MirrorValues(&c, 0, 10);
  EXPECT_EQ(Values(c), (std::vector<double>{8, 3}));
  EXPECT_EQ(KeyNumber(c, 1)->outTangent, -4);
  // The true argument carries the edit into the frame table as well, taking its entry from 1 to 2.
  // The scale below passes false and leaves that entry at 2.
  Curve_OffsetValues(&c, 1, true);
  EXPECT_EQ(Values(c), (std::vector<double>{9, 4}));
  double v;
  Curve_FrameTableGet(&c, 3, &v);
  EXPECT_EQ(v, 2);
  // Scaling by 2 about 4 takes 9 to 4 + 5 * 2 = 14 and leaves 4 where it is.
  Curve_ScaleValues(&c, false, 4, 2);
  EXPECT_EQ(Values(c), (std::vector<double>{14, 4}));
  Curve_FrameTableGet(&c, 3, &v);
  EXPECT_EQ(v, 2);
  Curve_FlipValues(&c);
  EXPECT_EQ(Values(c), (std::vector<double>{4, 14}));
  Curve_SelectCurrentKey(&c, 2);
  // Mode 2 holds the low end 0 and moves pivot 10 to 5, which halves values inside the range: the
  // current key goes from 14 to 7 and the other key is not touched.
  Curve_RemapValues(&c, false, KeyCurrent, 2, 0, 20, 10, 5);
  EXPECT_EQ(Values(c), (std::vector<double>{4, 7}));

  CurveBlock constant;
  Curve_Init(&constant, 3, CurveLinear, 0);
  Curve_OffsetValues(&constant, 2, false);
  // The constant is 3 + 2 = 5 by now, and mirroring gives 0 + 1 - 5 = -4.
  Curve_MirrorValues(&constant, 0, 1);
  EXPECT_EQ(constant.constant, -4);
}

TEST(CurveEdits, SplitAtAnExistingKeyMakesNoNewKey) {
  CurveBlock c, tail;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 5}, {2, 1}, {3, 4}});
  // The tail is given a frame entry beforehand to show that the split discards what the target
  // held.
  Curve_FrameTablePut(&tail, 2, 1);
  Curve_SplitAt(&c, &tail, 1);
  // Both halves end up with a key at time 1 and value 5, so each still reaches the split point on
  // its own.
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1}));
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.endTime, 1);
  EXPECT_EQ(Times(tail), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(tail), (std::vector<double>{5, 1, 4}));
  EXPECT_EQ(tail.count, 3);
  EXPECT_FALSE(Curve_HasFrameTable(&tail));
}

TEST(CurveEdits, SplitBetweenKeysKeepsTheShape) {
  CurveBlock c, tail;
  FillCurve(&c, CurveLinear, {{0, 0}, {2, 10}});
  Curve_SplitAt(&c, &tail, 0.5);
  // The new key takes the curve's value at the split, 10 * 0.5 / 2 = 2.5, and it appears on both
  // sides.
  EXPECT_EQ(Values(c), (std::vector<double>{0, 2.5}));
  EXPECT_EQ(Values(tail), (std::vector<double>{2.5, 10}));
  // Split at the first key: what is left of the curve is a constant.
  CurveBlock d;
  FillCurve(&d, CurveLinear, {{0, 3}, {2, 10}});
  // The tail may be null when just the front part is wanted. A front part of one key is stored as
  // a constant without a key list.
  Curve_SplitAt(&d, nullptr, 0);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.firstKey, nullptr);
  EXPECT_EQ(d.constant, 3);
}

TEST(CurveEdits, AppendingACurveThatMeetsDropsTheDuplicateKey) {
  CurveBlock a, b;
  FillCurve(&a, CurveBezier, {{0, 0}, {1, 5}});
  FillCurve(&b, CurveBezier, {{0, 5.00001}, {1, 2}});
  // The second curve is moved to start at time 1, where 5.00001 is close enough to 5 to count as
  // the same key. One of the two is dropped, leaving three.
  Curve_AppendCurve(&a, &b, 1);
  EXPECT_EQ(Times(a), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(a.count, 3);

  CurveBlock c, d;
  FillCurve(&c, CurveBezier, {{0, 0}, {1, 5}});
  FillCurve(&d, CurveBezier, {{0, 8}, {1, 2}});
  // Here 5 meets 8, a real jump, so both keys at time 1 are kept. The tangents facing each other
  // across the seam are made straight.
  Curve_AppendCurve(&c, &d, 1);
  EXPECT_EQ(c.count, 4);
  EXPECT_TRUE(KeyNumber(c, 2)->tangentFlags & TangentStraightOutBit);
  EXPECT_TRUE(KeyNumber(c, 3)->tangentFlags & TangentStraightInBit);
  EXPECT_EQ(c.endTime, 2);
}

TEST(CurveQueries, NearestAndSnap) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(Curve_NearestKeyTime(&c, 0.5), 0);  // a tie goes to the earlier key
  EXPECT_EQ(Curve_NearestKeyTime(&c, 1.6), 2);
  // The key at 1 lies within 0.1 of 1.05, so its exact time is returned and it becomes current.
  EXPECT_EQ(Curve_SnapToKey(&c, 1.05, 0.1), 1);
  EXPECT_EQ(c.currentKey, KeyNumber(c, 2));
  // No key lies within the window, so the result is 1.5 + 2 * 0.1 = 1.7 and the current key is
  // cleared. Callers have to expect currentKey to change on a miss too.
  EXPECT_DOUBLE_EQ(Curve_SnapToKey(&c, 1.5, 0.1), 1.7);
  EXPECT_EQ(c.currentKey, nullptr);
  EXPECT_EQ(Curve_SnapToKey(&c, 1.9, 0), 2);  // no window: within the curve's span
  CurveBlock constant;
  // A new constant has no key, and number 0 sets the time of the constant itself.
  Curve_SetKeyTime(&constant, 0, 3);
  EXPECT_EQ(Curve_SnapToKey(&constant, 3.05, 0.1), 3);
  EXPECT_DOUBLE_EQ(Curve_SnapToKey(&constant, 2.8, 0.1), 3.0);
}

TEST(CurveQueries, TakenTimesAndCollisions) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  int index = -1;
  // The second argument is the number of a key to leave out of the search, and 0 leaves out none.
  // The index reported counts from 1.
  EXPECT_TRUE(Curve_TimeTakenAt(&c, 0, 2, &index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(Curve_TimeTaken(&c, 3, 2));  // key 3 itself does not count
  EXPECT_FALSE(Curve_HasDuplicateTimes(&c));
  KeyNumber(c, 1)->flags |= KeySelectedBit;
  // Key 1 would move from 0 to 1, the time of unselected key 2; a move of 0.5 lands between keys.
  EXPECT_TRUE(Curve_MoveWouldCollide(&c, KeySelected, 1));
  EXPECT_FALSE(Curve_MoveWouldCollide(&c, KeySelected, 0.5));
  EXPECT_FALSE(Curve_MoveWouldCollide(&c, KeyCurrent, 1));
  CurveBlock constant;
  EXPECT_TRUE(Curve_TimeTaken(&constant, 0, 0));
}

TEST(CurveQueries, KeysOnFrames) {
  struct Case {
    double time;
    int frame;
  };
  for (const Case& k : {Case{0.05, 3}, Case{-1, 1}, Case{0, 1}, Case{100, 300}}) {
    // Frames count from 1 and are rounded: 0.05 * 30 + 1 = 2.5 becomes 3. Times outside the range
    // are held to 1 and 300, and the zero rate below gives frame 1.
    EXPECT_EQ(Curve_FrameOfTime(k.time, 300, 0, 30), k.frame) << k.time;
  }
  EXPECT_EQ(Curve_FrameOfTime(0.5, 300, 0, 0), 1);

  CurveBlock c;
  FillCurve(&c, CurveTCB, {{0, 0}, {0.05, 1}, {0.5, 2}});
  EXPECT_EQ(Curve_KeyAtFrame(&c, 0, 3, 300, 0, 30), 2);
  EXPECT_EQ(Curve_KeyAtFrame(&c, 0, 4, 300, 0, 30), 0);
  EXPECT_EQ(Curve_KeyAtFrame(&c, 9, 3, 300, 0, 30), 0);

  FrameEntry cell{0, 3, 0.25};
  // Column 3 writes the tension alone; continuity is checked to stay 0. Column 1, used next,
  // writes the value.
  Curve_EditAtFrame(&c, cell, 3, 300, 0, 30);
  EXPECT_EQ(KeyNumber(c, 2)->continuity, 0.0f);
  EXPECT_EQ(KeyNumber(c, 2)->tension, 0.25f);
  cell.value = 9;
  Curve_EditAtFrame(&c, cell, 1, 300, 0, 30);
  EXPECT_EQ(KeyNumber(c, 2)->value, 9);
  Curve_EditAtFrame(&c, cell, 6, 300, 0, 30);  // a speed edit on a value curve: nothing
  EXPECT_FALSE(KeyNumber(c, 2)->flags & KeySpeedSetBit);

  FrameEntry out;
  Curve_RebuildSegments(&c);
  Curve_FrameCell(&c, 3, 300, 0.05, 0, 30, &out);
  EXPECT_EQ(out.frame, 3);
  EXPECT_EQ(out.flags, 1u);
  EXPECT_EQ(out.value, 9);
  // Frame 5 starts at 4 / 30 and has no key, so its flags are 0, where frame 3 above has 1.
  Curve_FrameCell(&c, 5, 300, 4.0 / 30, 0, 30, &out);
  EXPECT_EQ(out.flags, 0u);

  CurveBlock constant;
  Curve_EditAtFrame(&constant, cell, 1, 300, 0, 30);
  EXPECT_EQ(constant.constant, 9);
  EXPECT_EQ(Curve_KeyAtFrame(&constant, 0, 1, 300, 0, 30), 1);
  EXPECT_EQ(Curve_KeyAtFrame(&constant, 1, 1, 300, 0, 30), 0);
}

// Many keys, one a frame, and at the range's end a key at its very time
// (which rounds to the frame after the last) and one past it (the last
// frame): each frame's key, counted from key `from` on, is the first whose
// frame it is.
TEST(CurveQueries, TheKeyOfAFrameAmongManyAndAtTheRangesEnd) {
  constexpr std::int32_t kLast = 10;
  constexpr double kRate = 10;
  std::vector<double> times;
  for (int f = 0; f <= kLast; ++f) times.push_back(f / kRate);
  times.push_back(1.05);
  CurveBlock c;
  for (double t : times) Curve_AppendKey(&c, Key_Create(t, t, CurveLinear));
  for (int from : {0, 1, 3, 12, 13}) {
    for (std::int32_t frame = 0; frame <= kLast + 2; ++frame) {
      int expected = 0;
      const std::size_t start = from > 0 ? std::size_t(from - 1) : 0;
      for (std::size_t i = start; i < times.size() && !expected; ++i)
        if (Curve_FrameOfTime(times[i], kLast, 0, kRate) == frame) expected = int(i - start) + 1;
      // The result counts from key `from`, yet a count smaller than `from` is reported as 0. With
      // `from` 3, frame 5 is the third key counted and gives 3, while frame 4 is the second and
      // gives 0.
      if (expected < from) expected = 0;
      EXPECT_EQ(Curve_KeyAtFrame(&c, from, frame, kLast, 0, kRate), expected) << "from " << from << " frame " << frame;
    }
  }
  EXPECT_EQ(Curve_FrameOfTime(1.0, kLast, 0, kRate), kLast + 1) << "the band this case is about";
  // The keys at 0.9 and 1.05 both fall on frame 10, and the earlier one, key 10, is returned. Key
  // 11, at exactly 1.0, belongs to frame 11, so a search that stops at the last frame would miss
  // it.
  EXPECT_EQ(Curve_KeyAtFrame(&c, 0, kLast, kLast, 0, kRate), 10);
  EXPECT_EQ(Curve_KeyAtFrame(&c, 0, kLast + 1, kLast, 0, kRate), 11);
}

}  // namespace
