#pragma once
// Bulk edits of a curve's times and values, splitting and joining curves, and
// queries by time and frame.  Key selectors as in curve_key.h.  Unless an
// operation says otherwise the caller sorts, updates the range and rebuilds
// the segment data afterwards.
#include <cstdint>

#include "animator/channels/curves/curve_block.h"

// The warp of times and values: mode 1 moves oldPivot to newPivot inside lo..hi
// (requires lo < oldPivot < hi), mode 2 scales up from lo and shifts beyond hi,
// mode 3 scales down from hi and shifts before lo; others return x.
double RangeRemap(int mode, double x, double lo, double hi, double oldPivot, double newPivot);

// Time edits (keys are moved, never re-sorted here).
void Curve_OffsetTimes(CurveBlock* curve, int selector, double dt);
void Curve_ScaleTimes(CurveBlock* curve, double centre, double factor);
void Curve_RemapTimes(CurveBlock* curve, int selector, int mode, double lo, double hi, double oldPivot, double newPivot);
// Mirrors the keys in time within their range; sorts and rebuilds.
void Curve_ReverseTime(CurveBlock* curve);
// Pulls apart neighbours within 1e-10 s of each other; rebuilds.
void Curve_SeparateEqualTimes(CurveBlock* curve);

// Value edits; with `withTable` the frame table's values too.
void Curve_OffsetValues(CurveBlock* curve, double dv, bool withTable);
void Curve_ScaleValues(CurveBlock* curve, bool withTable, double centre, double factor);
void Curve_RemapValues(CurveBlock* curve, bool withTable, int selector, int mode, double lo, double hi, double oldPivot,
                       double newPivot);
// v -> a + b - v, tangents negated; rebuilds.
void Curve_MirrorValues(CurveBlock* curve, double a, double b);
// Upside down within the key values' own range; rebuilds.
void Curve_FlipValues(CurveBlock* curve);

// Splits at t: the curve ends with the key at t, the tail (when given)
// starts with a copy of it.
void Curve_SplitAt(CurveBlock* curve, CurveBlock* tail, double t);
// Appends copies of another curve's keys moved by dt.
void Curve_AppendCurve(CurveBlock* curve, const CurveBlock* other, double dt);

// Queries.
double Curve_NearestKeyTime(const CurveBlock* curve, double t);
// The time of the key near t, made current; t + 2 x window when none is near.
double Curve_SnapToKey(CurveBlock* curve, double t, double window);
bool Curve_HasDuplicateTimes(const CurveBlock* curve);
bool Curve_TimeTaken(const CurveBlock* curve, int n, double t);
// The same, with the 1-based number of the key found (0 when free).
bool Curve_TimeTakenAt(const CurveBlock* curve, int n, double t, int* index);
bool Curve_MoveWouldCollide(const CurveBlock* curve, int selector, double dt);
// The 1-based project frame a key time falls on.
std::int32_t Curve_FrameOfTime(double time, std::int32_t lastFrame, double projectStart, double rate);
int Curve_KeyAtFrame(const CurveBlock* curve, int from, std::int32_t frame, std::int32_t lastFrame,
                     double projectStart, double rate);
// Changes every key on the cell's frame: what 1 value, 2 time, 3-5 tension,
// continuity, bias, 6 speed, 7 acceleration, 10/11 out-/in-angle.
void Curve_EditAtFrame(CurveBlock* curve, const FrameEntry& cell, int what, std::int32_t lastFrame,
                       double projectStart, double rate);
void Curve_FrameCell(CurveBlock* curve, std::int32_t frame, std::int32_t lastFrame, double time, double projectStart,
                     double rate, FrameEntry* cell);
