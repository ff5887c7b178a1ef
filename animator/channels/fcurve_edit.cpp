/*
 * Edits the keys of a function curve over time: copies, deletes and pastes a selection, fits,
 * reverses, flips or shifts the curve, bakes it to frames and thins the result, and inserts or
 * deletes single keys. Copying goes through a builder that appends keys in time order: the
 * extrapolation before the keys, the keys themselves, then the extrapolation after them. Paste and
 * bake work on a local curve and move it into the target at the end. Edits to the key list leave
 * the time range and segments stale, so the operations share one settling step that refreshes
 * both. Key numbers count from 1.
 */
#include "animator/channels/fcurve_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "base/counted_alloc.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A clip of more extrapolated repetitions than this is not worth making.
constexpr double kMostRepetitions = 10000;

// A curve with fewer than two keys is treated as a constant. The list is tested as well as the
// count because the two time helpers below dereference the first key unchecked, so call them after
// this test has passed.
bool HasKeys(const CurveBlock* c) { return c && c->count >= 2 && c->firstKey && NextKey(c->firstKey); }
double FirstTime(const CurveBlock* c) { return c->firstKey->time; }
// Takes the last key in the list as the latest one, so the list must be in time order.
double LastTime(const CurveBlock* c) { return KeyList_Last(c->firstKey)->time; }

bool Near(double a, double b) { return std::fabs(a - b) <= kCurveKeyJoin; }

// Run after a change to the keys. The lone key is dealt with first, so that the range and the
// segments are built from what is left.
void Settle(CurveBlock* c) {
  Curve_SettleSingleKey(c);
  Curve_UpdateTimeRange(c);
  Curve_RebuildSegments(c);
}

// Takes the key out of the list without freeing it: the caller then owns it and must delete it or
// insert it again. The current key and the remembered segment are dropped because they could still
// refer to it.
void Unlink(CurveBlock* c, CurveKey* k) {
  Atlas::ObjectNodeUnlink(c->firstKey, k);
  if (c->currentKey == k) c->currentKey = nullptr;
  c->count -= 1;
  Curve_ForgetSegment(c);
}

// Drops every key that repeats the one before it in time and value.
void RemoveRepeats(CurveBlock* c) {
  // When the next key goes, k stays where it is and is compared with the one after, so a run of
  // repeats shrinks to its first key.
  for (CurveKey* k = c->firstKey; k && NextKey(k);) {
    CurveKey* next = NextKey(k);
    if (Near(next->time, k->time) && Near(next->value, k->value)) {
      Unlink(c, next);
      delete next;
    } else {
      k = next;
    }
  }
  Settle(c);
}

// Builds the clip key by key in time order.
class ClipBuilder {
 public:
  explicit ClipBuilder(CurveBlock* clip) : clip_(clip) {}

  // A key at t with value v, taking the tangents of `from` (none: zero).
  void Add(const CurveKey* from, double t, double v) {
    // The key gets the clip's type, so the clip's type must be set before building starts. A
    // failed creation becomes an exception, which the copy turns into an empty clip and a false
    // result.
    CurveKey* k = Key_Create(v, t, clip_->type);
    if (!k) throw Atlas::AllocException(sizeof(CurveKey));
    if (from) Key_CopyFields(from, k, clip_->type);
    // Set again after the field copy, since a key from a repetition sits at a shifted time and
    // value, not at its source's.
    k->time = t;
    k->value = v;
    k->flags &= ~(KeySelectedBit | KeySelected2Bit);
    k->tangentFlags = (k->tangentFlags | TangentByHandBit) & ~(TangentStraightOutBit | TangentStraightInBit);
    // True for the source's first and last keys, and also for the temporary keys made for cuts and
    // holds, which are linked to no list.
    if (from && (!PreviousKey(from) || !NextKey(from))) k->tangentFlags |= TangentBrokenBit;
    // The new key is compared with the last one alone, which is enough as long as pieces arrive in
    // ascending time.
    if (CurveKey* last = clip_->firstKey ? KeyList_Last(clip_->firstKey) : nullptr; last && Near(last->time, t)) {
      if (Near(last->value, v)) {
        // One key where two pieces meet: the later piece gives its side.
        last->outAngle = k->inAngle;
        last->outTangent = k->inTangent;
        delete k;
        return;
      }
      // The same time with another value is a jump, so both keys stay and their facing sides are
      // made straight. A cycle from 1 to 3 without a cycle offset does this at each join: 3 ends
      // one repetition and 1 starts the next.
      last->tangentFlags |= TangentStraightOutBit;
      k->tangentFlags |= TangentStraightInBit;
    }
    Curve_AppendKey(clip_, k);
  }

  // A key on the source's curve at `at` (source time at - offset).
  void Boundary(CurveBlock* source, double at, double offset, double shift) {
    // For keys at 2 to 6, the third repetition after them has offset 12, so a cut at 15 reads the
    // source at 3.
    const double t = at - offset;
    CurveKey k;
    k.value = Curve_Evaluate(source, t, 0);
    // Both sides take the curve's own slope at the cut, stored as an angle in degrees: a slope of
    // 1 gives 45.
    k.outAngle = k.inAngle = std::atan(Curve_DerivativeAt(source, 1, t, 0)) * DegreesPerRadian;
    Add(&k, at, k.value + shift);
  }

  // The source's keys moved by `offset` in time and `shift` in value, cut
  // to [a, b] with boundary keys where the cut falls between keys.
  void Keys(CurveBlock* source, double a, double b, double offset, double shift) {
    for (const CurveKey* k = source->firstKey; k; k = NextKey(k)) {
      const CurveKey* next = NextKey(k);
      // With keys at 0, 4 and 8 and a cut to 1..6, key 0 yields a boundary at 1, key 4 is copied
      // and yields a boundary at 6, and key 8 ends the loop.
      const double t = k->time + offset, tNext = next ? next->time + offset : kInfinity;
      if (b == t) {
        Add(k, t, k->value + shift);
        return;
      }
      if (b < t) return;
      if (t < a) {
        if (tNext > a) {
          Boundary(source, a, offset, shift);
          // Both cuts fall between the same two keys, so this key has to supply the end boundary
          // too; the next key lies past b and returns at once.
          if (next && tNext > b) Boundary(source, b, offset, shift);
        }
        continue;
      }
      Add(k, t, k->value + shift);
      if (next && b < tNext) Boundary(source, b, offset, shift);
    }
  }

  // Before (side 1) or after (side 2) the keys of `w` over [a, b], as its
  // extrapolation on that side makes it.
  void Outside(CurveBlock* w, CurveBlock* mirror, int side, double a, double b) {
    const double f = FirstTime(w), l = LastTime(w), span = l - f;
    const int mode = Curve_GetExtrapolation(w, side);
    // A constant stretch at the end key's value. It also serves curves without a time span, which
    // would otherwise divide by zero below.
    if (mode > ExtrapolateOscillate || !(span > 0)) {
      const double v = side == 1 ? w->firstKey->value : KeyList_Last(w->firstKey)->value;
      CurveKey hold;
      // On side 2, a equal to the last key's time means that key is already in the clip, so no
      // second one is made there. The test on b does the same for the first key on side 1.
      if (side == 2 ? a > l : true) Add(&hold, a, v);
      if (side == 1 ? b < f : true) Add(&hold, b, v);
      return;
    }
    const bool cycle = Curve_GetCycleOffset(w, side);
    const double rise = KeyList_Last(w->firstKey)->value - w->firstKey->value;
    // Repetition n (1 beside the keys) covers [f + d n span, l + d n span].
    const double direction = side == 1 ? -1 : 1;
    // Repetitions needed to reach the far end of the range. Keys at 2 to 6 and b at 15 give ceil(9
    // / 4) = 3, covering 6..10, 10..14 and 14..18, the last one cut at 15.
    const double far = side == 1 ? std::ceil((f - a) / span) : std::ceil((b - l) / span);
    // Written as a negated comparison so that NaN is refused along with huge counts, before the
    // conversion to int. The exception makes the copy fail with an empty clip.
    if (!(far <= kMostRepetitions)) throw Atlas::AllocException(sizeof(CurveKey));
    const int count = int(far);
    for (int i = 0; i < count; ++i) {
      // In time order: before the keys the farthest repetition comes first.
      const int n = side == 1 ? count - i : i + 1;
      const double offset = direction * n * span, from = f + offset, to = l + offset;
      // The count starts at the keys, so a selection lying well away from them skips the
      // repetitions in between.
      if (to < a || from > b) continue;
      // Odd repetitions run backwards when oscillating, so neighbouring ones meet at the same
      // value.
      CurveBlock* source = mode == ExtrapolateOscillate && n % 2 ? mirror : w;
      // With a cycle offset each repetition starts where the one before it ended: for values 1 to
      // 3 the rise is 2, so the first runs 3 to 5 and the second 5 to 7.
      Keys(source, std::max(a, from), std::min(b, to), offset, cycle ? direction * n * rise : 0);
    }
  }

 private:
  CurveBlock* clip_;
};

// The clip's end tangents: held ends inside the selection lie flat.
void FixEnds(CurveBlock* clip, const CurveBlock* w, double a, double b) {
  if (!clip->firstKey) return;
  const double f = FirstTime(w), l = LastTime(w);
  CurveKey* first = clip->firstKey;
  CurveKey* last = KeyList_Last(first);
  // Here the clip opens with a hold key at a, and the second key is the source's first. Its
  // arriving side is levelled so that the held stretch does not bend toward the curve's slope.
  if (Curve_GetExtrapolation(w, 1) == ExtrapolateHold && f > a && f < b) {
    if (CurveKey* second = NextKey(first)) second->inAngle = 0;
  } else {
    first->outAngle = first->inAngle;
    first->outTangent = first->inTangent;
  }
  if (Curve_GetExtrapolation(w, 2) == ExtrapolateHold && l > a && l < b) {
    if (CurveKey* before = PreviousKey(last)) before->outAngle = 0;
  } else {
    last->outAngle = last->inAngle;
    last->outTangent = last->inTangent;
  }
}

void CopyInto(CurveBlock* to, const CurveBlock* from) { Curve_CopyFrom(to, from); }

}  // namespace

// Cuts [a, b] out of w as a self-contained clip, with the extrapolation written out as keys. w
// itself is changed only by the separation of keys at equal times. A false result leaves the clip
// without keys.
bool FCurve_CopySelection(CurveBlock* w, double a, double b, bool normalise, CurveBlock* clip) {
  if (!w || !clip) return false;
  Curve_SeparateEqualTimes(w);
  Curve_Reset(clip);
  clip->type = w->type;
  clip->unit = w->unit;
  // Negated so that a NaN bound is refused as well as an empty range.
  if (!(a < b)) return false;
  try {
    ClipBuilder build(clip);
    if (!HasKeys(w)) {
      CurveKey k;
      build.Add(&k, a, w->constant);
      build.Add(&k, b, w->constant);
    } else {
      // Outside shifts the mirror by the same offsets as w, which relies on the reversed copy
      // covering the same times.
      CurveBlock mirror;
      CopyInto(&mirror, w);
      Curve_ReverseTime(&mirror);
      const double f = FirstTime(w), l = LastTime(w);
      // The selection is divided at the first and last keys. For keys at 2 to 6 and a selection of
      // 0..9 the three calls cover 0..2, 2..6 and 6..9, in the ascending order the builder needs.
      if (a < f) build.Outside(w, &mirror, 1, a, std::min(b, f));
      if (b >= f && a <= l) build.Keys(w, std::max(a, f), std::min(b, l), 0, 0);
      if (b > l) build.Outside(w, &mirror, 2, std::max(a, l), b);
    }
    Curve_SortKeys(clip);
    // Repeats go before equal times are separated; once moved apart, two copies of a key might no
    // longer count as one.
    RemoveRepeats(clip);
    Curve_SeparateEqualTimes(clip);
    if (HasKeys(w)) FixEnds(clip, w, a, b);
    // The shift below reads the start time, so the range has to be current first.
    Curve_UpdateTimeRange(clip);
    if (normalise) Curve_OffsetTimes(clip, KeyAll, -clip->startTime);
    Settle(clip);
    return true;
  } catch (const Atlas::AllocException&) {
    Curve_Reset(clip);
    clip->type = w->type;
    return false;
  }
}

// False means an unusable range or no curve. A selection that touches no key is still a success
// and changes nothing.
bool FCurve_DeleteSelection(CurveBlock* curve, double a, double b, std::int32_t mode) {
  if (!curve || !(b > a)) return false;
  if (!HasKeys(curve)) return true;
  const double f = FirstTime(curve), l = LastTime(curve);
  if (b < f || l < a) return true;
  if (a <= f && b >= l) {
    Curve_FreeKeys(curve);
    return true;
  }
  const double from = std::max(a, f), to = std::min(b, l);
  CurveBlock removed, after;
  Curve_SplitAt(curve, &removed, from);
  Curve_SplitAt(&removed, &after, to);
  // Mode 1 closes the gap: deleting 4..6 shifts the rest by -2, so a key at 8 lands at 6. Modes 0
  // and 2 keep the later keys at their times, and with another mode they are dropped.
  if (mode == 0 || mode == 2 || mode == 1) Curve_AppendCurve(curve, &after, mode == 1 ? from - to : 0);
  Settle(curve);
  return true;
}

bool FCurve_Paste(CurveBlock* target, const CurveBlock& clip, double a, double b) {
  if (!target || !HasKeys(&clip) || !(LastTime(&clip) - FirstTime(&clip) > 0)) return false;
  const double c1 = LastTime(&clip);
  // The result is put together in this copy, so an exception on the way leaves the target as it
  // was.
  CurveBlock t;
  CopyInto(&t, target);
  if (!HasKeys(&t)) {
    CopyInto(&t, &clip);
  } else {
    const double d = FirstTime(&t), g = LastTime(&t);
    // Cuts a further copy, so t keeps its keys while the tail is taken from it.
    auto tailOf = [&](double at, double shift, CurveBlock* tail) {
      CurveBlock copy;
      CopyInto(&copy, &t);
      Curve_SplitAt(&copy, tail, at);
      Curve_OffsetTimes(tail, KeyAll, shift);
      Settle(tail);
    };
    if (b > a) {
      if (d > b) {
        Curve_OffsetTimes(&t, KeyAll, -d);
        Curve_AppendCurve(&t, &clip, a + (d - (b - a)) + c1);
      } else if (g < a) {
        Curve_AppendCurve(&t, &clip, a);
      } else if (d >= a && b < g) {
        CurveBlock q, s;
        tailOf(a, -b, &q);
        CopyInto(&s, &clip);
        Curve_AppendCurve(&s, &q, c1);
        Curve_OffsetTimes(&s, KeyAll, a);
        t = std::move(s);
      } else if (a > d && b >= g) {
        Curve_SplitAt(&t, nullptr, a);
        Curve_AppendCurve(&t, &clip, a);
      } else if (a > d && b < g) {
        CurveBlock q;
        // Taken before t is cut at a, which would remove these keys. Time b becomes 0 in the tail,
        // which then follows the pasted clip: replacing 2..3 with a clip of 0..4 moves a key from
        // 5 to 2 and then to 8.
        tailOf(b, -b, &q);
        Curve_SplitAt(&t, nullptr, a);
        Curve_AppendCurve(&t, &clip, a);
        Curve_AppendCurve(&t, &q, LastTime(&t));
      } else if (a < d && b > g) {
        CopyInto(&t, &clip);
      } else {
        return true;
      }
    } else if (a <= d) {
      Curve_OffsetTimes(&t, KeyAll, -d);
      Curve_AppendCurve(&t, &clip, d + a + c1);
    } else if (a < g) {
      // Without a selection range nothing is replaced: the curve opens at a and its later part
      // moves behind the clip. A clip of 0..4 pasted at 2 sends a key from 5 to 9.
      CurveBlock tail;
      Curve_SplitAt(&t, &tail, a);
      Curve_OffsetTimes(&tail, KeyAll, -a);
      Settle(&tail);
      Curve_AppendCurve(&t, &clip, a);
      Curve_AppendCurve(&t, &tail, LastTime(&t));
    } else {
      Curve_AppendCurve(&t, &clip, a);
    }
  }
  // Pieces that meet can leave the same key twice at the join.
  RemoveRepeats(&t);
  Curve_SeparateEqualTimes(&t);
  Settle(&t);
  *target = std::move(t);
  return true;
}

bool FCurve_FitTime(CurveBlock* curve, double from, double to) {
  if (!curve || from == to || curve->type == CurveSpeed || !HasKeys(curve)) return false;
  const double first = FirstTime(curve), span = LastTime(curve) - first;
  // A reversed target range is refused, not applied as a mirror.
  if (!(span > 0) || !(to - from > 0)) return false;
  // The first key is brought to the new start, which then serves as the fixed point of the
  // scaling. Fitting 2..6 into 0..2 shifts to 0..4 and scales by 0.5.
  Curve_OffsetTimes(curve, KeyAll, from - first);
  Curve_ScaleTimes(curve, from, (to - from) / span);
  Settle(curve);
  return true;
}

bool FCurve_FitValue(CurveBlock* curve, double from, double to) {
  if (!curve || from == to || curve->type == CurveSpeed || !HasKeys(curve)) return false;
  // The extent is that of the key values; a curve that swings beyond its keys between them will
  // pass the new limits too.
  double lo = curve->firstKey->value, hi = lo;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    lo = std::min(lo, k->value);
    hi = std::max(hi, k->value);
  }
  if (!(hi - lo > 0) || !(to - from > 0)) return false;
  // Scaling about the lowest value leaves it in place for the offset to move. Fitting 10..30 into
  // 0..5 scales by 0.25 to 10..15, then shifts by -10.
  Curve_ScaleValues(curve, false, lo, (to - from) / (hi - lo));
  Curve_OffsetValues(curve, from - lo, false);
  Settle(curve);
  return true;
}

// A null offset means no shift. Curves without keys are accepted here, unlike in the fitting
// functions.
bool FCurve_Reverse(CurveBlock* curve, const double* offset) {
  if (!curve || curve->type == CurveSpeed) return false;
  Curve_ReverseTime(curve);
  if (offset) Curve_OffsetTimes(curve, KeyAll, *offset);
  Settle(curve);
  return true;
}

bool FCurve_Flip(CurveBlock* curve, const double* offset) {
  if (!curve || curve->type == CurveSpeed) return false;
  Curve_FlipValues(curve);
  if (offset) Curve_OffsetValues(curve, *offset, true);
  Settle(curve);
  return true;
}

bool FCurve_MoveToZero(CurveBlock* curve) {
  if (!curve || curve->type == CurveSpeed || !HasKeys(curve)) return false;
  Curve_OffsetTimes(curve, KeyAll, -FirstTime(curve));
  Settle(curve);
  return true;
}

// Writes one key per frame from first to last inclusive, then removes those the tolerance allows.
// A failure or a cancel by the progress callback empties the target and does not restore its old
// keys.
bool FCurve_BakeAndReduce(CurveBlock* source, CurveBlock* target, std::int32_t first, std::int32_t last,
                          double tolerance, const FCurveBakeProgress& progress) {
  if (!source || !target) return false;
  auto fail = [target] {
    Curve_FreeKeys(target);
    Curve_FreeFrameTable(target);
    return false;
  };
  // The length is computed in 64 bits, since last - first can overflow 32 bits when the two lie
  // far apart.
  if (source->type == CurveSpeed || last < first || std::int64_t(last) - first + 1 > 2147483646) return fail();
  try {
    CurveBlock t;
    CopyInto(&t, source);
    Curve_FreeKeys(&t);
    Curve_FrameTableRemoveRange(&t, first, last);
    // The thinning runs as a spline, whose tangents follow from neighbouring keys; the source's
    // type is put back at the end. Assigning the type directly is enough while there are no keys.
    if (t.type == CurveBezier) t.type = CurveSpline;
    auto valueAt = [](CurveBlock* c, std::int32_t n) {
      const double time = Time_FrameToTime(n);
      return Curve_ValueAtFrame(c, n, time, time, 0);
    };
    for (std::int32_t n = first;; ++n) {
      CurveKey* k = Key_Create(valueAt(source, n), Time_FrameToTime(n), t.type);
      if (!k) return fail();
      Curve_AppendKey(&t, k);
      if (progress && !progress(n)) return fail();
      // Tested before the increment, so a range ending at the largest 32-bit frame does not
      // overflow the counter.
      if (n == last) break;
    }
    Settle(&t);
    // A key goes when the curve without it still follows the source at
    // every frame of the range: its neighbours' tangents change with it.
    CurveKey* k = t.firstKey ? NextKey(t.firstKey) : nullptr;
    // The first and last keys are not candidates, so the range keeps its ends. A hundred baked
    // frames give 98 candidates, each compared over up to a hundred frames, stopping at the first
    // one beyond the tolerance.
    while (k && NextKey(k)) {
      CurveKey* next = NextKey(k);
      // The loop owns k from here until it is inserted again or deleted. next was read beforehand
      // and stays linked, so it remains valid for the step that follows.
      Unlink(&t, k);
      Curve_RebuildSegments(&t);
      bool needed = false;
      for (std::int32_t n = first; !needed; ++n) {
        needed = std::fabs(valueAt(source, n) - valueAt(&t, n)) > tolerance;
        if (n == last) break;
      }
      if (needed) {
        Curve_InsertKey(&t, k);
        Curve_RebuildSegments(&t);
      } else {
        delete k;
      }
      // The callback goes through the range a second time here, after the calls made while baking.
      if (progress && !progress(Time_FrameContaining(next->time))) return fail();
      k = next;
    }
    if (t.type != source->type) Curve_SetType(&t, source->type);
    Settle(&t);
    *target = std::move(t);
    return true;
  } catch (const Atlas::AllocException&) {
    return fail();
  }
}

// Returns the new key's number, or 0 on failure. Hit 1 copies the value and tangents of the key at
// index to the given time; hits 6 and 7 put a key on the curve itself.
std::int32_t FCurve_InsertKeyAt(CurveBlock* curve, std::int32_t hit, std::int32_t index, double time) {
  if (!curve || curve->type == CurveSpeed || !std::isfinite(time)) return 0;
  const CurveKey* from = nullptr;
  if (hit == 1) {
    from = index >= 1 ? Curve_KeyAt(curve, index) : nullptr;
    if (!from) return 0;
  } else if (hit != 6 && hit != 7) {
    return 0;
  }
  const double value = from ? from->value : Curve_Evaluate(curve, time, 0);
  CurveKey* key = Key_Create(value, time, curve->type);
  if (!key) return 0;
  // Read before the insertion, which may adjust the tangents of keys around the new one.
  const double outAngle = from ? from->outAngle : 0, inAngle = from ? from->inAngle : 0;
  const std::uint32_t tangentFlags = from ? from->tangentFlags : 0;
  if (!Curve_InsertKey(curve, key)) {
    // A refused insertion leaves the key with this function.
    delete key;
    return 0;
  }
  // The insertion keeps the curve's shape; a key copied from another takes
  // that key's tangents instead.
  if (from) key->outAngle = outAngle, key->inAngle = inAngle, key->tangentFlags = tangentFlags;
  Curve_UpdateOrderedTimeRange(curve);
  Curve_RebuildSegments(curve);
  std::int32_t n = 1;
  for (const CurveKey* k = curve->firstKey; k && k != key; k = NextKey(k)) ++n;
  return n;
}

// Hit 6 names the segment that starts at index and deletes the keys at both its ends; hits 1 to 3
// delete the one key.
bool FCurve_DeleteKey(CurveBlock* curve, std::int32_t hit, std::int32_t index) {
  if (!curve || curve->type == CurveSpeed || !HasKeys(curve) || index < 1) return false;
  CurveKey* key = Curve_KeyAt(curve, index);
  if (!key) return false;
  const bool segment = hit == 6;
  if (!segment && (hit < 1 || hit > 3)) return false;
  if (segment && !NextKey(key)) return false;
  // A curve left with one key becomes that key's constant, at its time.
  const CurveKey* survivor = nullptr;
  for (const CurveKey* k = curve->firstKey; k && !survivor; k = NextKey(k))
    if (k != key && !(segment && k == NextKey(key))) survivor = k;
  // Copied out now, because the deletions below can free the surviving key as well.
  const double keep = survivor ? survivor->time : key->time;
  const double constant = survivor ? survivor->value : key->value;
  // The later key goes first so that index still names the earlier one.
  if (segment) Curve_DeleteKeys(curve, index + 1, keep, constant);
  // Deleting one of two keys can already have emptied the list.
  if (curve->firstKey) Curve_DeleteKeys(curve, index, keep, constant);
  // Both keys of a two-key curve were deleted, so the curve holds the value the segment started
  // with, at that key's time.
  if (!curve->firstKey && !survivor) curve->constant = constant, curve->startTime = curve->endTime = keep;
  Curve_SortKeys(curve);
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
  return true;
}
