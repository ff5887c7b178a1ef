#pragma once
// Constant-speed re-timing: a channel with a speed curve keeps the shape of
// its value curve but travels along its arc at the speed curve's speed.  The
// time at which the value curve has covered the distance travelled by each
// frame's sample time is cached per frame.
#include <cstdint>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/curves/value_parts.h"

// One segment of a value curve, or of the three component curves of a vector
// together (keys at the same positions).
struct ValueSegment {
  int components = 1;
  const CurveBlock* curves[3] = {};
  CurveKey* k0[3] = {};
  CurveKey* k1[3] = {};

  void PointAt(double u, double point[3]) const;
  double Distance(const double a[3], const double b[3]) const;
};

// Pairs (segment parameter, cumulative arc length) over one segment.
struct ArcLengthTable {
  static constexpr int Capacity = 1000;
  struct Entry {
    double u;
    double length;
  };
  std::vector<Entry> entries{{0, 0}, {1, 0}};
  double total = 0;

  // The parameter at which the arc has the given length.
  double ParameterAt(double distance) const;
  // Inserts parameter u at index i; false when the table is full.
  bool Insert(int index, double u);
};

// Rebuilds the table for a segment of the given measured length.
void ArcLengthTable_Build(ArcLengthTable* table, const ValueSegment& segment, double length, double tolerance);

// Arc length of one value segment (clears flag bit 1 of its first keys).
double Segment_ArcLength(const ValueSegment& segment);
void ScalarValue_MeasureSegments(ScalarValue* part);
void VectorValue_MeasureSegments(VectorValue* part);

// Speeds and distance quintics of every speed key (the segment rebuild of
// speed curves).
void Curve_TangentsSpeed(CurveBlock* speedCurve);
// Distance covered since k0 at time t.
double SpeedSegment_Length(const CurveKey* k0, const CurveKey* k1, double t);
// 1-based number of the speed segment holding t.
int Curve_SpeedSegmentAt(const CurveBlock* speedCurve, double t);
// Narrows a frame range to the samples that fall on a curve's keys.
bool TimingCurve_ClipToCurve(std::int32_t* first, std::int32_t* last, std::int32_t* count, const TimingCurve* timing,
                             double curveStart, double curveEnd);

// Fill the re-timing cache for the frames of a timing curve; false when
// there is nothing to re-time or the cache cannot be held.
bool ScalarValue_BuildCache(ScalarValue* part, const TimingCurve* timing);
bool VectorValue_BuildCache(VectorValue* part, const TimingCurve* timing);
// Describe the cache as a timing curve sharing its times.
bool ScalarValue_CacheInfo(const ScalarValue* part, TimingCurve* timing);
bool VectorValue_CacheInfo(const VectorValue* part, TimingCurve* timing);

// Each key's 1-based position into its segment number.
void Curve_NumberSegments(CurveBlock* curve);
