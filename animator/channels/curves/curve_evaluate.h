#pragma once
// Segment data of a curve (tangents and angles by type) and its value at any
// time.  A segment runs from key k0 to key k1 with u = (t - t0) / (t1 - t0);
// a segment of zero duration answers its first key's value with zero slope.
#include "animator/channels/curves/curve_block.h"

// Recomputes the tangents and angles of every key by the curve's type.
void Curve_RebuildSegments(CurveBlock* curve);
void Curve_TangentsLinear(CurveBlock* curve);
void Curve_TangentsSpline(CurveBlock* curve);
void Curve_TangentsTCB(CurveBlock* curve);
void Curve_TangentsHermite(CurveBlock* curve);
void Curve_TangentsBezier(CurveBlock* curve);

// Sets key flag bit 2 on keys within the tolerance of the value they repeat.
void Curve_MarkFlatKeys(CurveBlock* curve, double tolerance);
// The same for the three component curves of one vector, by distance.
void Curve_MarkFlatKeys3(CurveBlock* x, CurveBlock* y, CurveBlock* z, double tolerance);

// Tangents of a key just linked between its neighbours, keeping the curve's
// shape (Hermite and Bezier); `count` is the key count before the insertion.
void Curve_InsertionTangents(int type, int count, CurveKey* previous, CurveKey* key, CurveKey* next);
// Angles from the tangents when a curve becomes a Bezier type.
void Curve_TangentsToAngles(CurveBlock* curve);

// h00, h01, h10, h11 at u.
void HermiteBasis(double u, double h[4]);

// The curve's value at time t; the window only matters for step curves.
double Curve_Evaluate(CurveBlock* curve, double t, double window);
// One segment's value at u by the curve's type, without wrapping or offsets.
double Curve_EvaluateSegment(const CurveBlock* curve, const CurveKey* k0, const CurveKey* k1, double u);
// A speed key's speed at u of its segment.
double Segment_Speed(const CurveKey* k0, double u);
// The value with whole-cycle offsets added outside the key range.
double Curve_CycleOffset(const CurveBlock* curve, double wrappedTime, double t, double value);

// Derivatives with respect to the segment parameter (orders 0 to 2).
double Segment_Derivative(const CurveBlock* curve, const CurveKey* k0, const CurveKey* k1, int order, double u);
double Curve_DerivativeAt(CurveBlock* curve, int order, double t, double window);

// Value between frame n and n + 1 by the fraction, frame table entries first.
double Curve_ValueAtFrame(CurveBlock* curve, int frame, double frameTime, double exactTime, double fraction);
// The same for up to three curves; a missing curve gives 0.
void Curve_Evaluate3(CurveBlock* x, CurveBlock* y, CurveBlock* z, int frame, double frameTime, double exactTime,
                     double fraction, double* outX, double* outY, double* outZ);

// Key parameters in force at time t (0 for a curve without keys).
double Curve_SpeedValueAt(const CurveBlock* curve, int which, double t);  // 1 speed, 2 acceleration
double Curve_TCBAt(const CurveBlock* curve, int which, double t);         // 1 tension, 2 continuity, 3 bias
double Curve_AngleAt(const CurveBlock* curve, int which, double t);       // 3 out-angle, 4 in-angle
