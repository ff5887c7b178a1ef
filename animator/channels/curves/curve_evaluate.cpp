// A curve's value, derivatives and key parameters at a time.
#include "animator/channels/curves/curve_evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/value_room.h"
#include "base/frame_range.h"
#include "base/math/scalar.h"

namespace {

// The last key: from the index when it is up to date, else walked to.
const CurveKey* LastKey(const CurveBlock* curve) {
  const std::vector<CurveKey*>& keys = curve->keyIndex;
  if (!keys.empty() && keys.size() == std::size_t(curve->count) && keys.front() == curve->firstKey) return keys.back();
  return KeyList_Last(curve->segmentKey ? curve->segmentKey : curve->firstKey);
}

// The first position p in 1 .. n - 1 with !before(keys[p]) (n - 1 when there
// is none), for a `before` that holds for a leading run of the keys.  The
// search gallops out from `guess` by doubling steps and then halves the
// bracket it found, so a position k keys away costs about 2 log2 k probes.
template <class Before>
std::int32_t PartitionFrom(const std::vector<CurveKey*>& keys, std::int32_t guess, Before before) {
  const std::int32_t first = 1, last = std::int32_t(keys.size()) - 1;
  guess = std::clamp(guess, first, last);
  std::int32_t lo, hi;  // the answer lies in lo .. hi
  if (before(keys[std::size_t(guess)])) {
    lo = guess + 1;
    hi = last + 1;
    for (std::int64_t step = 1; guess + step <= last; step *= 2) {
      const std::int32_t probe = std::int32_t(guess + step);
      if (!before(keys[std::size_t(probe)])) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  } else {
    lo = first;
    hi = guess;
    for (std::int64_t step = 1; guess - step >= first; step *= 2) {
      const std::int32_t probe = std::int32_t(guess - step);
      if (before(keys[std::size_t(probe)])) {
        lo = probe + 1;
        break;
      }
      hi = probe;
    }
  }
  const auto at = std::partition_point(keys.begin() + lo, keys.begin() + hi, before);
  return std::min(std::int32_t(at - keys.begin()), last);
}

// The remembered segment's first position, or -1.
std::int32_t RememberedSegment(const CurveBlock* curve) {
  const std::int32_t i = curve->segmentIndex;
  return i >= 0 && std::size_t(i) + 1 < curve->keyIndex.size() && curve->keyIndex[std::size_t(i)] == curve->segmentKey
             ? i
             : -1;
}

CurveKey* Remember(CurveBlock* curve, std::int32_t k0) {
  curve->segmentIndex = k0;
  curve->segmentKey = curve->keyIndex[std::size_t(k0)];
  return curve->segmentKey;
}

bool Holds(const CurveKey* k0, const CurveKey* k1) { return (k1->flags & KeyFlatBit) || (k0->flags & KeyHoldBit); }

double Hermite(double u, double y0, double y1, double t0, double t1) {
  double h[4];
  HermiteBasis(u, h);
  return h[0] * y0 + h[1] * y1 + h[2] * t0 + h[3] * t1;
}

// Segment value of every type but step, whose value depends on the window.
double PlainSegmentValue(int type, const CurveKey* k0, const CurveKey* k1, double u, double other) {
  double y0 = k0->value;
  double y1 = k1->value;
  switch (type) {
    case CurveLinear:
      return (k0->flags & KeyHoldBit) ? y0 : y0 + k0->outTangent * u;
    case CurveSpline:
      return Holds(k0, k1) ? y0 : Hermite(u, y0, y1, k0->outTangent, k1->outTangent);
    case CurveTCB:
      if (Holds(k0, k1)) return y0;
      if (k1->tangentFlags & TangentLinearInBit) return y0 + u * (y1 - y0);
      return Hermite(u, y0, y1, k0->outTangent, k1->inTangent);
    case CurveHermite:
    case CurveBezier:
      return Holds(k0, k1) ? y0 : Hermite(u, y0, y1, k0->outTangent, k1->inTangent);
    case CurveWeightedBezier: {
      if (Holds(k0, k1)) return y0;
      double s = 1 - u;
      double b0 = s * s * s, b1 = 3 * s * s * u, b2 = 3 * s * u * u, b3 = u * u * u;
      double p1 = y0 + k0->outTangent / 3;
      double p2 = y1 - k1->inTangent / 3;
      double w0 = k0->outWeight, w1 = k1->inWeight;
      double denominator = b0 + b1 * w0 + b2 * w1 + b3;
      // Weights that cancel the basis leave no defined point: hold instead.
      if (denominator == 0) return y0;
      return (b0 * y0 + b1 * w0 * p1 + b2 * w1 * p2 + b3 * y1) / denominator;
    }
    case CurveSpeed:
      return Segment_Speed(k0, u);
    default:
      return other;
  }
}

// The shift a segment's values and tangents need, 0 for most.
int SegmentShift(const CurveKey* k0, const CurveKey* k1) {
  const double largest = std::max({std::fabs(k0->value), std::fabs(k1->value), std::fabs(k0->outTangent),
                                   std::fabs(k0->inTangent), std::fabs(k1->outTangent), std::fabs(k1->inTangent)});
  return ValueRoom_Shift(largest);
}

CurveKey ScaledDown(const CurveKey* k, int shift) {
  CurveKey scaled = *k;
  scaled.value = ValueRoom_Down(k->value, shift);
  scaled.outTangent = ValueRoom_Down(k->outTangent, shift);
  scaled.inTangent = ValueRoom_Down(k->inTangent, shift);
  return scaled;
}

double SegmentValue(int type, const CurveKey* k0, const CurveKey* k1, double u, double other) {
  const int shift = type == CurveSpeed ? 0 : SegmentShift(k0, k1);
  if (!shift) return PlainSegmentValue(type, k0, k1, u, other);
  CurveKey a = ScaledDown(k0, shift);
  const CurveKey b = ScaledDown(k1, shift);
  // A linear key's tangent is the rise to the next, which may have been
  // held to the range: taken again from the scaled values.
  if (type == CurveLinear) a.outTangent = b.value - a.value;
  return ValueRoom_Up(PlainSegmentValue(type, &a, &b, u, ValueRoom_Down(other, shift)), shift);
}

// First key of the segment holding t (startTime < t < endTime), segments
// taken as (t0, t1] as a walk from the head finds them.  The search starts
// from the remembered segment's end, so sampling forward costs two probes per
// call and any other pattern a logarithmic number.
CurveKey* FindSegment(CurveBlock* curve, double t) {
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  const std::int32_t remembered = RememberedSegment(curve);
  const std::int32_t k1 = PartitionFrom(keys, remembered < 0 ? 1 : remembered + 1,
                                        [t](const CurveKey* k) { return k->time < t; });
  return Remember(curve, k1 - 1);
}

}  // namespace

void HermiteBasis(double u, double h[4]) {
  double u2 = u * u;
  double u3 = u2 * u;
  h[0] = 2 * u3 - 3 * u2 + 1;
  h[1] = 3 * u2 - 2 * u3;
  h[2] = u3 - 2 * u2 + u;
  h[3] = u3 - u2;
}

double Segment_Speed(const CurveKey* k0, double u) {
  if (!k0 || k0->value <= 0) return 0;
  const double* a = k0->coefficients;
  return 5 * a[0] * u * u * u * u + 4 * a[1] * u * u * u + 3 * a[2] * u * u + 2 * a[3] * u + a[4];
}

double Curve_Evaluate(CurveBlock* curve, double t, double window) {
  if (!curve) return 0;
  if (curve->count < 2 || !curve->firstKey || !NextKey(curve->firstKey)) {
    if (curve->type == CurveSpeed) return curve->firstKey ? curve->firstKey->speed : 0;
    return curve->constant;
  }
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  double start = curve->startTime;
  double end = curve->endTime;
  double wrapped = Atlas::CurveRepeatTime(t, start, end - start, std::int32_t(curve->before & 0xffff),
                                           std::int32_t(curve->after & 0xffff));
  double value;
  if (start < wrapped && wrapped < end) {
    CurveKey* k0 = FindSegment(curve, wrapped);
    CurveKey* k1 = NextKey(k0);
    if (curve->type == CurveStep) {
      double w = window / 2;
      if (std::fabs(wrapped - k0->time) < w) value = k0->value;
      else if (std::fabs(k1->time - wrapped) < w) value = k1->value;
      else value = k0->value;
    } else {
      double span = k1->time - k0->time;
      double u = span > 0 ? (wrapped - k0->time) / span : 0;
      value = SegmentValue(curve->type, k0, k1, u, 0);
    }
  } else {
    const CurveKey* k = wrapped <= start ? curve->firstKey : keys.back();
    value = curve->type == CurveSpeed ? k->speed : k->value;
  }
  return Curve_CycleOffset(curve, wrapped, t, value);
}

double Curve_EvaluateSegment(const CurveBlock* curve, const CurveKey* k0, const CurveKey* k1, double u) {
  if (!curve || !k0) return 0;
  if (!k1 || curve->count < 2 || curve->type == CurveStep) return k0->value;
  return SegmentValue(curve->type, k0, k1, u, k0->value);
}

double Curve_CycleOffset(const CurveBlock* curve, double wrappedTime, double t, double value) {
  if (!curve || curve->count < 2 || !curve->firstKey || !curve->firstKey->next) return value;
  const double start = curve->startTime;
  const double end = curve->endTime;
  const bool offsetBefore = t < start && (curve->before >> 16) == 1;
  const bool offsetAfter = t > end && (curve->after >> 16) == 1;
  if (!offsetBefore && !offsetAfter) return value;
  // Cycles are counted in single precision.  Keys that share one time, or
  // lie closer than that precision holds, make no cycle to count; so do
  // more cycles than it can count.
  const float length = float(end - start);
  if (!(length > 0)) return value;
  const float r = (offsetBefore ? float(start - t) : float(t - end)) / length;
  if (!std::isfinite(r)) return value;
  const double first = curve->firstKey->value, last = LastKey(curve)->value;
  const double toStart = std::fabs(wrappedTime - start);
  const double toEnd = std::fabs(wrappedTime - end);
  double n = std::floor(r);
  if (r != n || (offsetBefore ? toEnd < toStart : toStart < toEnd)) n += 1;
  // Values near the range offset past it: held to the range.
  const int shift = ValueRoom_Shift(std::max({std::fabs(first), std::fabs(last), std::fabs(value)}));
  const double d = ValueRoom_Down(last, shift) - ValueRoom_Down(first, shift);
  const double v = ValueRoom_Down(value, shift);
  return ValueRoom_Up(offsetBefore ? v - n * d : v + n * d, shift);
}

namespace {

double PlainDerivative(int type, const CurveKey* k0, const CurveKey* k1, int order, double u) {
  if (type == CurveLinear) return order < 2 ? k1->value - k0->value : 0;
  if (type != CurveSpline && type != CurveTCB && type != CurveHermite && type != CurveBezier) return 0;
  double p[4] = {k0->value, k0->value + Key_GetTangent(k0, type, TangentOut) / 3,
                 k1->value - Key_GetTangent(k1, type, TangentIn) / 3, k1->value};
  // Bernstein form of the cubic's k-th derivative.
  static const double scale[3] = {1, 3, 6};  // 3! / (3 - k)!
  static const double binomial[3][3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}};
  int degree = 3 - order;
  double sum = 0;
  for (int i = 0; i <= degree; ++i) {
    double difference = 0;
    for (int j = 0; j <= order; ++j) {
      double sign = ((order - j) % 2) ? -1 : 1;
      difference += sign * binomial[order][j] * p[i + j];
    }
    sum += difference * Atlas::BernsteinBasis(std::int16_t(degree), std::int16_t(i), u);
  }
  return scale[order] * sum;
}

}  // namespace

double Segment_Derivative(const CurveBlock* curve, const CurveKey* k0, const CurveKey* k1, int order, double u) {
  if (!curve || !k0 || !k1 || order < 0 || order > 2) return 0;
  const int shift = SegmentShift(k0, k1);
  if (!shift) return PlainDerivative(curve->type, k0, k1, order, u);
  const CurveKey a = ScaledDown(k0, shift), b = ScaledDown(k1, shift);
  return ValueRoom_Up(PlainDerivative(curve->type, &a, &b, order, u), shift);
}

double Curve_DerivativeAt(CurveBlock* curve, int order, double t, double window) {
  if (!curve) return 0;
  if (order == 0) return Curve_Evaluate(curve, t, window);
  if (curve->count < 2 || !curve->firstKey || !NextKey(curve->firstKey)) return 0;
  // Inside the range segments are [t0, t1): the remembered one when it holds
  // t by that rule, else the last key not after t and its successor.
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  const std::int32_t n = std::int32_t(keys.size());
  const bool before = t <= curve->startTime;
  const bool after = !before && t >= curve->endTime;
  std::int32_t at;
  if (before) {
    at = 0;
  } else if (after) {
    at = n - 2;
  } else {
    const std::int32_t remembered = RememberedSegment(curve);
    at = PartitionFrom(keys, remembered < 0 ? 1 : remembered + 1, [t](const CurveKey* k) { return k->time <= t; }) - 1;
  }
  CurveKey* k0 = Remember(curve, at);
  double span = NextKey(k0)->time - k0->time;
  if (!(span > 0)) return 0;  // a segment of no duration is flat
  double u = before ? 0 : (after ? 1 : (t - k0->time) / span);
  return Segment_Derivative(curve, k0, NextKey(k0), order, u);
}

double Curve_ValueAtFrame(CurveBlock* curve, int frame, double frameTime, double exactTime, double fraction) {
  if (!curve) return 0;
  // Times past the frames a 32-bit number counts are held at its last one,
  // which has no next frame to blend toward.
  if (frame == std::numeric_limits<int>::max()) return Curve_Evaluate(curve, exactTime, 0);
  double a, b;
  if (Curve_FrameTableGet(curve, frame, &a)) {
    if (!Curve_FrameTableGet(curve, frame + 1, &b)) b = Curve_Evaluate(curve, Time_FrameToTime(frame + 1), 0);
    return a + (b - a) * fraction;
  }
  if (Curve_FrameTableGet(curve, frame + 1, &b)) {
    a = Curve_Evaluate(curve, frameTime, 0);
    return a + (b - a) * fraction;
  }
  return Curve_Evaluate(curve, exactTime, 0);
}

void Curve_Evaluate3(CurveBlock* x, CurveBlock* y, CurveBlock* z, int frame, double frameTime, double exactTime,
                     double fraction, double* outX, double* outY, double* outZ) {
  CurveBlock* curves[3] = {x, y, z};
  double* outs[3] = {outX, outY, outZ};
  for (int i = 0; i < 3; ++i) {
    double v = curves[i] ? Curve_ValueAtFrame(curves[i], frame, frameTime, exactTime, fraction) : 0;
    if (outs[i]) *outs[i] = v;
  }
}

namespace {

// The key whose segment holds t with t0 <= t < t1, or an end key.
const CurveKey* KeyInForce(const CurveBlock* curve, double t) {
  if (t <= curve->startTime) return curve->firstKey;
  if (t >= curve->endTime) return KeyList_Last(curve->firstKey);
  const CurveKey* k = curve->firstKey;
  while (NextKey(k) && NextKey(k)->time <= t) k = NextKey(k);
  return k;
}

bool HasKeys(const CurveBlock* curve) {
  return curve && curve->count >= 2 && curve->firstKey && NextKey(curve->firstKey);
}

}  // namespace

double Curve_SpeedValueAt(const CurveBlock* curve, int which, double t) {
  if (!HasKeys(curve) || (which != 1 && which != 2)) return 0;
  auto param = [which](const CurveKey* k) { return double(which == 1 ? k->speed : k->acceleration); };
  if (t <= curve->startTime) return param(curve->firstKey);
  if (t >= curve->endTime) return param(KeyList_Last(curve->firstKey));
  const CurveKey* k1 = NextKey(curve->firstKey);
  while (NextKey(k1) && t > k1->time) k1 = NextKey(k1);
  const CurveKey* k0 = PreviousKey(k1);
  double span = k1->time - k0->time;
  double u = span > 0 ? (t - k0->time) / span : 1;
  if (which == 2) return k0->acceleration + (k1->acceleration - k0->acceleration) * u;
  return u < 1 ? Segment_Speed(k0, u) : k1->speed;
}

double Curve_TCBAt(const CurveBlock* curve, int which, double t) {
  if (!HasKeys(curve)) return 0;
  return Key_GetTCB(KeyInForce(curve, t), which);
}

double Curve_AngleAt(const CurveBlock* curve, int which, double t) {
  if (!HasKeys(curve)) return 0;
  return Key_GetTangent(KeyInForce(curve, t), curve->type, which);
}
