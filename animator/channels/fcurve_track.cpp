// Hit testing in the function-curve graph and the drags that follow it.
#include "animator/channels/fcurve_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/fcurve_view.h"
#include "base/counted_alloc.h"
#include "base/math/scalar.h"

namespace {

CurveKey* Next(CurveKey* k) { return static_cast<CurveKey*>(k->next); }
const CurveKey* Next(const CurveKey* k) { return static_cast<const CurveKey*>(k->next); }

bool IsSpeed(const CurveBlock* curve) { return curve->type == CurveSpeed; }
bool IsBezier(const CurveBlock* curve) { return curve->type == CurveBezier || curve->type == CurveWeightedBezier; }

// The curve is looked up again by each function here and may be null, so callers test it first.
CurveBlock* EditedCurve(const FCurveView& view) { return Channel_EditCurve(view.active); }

// The drags change the curve in place: a locked channel gives none.
CurveBlock* DraggedCurve(const FCurveView& view) {
  // Only the drags ask this. Hit tests, selection and the setters go through EditedCurve and so
  // work on a locked channel as well.
  return Channel_IsEditable(view.active) ? EditedCurve(view) : nullptr;
}

// A key's point in window coordinates, rounded as it is drawn.
struct Spot {
  int h, v;
};
// A speed curve is plotted by the keys' speed, other curves by their value. The view's coordinates
// are relative to the curve rectangle, whose corner is added after rounding.
Spot KeySpot(const FCurveView& view, const CurveBlock* curve, const CurveKey* k) {
  const double v = IsSpeed(curve) ? k->speed : k->value;
  return {int(std::lround(FCurveView_TimeX(view, k->time))) + view.curveRect.left,
          int(std::lround(FCurveView_ValueY(view, v, view.channelScale))) + view.curveRect.top};
}

// The comparison is strict: a tolerance of 5 accepts up to 4 pixels each way, a square and not a
// circle.
bool Near(FWPoint p, double h, double v, int tolerance) {
  return std::abs(p.h - int(std::lround(h))) < tolerance && std::abs(p.v - int(std::lround(v))) < tolerance;
}

// The other selected keys of the curve, for the edits that take them along.
template <class Edit>
void ForOtherSelected(CurveBlock* curve, const CurveKey* key, Edit edit) {
  // An edit spreads only from a key that is itself selected, so dragging an unselected key leaves
  // the selection where it is. The key itself is skipped because the caller has already changed
  // it.
  if (!(key->flags & KeySelectedBit)) return;
  for (CurveKey* k = curve->firstKey; k; k = Next(k))
    if (k != key && (k->flags & KeySelectedBit)) edit(k);
}

// Run after each change made in place. Where key times changed, the drags sort the keys and update
// the time range before calling this.
void Rebuild(CurveBlock* curve) {
  if (!IsSpeed(curve)) Curve_MarkFlatKeys(curve, AnimationPrefs_ValueTolerance());
  Curve_RebuildSegments(curve);
}

// Keeps the curve's bit equal to "at least one key is selected". Whatever changes the keys'
// selection bits has to run this or set the bit itself.
void UpdateSelectedBit(CurveBlock* curve) {
  bool any = false;
  for (const CurveKey* k = curve->firstKey; k && !any; k = Next(k)) any = k->flags & KeySelectedBit;
  if (any) curve->flags |= CurveSelectedBit;
  else curve->flags &= std::uint16_t(~CurveSelectedBit);
}

// The snapped time and value under a pointer point.
void SnappedAt(const FCurveView& view, FWPoint p, bool caps, double* time, double* value) {
  // Either output may be null, and is then neither computed nor snapped.
  if (time) *time = FCurveView_PointToTime(view, p);
  if (value) *value = FCurveView_PointToValue(view, p);
  FCurveView_Snap(view, time, value, caps);
}

// The pointer keeps its offset from the key's point, or from the
// constant's row without a key.
FWPoint PressOffset(const FCurveView& view, const CurveBlock* curve, const CurveKey* key, FWPoint press) {
  // With the key drawn at (100, 50) and the press at (103, 48) the offset is (3, -2). The drags
  // subtract it, so a pointer at (113, 48) aims at (110, 50) and the key does not jump to the
  // pointer when the drag starts.
  FWPoint offset;
  if (key) {
    const Spot s = KeySpot(view, curve, key);
    offset.Set(press.h - s.h, press.v - s.v);
  } else {
    // A constant has no point in time, so its horizontal offset is 0 and its time follows the
    // pointer itself.
    offset.Set(0, press.v - int(std::lround(FCurveView_ValueY(view, curve->constant, view.channelScale))) -
                      view.curveRect.top);
  }
  return offset;
}

// Lets the drags report without testing for an empty callback. It holds `status` by reference and
// must not outlive the drag's call.
FCurveStatusCallback Reporter(const FCurveStatusCallback& status) {
  return [&status](std::int32_t code, double x) {
    if (status) status(code, x);
  };
}

FWPoint Shifted(FWPoint p, int dh, int dv) {
  p.Offset(dh, dv);
  return p;
}

// The common loop: waits for the drag, then hands each constrained pointer
// point that differs from the last to `step`; false when nothing moved.
template <class Step>
bool Follow(FCurvePointer& pointer, FWPoint press, Step step) {
  // True means only that the pointer left the press; `step` may never have run or may have
  // declined each point. Callers therefore keep a flag of their own before they commit.
  if (!pointer.WaitMoved(press)) return false;
  FWPoint last = press, p;
  while (pointer.Poll(p)) {
    // The constraint comes before the comparison, so motion it cancels out causes no step.
    pointer.Constrain(p, press);
    if (p == last) continue;
    step(p, last);
    last = p;
  }
  return true;
}

}  // namespace

bool Key_TestFlag(const CurveKey* key, std::int32_t bit) {
  // The range is tested first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined.
  return key && bit >= 0 && bit < 32 && (key->flags & (1u << bit));
}

// Keys and their handles are tried before the curve line, in key order, and the first match wins
// even if a later key is nearer. Within one key its point comes before its handles.
bool FCurveView_HitTest(const FCurveView& view, FWPoint p, std::int32_t* hit, std::int32_t* key) {
  *hit = kCurveHitNone, *key = 0;
  const CurveBlock* curve = EditedCurve(view);
  if (!curve) return false;
  // With fewer than two keys the curve counts as a constant row. A hit on it is reported as a
  // segment with key 0, which tells it from a real segment, numbered from 1.
  if (curve->count < 2 || !curve->firstKey) {
    if (IsSpeed(curve)) return false;
    const double row = FCurveView_ValueY(view, curve->constant, view.channelScale) + view.curveRect.top;
    if (std::abs(p.v - row) >= 5) return false;
    *hit = kCurveHitSegment;
    return true;
  }
  std::int32_t n = 1;
  for (const CurveKey* k = curve->firstKey; k; k = Next(k), ++n) {
    const Spot s = KeySpot(view, curve, k);
    std::int32_t code = kCurveHitNone;
    double dx = 0, dy = 0;
    if (Near(p, s.h, s.v, 5)) code = kCurveHitKey;
    else if (IsBezier(curve)) {
      // The handles the graph draws: out toward the next key, in toward the previous.
      if (!(k->tangentFlags & TangentStraightOutBit) && k->next &&
          FCurveView_BezierHandleEnd(view, k->outAngle, 1, &dx, &dy) && Near(p, s.h + dx, s.v + dy, 3))
        code = kCurveHitOutHandle;
      else if (!(k->tangentFlags & TangentStraightInBit) && k->previous &&
               FCurveView_BezierHandleEnd(view, k->inAngle, -1, &dx, &dy) && Near(p, s.h + dx, s.v + dy, 3))
        code = kCurveHitInHandle;
    } else if (IsSpeed(curve)) {
      // The two handles lie mirrored about the key's point, so one offset serves both.
      FCurveView_SpeedHandle(k, &dx, &dy);
      if (Near(p, s.h - dx, s.v - dy, 3)) code = kCurveHitOutHandle;
      else if (Near(p, s.h + dx, s.v + dy, 3)) code = kCurveHitInHandle;
    }
    if (code != kCurveHitNone) {
      *hit = code, *key = n;
      return true;
    }
  }
  const double t = FCurveView_PointToTime(view, p);
  const double row =
      FCurveView_ValueY(view, FCurveView_FrameSampled(const_cast<CurveBlock*>(curve), t), view.channelScale) +
      view.curveRect.top;
  // Written as a negated comparison so that a row that is not a number also counts as a miss.
  if (!(std::fabs(p.v - row) <= 2)) return false;
  // The range is half open: at endTime the pointer is already outside. The key stays 0 for such a
  // hit.
  if (t < curve->firstKey->time || t >= curve->endTime) {
    *hit = kCurveHitOutside;
    return true;
  }
  n = 1;
  // Counts to the segment that holds t. With keys at 0, 10 and 20, t = 10 passes the first test
  // (10 < 10 fails) and stops at 2, so a key's own time belongs to the segment it starts.
  for (const CurveKey* k = curve->firstKey; Next(k); k = Next(k), ++n)
    if (t < Next(k)->time) break;
  *hit = kCurveHitSegment, *key = n;
  return true;
}

// Works in two stages: rounding suited to the zoom, then the steps if the grid or caps lock asks
// for them. The grid's steps win when both are on. A null pointer skips that coordinate.
void FCurveView_Snap(const FCurveView& view, double* time, double* value, bool capsLock) {
  const bool grid = view.displayFlags & kCurveSnapToGrid;
  const bool snapping = capsLock || grid;
  // Steps are kept positive where they are set; one that is not snaps nothing.
  auto snap = [](double step, double& x) {
    if (step > 0 && std::isfinite(step)) x = Atlas::SnapToGrid(0, step, x);
  };
  if (time) {
    // 1 / timeScale is the time one pixel covers, for example 0.05 at 20 pixels per unit, so the
    // rounding drops digits the pointer cannot resolve.
    if (view.timeScale > 0) *time = Atlas::RoundToDecade(1 / view.timeScale, *time);
    if (snapping) snap(grid ? view.timeGridStep : view.timeSnapStep, *time);
  }
  if (value) {
    // The sign is dropped because a flipped scale still has a positive pixel size; a scale of zero
    // skips the rounding.
    const double perUnit = std::fabs(view.valueScale * view.channelScale);
    if (perUnit > 0) *value = Atlas::RoundToDecade(1 / perUnit, *value);
    if (snapping) snap(grid ? view.valueGridStep : view.valueSnapStep, *value);
  }
}

// Other selected keys shift by the same difference and do not take the same value: moving this key
// from 10 to 14 adds 4 to each. The segments are not rebuilt here; the caller does that.
void FCurveView_SetKeyValue(FCurveView& view, CurveKey* key, double value) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve || !key) return;
  const double d = value - key->value;
  key->value = value;
  ForOtherSelected(curve, key, [d](CurveKey* k) { k->value += d; });
  Curve_MarkFlatKeys(curve, AnimationPrefs_ValueTolerance());
}

// May leave the keys out of order. The caller must sort them, update the time range and rebuild
// the segments afterwards.
void FCurveView_SetKeyTime(FCurveView& view, CurveKey* key, double time) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve || !key) return;
  const double d = time - key->time;
  key->time = time;
  ForOtherSelected(curve, key, [d](CurveKey* k) { k->time += d; });
}

namespace {
void SetAngle(FCurveView& view, CurveKey* key, double degrees, bool out) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve || !key) return;
  // Unlike times and values, the angle is copied as it stands to the other selected keys. Each
  // key's own broken bit decides whether its opposite side follows.
  auto set = [&](CurveKey* k) {
    (out ? k->outAngle : k->inAngle) = degrees;
    if (!(k->tangentFlags & TangentBrokenBit)) (out ? k->inAngle : k->outAngle) = degrees;
    k->tangentFlags |= TangentByHandBit;
  };
  set(key);
  ForOtherSelected(curve, key, set);
}
}  // namespace

void FCurveView_SetOutAngle(FCurveView& view, CurveKey* key, double degrees) { SetAngle(view, key, degrees, true); }
void FCurveView_SetInAngle(FCurveView& view, CurveKey* key, double degrees) { SetAngle(view, key, degrees, false); }

// The amount is added to each key's own parameter, so selected keys keep their differences. No
// range is applied here.
void FCurveView_AddKeyParameter(FCurveView& view, CurveKey* key, std::int32_t parameter, double amount) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve || !key || parameter < 1 || parameter > 3) return;
  auto add = [&](CurveKey* k) { Key_SetTCB(k, parameter, float(Key_GetTCB(k, parameter) + amount)); };
  add(key);
  ForOtherSelected(curve, key, add);
}

void FCurveView_SetKeySpeed(FCurveView& view, CurveKey* key, std::int32_t parameter, double value, double minimum) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve || !key || parameter < 1 || parameter > 2) return;
  // The difference is taken before the minimum applies, and each key is then held at the minimum
  // by itself. Taking a speed of 5 to -3 with a minimum of 0 gives this key 0 and a selected key
  // at 10 the value 2.
  const double d = value - Key_GetSpeedParam(key, parameter);
  Key_SetSpeedParam(key, parameter, float(std::max(value, minimum)));
  key->flags |= KeySpeedSetBit;
  ForOtherSelected(curve, key, [&](CurveKey* k) {
    Key_SetSpeedParam(k, parameter, float(std::max(Key_GetSpeedParam(k, parameter) + d, minimum)));
    k->flags |= KeySpeedSetBit;
  });
}

bool FCurveView_ToggleKeySelection(FCurveView& view, std::int32_t hit, std::int32_t key) {
  CurveBlock* curve = EditedCurve(view);
  CurveKey* k = curve ? Curve_KeyAt(curve, key) : nullptr;
  if (!k || key < 1) return false;
  k->flags ^= KeySelectedBit;
  // A segment flips the key at each end separately, so if just one was selected the two swap.
  if (hit == kCurveHitSegment && k->next) Next(k)->flags ^= KeySelectedBit;
  UpdateSelectedBit(curve);
  return true;
}

bool FCurveView_SelectKeysInBox(FCurveView& view, bool extend, double timeFrom, double timeTo, double valueFrom,
                                double valueTo) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve) return false;
  const double t0 = std::min(timeFrom, timeTo), t1 = std::max(timeFrom, timeTo);
  const double v0 = std::min(valueFrom, valueTo), v1 = std::max(valueFrom, valueTo);
  // With `extend`, keys in the box are flipped and those outside keep their state. Without it each
  // key is cleared first, so only the box stays selected. The edges count as inside, and the
  // corners may come in either order.
  for (CurveKey* k = curve->firstKey; k; k = Next(k)) {
    if (!extend) k->flags &= ~KeySelectedBit;
    const double v = IsSpeed(curve) ? k->speed : k->value;
    if (k->time >= t0 && k->time <= t1 && v >= v0 && v <= v1) {
      if (extend) k->flags ^= KeySelectedBit;
      else k->flags |= KeySelectedBit;
    }
  }
  UpdateSelectedBit(curve);
  return true;
}

bool FCurveView_DeselectAll(FCurveView& view) {
  CurveBlock* curve = EditedCurve(view);
  if (!curve) return false;
  for (CurveKey* k = curve->firstKey; k; k = Next(k)) k->flags &= ~KeySelectedBit;
  // No key is selected any more, so the curve's bit can be cleared without another scan.
  curve->flags &= std::uint16_t(~CurveSelectedBit);
  return true;
}

namespace {
// The hit key and, for a segment, the key after it; null without them.
CurveKey* TangentKey(const FCurveView& view, std::int32_t hit, std::int32_t index, CurveKey** next) {
  // `next` is written only after these checks pass, so callers start it at null. A segment hit on
  // the last key fails, as no key follows it.
  CurveBlock* curve = EditedCurve(view);
  if (!curve || IsSpeed(curve) || index < 1) return nullptr;
  CurveKey* key = Curve_KeyAt(curve, index);
  *next = key && hit == kCurveHitSegment ? Next(key) : nullptr;
  if (!key || (hit == kCurveHitSegment && !*next)) return nullptr;
  return key;
}
}  // namespace

bool FCurveView_ToggleBroken(FCurveView& view, std::int32_t hit, std::int32_t index) {
  CurveKey* next = nullptr;
  CurveKey* key = TangentKey(view, hit, index, &next);
  if (!key || !(hit == kCurveHitSegment || (hit >= kCurveHitKey && hit <= kCurveHitInHandle))) return false;
  // Each end of a segment flips its own bit, so ends that differed still differ afterwards.
  key->tangentFlags ^= TangentBrokenBit;
  if (next) next->tangentFlags ^= TangentBrokenBit;
  Rebuild(EditedCurve(view));
  return true;
}

bool FCurveView_ToggleHandles(FCurveView& view, std::int32_t hit, std::int32_t index) {
  CurveKey* next = nullptr;
  CurveKey* key = TangentKey(view, hit, index, &next);
  if (!key) return false;
  switch (hit) {
    case kCurveHitKey: key->tangentFlags ^= TangentStraightOutBit | TangentStraightInBit; break;
    case kCurveHitOutHandle: key->tangentFlags ^= TangentStraightOutBit; break;
    case kCurveHitInHandle: key->tangentFlags ^= TangentStraightInBit; break;
    case kCurveHitSegment:
      // A segment flips the two handles that face each other across it: the first key's out side
      // and the second key's in side. The hit test passes over a Bezier handle while its straight
      // bit is set.
      key->tangentFlags ^= TangentStraightOutBit;
      next->tangentFlags ^= TangentStraightInBit;
      break;
    default: return false;
  }
  Rebuild(EditedCurve(view));
  return true;
}

bool FCurveView_TrackStretch(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                             std::int32_t index, const FCurveStatusCallback& status) {
  CurveBlock* curve = DraggedCurve(view);
  const CurveKey* key = curve && hit == kCurveHitKey && index >= 1 ? Curve_KeyAt(curve, index) : nullptr;
  if (!key || IsSpeed(curve)) return false;
  CurveBlock before;
  try {
    Curve_CopyFrom(&before, curve);
  } catch (const Atlas::AllocException&) {
    return false;
  }
  // The steps use these two numbers and no longer read the key, because its curve is refilled from
  // `before` at each step.
  const double oldTime = key->time, oldValue = key->value;
  const FWPoint offset = PressOffset(view, curve, key, press);
  const int offH = offset.h, offV = offset.v;
  const bool caps = pointer.CapsLockToggled();
  bool changed = false;
  // Each step warps the curve as it was, so the selections' edges stay put.
  const bool moved = Follow(pointer, press, [&](FWPoint p, FWPoint last) {
    try {
      Curve_CopyFrom(curve, &before);
    } catch (const Atlas::AllocException&) {
      return;
    }
    changed = true;
    double t = 0, v = 0;
    SnappedAt(view, Shifted(p, -offH, -offV), caps, &t, &v);
    // Compared with the press and not with the last point: the curve has just been put back, so
    // the whole displacement must be applied again even if only the other axis moved. The status
    // is still reported only for a value that changed.
    if (p.v != press.v) {
      Curve_RemapValues(curve, false, KeyAll, 2, view.valueFrom, view.valueTo, oldValue, v);
      if (status && p.v != last.v) status(kCurveStatusValue, v);
    }
    if (p.h != press.h) {
      Curve_RemapTimes(curve, KeyAll, 2, view.timeFrom, view.timeTo, oldTime, t);
      Curve_SortKeys(curve);
      Curve_UpdateTimeRange(curve);
      if (status && p.h != last.h) status(kCurveStatusTime, t);
    }
    Rebuild(curve);
    pointer.Redraw(view);
  });
  // `changed` is still false when no step got as far as restoring the curve, and then nothing is
  // committed.
  if (!moved || !changed) return false;
  pointer.Commit(view, before);
  return true;
}

bool FCurveView_TrackSpeedSlide(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                                std::int32_t index, const FCurveStatusCallback& status) {
  Channel* channel = view.active;
  CurveBlock* curve = DraggedCurve(view);
  if (!curve || !IsSpeed(curve) || hit != kCurveHitKey || index < 1 || curve->count < 2) return false;
  const CurveKey* key = Curve_KeyAt(curve, index);
  if (!key) return false;
  // Every step warps the keys from where they were at the press; the value
  // keys pair with the speed keys by their order then.
  std::vector<CurveKey*> speedKeys;
  std::vector<double> pressTimes;
  // Pointers and times are noted in press order, because sorting during the drag can change the
  // keys' places in the list.
  for (CurveKey* k = curve->firstKey; k; k = Next(k)) speedKeys.push_back(k), pressTimes.push_back(k->time);
  CurveBlock* values[4] = {};
  const int n = Channel_ValueCurves(channel, values);
  std::vector<std::vector<CurveKey*>> valueKeys(std::size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
    for (CurveKey* k = values[i]->firstKey; k; k = Next(k)) valueKeys[std::size_t(i)].push_back(k);
  const double oldTime = key->time;
  const FWPoint offset = PressOffset(view, curve, key, press);
  const int offH = offset.h, offV = offset.v;
  const bool caps = pointer.CapsLockToggled();
  const FCurveStatusCallback report = Reporter(status);
  bool begun = false;
  Follow(pointer, press, [&](FWPoint p, FWPoint last) {
    // Only the time slides; vertical motion is ignored.
    if (p.h == last.h) return;
    double t = 0;
    SnappedAt(view, Shifted(p, -offH, -offV), caps, &t, nullptr);
    if (!begun) {
      // The value curves change as well, so the drag is bracketed as an edit of the whole channel
      // and not committed with a copy of one curve. It opens at the first real step and is closed
      // once after the loop.
      pointer.BeginChannelEdit(view);
      Channel_NumberSpeedKeys(channel);
      begun = true;
    }
    // The press times go back in before the warp; otherwise each step would warp the result of the
    // one before.
    for (std::size_t i = 0; i < speedKeys.size(); ++i) speedKeys[i]->time = pressTimes[i];
    Curve_RemapTimes(curve, KeyAll, 2, view.timeFrom, view.timeTo, oldTime, t);
    for (int c = 0; c < n; ++c) {
      const std::vector<CurveKey*>& keys = valueKeys[std::size_t(c)];
      // The i-th key of each value curve takes the time of the i-th speed key. If the counts
      // differ, the surplus keys keep their times.
      for (std::size_t i = 0; i < keys.size() && i < speedKeys.size(); ++i) keys[i]->time = speedKeys[i]->time;
      Curve_SortKeys(values[c]);
      Curve_UpdateTimeRange(values[c]);
      Curve_RebuildSegments(values[c]);
    }
    Curve_SortKeys(curve);
    Curve_UpdateTimeRange(curve);
    // Sorting may have changed the order, so the numbers are given out again before the redraw.
    Channel_NumberSpeedKeys(channel);
    report(kCurveStatusTime, t);
    Rebuild(curve);
    pointer.Redraw(view);
  });
  if (begun) pointer.EndChannelEdit(view);
  return begun;
}

bool FCurveView_TrackSpeed(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                           std::int32_t index, const FCurveStatusCallback& status) {
  CurveBlock* curve = DraggedCurve(view);
  if (!curve || !IsSpeed(curve)) return false;
  // Such a curve needs no hit key: `key` stays null and the hit code is not checked.
  const bool constant = curve->count < 2 || !curve->firstKey;
  CurveKey* key = constant || index < 1 ? nullptr : Curve_KeyAt(curve, index);
  if (!constant && !key) return false;
  CurveKey* next = key && hit == kCurveHitSegment ? Next(key) : nullptr;
  if (!constant && hit != kCurveHitKey && hit != kCurveHitOutHandle && hit != kCurveHitInHandle &&
      !(hit == kCurveHitSegment && next))
    return false;
  CurveBlock before;
  try {
    Curve_CopyFrom(&before, curve);
  } catch (const Atlas::AllocException&) {
    return false;
  }
  const bool caps = pointer.CapsLockToggled();
  const FCurveStatusCallback report = Reporter(status);
  const FWPoint offset = PressOffset(view, curve, key, press);
  const int offH = offset.h, offV = offset.v;
  bool changed = false;
  const bool moved = Follow(pointer, press, [&](FWPoint p, FWPoint last) {
    const bool vertical = p.v != last.v, horizontal = p.h != last.h;
    double t = 0, v = 0;
    SnappedAt(view, Shifted(p, -offH, -offV), caps, &t, &v);
    if (constant) {
      // Without keys only the time can be dragged here, and start and end stay equal.
      if (!horizontal) return;
      curve->startTime = curve->endTime = t;
      report(kCurveStatusTime, t);
    } else if (hit == kCurveHitKey || hit == kCurveHitSegment) {
      if (vertical) {
        FCurveView_SetKeySpeed(view, key, 1, v, 0);
        // The far end of the segment takes the same speed, not the same change, so dragging a
        // segment levels it: at v = 3 both ends become 3.
        if (next) Key_SetSpeedParam(next, 1, float(std::max(v, 0.0))), next->flags |= KeySpeedSetBit;
        report(kCurveStatusSpeed, key->speed);
      }
      if (horizontal) {
        // Must be read before FCurveView_SetKeyTime overwrites the key's time.
        const double d = t - key->time;
        FCurveView_SetKeyTime(view, key, t);
        // When both ends are selected the setter has already moved `next` with the selection, and
        // adding d again would move it twice.
        if (next && !((key->flags & next->flags) & KeySelectedBit)) next->time += d;
        Curve_SortKeys(curve);
        Curve_UpdateTimeRange(curve);
        report(next ? kCurveStatusValue : kCurveStatusTime, t);
      }
    } else {
      const Spot s = KeySpot(view, curve, key);
      const double perUnit = view.valueScale * view.channelScale;
      if (p.h == s.h || !(perUnit != 0)) return;
      // Window rows grow downwards, hence s.v - p.v. With 2 pixels per unit of speed and 10 per
      // unit of time, a pointer 20 up and 50 right gives (20 / 2) / (50 / 10) = 2.
      const double slope = ((s.v - p.v) / perUnit) / ((p.h - s.h) / view.timeScale);
      const CurveKey* other = key->next ? Next(key) : static_cast<const CurveKey*>(key->previous);
      // The slope is turned into a change over the distance to the next key, or to the previous
      // one for the last key: slope 2 over a span of 3 sets 6.
      const double span = other ? std::fabs(other->time - key->time) : 0;
      FCurveView_SetKeySpeed(view, key, 2, slope * span, -99999999999.0);
      report(kCurveStatusAcceleration, key->acceleration);
    }
    changed = true;
    Rebuild(curve);
    pointer.Redraw(view);
  });
  if (!moved || !changed) return false;
  pointer.Commit(view, before);
  return true;
}

bool FCurveView_TrackDrag(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                          std::int32_t index, const FCurveStatusCallback& status) {
  CurveBlock* curve = DraggedCurve(view);
  if (!curve || IsSpeed(curve)) return false;
  const bool constant = curve->count < 2 || !curve->firstKey;
  CurveKey* key = constant ? nullptr : Curve_KeyAt(curve, index);
  if (!constant && (!key || index < 1)) return false;
  if (!constant && hit == kCurveHitSegment && !key->next) return false;
  if (!constant && hit != kCurveHitKey && hit != kCurveHitOutHandle && hit != kCurveHitInHandle &&
      hit != kCurveHitWeight1 && hit != kCurveHitWeight2 && hit != kCurveHitSegment)
    return false;
  CurveBlock before;
  bool copied = false;
  // Caps lock is read once, so toggling it during the drag does not change the snapping.
  const bool caps = pointer.CapsLockToggled();
  const FCurveStatusCallback report = Reporter(status);
  const FWPoint offset = PressOffset(view, curve, key, press);
  const int offH = offset.h, offV = offset.v;
  CurveKey* dragged2 = hit == kCurveHitSegment && key ? Next(key) : nullptr;
  bool failed = false;
  // The copy for the undo step is taken before the first change only, so a
  // drag that changes nothing commits nothing.
  auto begin = [&] {
    // A failed copy is remembered and not tried again, so the curve stays unchanged for the rest
    // of the drag.
    if (copied || failed) return copied;
    try {
      Curve_CopyFrom(&before, curve);
    } catch (const Atlas::AllocException&) {
      failed = true;
      return false;
    }
    copied = true;
    // The drag marks are set after the copy, so `before` does not carry them into the undo step.
    if (constant) curve->flags |= CurveSelected2Bit;
    if (key) key->flags |= KeySelected2Bit;
    if (dragged2) dragged2->flags |= KeySelected2Bit;
    return true;
  };
  // Two selected keys of a segment already move together.
  const auto movesNext = [&] { return dragged2 && !((key->flags & dragged2->flags) & KeySelectedBit); };
  const bool moved = Follow(pointer, press, [&](FWPoint p, FWPoint last) {
    // A pointer straight above or below the key gives no slope. This is tested before `begin`, so
    // such a point takes no copy.
    if ((hit == kCurveHitOutHandle || hit == kCurveHitInHandle) && key && p.h == KeySpot(view, curve, key).h) return;
    if (!begin()) return;
    const bool vertical = p.v != last.v, horizontal = p.h != last.h;
    const FWPoint target = Shifted(p, -offH, -offV);
    if (constant) {
      double t = 0, v = 0;
      SnappedAt(view, target, caps, &t, &v);
      if (vertical) curve->constant = v, report(kCurveStatusValue, v);
      if (horizontal) curve->startTime = curve->endTime = t, report(kCurveStatusTime, t);
    } else if (hit == kCurveHitKey || hit == kCurveHitSegment) {
      double t = 0, v = 0;
      SnappedAt(view, target, caps, &t, &v);
      if (vertical) {
        // Taken before the setter changes the key's value, as the segment's far end moves by the
        // same difference.
        const double d = v - key->value;
        FCurveView_SetKeyValue(view, key, v);
        if (movesNext()) dragged2->value += d;
        report(kCurveStatusValue, v);
      }
      if (horizontal) {
        const double d = t - key->time;
        FCurveView_SetKeyTime(view, key, t);
        if (movesNext()) dragged2->time += d;
        // The keys are held by pointer, not by index, so the drag stays with the same key when
        // sorting moves it past a neighbour.
        Curve_SortKeys(curve);
        Curve_UpdateTimeRange(curve);
        report(hit == kCurveHitSegment ? kCurveStatusValue : kCurveStatusTime, t);
      }
    } else if (hit == kCurveHitOutHandle || hit == kCurveHitInHandle) {
      const Spot s = KeySpot(view, curve, key);  // straight above or below it was left out
      const double perUnit = view.valueScale * view.channelScale;
      if (!(perUnit != 0) || !(view.timeScale != 0)) return;
      // Pixels become value and time first, so the angle does not depend on the zoom. At 2 pixels
      // per value and 10 per time unit, 20 up and 100 right is 10 over 10: slope 1, an angle of 45
      // degrees.
      const double slope = ((s.v - p.v) / perUnit) / ((p.h - s.h) / view.timeScale);
      const double degrees = std::atan(slope) * DegreesPerRadian;
      if (hit == kCurveHitOutHandle) FCurveView_SetOutAngle(view, key, degrees), report(kCurveStatusOutAngle, degrees);
      else FCurveView_SetInAngle(view, key, degrees), report(kCurveStatusInAngle, degrees);
    } else {
      const int n = hit == kCurveHitWeight1 ? 1 : 2;
      // Ten pixels change the weight by 1. The motion is taken from the last point because the
      // weight already holds the earlier steps.
      double w = Key_GetWeight(key, n) + (p.h - last.h) / 10.0;
      // Keeps the weight above zero however far the pointer goes left.
      if (w <= 0) w = 1e-10;
      Key_SetWeight(key, n, w);
    }
    Rebuild(curve);
    pointer.Redraw(view);
  });
  // Without a copy nothing was changed and nothing is committed; the answer then says only whether
  // the pointer moved.
  if (!copied) return moved;
  curve->flags &= std::uint16_t(~CurveSelected2Bit);
  // The drag marks are cleared before the commit, so they do not stay in the finished curve.
  for (CurveKey* k = curve->firstKey; k; k = Next(k)) k->flags &= ~KeySelected2Bit;
  pointer.Commit(view, before);
  return true;
}

bool FCurveView_TrackParameter(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                               std::int32_t index, std::int32_t parameter, const FCurveStatusCallback& status) {
  CurveBlock* curve = DraggedCurve(view);
  CurveKey* key = curve ? Curve_KeyAt(curve, index) : nullptr;
  if (!key || index < 1 || parameter < 1 || parameter > 3) return false;
  if (hit != kCurveHitKey && !(hit == kCurveHitSegment && key->next)) return false;
  CurveBlock before;
  bool copied = false;
  Follow(pointer, press, [&](FWPoint p, FWPoint last) {
    if (p.h == last.h) return;
    if (!copied) {
      try {
        Curve_CopyFrom(&before, curve);
      } catch (const Atlas::AllocException&) {
        // `copied` stays false, so this step changes nothing and the next one tries the copy
        // again.
        return;
      }
      copied = true;
    }
    // A hundred pixels change the parameter by 1, so 25 to the right add 0.25 to what earlier
    // steps left.
    const double step = (p.h - last.h) / 100.0;
    if (hit == kCurveHitKey) {
      FCurveView_AddKeyParameter(view, key, parameter, step);
      // With a selection on the curve the status shows the step, since the keys may hold different
      // values; without one it shows the key's own value.
      if (status) status(parameter + 2, (curve->flags & CurveSelectedBit) ? step : Key_GetTCB(key, parameter));
    } else {
      // A segment changes just its two ends, whatever else is selected.
      for (CurveKey* k : {key, Next(key)}) Key_SetTCB(k, parameter, float(Key_GetTCB(k, parameter) + step));
    }
    Rebuild(curve);
    pointer.Redraw(view);
  });
  if (!copied) return false;
  pointer.Commit(view, before);
  return true;
}

namespace {
template <class Under>
bool TrackSelection(FCurveView& view, FCurvePointer& pointer, FWPoint press, double& from, double& to, Under under) {
  // The press stays one end of the range and the pointer gives the other, in either order: an
  // anchor of 10 and a pointer at 4 give 4 to 10. `from` and `to` refer to the view's own fields,
  // so each step changes the selection at once, and a press that never moves leaves the old one.
  const double anchor = under(press);
  const bool moved = Follow(pointer, press, [&](FWPoint p, FWPoint) {
    const double x = under(p);
    from = std::min(anchor, x), to = std::max(anchor, x);
    FCurveView_RenderBackground(view);
    pointer.Redraw(view);
  });
  return moved;
}
}  // namespace

// The range is taken unsnapped from the pointer and nothing is committed, as the curve itself does
// not change.
bool FCurveView_TrackTimeSelection(FCurveView& view, FCurvePointer& pointer, FWPoint press) {
  return TrackSelection(view, pointer, press, view.timeFrom, view.timeTo,
                        [&](FWPoint p) { return FCurveView_PointToTime(view, p); });
}

bool FCurveView_TrackValueSelection(FCurveView& view, FCurvePointer& pointer, FWPoint press) {
  return TrackSelection(view, pointer, press, view.valueFrom, view.valueTo,
                        [&](FWPoint p) { return FCurveView_PointToValue(view, p); });
}
