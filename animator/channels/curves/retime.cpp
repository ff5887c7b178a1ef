// Constant-speed re-timing: arc lengths, speed quintics and the per-frame cache.
#include "animator/channels/curves/retime.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/value_parts_private.h"

namespace {

double PrecisionFactor() { return std::max(AnimationPrefs_ArcPrecision(), 0.00001); }

}  // namespace

void ValueSegment::PointAt(double u, double point[3]) const {
  for (int i = 0; i < 3; ++i) point[i] = i < components ? Curve_EvaluateSegment(curves[i], k0[i], k1[i], u) : 0;
}

double ValueSegment::Distance(const double a[3], const double b[3]) const {
  if (components == 1) return std::fabs(b[0] - a[0]);
  double sum = 0;
  for (int i = 0; i < components; ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
  return std::sqrt(sum);
}

double ArcLengthTable::ParameterAt(double distance) const {
  if (total == 0 || distance <= 0) return 0;
  if (distance >= total) return 1;
  size_t lo = 0;
  size_t hi = entries.size() - 1;
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (distance > entries[mid].length) lo = mid;
    else hi = mid;
  }
  double span = entries[hi].length - entries[lo].length;
  if (!(span > 0)) return entries[lo].u;
  return entries[lo].u + (entries[hi].u - entries[lo].u) * (distance - entries[lo].length) / span;
}

bool ArcLengthTable::Insert(int index, double u) {
  if (int(entries.size()) >= Capacity - 1 || index < 0 || index > int(entries.size())) return false;
  entries.insert(entries.begin() + index, Entry{u, 0});
  return true;
}

namespace {

// Midpoint subdivision of the pair (i, i + 1), right half first so the left
// pair keeps its index.
void Subdivide(ArcLengthTable* table, const ValueSegment& segment, int i, int depth, double tolerance) {
  double u = (table->entries[size_t(i)].u + table->entries[size_t(i) + 1].u) / 2;
  if (!table->Insert(i + 1, u)) return;
  double a[3], m[3], b[3];
  segment.PointAt(table->entries[size_t(i)].u, a);
  segment.PointAt(u, m);
  segment.PointAt(table->entries[size_t(i) + 2].u, b);
  double mid[3];
  for (int c = 0; c < 3; ++c) mid[c] = (a[c] + b[c]) / 2;
  if (depth < 10 && (depth < 2 || segment.Distance(m, mid) >= tolerance)) {
    Subdivide(table, segment, i + 1, depth + 1, tolerance);
    Subdivide(table, segment, i, depth + 1, tolerance);
  }
}

double Refine(const ValueSegment& segment, int depth, double a, double b, const double* pa, const double* pb,
              double tolerance) {
  double m = (a + b) / 2;
  double pm[3], mid[3];
  segment.PointAt(m, pm);
  for (int c = 0; c < 3; ++c) mid[c] = (pa[c] + pb[c]) / 2;
  if (depth >= 10 || segment.Distance(pm, mid) < tolerance)
    return segment.Distance(pa, pm) + segment.Distance(pm, pb);
  return Refine(segment, depth + 1, m, b, pm, pb, tolerance) + Refine(segment, depth + 1, a, m, pa, pm, tolerance);
}

}  // namespace

void ArcLengthTable_Build(ArcLengthTable* table, const ValueSegment& segment, double length, double tolerance) {
  table->entries.assign({{0, 0}, {1, 0}});
  table->entries.reserve(ArcLengthTable::Capacity);
  table->total = 0;
  if (length <= 0) return;
  Subdivide(table, segment, 0, 1, tolerance);
  double previous[3], point[3];
  segment.PointAt(table->entries[0].u, previous);
  double sum = 0;
  for (size_t i = 1; i + 1 < table->entries.size(); ++i) {
    segment.PointAt(table->entries[i].u, point);
    sum += segment.Distance(previous, point);
    table->entries[i].length = sum;
    std::copy(point, point + 3, previous);
  }
  table->entries.back().length = length;
  table->total = length;
}

double Segment_ArcLength(const ValueSegment& segment) {
  for (int i = 0; i < segment.components; ++i)
    if (segment.k0[i]) segment.k0[i]->flags &= ~KeyMeasuredBit;
  double p[5][3];
  for (int q = 0; q < 5; ++q) segment.PointAt(q * 0.25, p[q]);
  double rough = 0;
  for (int q = 0; q < 4; ++q) rough += segment.Distance(p[q], p[q + 1]);
  if (rough <= 0) return rough;
  double tolerance = rough * PrecisionFactor();
  double length = 0;
  for (int q = 0; q < 4; ++q) length += Refine(segment, 1, q * 0.25, (q + 1) * 0.25, p[q], p[q + 1], tolerance);
  return length;
}

namespace {

void MeasureSegments(CurveBlock* const* curves, int components, CurveBlock* speedCurve) {
  if (curves[0]->count < 2 || !curves[0]->firstKey) return;
  ValueSegment segment;
  segment.components = components;
  for (int i = 0; i < components; ++i) {
    segment.curves[i] = curves[i];
    segment.k0[i] = curves[i]->firstKey;
  }
  CurveKey* speed = speedCurve->firstKey;
  while (speed && segment.k0[0]) {
    bool last = false;
    for (int i = 0; i < components; ++i) {
      segment.k1[i] = segment.k0[i] ? NextKey(segment.k0[i]) : nullptr;
      last = last || !segment.k1[i];
    }
    if (last) {
      speed->value = 0;
      speed->tolerance = 0;
      break;
    }
    double length = Segment_ArcLength(segment);
    speed->value = length;
    speed->tolerance = length * PrecisionFactor();
    speed = NextKey(speed);
    for (int i = 0; i < components; ++i) segment.k0[i] = segment.k1[i];
  }
}

}  // namespace

void ScalarValue_MeasureSegments(ScalarValue* part) {
  CurveBlock* curves[1] = {&part->valueCurve};
  MeasureSegments(curves, 1, &part->speedCurve);
}

void VectorValue_MeasureSegments(VectorValue* part) {
  CurveBlock* curves[3] = {&part->xCurve, &part->yCurve, &part->zCurve};
  MeasureSegments(curves, 3, &part->speedCurve);
}

namespace {

// Mean speed of the segment starting at k; a segment of zero duration has none.
double MeanSpeed(const CurveKey* k) {
  if (!k || !NextKey(k)) return 0;
  double span = NextKey(k)->time - k->time;
  return span > 0 ? k->value / span : 0;
}

// Speeds are limited so that no segment's distance quintic runs backwards,
// which would send re-timed motion back along its path.  The quintic's slope
// is linear in its two end speeds, so it is monotone over the whole box of
// end speeds 0 .. r x (mean speed) when it is at the box's corners; with both
// speeds at s the slope at the middle is (30 d - 14 s) / 16, so r is 15/7
// (the counterpart of the cubic's bound of 3), taken a little inside.
constexpr double kMonotoneSpeedRatio = 15.0 / 7.0 * (1 - 1e-6);

// The largest speed the segment starting at k allows at its ends; none for a
// segment without length.
double SpeedLimit(const CurveKey* k) {
  const double d = k && k->value > 0 ? MeanSpeed(k) : 0;
  return d > 0 ? kMonotoneSpeedRatio * d : INFINITY;
}

double LimitSpeed(double speed, double limit) { return std::clamp(speed, 0.0, limit); }

// The smallest slope 5 a5 u^4 + 4 a4 u^3 + 3 a3 u^2 + 2 a2 u + a1 over 0..1:
// at an end, or where it turns (found by bisection between the turning
// points of its own derivative, each piece holding at most one).
double SmallestSlope(const double a[5]) {
  const double c[5] = {a[4], 2 * a[3], 3 * a[2], 4 * a[1], 5 * a[0]};
  auto slope = [&](double u) { return (((c[4] * u + c[3]) * u + c[2]) * u + c[1]) * u + c[0]; };
  auto turn = [&](double u) { return ((4 * c[4] * u + 3 * c[3]) * u + 2 * c[2]) * u + c[1]; };
  std::vector<double> cuts{0, 1};
  const double qa = 12 * c[4], qb = 6 * c[3], qc = 2 * c[2];
  if (qa != 0) {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      cuts.push_back((-qb + std::sqrt(disc)) / (2 * qa));
      cuts.push_back((-qb - std::sqrt(disc)) / (2 * qa));
    }
  } else if (qb != 0) {
    cuts.push_back(-qc / qb);
  }
  std::erase_if(cuts, [](double u) { return !(u >= 0 && u <= 1); });
  std::sort(cuts.begin(), cuts.end());
  double smallest = std::min(slope(0), slope(1));
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double lo = cuts[i], hi = cuts[i + 1];
    double atLo = turn(lo);
    const double atHi = turn(hi);
    if ((atLo > 0 && atHi > 0) || (atLo < 0 && atHi < 0)) continue;
    for (int n = 0; n < 100 && lo < hi; ++n) {
      const double mid = (lo + hi) / 2;
      const double atMid = turn(mid);
      if (atMid != 0 && (atMid > 0) == (atLo > 0)) {
        lo = mid;
        atLo = atMid;
      } else {
        hi = mid;
      }
    }
    smallest = std::min({smallest, slope(lo), slope(hi)});
  }
  return smallest;
}

void SetQuintic(CurveKey* k, double d, double s0, double s1, double a0, double a1) {
  k->coefficients[0] = 6 * d - 3 * s0 - 3 * s1 - a0 / 2 + a1 / 2;
  k->coefficients[1] = 1.5 * a0 + 8 * s0 - 15 * d + 7 * s1 - a1;
  k->coefficients[2] = a1 / 2 + 10 * d - 6 * s0 - 4 * s1 - 1.5 * a0;
  k->coefficients[3] = a0 / 2;
  k->coefficients[4] = s0;
}

// The quintic with P(0) = 0, P(1) = d, P' = s0 and s1 and P'' = a0 and a1 at
// the ends.  End speeds (a speed set by hand too) are held inside the
// monotone box; accelerations that would still make it run backwards are
// scaled down until it does not.
void BuildQuintic(CurveKey* k, const CurveKey* n, double d) {
  const double limit = SpeedLimit(k);
  const double s0 = LimitSpeed(k->speed, limit), s1 = LimitSpeed(n->speed, limit);
  const double a0 = k->acceleration, a1 = n->acceleration;
  SetQuintic(k, d, s0, s1, a0, a1);
  if (a0 == 0 && a1 == 0) return;
  const double tolerance = -1e-12 * (d + s0 + s1);
  if (SmallestSlope(k->coefficients) >= tolerance) return;
  double lo = 0, hi = 1;  // the accelerations scaled by lo keep it monotone
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    SetQuintic(k, d, s0, s1, a0 * mid, a1 * mid);
    if (SmallestSlope(k->coefficients) >= tolerance) lo = mid;
    else hi = mid;
  }
  SetQuintic(k, d, s0, s1, a0 * lo, a1 * lo);
}

}  // namespace

void Curve_TangentsSpeed(CurveBlock* speedCurve) {
  if (!speedCurve) return;
  // The speed at each key, from the mean speeds of the segments around it.
  double running = 0;
  for (CurveKey* k = speedCurve->firstKey; k; k = NextKey(k)) {
    CurveKey* p = PreviousKey(k);
    CurveKey* n = NextKey(k);
    double d = MeanSpeed(k);
    double e = MeanSpeed(n);
    if (d != 0) running = d;
    else if (e != 0) running = e;
    const bool fixed = k->flags & KeySpeedSetBit;
    const bool nextFixed = n && (n->flags & KeySpeedSetBit);
    if (k->value > 0) {
      if (!p && !fixed) k->speed = float(running);
      if (n && !nextFixed) n->speed = float(n->value > 0 ? (d + e) / 2 : running);
    } else {
      if (!p && !fixed) k->speed = 0;
      if (n && !nextFixed) n->speed = float(running);
      if (!n && !fixed && (k->flags & KeyFlatBit)) k->speed = 0;
    }
  }
  // Speeds the program chose stay within the monotone box of both segments
  // they end; a speed set by hand is kept and only limited where it is used.
  for (CurveKey* k = speedCurve->firstKey; k; k = NextKey(k)) {
    if (k->flags & KeySpeedSetBit) continue;
    const double limit = std::min(PreviousKey(k) ? SpeedLimit(PreviousKey(k)) : INFINITY, SpeedLimit(k));
    k->speed = float(LimitSpeed(k->speed, limit));
  }
  for (CurveKey* k = speedCurve->firstKey; k; k = NextKey(k)) {
    for (double& c : k->coefficients) c = 0;
    CurveKey* n = NextKey(k);
    if (n && k->value > 0) BuildQuintic(k, n, MeanSpeed(k));
  }
}

double SpeedSegment_Length(const CurveKey* k0, const CurveKey* k1, double t) {
  if (!k0 || !k1 || k0->value <= 0) return 0;
  double span = k1->time - k0->time;
  if (!(span > 0)) return 0;
  // The quintic holds inside its segment only: past its end (the frame after
  // the last key is re-timed too) it would turn back.
  const double u = std::clamp((t - k0->time) / span, 0.0, 1.0);
  const double* a = k0->coefficients;
  return span * ((((a[0] * u + a[1]) * u + a[2]) * u + a[3]) * u + a[4]) * u;
}

int Curve_SpeedSegmentAt(const CurveBlock* speedCurve, double t) {
  if (!speedCurve || !speedCurve->firstKey) return 1;
  int index = 1;
  for (const CurveKey* k = speedCurve->firstKey; NextKey(k); k = NextKey(k), ++index)
    if (k->time < t && t <= NextKey(k)->time) return index;
  if (t > speedCurve->endTime && t >= speedCurve->startTime) return speedCurve->count - 1;
  return 1;
}

bool TimingCurve_ClipToCurve(std::int32_t* first, std::int32_t* last, std::int32_t* count, const TimingCurve* timing,
                             double curveStart, double curveEnd) {
  if (timing->sampleCount <= 0) {  // no frames sampled yet
    *first = *last = *count = -1;
    return false;
  }
  double a = Curve_SampleTime(timing, timing->firstIndex);
  double b = Curve_SampleTime(timing, timing->lastIndex);
  double lo = std::min(a, b), hi = std::max(a, b);
  if ((lo < curveStart || lo > curveEnd) && !(lo < curveStart && hi >= curveStart)) {
    *first = *last = *count = -1;
    return false;
  }
  auto firstAtOrAfter = [timing](double t) {
    std::int32_t f = timing->firstIndex;
    while (f < timing->lastIndex && Curve_SampleTime(timing, f) < t) ++f;
    return f;
  };
  if (lo < curveStart) *first = firstAtOrAfter(curveStart);
  if (curveEnd < hi) *last = firstAtOrAfter(curveEnd);
  if (*last < *first) return false;
  *count = *last - *first + 1;
  return true;
}

namespace {

// Key numbers and speed segments of sample times that go up, walked to from
// the last answer rather than from the head of the list.
class SegmentWalk {
 public:
  explicit SegmentWalk(const CurveBlock* curve) : curve_(curve), key_(curve->firstKey) {}

  // Curve_SpeedSegmentAt (t).
  int SegmentAt(double t) {
    if (!key_ || !NextKey(key_) || !(t > key_->time)) return Curve_SpeedSegmentAt(curve_, t);
    while (NextKey(NextKey(key_)) && t > NextKey(key_)->time) {
      key_ = NextKey(key_);
      ++number_;
    }
    return t <= NextKey(key_)->time ? number_ : Curve_SpeedSegmentAt(curve_, t);
  }

  // Curve_KeyAt (n) for n > 0.
  CurveKey* Key(int n) {
    if (n < number_ || !key_) {
      key_ = curve_->firstKey;
      number_ = 1;
    }
    while (key_ && number_ < n) {
      key_ = NextKey(key_);
      ++number_;
    }
    if (key_) return key_;
    key_ = curve_->firstKey;  // past the end: start over next time
    number_ = 1;
    return nullptr;
  }

 private:
  const CurveBlock* curve_;
  CurveKey* key_;
  int number_ = 1;
};

bool BuildCache(CurveBlock* const* curves, int components, CurveBlock* speedCurve, std::int32_t speedOn,
                RetimeCache& cache, const TimingCurve* timing) {
  const CurveBlock* main = curves[0];
  if (!timing || !speedOn || main->count < 2 || !main->firstKey) return false;
  bool claimsWithoutArray = cache.first >= 0 && cache.first != cache.last && !cache.times;
  if (cache.first >= 0 && !claimsWithoutArray) return true;

  std::int32_t first = timing->firstIndex, last = timing->lastIndex, count = 0;
  if (!TimingCurve_ClipToCurve(&first, &last, &count, timing, main->startTime, main->endTime)) {
    RetimeCache_Clear(cache);
    return false;
  }
  std::shared_ptr<std::vector<double>> times;
  try {
    times = std::make_shared<std::vector<double>>();
    times->reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    RetimeCache_Clear(cache);
    return false;
  }

  ArcLengthTable table;
  ValueSegment segment;
  segment.components = components;
  for (int i = 0; i < components; ++i) segment.curves[i] = curves[i];
  const CurveKey* k0 = nullptr;
  const CurveKey* k1 = nullptr;
  int previousSegment = 0;
  SegmentWalk speedKeys(speedCurve);
  SegmentWalk valueKeys[3] = {SegmentWalk(curves[0]), SegmentWalk(components > 1 ? curves[1] : curves[0]),
                              SegmentWalk(components > 2 ? curves[2] : curves[0])};
  for (std::int32_t f = first; f <= last; ++f) {
    double t = Curve_SampleTime(timing, f);
    int l = speedKeys.SegmentAt(t);
    if (l != previousSegment) {
      previousSegment = l;
      k0 = speedKeys.Key(l);
      k1 = k0 ? NextKey(k0) : nullptr;
      bool whole = k1 != nullptr;
      for (int i = 0; i < components; ++i) {
        segment.k0[i] = valueKeys[i].Key(l);
        segment.k1[i] = segment.k0[i] ? NextKey(segment.k0[i]) : nullptr;
        whole = whole && segment.k1[i];
      }
      if (whole) ArcLengthTable_Build(&table, segment, k0->value, k0->tolerance);
      else k0 = k1 = nullptr;
    }
    // Speed keys out of step with the value keys leave the time as it is.
    double retimed = t;
    if (k0 && k1) retimed = table.ParameterAt(SpeedSegment_Length(k0, k1, t)) * (k1->time - k0->time) + k0->time;
    times->push_back(retimed);
  }
  cache.first = first;
  cache.last = last;
  if (first == last) {
    cache.single = times->front();
    cache.times.reset();
  } else {
    cache.times = std::move(times);
  }
  return true;
}

bool CacheInfo(std::int32_t speedOn, const RetimeCache& cache, TimingCurve* timing) {
  if (!speedOn || cache.first <= 0 || !timing) return false;
  timing->step = gProjectFrameCurve.step;
  timing->subSamples = gProjectFrameCurve.subSamples;
  timing->shutter = gProjectFrameCurve.shutter;
  timing->firstIndex = cache.first;
  timing->lastIndex = cache.last;
  timing->sampleCount = cache.last - cache.first + 1;
  if (cache.first == cache.last) {
    timing->single = timing->startTime = timing->endTime = cache.single;
    timing->samples.reset();
  } else if (cache.times && !cache.times->empty()) {
    timing->samples = cache.times;
    timing->startTime = cache.times->front();
    timing->endTime = cache.times->back();
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ScalarValue_BuildCache(ScalarValue* part, const TimingCurve* timing) {
  CurveBlock* curves[1] = {&part->valueCurve};
  return BuildCache(curves, 1, &part->speedCurve, part->speedOn, part->cache, timing);
}

bool VectorValue_BuildCache(VectorValue* part, const TimingCurve* timing) {
  CurveBlock* curves[3] = {&part->xCurve, &part->yCurve, &part->zCurve};
  return BuildCache(curves, 3, &part->speedCurve, part->speedOn, part->cache, timing);
}

bool ScalarValue_CacheInfo(const ScalarValue* part, TimingCurve* timing) {
  return CacheInfo(part->speedOn, part->cache, timing);
}

bool VectorValue_CacheInfo(const VectorValue* part, TimingCurve* timing) {
  return CacheInfo(part->speedOn, part->cache, timing);
}

void Curve_NumberSegments(CurveBlock* curve) {
  if (!curve) return;
  int n = 1;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->segmentNumber = n++;
}
