// Constant-speed re-timing: arc lengths, speed segments and the frame cache.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/retime.h"
#include "animator/channels/curves/tests/curve_fixtures.h"

namespace {

// Keys are numbered from 1, and key n needs a successor, since the segment runs from key n to the
// next one. Only component 0 is filled, and it points into the curve, so the curve must outlive
// the result.
ValueSegment SegmentOf(const CurveBlock& curve, int n) {
  ValueSegment s;
  s.curves[0] = &curve;
  s.k0[0] = Curve_KeyAt(&curve, n);
  s.k1[0] = NextKey(s.k0[0]);
  return s;
}

// A scalar travelling at the speed of its speed curve, keys appended.
void FillRetimed(ScalarValue* part, int type, std::initializer_list<std::pair<double, double>> keys) {
  // The third argument turns re-timing on, without which the frame cache would not be consulted.
  // Keys go in through plain appends, so the time ranges and the type-dependent work have to
  // follow, in that order.
  ScalarValue_Init(part, 0, 1, type, 0);
  for (auto [t, v] : keys) ScalarValue_AppendKey(part, t, v);
  for (CurveBlock* c : {&part->valueCurve, &part->speedCurve}) Curve_UpdateTimeRange(c);
  ScalarValue_SetType(part, type);  // flat keys, segments, measuring, speeds
}

TEST(Retime, ArcLengths) {
  CurveBlock linear;
  FillCurve(&linear, CurveLinear, {{0, 0}, {1, 10}, {2, 10}});
  EXPECT_NEAR(Segment_ArcLength(SegmentOf(linear, 1)), 10, 1e-12);
  // Two keys of value 10 span no distance, and the result is exactly 0, not merely close to it.
  EXPECT_EQ(Segment_ArcLength(SegmentOf(linear, 2)), 0);

  // Up and back down within one segment: the path, not the net change.
  CurveBlock hump;
  FillCurve(&hump, CurveHermite, {{0, 0}, {1, 0}});
  // With both values 0, these tangents give 4u(1 - u), which rises to 1 and returns. The path is
  // therefore 1 + 1 = 2, while the net change is 0.
  KeyNumber(hump, 1)->outTangent = 4;
  KeyNumber(hump, 2)->inTangent = -4;
  EXPECT_NEAR(Segment_ArcLength(SegmentOf(hump, 1)), 2, 1e-3);  // peak 1 at u = 0.5

  CurveBlock x, y, z;
  FillCurve(&x, CurveLinear, {{0, 0}, {1, 3}});
  FillCurve(&y, CurveLinear, {{0, 0}, {1, 4}});
  FillCurve(&z, CurveLinear, {{0, 7}, {1, 7}});
  ValueSegment v;
  v.components = 3;
  CurveBlock* curves[3] = {&x, &y, &z};
  for (int i = 0; i < 3; ++i) {
    v.curves[i] = curves[i];
    v.k0[i] = curves[i]->firstKey;
    v.k1[i] = NextKey(curves[i]->firstKey);
  }
  // The x and y curves move 3 and 4, and z stays at 7, so the path is sqrt(9 + 16 + 0) = 5.
  EXPECT_NEAR(Segment_ArcLength(v), 5, 1e-12);
}

TEST(Retime, MeasuringFillsTheSpeedKeys) {
  // The precision has to be set before the keys are filled in, because measuring reads it and
  // stores the resulting tolerance in each speed key.
  AnimationPrefs_SetArcPrecision(0.01);
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}, {3, 10}, {4, 4}});
  // Each speed key holds the length of the segment that starts at it: |10 - 0|, |10 - 10|, |4 -
  // 10|. The last key starts no segment and holds 0.
  const double lengths[] = {10, 0, 6, 0};
  for (int i = 0; i < 4; ++i) {
    const CurveKey* k = Curve_KeyAt(&part.speedCurve, i + 1);
    EXPECT_NEAR(k->value, lengths[i], 1e-9);
    EXPECT_NEAR(k->tolerance, lengths[i] * 0.01, 1e-9);
  }
  AnimationPrefs_SetArcPrecision(0);
  // Stored tolerances follow a changed preference only when the segments are measured again. A
  // precision of 0 does not mean a tolerance of 0: the fraction 0.00001 is used, here 10 *
  // 0.00001.
  ScalarValue_MeasureSegments(&part);
  EXPECT_NEAR(part.speedCurve.firstKey->tolerance, 10 * 0.00001, 1e-12);
}

TEST(Retime, SpeedQuintics) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}, {2, 30}});
  const CurveKey* k0 = part.speedCurve.firstKey;
  const CurveKey* k1 = NextKey(k0);
  // The first key has a segment on one side only and takes its mean speed, 10 / 1. The next key
  // takes (10 + 20) / 2 = 15.
  EXPECT_FLOAT_EQ(k0->speed, 10);
  EXPECT_FLOAT_EQ(k1->speed, 15);  // mean of the two segments' speeds
  EXPECT_NEAR(SpeedSegment_Length(k0, k1, 1), 10, 1e-5);  // the whole segment
  EXPECT_EQ(SpeedSegment_Length(k0, k1, 0), 0);
  EXPECT_NEAR(Curve_SpeedValueAt(&part.speedCurve, 1, 0), 10, 1e-6);
  EXPECT_NEAR(Curve_SpeedValueAt(&part.speedCurve, 1, 1), 15, 1e-6);
  EXPECT_NEAR(Curve_SpeedValueAt(&part.speedCurve, 1, 0.5), Segment_Speed(k0, 0.5), 1e-12);
  EXPECT_EQ(Curve_SpeedSegmentAt(&part.speedCurve, 0.5), 1);
  EXPECT_EQ(Curve_SpeedSegmentAt(&part.speedCurve, 1.5), 2);
  // Three keys make two segments, so times outside the curve are clamped: 9 s answers the last
  // segment and -1 s the first.
  EXPECT_EQ(Curve_SpeedSegmentAt(&part.speedCurve, 9), 2);
  EXPECT_EQ(Curve_SpeedSegmentAt(&part.speedCurve, -1), 1);
}

TEST(Retime, ArcTableLookups) {
  CurveBlock linear;
  FillCurve(&linear, CurveLinear, {{0, 0}, {1, 8}});
  ArcLengthTable table;
  ArcLengthTable_Build(&table, SegmentOf(linear, 1), 8, 0.0001);
  EXPECT_EQ(table.ParameterAt(8), 1);
  EXPECT_EQ(table.ParameterAt(0), 0);
  // On a straight segment of length 8 the parameter is the share of the distance covered: 2 / 8 =
  // 0.25 and 5 / 8 = 0.625.
  EXPECT_NEAR(table.ParameterAt(2), 0.25, 1e-12);
  EXPECT_NEAR(table.ParameterAt(5), 0.625, 1e-12);
  // A length of 0 leaves just two entries, and a lookup then answers parameter 0 whatever distance
  // is asked for.
  ArcLengthTable_Build(&table, SegmentOf(linear, 1), 0, 0.0001);
  EXPECT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.ParameterAt(3), 0);
  // Insert reports false once the table is full, which ends this loop. It stops one entry short of
  // Capacity.
  while (table.Insert(1, 0.5)) {
  }
  EXPECT_EQ(int(table.entries.size()), ArcLengthTable::Capacity - 1);
}

TEST(Retime, MeanSpeedOnALinearSegmentKeepsTheSampleTimes) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}});
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 0.1, 1, 11);
  ASSERT_TRUE(ScalarValue_BuildCache(&part, &timing));
  EXPECT_EQ(part.cache.first, 1);
  EXPECT_EQ(part.cache.last, 11);
  // Frame f lies at (f - 1) * 0.1 s. At a constant speed of 10 the distance covered is 10t, which
  // leads back to t. The fallback -1 matches none of these times, so an uncached frame would show
  // up.
  for (int f = 1; f <= 11; ++f) EXPECT_NEAR(ScalarValue_RetimedTime(&part, f, -1), (f - 1) * 0.1, 1e-6) << f;
}

TEST(Retime, EasedSegmentsKeepTheirEndsAndOrder) {
  ScalarValue part;
  FillRetimed(&part, CurveSpline, {{0, 0}, {1, 10}, {2, 30}, {3, 50}});
  TimingCurve timing;
  // The samples run from 0 to 60 * 0.05 = 3 s, so frames 21 and 41 fall on the keys at 1 s and 2
  // s, and frame 11 on 0.5 s, in the middle of the first segment.
  TimingCurve_Init(&timing, 0, 0.05, 1, 61);
  ASSERT_TRUE(ScalarValue_BuildCache(&part, &timing));
  double previous = -1;
  for (int f = 1; f <= 61; ++f) {
    double t = ScalarValue_RetimedTime(&part, f, -1);
    ASSERT_TRUE(std::isfinite(t));
    EXPECT_GE(t, previous - 1e-9) << f;
    previous = t;
  }
  EXPECT_NEAR(ScalarValue_RetimedTime(&part, 21, -1), 1, 1e-4);  // segment ends stay put
  EXPECT_NEAR(ScalarValue_RetimedTime(&part, 41, -1), 2, 1e-4);
  EXPECT_GT(std::fabs(ScalarValue_RetimedTime(&part, 11, -1) - 0.5), 0.01);  // eased within
  TimingCurve info;
  ASSERT_TRUE(ScalarValue_CacheInfo(&part, &info));
  EXPECT_EQ(info.sampleCount, 61);
  // The cache description shares the cached array instead of holding its own copy.
  EXPECT_EQ(info.samples, part.cache.times);
  EXPECT_EQ(Curve_SampleTime(&info, 21), ScalarValue_RetimedTime(&part, 21, -1));
}

TEST(Retime, AFlatSegmentStaysAtItsKey) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 5}, {1, 5}, {2, 9}});
  const CurveKey* flat = part.speedCurve.firstKey;
  EXPECT_EQ(flat->value, 0);
  EXPECT_EQ(flat->tolerance, 0);
  EXPECT_EQ(SpeedSegment_Length(flat, NextKey(flat), 0.5), 0);
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 0.25, 1, 9);
  ASSERT_TRUE(ScalarValue_BuildCache(&part, &timing));
  // Frame 3 is at 2 * 0.25 = 0.5 s, inside the segment from 5 to 5. With no distance to travel,
  // time is held at the segment's first key, 0 s.
  EXPECT_EQ(ScalarValue_RetimedTime(&part, 3, -1), 0);  // 0.5 s re-timed to the key
}

TEST(Retime, OneFrameCachesTheTimeItself) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}});
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 0.1, 4, 4);
  ASSERT_TRUE(ScalarValue_BuildCache(&part, &timing));
  EXPECT_EQ(part.cache.first, 4);
  EXPECT_EQ(part.cache.last, 4);
  // A single frame needs no array: its time, 3 * 0.1 = 0.3 s, goes into the single field, and the
  // cache description hands it out as the start time.
  EXPECT_EQ(part.cache.times, nullptr);
  EXPECT_NEAR(part.cache.single, 0.3, 1e-6);
  TimingCurve info;
  ASSERT_TRUE(ScalarValue_CacheInfo(&part, &info));
  EXPECT_EQ(info.sampleCount, 1);
  EXPECT_EQ(info.startTime, part.cache.single);
}

TEST(Retime, FramesBeforeTheFirstKeyAreNotCached) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{1, 0}, {2, 10}});
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 0.25, 1, 9);  // 0 s .. 2 s
  ASSERT_TRUE(ScalarValue_BuildCache(&part, &timing));
  // Frame 5 is the first at or after the key at 1 s, since 4 * 0.25 = 1. Frame 2 lies outside the
  // cached range and answers the fallback passed in.
  EXPECT_EQ(part.cache.first, 5);
  EXPECT_EQ(part.cache.last, 9);
  EXPECT_EQ(ScalarValue_RetimedTime(&part, 2, 0.25), 0.25);
  EXPECT_NEAR(ScalarValue_RetimedTime(&part, 7, -1), 1.5, 1e-6);

  std::int32_t first = 1, last = 9, count = 0;
  // The samples end at 2 s, so a curve from 5 s to 6 s overlaps none of them. The outputs are
  // overwritten with -1, not left at their former values.
  EXPECT_FALSE(TimingCurve_ClipToCurve(&first, &last, &count, &timing, 5, 6));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(count, -1);
}

// Before the project's frames are sampled there is nothing to re-time; a
// cache built over no samples would claim none and be built again at every
// evaluation.
TEST(Retime, ATimingCurveWithoutSamplesCachesNothing) {
  ScalarValue part;
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}});
  TimingCurve empty;
  EXPECT_FALSE(ScalarValue_BuildCache(&part, &empty));
  EXPECT_EQ(part.cache.first, -1);
  std::int32_t first = -1, last = -1, count = 0;
  EXPECT_FALSE(TimingCurve_ClipToCurve(&first, &last, &count, &empty, 0, 1));
  EXPECT_EQ(count, -1);
}

TEST(Retime, VectorsTravelAlongTheirPath) {
  Time_ResetDefaults();
  VectorValue part;
  VectorValue_Init(&part, {0, 0, 0}, 1, CurveLinear);
  VectorValue_InsertKey(&part, 1, {3, 4, 0}, false);
  VectorValue_InsertKey(&part, 2, {3, 4, 10}, true);
  // The initial value becomes the key at 0 s, so the first segment runs from the origin to (3, 4,
  // 0) and measures 5. The second moves along z only, by 10.
  EXPECT_NEAR(Curve_KeyValue(&part.speedCurve, 1), 5, 1e-12);
  EXPECT_NEAR(Curve_KeyValue(&part.speedCurve, 2), 10, 1e-12);
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 0.25, 1, 9);
  ASSERT_TRUE(VectorValue_BuildCache(&part, &timing));
  TimingCurve info;
  ASSERT_TRUE(VectorValue_CacheInfo(&part, &info));
  EXPECT_EQ(info.firstIndex, 1);
  EXPECT_EQ(info.lastIndex, 9);
  Curve_NumberSegments(&part.speedCurve);
  EXPECT_EQ(Curve_KeyAt(&part.speedCurve, 3)->segmentNumber, 3);
}

// The re-timed times of frames 1 .. n at 30 frames per second from time 0.
std::vector<double> RetimedFrames(ScalarValue* part, int frames) {
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 1.0 / 30, 1, frames);
  // The same part may already hold a cache from another frame range, so it is dropped before the
  // new one is built.
  ScalarValue_ClearCache(part);
  EXPECT_TRUE(ScalarValue_BuildCache(part, &timing));
  std::vector<double> times;
  // Frames past the last key are not re-timed: they answer the fallback.
  for (int f = 1; f <= frames; ++f)
    if (const double t = ScalarValue_RetimedTime(part, f, -1); t != -1) times.push_back(t);
  return times;
}

// Where the distance a speed segment covers goes down as time goes on.
std::string Backwards(const CurveBlock& speed) {
  for (const CurveKey* k = speed.firstKey; k && NextKey(k); k = NextKey(k)) {
    const CurveKey* n = NextKey(k);
    // Distance is measured from each segment's own start, so the comparison begins again at 0 for
    // each pair of keys. There is no slack: the smallest decrease is reported, with its time.
    double previous = 0;
    for (int i = 0; i <= 1000; ++i) {
      const double t = k->time + (n->time - k->time) * i / 1000;
      const double distance = SpeedSegment_Length(k, n, t);
      if (distance < previous) return "at " + std::to_string(t) + " s";
      previous = distance;
    }
  }
  return "";
}

TEST(Retime, TimeNeverRunsBackwards) {
  // Key speeds from the mean speeds of the segments around a key overshoot
  // where a fast segment meets a slow one.
  ScalarValue part;
  // The mean speeds are 10 / 1 = 10 and 2 / 2 = 1. Their plain mean, 5.5, would be far too fast
  // for the slow segment, so the middle key's speed is held to 15 / 7, about 2.14.
  FillRetimed(&part, CurveLinear, {{0, 0}, {1, 10}, {3, 12}});
  EXPECT_EQ(Backwards(part.speedCurve), "");
  // Entry i belongs to frame i + 1, at i / 30 s: entry 30 is the key at 1 s, entry 45 is 1.5 s and
  // entry 90 is the last key.
  const std::vector<double> times = RetimedFrames(&part, 91);
  for (size_t i = 1; i < times.size(); ++i) ASSERT_GE(times[i], times[i - 1]) << "frame " << i + 1;
  EXPECT_LT(times[45], 3.0) << "1.5 s is not yet at the end";
  EXPECT_NEAR(times[30], 1.0, 1e-9) << "a key's own time";
  EXPECT_NEAR(times[90], 3.0, 1e-9);
  EXPECT_LE(Curve_KeyAt(&part.speedCurve, 2)->speed, 15.0 / 7.0 * 1) << "limited by the slow segment's mean speed";
}

TEST(Retime, TimeNeverRunsBackwardsOverRandomKeys) {
  // The fixed seed makes every run draw the same curves, so a set number printed on failure can be
  // found again.
  std::mt19937 random(41);
  std::uniform_real_distribution<double> gap(0.05, 2.0), value(-20, 20), unit(0, 1);
  const int types[] = {CurveLinear, CurveSpline, CurveTCB, CurveHermite, CurveBezier};
  for (int set = 0; set < 1000; ++set) {
    ScalarValue part;
    ScalarValue_Init(&part, 0, 1, CurveLinear, 0);
    double t = 0;
    const int keys = 2 + int(unit(random) * 7);
    // The gap is also added after the last key, so t ends beyond the curve by up to 2 s.
    for (int i = 0; i < keys; ++i, t += gap(random)) {
      // Now and then a value repeats, making a segment without length.
      ScalarValue_AppendKey(&part, t, unit(random) < 0.15 && i > 0 ? part.valueCurve.firstKey->value : value(random));
    }
    for (CurveBlock* c : {&part.valueCurve, &part.speedCurve}) Curve_UpdateTimeRange(c);
    ScalarValue_SetType(&part, types[set % 5]);
    // Speeds and accelerations set by hand on some keys.
    if (set % 3 == 0) {
      for (CurveKey* k = part.speedCurve.firstKey; k; k = NextKey(k)) {
        if (unit(random) < 0.3) {
          Key_SetSpeedParam(k, 1, float(value(random) * 5));
          k->flags |= KeySpeedSetBit;
        }
        if (unit(random) < 0.5) Key_SetSpeedParam(k, 2, float(value(random) * 10));
      }
      // The segments were built by the type change above, before these edits, and have to be
      // rebuilt from the new speeds and accelerations.
      Curve_RebuildSegments(&part.speedCurve);
    }
    ASSERT_EQ(Backwards(part.speedCurve), "") << "set " << set;
    // For t = 1.5 this asks for 47 frames, the last at 46 / 30 s, just past t. Frames beyond the
    // last key drop out of the result.
    const std::vector<double> times = RetimedFrames(&part, int(t * 30) + 2);
    for (size_t i = 1; i < times.size(); ++i) ASSERT_GE(times[i], times[i - 1]) << "set " << set << " frame " << i + 1;
  }
}

}  // namespace
