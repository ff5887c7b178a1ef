// The curve view's range edits (copy, delete, paste of a time selection),
// its whole-curve edits and bake and reduce, on plain curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/channels/fcurve_edit.h"

namespace {

using Keys = std::vector<std::pair<double, double>>;

// Appends the keys in the order given, so the tests list them by rising time. The time range and
// the segments are brought up to date once, after the last key.
void Fill(CurveBlock* c, const Keys& keys, int type = CurveLinear) {
  Curve_InitType(c, type);
  // The pairs hold time then value, while Key_Create takes the value first.
  for (auto [t, v] : keys) Curve_AppendKey(c, Key_Create(v, t, type));
  Curve_UpdateTimeRange(c);
  Curve_RebuildSegments(c);
}

// Walks the key list from its head. A constant curve has no key nodes and gives an empty result,
// so its value has to be checked separately.
Keys KeysOf(const CurveBlock& c) {
  Keys out;
  for (CurveKey* k = c.firstKey; k; k = NextKey(k)) out.emplace_back(k->time, k->value);
  return out;
}

// Keys that share a time are pulled apart by a hair: times compare within it.
constexpr double kHair = 1e-4;

void ExpectKeys(const CurveBlock& c, const Keys& want, const char* what) {
  const Keys got = KeysOf(c);
  // A wrong count leaves only this helper, before the loop can index past the end of the shorter
  // list; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, kHair) << what << ", key " << i + 1 << "'s time";
    EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << what << ", key " << i + 1 << "'s value";
  }
}

// A curve with keys at 0 and 3 on the line v = t.
void Ramp(CurveBlock* c) { Fill(c, {{0, 0}, {3, 3}}); }

// On the ramp a boundary key's value equals its time, which makes a misplaced cut show.
// Normalising moves the times back by the selection's start and leaves the values: 1 to 2 becomes
// 0 to 1, still with values 1 and 2.
TEST(FCurveCopy, TheSelectionIsCutFromTheKeysWithBoundaryKeysOnTheCurve) {
  struct Case {
    const char* what;
    double from, to;
    bool normalise;
    Keys clip;
  };
  const Case cases[] = {
      {"inside the keys", 1, 2, false, {{1, 1}, {2, 2}}},
      {"inside, normalised", 1, 2, true, {{0, 1}, {1, 2}}},
      {"from the first key", 0, 2, false, {{0, 0}, {2, 2}}},
      {"over the last key, held after it", 2, 5, false, {{2, 2}, {3, 3}, {5, 3}}},
      {"before the keys, held", -2, -1, false, {{-2, 0}, {-1, 0}}},
  };
  for (const Case& c : cases) {
    CurveBlock w, clip;
    Ramp(&w);
    ASSERT_TRUE(FCurve_CopySelection(&w, c.from, c.to, c.normalise, &clip)) << c.what;
    ExpectKeys(clip, c.clip, c.what);
    // The source is passed by a pointer that allows changes, so the boundary keys must turn up in
    // the clip and not in the source.
    ExpectKeys(w, {{0, 0}, {3, 3}}, "the source");
  }
}

TEST(FCurveCopy, AnEmptyOrBackwardSelectionCopiesNothingAndAConstantGivesTwoKeys) {
  CurveBlock w, clip;
  Ramp(&w);
  EXPECT_FALSE(FCurve_CopySelection(&w, 2, 2, false, &clip));
  EXPECT_FALSE(FCurve_CopySelection(&w, 2, 1, false, &clip));
  // A refused copy must not leave half a clip behind.
  EXPECT_EQ(clip.firstKey, nullptr);
  CurveBlock constant;
  // A curve made this way has a value but no keys, so both keys of the clip have to be made at the
  // selection's ends.
  Curve_Init(&constant, 7, CurveLinear, 0);
  ASSERT_TRUE(FCurve_CopySelection(&constant, 1, 4, false, &clip));
  ExpectKeys(clip, {{1, 7}, {4, 7}}, "a constant");
}

// After the keys a repeating curve copies its repetitions; with the cycle
// offset each repetition climbs by the keys' rise.
TEST(FCurveCopy, RepetitionsAfterTheKeysFollowTheExtrapolation) {
  struct Case {
    const char* what;
    bool cycle;
    double at, value;
  };
  // The keys span one unit of time and rise by 1. Time 2.25 is 0.25 into the second repetition
  // after the keys, so it reads 0.25 plainly and 0.25 + 2 = 2.25 with the cycle offset.
  const Case cases[] = {
      {"repeat, first repetition", false, 1.5, 0.5},
      {"repeat, second repetition", false, 2.25, 0.25},
      {"cycle offset, first", true, 1.5, 1.5},
      {"cycle offset, second", true, 2.25, 2.25},
  };
  for (const Case& c : cases) {
    CurveBlock w, clip;
    Fill(&w, {{0, 0}, {1, 1}});
    Curve_SetExtrapolation(&w, 2, ExtrapolateRepeat);
    Curve_SetCycleOffset(&w, 2, c.cycle);
    Curve_RebuildSegments(&w);
    ASSERT_TRUE(FCurve_CopySelection(&w, 1, 2.5, false, &clip)) << c.what;
    EXPECT_NEAR(clip.startTime, 1, kHair) << c.what;
    EXPECT_NEAR(clip.endTime, 2.5, kHair) << c.what;
    // The sampled times lie inside the clip's own range, so the clip itself must hold the
    // repetitions and cannot lean on its own extrapolation.
    EXPECT_NEAR(Curve_Evaluate(&clip, c.at, 0), c.value, kHair) << c.what;
  }
}

TEST(FCurveCopy, RepetitionsWithoutEndAreRefused) {
  CurveBlock w, clip;
  // A span of 0.001 repeated up to time 1e9 would need about 1e12 repetitions, so the copy has to
  // refuse instead of writing them all out.
  Fill(&w, {{0, 0}, {0.001, 1}});
  Curve_SetExtrapolation(&w, 2, ExtrapolateRepeat);
  EXPECT_FALSE(FCurve_CopySelection(&w, 0, 1e9, false, &clip));
  EXPECT_EQ(clip.firstKey, nullptr);
}

TEST(FCurveDelete, TheSelectionGoesWithOrWithoutItsGap) {
  struct Case {
    const char* what;
    Keys source;
    double from, to;
    std::int32_t mode;
    Keys left;
  };
  const Keys three = {{0, 0}, {1, 1}, {3, 3}}, ramp = {{0, 0}, {3, 3}};
  // With the gap closed, the keys after the selection move back by its width. Deleting 1 to 2 from
  // the ramp brings (2, 2) to time 1 and (3, 3) to time 2, which leaves two keys at time 1 with
  // values 1 and 2.
  const Case cases[] = {
      {"from the first key, gap left", three, 0, 2, 2, {{2, 2}, {3, 3}}},
      {"from the first key, gap closed", three, 0, 2, 1, {{0, 2}, {1, 3}}},
      {"inside, gap left", ramp, 1, 2, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"inside, gap closed: the ends meet in a step", ramp, 1, 2, 1, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
      {"over every key", ramp, -1, 4, 1, {}},
      {"outside the keys", ramp, 4, 5, 1, ramp},
  };
  for (const Case& c : cases) {
    CurveBlock w;
    Fill(&w, c.source);
    // A selection that misses all the keys still counts as done; a selection without width,
    // checked last, does not.
    ASSERT_TRUE(FCurve_DeleteSelection(&w, c.from, c.to, c.mode)) << c.what;
    ExpectKeys(w, c.left, c.what);
  }
  CurveBlock w;
  Ramp(&w);
  EXPECT_FALSE(FCurve_DeleteSelection(&w, 2, 2, 1)) << "no width";
}

// An empty selection makes the paste an insertion. The ramp is cut at 1, the clip takes 1 to 2,
// and the tail moves on by the clip's length, so (1, 1) and (3, 3) become (2, 1) and (4, 3): two
// keys from each of the three pieces.
TEST(FCurvePaste, AClipAtATimeInsideTheKeysSplitsTheTarget) {
  CurveBlock t, clip;
  Ramp(&t);
  Fill(&clip, {{0, 10}, {1, 10}});
  ASSERT_TRUE(FCurve_Paste(&t, clip, 1, 1));
  const Keys got = KeysOf(t);
  ASSERT_EQ(got.size(), 6u);
  const double values[] = {0, 1, 10, 10, 1, 3};
  const double times[] = {0, 1, 1, 2, 2, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(got[i].first, times[i], kHair) << "key " << i + 1;
    // The values are compared exactly: only times may shift by a hair where pieces meet.
    EXPECT_EQ(got[i].second, values[i]) << "key " << i + 1;
  }
}

TEST(FCurvePaste, ClipKeysCloserThanTheJoinCollapseAndAClipWithoutSpanIsRefused) {
  CurveBlock t, clip;
  Ramp(&t);
  // The first two clip keys are 0.00005 apart and become one. The first one's value must win:
  // 5.00005 would miss the expected 5 by more than the 1e-6 allowed. The clip is not stretched to
  // the selection's end at 8 either, so its last key lands at 6.
  Fill(&clip, {{0, 5}, {0.00005, 5.00005}, {1, 6}});
  ASSERT_TRUE(FCurve_Paste(&t, clip, 5, 8)) << "the keys end before the selection";
  ExpectKeys(t, {{0, 0}, {3, 3}, {5, 5}, {6, 6}}, "after the paste");

  // A constant has no stretch of time to paste.
  CurveBlock flat;
  Curve_Init(&flat, 1, CurveLinear, 0);
  EXPECT_FALSE(FCurve_Paste(&t, flat, 0, 1));
}

TEST(FCurvePaste, ASelectionInsideTheKeysIsReplacedByTheClip) {
  CurveBlock t, clip;
  Fill(&t, {{0, 0}, {4, 4}});
  Fill(&clip, {{0, 9}, {1, 9}});
  ASSERT_TRUE(FCurve_Paste(&t, clip, 1, 2));
  // The target up to 1, the clip from 1 to 2, the target's tail from 2 on.
  EXPECT_NEAR(Curve_Evaluate(&t, 0.5, 0), 0.5, kHair);
  // Samples are taken between the joins, where two keys share a time and the value would depend on
  // which side is read. The clip is as long as the selection, so the tail stays put and the curve
  // still ends at 4.
  EXPECT_NEAR(Curve_Evaluate(&t, 1.5, 0), 9, kHair);
  EXPECT_NEAR(t.endTime, 4, kHair);
  EXPECT_NEAR(Curve_Evaluate(&t, 3, 0), 3, kHair);
}

// Each edit works on the result of the one before, so a failure early on also upsets the later
// checks.
TEST(FCurveWhole, FitsReverseFlipAndMoveToZero) {
  CurveBlock c;
  Fill(&c, {{1, 2}, {3, 6}});
  ASSERT_TRUE(FCurve_FitTime(&c, 0, 10));
  ExpectKeys(c, {{0, 2}, {10, 6}}, "fit in time");
  ASSERT_TRUE(FCurve_FitValue(&c, -1, 1));
  ExpectKeys(c, {{0, -1}, {10, 1}}, "fit in value");
  ASSERT_TRUE(FCurve_Reverse(&c, nullptr));
  ExpectKeys(c, {{0, 1}, {10, -1}}, "reversed");
  // The values 1 and -1 change sign and then rise by 5, giving 4 and 6.
  const double up = 5;
  ASSERT_TRUE(FCurve_Flip(&c, &up));
  ExpectKeys(c, {{0, 4}, {10, 6}}, "flipped and raised");
  // Moves the keys to 2.5 and 12.5 so that the move to zero has something to undo.
  Curve_OffsetTimes(&c, KeyAll, 2.5);
  ASSERT_TRUE(FCurve_MoveToZero(&c));
  ExpectKeys(c, {{0, 4}, {10, 6}}, "moved to zero");
}

TEST(FCurveWhole, SpansThatAreNotPositiveAndSpeedCurvesChangeNothing) {
  CurveBlock c;
  Fill(&c, {{1, 2}, {3, 6}});
  EXPECT_FALSE(FCurve_FitTime(&c, 4, 4));
  EXPECT_FALSE(FCurve_FitTime(&c, 4, 2));
  EXPECT_FALSE(FCurve_FitValue(&c, 1, 0));
  CurveBlock flat;
  // Equal values leave no range to scale from, however valid the target range is.
  Fill(&flat, {{1, 2}, {3, 2}});
  EXPECT_FALSE(FCurve_FitValue(&flat, 0, 1));
  ExpectKeys(c, {{1, 2}, {3, 6}}, "unchanged");
  CurveBlock speed;
  Fill(&speed, {{1, 2}, {3, 6}});
  // The type is changed after filling, so the keys and segments are those of a linear curve and
  // only the type can cause the refusals.
  speed.type = CurveSpeed;
  EXPECT_FALSE(FCurve_FitTime(&speed, 0, 1));
  EXPECT_FALSE(FCurve_Reverse(&speed, nullptr));
  EXPECT_FALSE(FCurve_Flip(&speed, nullptr));
  EXPECT_FALSE(FCurve_MoveToZero(&speed));
}

// Frame times depend on project time settings that outlive a test, so they are reset on both
// sides: no test here inherits or leaves behind a changed setting.
class FCurveBake : public ::testing::Test {
 protected:
  void SetUp() override { Time_ResetDefaults(); }
  void TearDown() override { Time_ResetDefaults(); }
};

TEST_F(FCurveBake, ALinearRampKeepsOnlyItsEnds) {
  CurveBlock s, t;
  Fill(&s, {{Time_FrameToTime(1), 0}, {Time_FrameToTime(30), 29}});
  int calls = 0;
  // The callback's answer says whether to go on. This one counts its calls and is true each time,
  // so it never cancels.
  ASSERT_TRUE(FCurve_BakeAndReduce(&s, &t, 1, 30, 0.001, [&](std::int32_t) { return ++calls > 0; }));
  ExpectKeys(t, {{Time_FrameToTime(1), 0}, {Time_FrameToTime(30), 29}}, "the ramp");
  // Frames 1 to 30 make 30 baking steps, so a count above 30 shows that the reduction reports
  // progress as well.
  EXPECT_GT(calls, 30) << "a step per frame baked and per key tried";
}

TEST_F(FCurveBake, AKeyTheCurveNeedsStays) {
  CurveBlock s, t;
  // Without the middle key the curve would run flat at 0 and miss the peak by 9, far over the
  // tolerance of 0.001.
  Fill(&s, {{Time_FrameToTime(1), 0}, {Time_FrameToTime(10), 9}, {Time_FrameToTime(20), 0}});
  ASSERT_TRUE(FCurve_BakeAndReduce(&s, &t, 1, 20, 0.001, nullptr));
  ExpectKeys(t, {{Time_FrameToTime(1), 0}, {Time_FrameToTime(10), 9}, {Time_FrameToTime(20), 0}}, "the peak");
}

TEST_F(FCurveBake, AFailureLeavesTheTargetWithoutKeys) {
  struct Case {
    const char* what;
    std::int32_t first, last;
    bool speed, cancel;
  };
  const Case cases[] = {
      {"a speed curve", 1, 10, true, false},
      {"an empty range", 10, 1, false, false},
      {"a range too long", -2147483647, 2147483647, false, false},
      {"a cancel", 1, 10, false, true},
  };
  for (const Case& c : cases) {
    CurveBlock s, t;
    Fill(&s, {{0, 0}, {1, 1}});
    if (c.speed) s.type = CurveSpeed;
    Fill(&t, {{0, 5}, {1, 6}});
    // The target starts with keys and a frame table, so the checks below prove that a failure
    // clears old contents, not just that nothing was added.
    Curve_FrameTableAdd(&t, FrameEntry{0, 3, 1.0});
    // Lets the first steps through and stops once the reported number reaches 5, part of the way
    // into ten frames.
    const FCurveBakeProgress cancel = [](std::int32_t n) { return n < 5; };
    EXPECT_FALSE(FCurve_BakeAndReduce(&s, &t, c.first, c.last, 0.001, c.cancel ? cancel : nullptr)) << c.what;
    EXPECT_EQ(t.firstKey, nullptr) << c.what;
    // Either no table or an empty one will do.
    EXPECT_FALSE(Curve_HasFrameTable(&t) && Curve_FrameTableCount(&t) > 0) << c.what;
  }
}

}  // namespace

namespace {

TEST(FCurveKeyClicks, AKeyIsInsertedByWhatWasHitAndKeysAreDeletedByIt) {
  struct Case {
    const char* what;
    bool insert;
    std::int32_t hit, key;
    double time;
    // Key numbers and positions count from 1, which leaves 0 free to mean that no key was
    // inserted.
    std::int32_t position;  // the insert's answer; for a delete 1 when it deletes
    Keys after;
  };
  // Keys at (0, 0), (1, 4), (3, 0).
  const Case cases[] = {
      {"on the curve: its value there", true, 6, 1, 2, 3, {{0, 0}, {1, 4}, {2, 2}, {3, 0}}},
      {"on a key: that key's value", true, 1, 1, 0.5, 2, {{0, 0}, {0.5, 0}, {1, 4}, {3, 0}}},
      {"beyond the keys: the held value", true, 7, 0, 5, 4, {{0, 0}, {1, 4}, {3, 0}, {5, 0}}},
      {"before the keys", true, 7, 0, -1, 1, {{-1, 0}, {0, 0}, {1, 4}, {3, 0}}},
      {"a handle is no place for a key", true, 2, 2, 2, 0, {{0, 0}, {1, 4}, {3, 0}}},
      {"a key that is not there", true, 1, 9, 2, 0, {{0, 0}, {1, 4}, {3, 0}}},
      {"a time that is not a number", true, 6, 1, std::nan(""), 0, {{0, 0}, {1, 4}, {3, 0}}},
      {"a key", false, 1, 2, 0, 1, {{0, 0}, {3, 0}}},
      {"its in-handle", false, 3, 3, 0, 1, {{0, 0}, {1, 4}}},
      {"a segment: both of its keys", false, 6, 2, 0, 1, {{0, 0}}},
      {"beyond the keys: nothing", false, 7, 3, 0, 0, {{0, 0}, {1, 4}, {3, 0}}},
      {"the last key starts no segment", false, 6, 3, 0, 0, {{0, 0}, {1, 4}, {3, 0}}},
  };
  for (const Case& c : cases) {
    CurveBlock curve;
    Fill(&curve, {{0, 0}, {1, 4}, {3, 0}});
    if (c.insert) {
      EXPECT_EQ(FCurve_InsertKeyAt(&curve, c.hit, c.key, c.time), c.position) << c.what;
    } else {
      EXPECT_EQ(FCurve_DeleteKey(&curve, c.hit, c.key), c.position == 1) << c.what;
    }
    // When one key would be left, the curve turns into a constant: no key nodes, a count of 1, and
    // the last key's value and time kept in the curve itself. ExpectKeys would find no keys there.
    if (c.after.size() == 1) {
      EXPECT_EQ(curve.firstKey, nullptr) << c.what;
      EXPECT_EQ(curve.count, 1) << c.what;
      EXPECT_DOUBLE_EQ(curve.constant, c.after[0].second) << c.what;
      EXPECT_DOUBLE_EQ(curve.startTime, c.after[0].first) << c.what;
    } else {
      ExpectKeys(curve, c.after, c.what);
      // The stored range must follow the keys: an insert at -1 moves the start there, and deleting
      // the key at 3 pulls the end back to 1.
      EXPECT_DOUBLE_EQ(curve.startTime, c.after.front().first) << c.what;
      EXPECT_DOUBLE_EQ(curve.endTime, c.after.back().first) << c.what;
    }
  }
}

TEST(FCurveKeyClicks, AKeyInsertedOnABezierKeyTakesItsAnglesAndTangentFlags) {
  CurveBlock curve;
  Fill(&curve, {{0, 0}, {1, 4}, {3, 0}}, CurveBezier);
  CurveKey* peak = Curve_KeyAt(&curve, 2);
  // The two angles differ so that swapping them in the copy would show.
  peak->outAngle = 30, peak->inAngle = -20;
  peak->tangentFlags = TangentBrokenBit | TangentByHandBit;
  ASSERT_EQ(FCurve_InsertKeyAt(&curve, 1, 2, 2), 3);
  // Looked up by the position the insert returned: the new key at time 2 sits between those at 1
  // and 3.
  const CurveKey* copy = Curve_KeyAt(&curve, 3);
  EXPECT_DOUBLE_EQ(copy->value, 4);
  EXPECT_DOUBLE_EQ(copy->outAngle, 30);
  EXPECT_DOUBLE_EQ(copy->inAngle, -20);
  EXPECT_EQ(copy->tangentFlags, TangentBrokenBit | TangentByHandBit);
}

TEST(FCurveKeyClicks, ASpeedCurveTakesNoKeyAndLosesNone) {
  CurveBlock curve;
  Fill(&curve, {{0, 0}, {1, 1}, {3, 2}}, CurveSpeed);
  // Both clicks name an existing segment or key, so the curve's type is the only reason left to
  // refuse them.
  EXPECT_EQ(FCurve_InsertKeyAt(&curve, 6, 1, 0.5), 0);
  EXPECT_FALSE(FCurve_DeleteKey(&curve, 1, 2));
  EXPECT_EQ(curve.count, 3);
}

}  // namespace
