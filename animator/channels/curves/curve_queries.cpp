// Finding keys by time and by frame, and editing the key on a frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "base/math/scalar.h"

namespace {

// The key nearest to t (the earlier one on a tie) and its distance.
CurveKey* NearestKey(const CurveBlock* curve, double t, double* distance) {
  CurveKey* best = nullptr;
  double bestDistance = 0;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    double d = std::fabs(k->time - t);
    // The strict comparison keeps the first key on a tie: for time 3 between keys at 2 and 4, the
    // key at 2 stays.
    if (!best || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  *distance = bestDistance;
  return best;
}

}  // namespace

double Curve_NearestKeyTime(const CurveBlock* curve, double t) {
  if (!curve) return 0;
  double d;
  const CurveKey* k = NearestKey(curve, t, &d);
  return k ? k->time : curve->startTime;
}

// A miss returns a time two windows away, which a caller can tell from a hit: time 10 with window
// 0.5 gives 11. On a keyed curve a hit also makes the key current, and a miss clears the current
// key.
double Curve_SnapToKey(CurveBlock* curve, double t, double window) {
  if (!curve) return t + 2 * window;
  if (!curve->firstKey) return std::fabs(curve->startTime - t) < window ? curve->startTime : t + 2 * window;
  // Without a positive window the whole length of the curve is the limit. A key exactly at the
  // limit does not count.
  double limit = window > 0 ? window : curve->endTime - curve->startTime;
  double d;
  CurveKey* k = NearestKey(curve, t, &d);
  if (k && d < limit) {
    curve->currentKey = k;
    return k->time;
  }
  curve->currentKey = nullptr;
  return t + 2 * window;
}

namespace {

// Takes its own copy because it sorts; equal times then stand side by side. The comparison is
// exact, with no tolerance.
bool HasEqualTimes(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return std::adjacent_find(times.begin(), times.end()) != times.end();
}

}  // namespace

bool Curve_HasDuplicateTimes(const CurveBlock* curve) {
  if (!curve || !curve->firstKey) return false;
  std::vector<double> times;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) times.push_back(k->time);
  return HasEqualTimes(std::move(times));
}

// Key `n` is left out, so a key does not collide with itself; 0 leaves none out. With keys at 0, 1
// and 1, asking for time 1 with `n` 2 gives index 3. A constant that matches leaves the index at
// 0.
bool Curve_TimeTakenAt(const CurveBlock* curve, int n, double t, int* index) {
  if (index) *index = 0;
  if (!curve) return false;
  if (!curve->firstKey) return t == curve->startTime;
  int i = 1;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k), ++i) {
    if (i != n && k->time == t) {
      if (index) *index = i;
      return true;
    }
  }
  return false;
}

bool Curve_TimeTaken(const CurveBlock* curve, int n, double t) { return Curve_TimeTakenAt(curve, n, t, nullptr); }

bool Curve_MoveWouldCollide(const CurveBlock* curve, int selector, double dt) {
  if (!curve || !curve->firstKey || selector >= 0 || selector < KeySelected) return false;
  // Moving every key by the same amount keeps their spacing, so only duplicates already there
  // matter.
  if (selector == KeyAll) return Curve_HasDuplicateTimes(curve);
  std::uint32_t bit = selector == KeyMarked ? KeyMarkedBit : KeySelectedBit;
  std::vector<double> times;
  // Selected or marked keys are tested at their new times, the others where they are: of keys at
  // 0, 1 and 2, moving the first by 2 collides with the last.
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) times.push_back((k->flags & bit) ? k->time + dt : k->time);
  return HasEqualTimes(std::move(times));
}

// Frames count from 1: at rate 25 from start 0, time 0.2 gives 5 + 1 = 6. Times before the start,
// or a rate that is not positive, give frame 1.
std::int32_t Curve_FrameOfTime(double time, std::int32_t lastFrame, double projectStart, double rate) {
  if (!(rate > 0) || time < projectStart) return 1;
  if (time > projectStart + lastFrame / rate) return lastFrame;
  return Atlas::RoundToInt(rate * (time - projectStart)) + 1;
}

int Curve_KeyAtFrame(const CurveBlock* curve, int from, std::int32_t frame, std::int32_t lastFrame,
                     double projectStart, double rate) {
  if (!curve) return 0;
  if (!curve->firstKey) {
    // A constant counts as one key standing at its start time.
    std::int32_t f = rate > 0 ? Curve_FrameOfTime(curve->startTime, lastFrame, projectStart, rate) : 1;
    return f == frame && from == 0 ? 1 : 0;
  }
  // Positions count from key `from` on.
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  const std::size_t start = from > 0 ? std::size_t(from - 1) : 0;
  if (start >= keys.size()) return 0;
  const auto frameOf = [&](const CurveKey* k) { return Curve_FrameOfTime(k->time, lastFrame, projectStart, rate); };
  auto at = keys.begin() + std::ptrdiff_t(start);
  if (frame <= lastFrame) {
    // The keys are in time order and a key's frame grows with its time, up
    // to the last frame (a time just short of the range's end rounds to the
    // frame after it): the first key of the frame or later is found by
    // halving.
    at = std::partition_point(at, keys.end(), [&](const CurveKey* k) { return frameOf(k) < frame; });
  } else {
    // Beyond the last frame the order breaks: with 100 frames at rate 25 from start 0, time 4
    // gives frame 101 but time 5 gives 100, so halving could miss the key.
    at = std::find_if(at, keys.end(), [&](const CurveKey* k) { return frameOf(k) == frame; });
  }
  // The halving stops at the first key of this frame or a later one, so the frame still has to be
  // checked.
  if (at == keys.end() || frameOf(*at) != frame) return 0;
  const int position = int(at - keys.begin() - std::ptrdiff_t(start)) + 1;
  return position < from ? 0 : position;
}

// Edits every key on the frame, and skips a component that the curve's type does not use. Nothing
// is sorted and no tangents are rebuilt here, even when a time or value changes.
void Curve_EditAtFrame(CurveBlock* curve, const FrameEntry& cell, int what, std::int32_t lastFrame,
                       double projectStart, double rate) {
  if (!curve) return;
  if (!curve->firstKey) {
    if (what == 1) curve->constant = cell.value;
    return;
  }
  const int type = curve->type;
  const float single = float(cell.value);
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    if (Curve_FrameOfTime(k->time, lastFrame, projectStart, rate) != cell.frame) continue;
    switch (what) {
      case 1: k->value = cell.value; break;
      case 2: k->time = cell.value; break;
      case 3:
      case 4:
      case 5:
        // Maps 3, 4 and 5 to tension, continuity and bias, numbered 1 to 3.
        if (type == CurveTCB) Key_SetTCB(k, what - 2, single);
        break;
      case 6:
        if (type == CurveSpeed) {
          k->speed = single;
          // Marks the speed as set by the user, so that it is not recomputed.
          k->flags |= KeySpeedSetBit;
        }
        break;
      case 7:
        if (type == CurveSpeed) k->acceleration = single;
        break;
      case 10: if (type == CurveBezier) k->outAngle = cell.value; break;
      case 11: if (type == CurveBezier) k->inAngle = cell.value; break;
      default: break;
    }
  }
}

void Curve_FrameCell(CurveBlock* curve, std::int32_t frame, std::int32_t lastFrame, double time, double projectStart,
                     double rate, FrameEntry* cell) {
  if (!cell) return;
  cell->flags = 0;
  cell->frame = frame;
  // A rate that is not positive passes a frame length of 0 instead of dividing by it.
  cell->value = curve ? Curve_Evaluate(curve, time, rate > 0 ? 1 / rate : 0) : 0;
  // The range test keeps out the frame past the last one that rounding can produce.
  if (frame >= 1 && frame <= lastFrame && Curve_KeyAtFrame(curve, 0, frame, lastFrame, projectStart, rate))
    cell->flags |= 1;
}
