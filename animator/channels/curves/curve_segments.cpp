// Segment data by curve type: the tangents and angles that evaluation reads.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/retime.h"
#include "animator/channels/curves/value_room.h"

namespace {

// atan(rise / span) in degrees; a span of zero (keys sharing a time) is flat.
double SlopeAngle(double rise, double span) {
  if (span == 0) return 0;
  return std::atan(rise / span) * DegreesPerRadian;
}

// The segment on one side of a key, read forward in time: the segment out of
// the key (toward the next key, or from the previous one at the last key) or
// into it (from the previous key, or toward the next one at the first key).
struct Chord {
  double rise = 0;
  double span = 0;
};

// A rise between values near the double's range is held to it.
double Rise(double from, double to) { return std::clamp(to - from, -DBL_MAX, DBL_MAX); }

Chord ChordTo(const CurveKey* k, const CurveKey* side) {
  if (!side) return {};
  if (side == NextKey(k)) return {Rise(k->value, side->value), side->time - k->time};
  return {Rise(side->value, k->value), k->time - side->time};
}

Chord OutChord(const CurveKey* k) { return ChordTo(k, NextKey(k) ? NextKey(k) : PreviousKey(k)); }
Chord InChord(const CurveKey* k) { return ChordTo(k, PreviousKey(k) ? PreviousKey(k) : NextKey(k)); }

// A Bezier tangent: the chord itself when it points straight at the
// neighbour, else the slope of its angle over the chord's span.
double BezierTangent(const Chord& chord, bool straight, double angle) {
  return straight ? chord.rise : chord.span * std::tan(angle * RadiansPerDegree);
}

// The keys without flag bit 2, whose values the spline and TCB tangents are
// computed from; a flat key then carries the tangents of the key before it.
std::vector<CurveKey*> KeyList_CopyDistinct(CurveBlock* curve) {
  std::vector<CurveKey*> keys;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
    if (!(k->flags & KeyFlatBit)) keys.push_back(k);
  return keys;
}

struct Tangents {
  double out = 0;
  double in = 0;
  float delta = 0;  // splines: single-precision difference to the next key
};

void KeyList_CopyTangentsBack(CurveBlock* curve, const std::vector<Tangents>& tangents, bool spline) {
  if (tangents.empty()) {
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->outTangent = k->inTangent = 0;
    return;
  }
  size_t j = 0;
  bool started = false;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    if (!(k->flags & KeyFlatBit)) {
      if (started && j + 1 < tangents.size()) ++j;
      started = true;
    }
    k->outTangent = tangents[j].out;
    k->inTangent = tangents[j].in;
    if (spline) k->splineDelta = tangents[j].delta;
  }
}

// A curve's keys, first to last, as a range.
struct CurveKeys {
  struct Iterator {
    CurveKey* key;
    CurveKey* operator*() const { return key; }
    Iterator& operator++() {
      key = NextKey(key);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return key != other.key; }
  };
  CurveBlock* curve;
  Iterator begin() const { return {curve->firstKey}; }
  Iterator end() const { return {nullptr}; }
};

// Keys whose values pass the room the tangent arithmetic has: while it
// runs they hold their values and tangents scaled down; afterwards the
// values are given back as they were and the tangents scaled up.
class ScaledKeys {
 public:
  ScaledKeys() = default;
  explicit ScaledKeys(std::vector<CurveKey*> keys) : ScaledKeys(ShiftFor(keys), std::move(keys)) {}
  // All the curve's keys when their values need scaling: most curves make
  // no list.
  static ScaledKeys AllOf(CurveBlock* curve) {
    const CurveKeys all{curve};
    const int shift = ShiftFor(all);
    std::vector<CurveKey*> keys;
    if (shift)
      for (CurveKey* k : all) keys.push_back(k);
    return ScaledKeys(shift, std::move(keys));
  }
  ~ScaledKeys() {
    if (!shift_) return;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      CurveKey* k = keys_[i];
      k->value = values_[i];
      k->outTangent = ValueRoom_Up(k->outTangent, shift_);
      k->inTangent = ValueRoom_Up(k->inTangent, shift_);
      k->splineDelta = ValueRoom_UpFloat(k->splineDelta, shift_);
    }
  }
  ScaledKeys(const ScaledKeys&) = delete;
  ScaledKeys& operator=(const ScaledKeys&) = delete;

 private:
  ScaledKeys(int shift, std::vector<CurveKey*>&& keys) : keys_(std::move(keys)), shift_(shift) {
    if (!shift_) return;
    for (CurveKey* k : keys_) {
      values_.push_back(k->value);
      k->value = ValueRoom_Down(k->value, shift_);
      k->outTangent = ValueRoom_Down(k->outTangent, shift_);
      k->inTangent = ValueRoom_Down(k->inTangent, shift_);
      k->splineDelta = float(ValueRoom_Down(k->splineDelta, shift_));
    }
  }
  // The shift the largest of the keys' values needs.
  template <class Keys>
  static int ShiftFor(const Keys& keys) {
    double largest = 0;
    for (const CurveKey* k : keys) largest = std::max(largest, std::fabs(k->value));
    return ValueRoom_Shift(largest);
  }

  std::vector<CurveKey*> keys_;
  std::vector<double> values_;
  int shift_ = 0;
};

void RebuildTangents(CurveBlock* curve) {
  switch (curve->type) {
    case CurveLinear: Curve_TangentsLinear(curve); break;
    case CurveSpline: Curve_TangentsSpline(curve); break;
    case CurveTCB: Curve_TangentsTCB(curve); break;
    case CurveHermite: Curve_TangentsHermite(curve); break;
    case CurveBezier:
    case CurveWeightedBezier: Curve_TangentsBezier(curve); break;
    case CurveSpeed: Curve_TangentsSpeed(curve); break;
    default: break;  // step curves keep no segment data
  }
}

}  // namespace

void Curve_RebuildSegments(CurveBlock* curve) {
  if (!curve) return;
  // New tangents leave the keys where they are: the key index stays (it is
  // rebuilt should the list no longer match it).
  curve->segmentKey = nullptr;
  curve->segmentIndex = -1;
  if (curve->count < 2 || !curve->firstKey || !NextKey(curve->firstKey)) return;
  // Tangents of these types are sums of value differences; Bezier angles
  // depend on the values' scale and speed keys hold no values.
  const int type = curve->type;
  const bool byDifferences = type == CurveLinear || type == CurveSpline || type == CurveTCB || type == CurveHermite;
  const ScaledKeys scaled = byDifferences ? ScaledKeys::AllOf(curve) : ScaledKeys();
  RebuildTangents(curve);
}

void Curve_TangentsLinear(CurveBlock* curve) {
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->outTangent = OutChord(k).rise;
    k->inTangent = InChord(k).rise;
  }
}

void Curve_TangentsSpline(CurveBlock* curve) {
  std::vector<CurveKey*> keys = KeyList_CopyDistinct(curve);
  std::vector<Tangents> tangents(keys.size());
  const size_t count = keys.size();
  if (count >= 2) {
    // Natural cubic spline through the values: forward elimination of the
    // tridiagonal system with factors and right-hand sides in single
    // precision, then back substitution.
    const size_t n = count - 1;
    std::vector<float> g(count), r(count);
    auto v = [&](size_t i) { return keys[i]->value; };
    g[0] = 0.5f;
    r[0] = float(3 * (v(1) - v(0)) * g[0]);
    for (size_t i = 1; i < n; ++i) {
      g[i] = float(1.0 / (4.0 - g[i - 1]));
      r[i] = float((3 * (v(i + 1) - v(i - 1)) - r[i - 1]) * g[i]);
    }
    g[n] = float(1.0 / (2.0 - g[n - 1]));
    r[n] = float((3 * (v(n) - v(n - 1)) - r[n - 1]) * g[n]);
    double d = r[n];
    tangents[n].out = tangents[n].in = d;
    for (size_t i = n; i-- > 0;) {
      d = r[i] - g[i] * d;
      tangents[i].out = tangents[i].in = d;
    }
    for (size_t i = 0; i < n; ++i) tangents[i].delta = float(v(i + 1) - v(i));
  }
  KeyList_CopyTangentsBack(curve, tangents, true);
}

void Curve_TangentsTCB(CurveBlock* curve) {
  std::vector<CurveKey*> keys = KeyList_CopyDistinct(curve);
  std::vector<Tangents> tangents(keys.size());
  for (size_t i = 0; keys.size() >= 2 && i < keys.size(); ++i) {
    const CurveKey* k = keys[i];
    double v = k->value;
    // A missing neighbour mirrors the one present.
    double dp = i > 0 ? v - keys[i - 1]->value : keys[i + 1]->value - v;
    double dn = i + 1 < keys.size() ? keys[i + 1]->value - v : v - keys[i - 1]->value;
    double t = k->tension, c = k->continuity, b = k->bias;
    tangents[i].out = 0.5 * (1 - t) * (1 - b) * (1 + c) * dp + 0.5 * (1 - t) * (1 + b) * (1 - c) * dn;
    tangents[i].in = 0.5 * (1 - t) * (1 - b) * (1 - c) * dn + 0.5 * (1 - t) * (1 + b) * (1 + c) * dp;
  }
  KeyList_CopyTangentsBack(curve, tangents, false);
}

void Curve_TangentsHermite(CurveBlock* curve) {
  if (!(curve->flags & CurveHermiteCurrentOnlyBit)) {
    // Tangents stay as set; only flat segments lose their slope.
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
      if (k->flags & KeyFlatBit) k->inTangent = 0;
      if (NextKey(k) && (NextKey(k)->flags & KeyFlatBit)) k->outTangent = 0;
    }
    return;
  }
  CurveKey* k = curve->currentKey;
  if (!k) return;
  if (curve->count == 2 && NextKey(curve->firstKey) && !NextKey(NextKey(curve->firstKey))) {
    CurveKey* a = curve->firstKey;
    CurveKey* b = NextKey(a);
    double d = b->value - a->value;
    a->outTangent = a->inTangent = b->outTangent = b->inTangent = d;
  } else if (!NextKey(k) && PreviousKey(k)) {
    k->outTangent = k->inTangent = k->value - PreviousKey(k)->value;
    PreviousKey(k)->outTangent = PreviousKey(k)->inTangent;
  } else if (!PreviousKey(k) && NextKey(k)) {
    k->outTangent = k->inTangent = NextKey(k)->value - k->value;
    NextKey(k)->inTangent = NextKey(k)->outTangent;
  }
}

void Curve_TangentsBezier(CurveBlock* curve) {
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    CurveKey* p = PreviousKey(k);
    CurveKey* n = NextKey(k);
    bool flat = k->flags & KeyFlatBit;
    if (!flat && !(k->tangentFlags & TangentByHandBit)) {
      double angle = (p && n) ? SlopeAngle(n->value - p->value, n->time - p->time) : 0;
      k->outAngle = k->inAngle = angle;
    }
    k->inTangent = flat ? 0 : BezierTangent(InChord(k), k->tangentFlags & TangentStraightInBit, k->inAngle);
    k->outTangent = flat ? 0 : BezierTangent(OutChord(k), k->tangentFlags & TangentStraightOutBit, k->outAngle);
  }
}

void Curve_MarkFlatKeys(CurveBlock* curve, double tolerance) {
  if (!curve || !curve->firstKey || !NextKey(curve->firstKey)) return;
  if (curve->type == CurveBezier || curve->type == CurveWeightedBezier) {
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->flags &= ~KeyFlatBit;
    return;
  }
  CurveKey* k = curve->firstKey;
  k->flags &= ~KeyFlatBit;
  double reference = k->value;
  for (k = NextKey(k); k; k = NextKey(k)) {
    if (std::fabs(k->value - reference) <= tolerance) {
      k->flags |= KeyFlatBit;
    } else {
      k->flags &= ~KeyFlatBit;
      reference = k->value;
    }
  }
}

void Curve_MarkFlatKeys3(CurveBlock* x, CurveBlock* y, CurveBlock* z, double tolerance) {
  CurveBlock* curves[3] = {x, y, z};
  CurveKey* keys[3];
  for (int i = 0; i < 3; ++i) {
    if (!curves[i] || !curves[i]->firstKey || !NextKey(curves[i]->firstKey)) return;
    keys[i] = curves[i]->firstKey;
  }
  // Bezier curves never hold flat keys.
  auto mayFlag = [&](int i) {
    return curves[i]->type != CurveBezier && curves[i]->type != CurveWeightedBezier;
  };
  double reference[3];
  for (int i = 0; i < 3; ++i) {
    keys[i]->flags &= ~KeyFlatBit;
    reference[i] = keys[i]->value;
    keys[i] = NextKey(keys[i]);
  }
  while (keys[0] && keys[1] && keys[2]) {
    double dx = keys[0]->value - reference[0];
    double dy = keys[1]->value - reference[1];
    double dz = keys[2]->value - reference[2];
    bool flat = std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance;
    for (int i = 0; i < 3; ++i) {
      if (flat && mayFlag(i)) keys[i]->flags |= KeyFlatBit;
      else keys[i]->flags &= ~KeyFlatBit;
      if (!flat) reference[i] = keys[i]->value;
      keys[i] = NextKey(keys[i]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (mayFlag(i)) continue;
    for (CurveKey* k = curves[i]->firstKey; k; k = NextKey(k)) k->flags &= ~KeyFlatBit;
  }
}

void Curve_InsertionTangents(int type, int count, CurveKey* previous, CurveKey* key, CurveKey* next) {
  if (!key) return;
  if (type == CurveHermite || type == CurveBezier) {
    std::vector<CurveKey*> keys = {key};
    if (previous) keys.push_back(previous);
    if (next) keys.push_back(next);
    const ScaledKeys scaled(std::move(keys));
    if (previous && next) {
      // Split the old segment's Bezier form at the new key's place, so the
      // curve keeps its shape whatever value the new key holds.
      double p0 = previous->value;
      double p1 = previous->value + previous->outTangent / 3;
      double p2 = next->value - next->inTangent / 3;
      double p3 = next->value;
      if (p1 == p0) p1 += 1e-10;
      if (p2 == p3) p2 -= 1e-10;
      double span = next->time - previous->time;
      double g = span > 0 ? (key->time - previous->time) / span : 0;
      auto lerp = [g](double a, double b) { return a + (b - a) * g; };
      double q0 = lerp(p0, p1), q1 = lerp(p1, p2), q2 = lerp(p2, p3);
      double r0 = lerp(q0, q1), r1 = lerp(q1, q2);
      double s = lerp(r0, r1);
      previous->outTangent = 3 * (q0 - p0);
      key->inTangent = 3 * (s - r0);
      key->outTangent = 3 * (r1 - s);
      next->inTangent = 3 * (p3 - q2);
    } else if (previous) {
      key->outTangent = key->inTangent = key->value - previous->value;
      if (count <= 1) previous->outTangent = previous->inTangent = key->outTangent;
    } else if (next) {
      key->outTangent = key->inTangent = next->value - key->value;
      if (count <= 1) next->outTangent = next->inTangent = key->outTangent;
    } else {
      key->outTangent = key->inTangent = 0;
    }
  }
  if (type == CurveBezier || type == CurveWeightedBezier) {
    // Without neighbours the chords are empty and the angles 0.
    key->outAngle = SlopeAngle(key->outTangent, OutChord(key).span);
    key->inAngle = SlopeAngle(key->inTangent, InChord(key).span);
  }
}

void Curve_TangentsToAngles(CurveBlock* curve) {
  if (!curve) return;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->outAngle = SlopeAngle(k->outTangent, OutChord(k).span);
    k->inAngle = SlopeAngle(k->inTangent, InChord(k).span);
    k->tangentFlags = TangentByHandBit;
    if (std::fabs(k->outAngle - k->inAngle) > 0.01) k->tangentFlags |= TangentBrokenBit;
    if (curve->type == CurveWeightedBezier) k->outWeight = k->inWeight = 1.0;
  }
}
