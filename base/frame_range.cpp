/*
 * Maps times that run past a sequence or a curve back into it, and keeps no state between calls.
 * FrameRange_FrameAt turns the 1-based range into the 0-based offset and count that FrameMap works
 * with. The curve functions count copies in units of the curve's length, copy 0 being the curve
 * itself, so copies before it have negative numbers.
 */
#include "base/frame_range.h"

#include <algorithm>
#include <cmath>

#include "base/math/scalar.h"

namespace Atlas {

void FrameRange_Init(FrameRange& range) { range = FrameRange{}; }

void FrameRange_SetTotal(FrameRange& range, std::int32_t n) { range.total = range.length = n; }

void FrameRange_Get(const FrameRange& range, std::int32_t* first, std::int32_t* length, std::int32_t* mode,
                    double* rate) {
  if (first) *first = range.first;
  if (length) *length = range.length;
  if (mode) *mode = range.mode;
  if (rate) *rate = range.rate;
}

void FrameRange_Set(FrameRange& range, const std::int32_t* first, const std::int32_t* length, const std::int32_t* mode,
                    const double* rate) {
  if (first) range.first = *first;
  if (length) range.length = *length;
  if (mode) range.mode = *mode;
  if (rate) range.rate = *rate;
}

std::int32_t FrameRange_FrameAt(const FrameRange& range, std::int32_t n) {
  if (range.total <= 1) return 0;
  std::int32_t c = range.length;
  if (c == 0 || c > range.total) c = range.total;
  // With total 10, first 4 and length 0, c becomes 10 and the count 7, so FrameMap gets offset 3
  // and uses frames 3 to 9.
  const std::int64_t count = std::min<std::int64_t>(std::int64_t(range.total) - range.first + 1, c);
  return FrameMap(n, range.first - 1, std::int32_t(count), range.rate, range.mode);
}

std::int32_t FrameMap(std::int32_t n, std::int32_t o, std::int32_t c, double rate, std::int32_t mode) {
  // A first frame past the sequence's end leaves no used frames; the first
  // used frame then stands for all of them rather than dividing by zero.
  if (c < 1) c = 1;
  const std::int64_t r = FloorToNonNegativeInt(n * rate + o);
  if (r < std::int64_t(o) + c) return std::int32_t(r);
  const std::int64_t past = r - o;
  switch (std::int16_t(mode)) {
    case 1: {
      if (c == 1) return o;
      // The end frames are not doubled: with o = 0, four frames run 0 1 2 3 2 1, a period of 6,
      // and past = 4 folds back to frame 2. A single frame would make the period 0, hence the
      // return above.
      const std::int64_t period = 2 * std::int64_t(c) - 2;
      const std::int64_t e = past % period;
      return std::int32_t(e < c ? o + e : o + period - e);
    }
    case 2:
      return std::int32_t(std::int64_t(o) + c - 1);
    default:
      return std::int32_t(o + past % c);
  }
}

namespace {

// The fraction of k mapped into the curve, mirrored on odd copies.
double Oscillate(double k, double s, double l) {
  // Floor also serves times before the curve: k = -0.25 lies in copy -1, which is mirrored, and
  // gives s + 0.25 l.
  const double m = std::floor(k);
  const double half = m / 2.0;
  if (half - std::floor(half) >= 0.5) return s + l * (1.0 - (k - m));
  return s + l * (k - m);
}

double Cycle(double k, double s, double l) { return s + l * (k - std::floor(k)); }

bool IsOdd(double whole) { return std::fmod(std::fabs(whole), 2.0) == 1.0; }

}  // namespace

double CurveRepeatTime(double t, double s, double l, std::int32_t before, std::int32_t after) {
  if (l <= 0.0) return t;
  const double k = (t - s) / l;
  std::int32_t mode;
  double hold;
  // Both ends count as inside: in a cycle over 0 to 10, time 10 stays 10 while 12 becomes 2.
  if (t < s) {
    mode = before;
    hold = s;
  } else if (t > s + l) {
    mode = after;
    hold = s + l;
  } else {
    return t;
  }
  switch (mode) {
    case 0: return Cycle(k, s, l);
    case 1: return Oscillate(k, s, l);
    case 2: return hold;
    default: return t;
  }
}

std::int32_t CurveRepeatSpan(double a, double w, double s, double l, std::int32_t before, std::int32_t after,
                             double& firstTime, double& lastTime, std::int32_t& kind) {
  if (l <= 0.0) return 0;
  const double e = a + w, end = s + l;
  if ((s > a && s < e) || (e > end && a < end) || (a > s && e < end)) return 0;
  const double u = (e - s) / l, v = (a - s) / l;
  std::int32_t k;
  if (a < s && before == 0)
    k = 0;
  else if (a < s && before == 1)
    k = IsOdd(std::floor(v)) ? 6 : 2;
  else if (a > end && after == 0)
    k = 1;
  else if (a > end && after == 1)
    k = IsOdd(std::floor(v)) ? 7 : 3;
  else
    return 0;
  firstTime = Cycle(v, s, l);
  lastTime = Cycle(u, s, l);
  kind = k;
  // Both end copies count. For a curve 0 to 10 cycling after its end, the window 12 to 27 has v =
  // 1.2 and u = 2.7: two copies, from time 2 to time 7.
  return FloorToInt(std::floor(u) - std::floor(v) + 1.0);
}

}  // namespace Atlas
