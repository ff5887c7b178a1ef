// Bulk edits of curve times and values, and splitting and joining curves.
#include "animator/channels/curves/curve_edits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animator/channels/curves/curve_evaluate.h"

// Both formulas of mode 1 give newPivot at x == oldPivot, and lo and hi map to themselves, so the
// warp has no jump. With lo 0, hi 10, oldPivot 4 and newPivot 6, x = 2 gives 3 and x = 7 gives 8.
double RangeRemap(int mode, double x, double lo, double hi, double oldPivot, double newPivot) {
  switch (mode) {
    case 1:
      // The pivot must lie strictly inside the range: at either end one side
      // of the warp has no width.
      if (lo <= x && x <= hi && lo <= newPivot && newPivot <= hi && lo < oldPivot && oldPivot < hi) {
        if (x <= oldPivot) return lo + (newPivot - lo) / (oldPivot - lo) * (x - lo);
        return hi - (hi - newPivot) / (hi - oldPivot) * (hi - x);
      }
      return x;
    case 2:
      // The strict test keeps the divisor positive and the slope above zero, so order inside the
      // range survives. With lo 0, hi and oldPivot 10 and newPivot 15, 4 goes to 6, 10 to 15 and
      // 12 to 17; anything below lo stays.
      if (lo < newPivot && lo < oldPivot) {
        if (lo <= x && x <= hi) return lo + (newPivot - lo) / (oldPivot - lo) * (x - lo);
        if (x > hi) return x + (newPivot - oldPivot);
      }
      return x;
    case 3:
      // The counterpart anchored at hi: with lo and oldPivot 0, hi 10 and newPivot -5, 5 goes to
      // 2.5 and -2 to -7, while anything above hi stays.
      if (hi > newPivot && hi > oldPivot) {
        if (lo <= x && x <= hi) return hi - (hi - newPivot) / (hi - oldPivot) * (hi - x);
        if (x < lo) return x + (newPivot - oldPivot);
      }
      return x;
    default:
      return x;
  }
}

namespace {

// Applies f to the keys a selector addresses for the time and value edits:
// KeyCurrent, KeyAll, KeyMarked, KeySelected; a key number addresses none.
template <typename F>
bool ForSelected(CurveBlock* curve, int selector, F f) {
  switch (selector) {
    case KeyCurrent:
      // False tells the time edits that no key was addressed, so they return before touching the
      // range.
      if (!curve->currentKey) return false;
      f(curve->currentKey);
      return true;
    case KeyAll:
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) f(k);
      return true;
    case KeyMarked:
    case KeySelected: {
      std::uint32_t bit = selector == KeyMarked ? KeyMarkedBit : KeySelectedBit;
      for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
        if (k->flags & bit) f(k);
      // True even when no key carries the bit, so the caller still refreshes the range.
      return true;
    }
    default:
      return false;
  }
}

// Whether a constant takes part in an edit by this selector.
bool ConstantActs(const CurveBlock* curve, int selector) {
  // Positive selectors are key numbers and name no constant. From KeySelected up to 0 the constant
  // takes part, but for KeySelected itself only if the curve is flagged selected.
  if (selector > 0 || selector < KeySelected) return false;
  return selector != KeySelected || (curve->flags & CurveSelectedBit);
}

// A reflection in time or in value reverses the sign of every slope. A time reflection must also
// exchange the out and in sides, which the caller does itself.
void NegateComponents(CurveKey* k) {
  k->outTangent = -k->outTangent;
  k->inTangent = -k->inTangent;
  k->outAngle = -k->outAngle;
  k->inAngle = -k->inAngle;
}

template <typename F>
void ForValues(CurveBlock* curve, bool withTable, F f) {
  // The constant is edited only when there are no keys; a keyed curve keeps its constant as it
  // was.
  if (!curve->firstKey) curve->constant = f(curve->constant);
  else
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->value = f(k->value);
  if (withTable && curve->frameTable)
    for (FrameEntry& e : *curve->frameTable) e.value = f(e.value);
}

}  // namespace

void Curve_OffsetTimes(CurveBlock* curve, int selector, double dt) {
  if (!curve) return;
  if (!curve->firstKey) {
    if (ConstantActs(curve, selector)) {
      curve->startTime += dt;
      curve->endTime += dt;
    }
    return;
  }
  if (!ForSelected(curve, selector, [dt](CurveKey* k) { k->time += dt; })) return;
  // The remembered segment was found with the old times.
  Curve_ForgetSegment(curve);
  // A shift of all keys moves both ends by dt, so the range needs no new search. A partial shift
  // can change which times are the extremes.
  if (selector == KeyAll) {
    curve->startTime += dt;
    curve->endTime += dt;
  } else {
    Curve_UpdateTimeRange(curve);
  }
}

void Curve_ScaleTimes(CurveBlock* curve, double centre, double factor) {
  if (!curve) return;
  // The distance from the centre is scaled: centre 10 and factor 2 take 13 to 16.
  auto scale = [=](double t) { return centre + factor * (t - centre); };
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) k->time = scale(k->time);
  curve->startTime = scale(curve->startTime);
  curve->endTime = scale(curve->endTime);
  // A negative factor turns the order round. Keys at 1, 2, 5 with centre 0 and factor -1 become
  // -1, -2, -5, so the list is reversed to run forward again and the range ends trade places.
  if (factor < 0) {
    std::swap(curve->startTime, curve->endTime);
    if (curve->firstKey) curve->firstKey = static_cast<CurveKey*>(Atlas::ObjectNodeReverse(curve->firstKey));
  }
  Curve_ForgetSegment(curve);
}

void Curve_RemapTimes(CurveBlock* curve, int selector, int mode, double lo, double hi, double oldPivot,
                      double newPivot) {
  if (!curve) return;
  auto remap = [=](double t) { return RangeRemap(mode, t, lo, hi, oldPivot, newPivot); };
  if (!curve->firstKey) {
    if (ConstantActs(curve, selector)) {
      curve->startTime = remap(curve->startTime);
      curve->endTime = remap(curve->endTime);
    }
    return;
  }
  if (!ForSelected(curve, selector, [&](CurveKey* k) { k->time = remap(k->time); })) return;
  Curve_ForgetSegment(curve);
  // The warp can move the two ends by different amounts, so even KeyAll needs the range found
  // again.
  Curve_UpdateTimeRange(curve);
}

void Curve_ReverseTime(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  bool bezier = curve->type == CurveBezier || curve->type == CurveWeightedBezier;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    // Relies on the stored range being current on entry. In a range of 2 to 10 a key at 3 goes to
    // 9, and the end keys trade places.
    k->time = curve->startTime + curve->endTime - k->time;
    // The side that led into the key now leads out of it. With the negation below, out 4 and in 1
    // become out -1 and in -4.
    std::swap(k->outTangent, k->inTangent);
    std::swap(k->outAngle, k->inAngle);
    NegateComponents(k);
    if (bezier) {
      // Both bits are read before either is cleared, so they can change sides without one
      // overwriting the other.
      std::uint32_t out = k->tangentFlags & TangentStraightOutBit;
      std::uint32_t in = k->tangentFlags & TangentStraightInBit;
      k->tangentFlags &= ~(TangentStraightOutBit | TangentStraightInBit);
      if (out) k->tangentFlags |= TangentStraightInBit;
      if (in) k->tangentFlags |= TangentStraightOutBit;
    }
  }
  // The list now runs backwards in time, so it is sorted before the segments are rebuilt between
  // neighbours.
  Curve_SortKeys(curve);
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

void Curve_SeparateEqualTimes(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  // The earlier key of a close pair steps back, so 2, 5, 5 becomes 2, 4.99999, 5; the last key
  // never moves.
  for (CurveKey* k = curve->firstKey; NextKey(k); k = NextKey(k))
    if (std::fabs(NextKey(k)->time - k->time) <= 1e-10) k->time -= 0.00001;
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

void Curve_OffsetValues(CurveBlock* curve, double dv, bool withTable) {
  if (curve) ForValues(curve, withTable, [dv](double v) { return v + dv; });
}

void Curve_ScaleValues(CurveBlock* curve, bool withTable, double centre, double factor) {
  if (curve) ForValues(curve, withTable, [=](double v) { return centre + factor * (v - centre); });
}

void Curve_RemapValues(CurveBlock* curve, bool withTable, int selector, int mode, double lo, double hi,
                       double oldPivot, double newPivot) {
  if (!curve) return;
  auto remap = [=](double v) { return RangeRemap(mode, v, lo, hi, oldPivot, newPivot); };
  // The selector limits keys only; the constant and the frame table are remapped whatever it says.
  if (!curve->firstKey) curve->constant = remap(curve->constant);
  else ForSelected(curve, selector, [&](CurveKey* k) { k->value = remap(k->value); });
  if (withTable && curve->frameTable)
    for (FrameEntry& e : *curve->frameTable) e.value = remap(e.value);
}

void Curve_MirrorValues(CurveBlock* curve, double a, double b) {
  if (!curve) return;
  // Unlike the other value edits, this changes the constant even when there are keys. With a = 0
  // and b = 10, 3 becomes 7.
  curve->constant = a + b - curve->constant;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->value = a + b - k->value;
    NegateComponents(k);
  }
  Curve_RebuildSegments(curve);
}

void Curve_FlipValues(CurveBlock* curve) {
  if (!curve || !curve->firstKey) return;
  // The extremes must be complete before the first value changes. With lo 2 and hi 8, 3 becomes 7
  // and the range itself stays the same.
  double lo = curve->firstKey->value, hi = lo;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    lo = std::min(lo, k->value);
    hi = std::max(hi, k->value);
  }
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->value = lo + (hi - k->value);
    NegateComponents(k);
  }
  Curve_RebuildSegments(curve);
}

void Curve_SplitAt(CurveBlock* curve, CurveBlock* tail, double t) {
  if (!curve) return;
  CurveKey* split = nullptr;
  // Only an exact match counts, and the first of several keys at t wins; a key merely near t leads
  // to a new one.
  for (CurveKey* k = curve->firstKey; k && !split; k = NextKey(k))
    if (k->time == t) split = k;
  if (!split) {
    // Evaluated before the insertion, so the new key lies on the curve as it stands.
    CurveKey* key = Key_Create(Curve_Evaluate(curve, t, 1), t, curve->type);
    if (!key) return;
    if (!Curve_InsertKey(curve, key)) {
      // A refused key is still owned here.
      delete key;
      return;
    }
    split = key;
  }
  if (curve->type == CurveBezier || curve->type == CurveWeightedBezier) {
    // Set before the tail is filled, so the copied keys carry the flag too.
    for (CurveKey* k : {PreviousKey(split), split, NextKey(split)})
      if (k) k->tangentFlags |= TangentByHandBit;
  }
  if (tail) {
    Curve_Reset(tail);
    tail->type = curve->type;
    for (const CurveKey* k = split; k; k = NextKey(k)) {
      CurveKey* copy = Key_Create(0, 0, curve->type);
      if (!copy) continue;
      Key_CopyFields(k, copy, curve->type);
      Curve_AppendKey(tail, copy);
    }
    Curve_SettleSingleKey(tail);
    Curve_UpdateTimeRange(tail);
    Curve_RebuildSegments(tail);
  }
  // The originals go only after the tail has its copies. The current key is cleared before its
  // node is freed, and the count is kept in step by hand.
  while (CurveKey* k = NextKey(split)) {
    Atlas::ObjectNodeUnlink(curve->firstKey, k);
    if (curve->currentKey == k) curve->currentKey = nullptr;
    delete k;
    curve->count -= 1;
  }
  Curve_ForgetSegment(curve);
  Curve_SettleSingleKey(curve);
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

// The other curve must be a different one, since its list is walked while keys are added to this
// one.
void Curve_AppendCurve(CurveBlock* curve, const CurveBlock* other, double dt) {
  if (!curve || !other) return;
  bool first = true;
  for (const CurveKey* k = other->firstKey; k; k = NextKey(k)) {
    CurveKey* copy = Key_Create(0, 0, other->type);
    if (!copy) continue;
    Key_CopyFields(k, copy, other->type);
    copy->time += dt;
    // Only the first copy can meet the old last key. If that key is at time 5 with value 1, a
    // first key at time 0 with value 1 and dt 5 is merged into it.
    if (first) {
      first = false;
      if (CurveKey* last = KeyList_Last(curve->firstKey)) {
        if (std::fabs(last->time - copy->time) <= 0.0001 && std::fabs(last->value - copy->value) <= 0.0001) {
          // The two curves meet in this key: keep one, carry the joining side.
          last->outAngle = copy->inAngle;
          last->outTangent = copy->inTangent;
          delete copy;
          continue;
        }
        // The ends do not meet, so a new segment bridges them, marked straight on both sides.
        last->tangentFlags |= TangentStraightOutBit;
        copy->tangentFlags |= TangentStraightInBit;
      }
    }
    Curve_AppendKey(curve, copy);
  }
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}
