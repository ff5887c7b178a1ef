// The per-kind families: one curve operation applied to the main curve, the
// value curves or all curves of a channel.
#include <algorithm>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"

// Applies curve operations to a channel without the caller having to know whether it holds a
// scalar, a vector or a colour. Two collectors list a channel's curves, and ForValues and ForAll
// hand each listed curve to a curve function. Plain reads ask the main curve alone, while speed
// reads and edits go through SpeedIfOn and do nothing when speed is off. Edits of key times and
// key flags visit every listed curve, because keys are matched by their position in each curve.
// Shape edits such as tangents visit the value curves only, and several of them finish by
// rebuilding the segments.
int Channel_ValueCurves(Channel* channel, CurveBlock* out[4]) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    out[0] = &s->valueCurve;
    return 1;
  }
  if (VectorValue* v = Channel_VectorPart(channel)) {
    out[0] = &v->xCurve;
    out[1] = &v->yCurve;
    out[2] = &v->zCurve;
    return 3;
  }
  if (ColourValue* c = Channel_ColourPart(channel)) {
    out[0] = &c->redCurve;
    out[1] = &c->greenCurve;
    out[2] = &c->blueCurve;
    out[3] = &c->alphaCurve;
    return c->alphaOn ? 4 : 3;
  }
  return 0;
}

// At most four entries are written: a scalar gives 1 or 2, a vector 3 or 4 and a colour always 4.
// A vector with speed on, for example, fills out[0] to out[2] with its axes and out[3] with the
// speed curve.
int Channel_AllCurves(Channel* channel, CurveBlock* out[5]) {
  int n = Channel_ValueCurves(channel, out);
  if (ColourValue* c = Channel_ColourPart(channel)) {
    // With alpha off Channel_ValueCurves leaves this slot unset. It is filled here regardless, so
    // that time edits also move the hidden alpha keys and they still match when alpha is turned
    // on.
    out[3] = &c->alphaCurve;
    return 4;
  }
  if (Channel_HasSpeedCurve(channel)) out[n++] = Channel_GetSpeedCurve(channel);
  return n;
}

namespace {

// Only the first n pointers are set, so the loop must not run past n. A channel without a value
// part gives n = 0 and f is not called. The alpha curve is left out while alpha is off.
template <class F>
void ForValues(Channel* channel, F f) {
  CurveBlock* curves[4];
  const int n = Channel_ValueCurves(channel, curves);
  for (int i = 0; i < n; ++i) f(curves[i]);
}

// Differs from ForValues in adding the speed curve when speed is on, and the alpha curve even when
// alpha is off.
template <class F>
void ForAll(Channel* channel, F f) {
  CurveBlock* curves[5];
  const int n = Channel_AllCurves(channel, curves);
  for (int i = 0; i < n; ++i) f(curves[i]);
}

// A channel can own a speed curve block while its speed is off, so the flag is asked first and
// callers get null in that case.
CurveBlock* SpeedIfOn(Channel* channel) {
  return Channel_HasSpeedCurve(channel) ? Channel_GetSpeedCurve(channel) : nullptr;
}
// The cast only reaches the other overload; the result is const again, so a const channel stays
// read-only for the callers.
const CurveBlock* SpeedIfOn(const Channel* channel) { return SpeedIfOn(const_cast<Channel*>(channel)); }

// The key a tangent-flag word belongs to: n <= 0 the current key, past the
// end the last key.
CurveKey* TangentFlagsKey(const CurveBlock* curve, std::int32_t n) {
  if (!curve || !curve->firstKey) return nullptr;
  // Keys of other curve types answer null, so reads give 0 and writes skip that curve.
  if (curve->type != CurveTCB && curve->type != CurveBezier && curve->type != CurveWeightedBezier) return nullptr;
  if (n <= 0) return curve->currentKey;
  CurveKey* k = curve->firstKey;
  // Stops at the last key when n is too large: with three keys and n = 5 the walk moves twice,
  // finds no next key and answers the third.
  for (std::int32_t i = 1; i < n && NextKey(k); ++i) k = NextKey(k);
  return k;
}

}  // namespace

std::int32_t Channel_MainKeyCount(const Channel* channel) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? main->count : 0;
}

std::int32_t Channel_GetInterpolation(const Channel* channel) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? main->type : 0;
}

void Channel_SetInterpolation(Channel* channel, int type) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) ScalarValue_SetType(s, type);
  if (VectorValue* v = Channel_VectorPart(channel)) VectorValue_SetType(v, type);
  if (ColourValue* c = Channel_ColourPart(channel)) ColourValue_SetType(c, type);
}

// A colour answers 2 without its curves being asked; the other kinds answer the unit of their main
// curve.
std::int32_t Channel_GetUnit(const Channel* channel) {
  if (Channel_ColourPart(channel)) return 2;
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? main->unit : 0;
}

// The value curves may have frame tables of different lengths, so the longest one counts: tables
// of 3, 0 and 5 entries give 5.
std::int32_t Channel_SampleCount(Channel* channel) {
  int largest = 0;
  ForValues(channel, [&](CurveBlock* c) { largest = std::max(largest, Curve_FrameTableCount(c)); });
  return largest;
}

// A channel with a single key still counts as having several when a value curve holds at least one
// frame-table entry.
bool Channel_HasSeveralKeys(Channel* channel) {
  if (Channel_MainKeyCount(channel) >= 2) return true;
  bool tabled = false;
  ForValues(channel, [&](CurveBlock* c) { tabled = tabled || Curve_FrameTableCount(c) > 0; });
  return tabled;
}

bool Channel_HasSpeedCurve(const Channel* channel) {
  if (const ScalarValue* s = Channel_ScalarPart(channel)) return s->speedOn != 0;
  if (const VectorValue* v = Channel_VectorPart(channel)) return v->speedOn != 0;
  return false;
}

bool Channel_HasAlpha(const Channel* channel) {
  const ColourValue* c = Channel_ColourPart(channel);
  return c && c->alphaOn;
}

// Only the flag changes. The alpha curve and its keys stay, so turning alpha off and on again
// loses nothing.
void Channel_SetAlpha(Channel* channel, bool on) {
  if (ColourValue* c = Channel_ColourPart(channel)) c->alphaOn = on ? 1 : 0;
}

// The same byte means speed for scalars and vectors but alpha for colours. No speed keys are built
// or freed here, as Channel_SetSpeedOn does. The cache goes because it depends on whether speed is
// on.
void Channel_SetPartFlag(Channel* channel, std::uint8_t value) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) s->speedOn = value;
  if (VectorValue* v = Channel_VectorPart(channel)) v->speedOn = value;
  if (ColourValue* c = Channel_ColourPart(channel)) c->alphaOn = value;
  Channel_ClearRetimeCache(channel);
}

double Channel_KeyTime(const Channel* channel, std::int32_t n) {
  return Channel_GetMainCurve(channel) ? Curve_KeyTime(Channel_GetMainCurve(channel), n) : 0;
}

std::uint32_t Channel_KeyFlags(const Channel* channel, std::int32_t n) {
  return Curve_KeyFlags(Channel_GetMainCurve(channel), n);
}

void Channel_SetKeyFlags(Channel* channel, std::int32_t n, std::uint32_t word) {
  ForAll(channel, [&](CurveBlock* c) { Curve_SetKeyFlags(c, n, word); });
}

float Channel_KeyTCB(const Channel* channel, int k, std::int32_t n) {
  return Curve_KeyTCB(Channel_GetMainCurve(channel), k, n);
}

// The setters take the key number n before k, the getters k before n. Both are integers, so
// swapped arguments compile without complaint.
void Channel_SetKeyTCB(Channel* channel, std::int32_t n, int k, float x) {
  ForValues(channel, [&](CurveBlock* c) { Curve_SetKeyTCB(c, n, k, x); });
  // Runs once after all the value curves have the new number, so the segments are not built from a
  // half-edited channel.
  Channel_RebuildSegments(channel);
}

double Channel_KeyTangent(const Channel* channel, int k, std::int32_t n) {
  return Curve_KeyTangent(Channel_GetMainCurve(channel), k, n);
}

void Channel_SetKeyTangent(Channel* channel, std::int32_t n, int k, double x) {
  ForValues(channel, [&](CurveBlock* c) { Curve_SetKeyTangent(c, n, k, x); });
  Channel_RebuildSegments(channel);
}

std::uint32_t Channel_KeyTangentFlags(const Channel* channel, std::int32_t n) {
  const CurveKey* k = TangentFlagsKey(Channel_GetMainCurve(channel), n);
  return k ? k->tangentFlags : 0;
}

// With n <= 0 each value curve uses its own current key, so the write matches across components
// only while the curves agree on which key is current.
void Channel_SetKeyTangentFlags(Channel* channel, std::int32_t n, std::uint32_t word) {
  ForValues(channel, [&](CurveBlock* c) {
    if (CurveKey* k = TangentFlagsKey(c, n)) k->tangentFlags = word;
  });
}

float Channel_SpeedKeyParam(const Channel* channel, int k, std::int32_t n) {
  const CurveBlock* speed = SpeedIfOn(channel);
  return speed ? Curve_KeySpeedValue(speed, k, n) : 0;
}

void Channel_SetSpeedKeyParam(Channel* channel, std::int32_t n, int k, float x) {
  CurveBlock* speed = SpeedIfOn(channel);
  if (!speed) return;
  Curve_SetKeySpeedParam(speed, n, k, x);
  // Only the speed curve changed, so only its segments are rebuilt. The cache is then dropped
  // because it was worked out from the old speed.
  Curve_RebuildSegments(speed);
  Channel_ClearRetimeCache(channel);
}

int Channel_GetExtrapolation(const Channel* channel, int side) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? Curve_GetExtrapolation(main, side) : 0;
}

// The speed curve is not touched, so its extrapolation can differ from that of the value curves.
void Channel_SetExtrapolation(Channel* channel, int side, int mode) {
  ForValues(channel, [&](CurveBlock* c) { Curve_SetExtrapolation(c, side, mode); });
}

bool Channel_GetCycleOffset(const Channel* channel, int side) {
  return Curve_GetCycleOffset(Channel_GetMainCurve(channel), side);
}

void Channel_SetCycleOffset(Channel* channel, int side, bool on) {
  ForValues(channel, [&](CurveBlock* c) { Curve_SetCycleOffset(c, side, on); });
}

// Changes the time in each curve without calling Channel_RebuildSegments; Channel_SetKeyTimeSorted
// is the variant that does.
void Channel_SetKeyTime(Channel* channel, std::int32_t n, double time) {
  ForAll(channel, [&](CurveBlock* c) { Curve_SetKeyTime(c, n, time); });
}

// The same n is used in every curve, which relies on the nth keys of all curves belonging
// together.
void Channel_SetKeyTimeSorted(Channel* channel, std::int32_t n, double time) {
  ForAll(channel, [&](CurveBlock* c) { Curve_SetKeyTimeSorted(c, n, time); });
  Channel_RebuildSegments(channel);
}

void Channel_OffsetKeyTimes(Channel* channel, int selector, double dt) {
  ForAll(channel, [&](CurveBlock* c) { Curve_OffsetTimes(c, selector, dt); });
}

void Channel_ScaleKeyTimes(Channel* channel, double centre, double factor) {
  ForAll(channel, [&](CurveBlock* c) { Curve_ScaleTimes(c, centre, factor); });
}

void Channel_RemapKeyTimes(Channel* channel, int selector, int mode, double lo, double hi, double oldPivot,
                           double newPivot) {
  ForAll(channel, [&](CurveBlock* c) { Curve_RemapTimes(c, selector, mode, lo, hi, oldPivot, newPivot); });
}

// Each curve goes by its own selection, so the selections should agree first, as
// Channel_SyncSelection makes them; otherwise the curves could end up with different key counts.
void Channel_DuplicateSelectedKeys(Channel* channel) { ForAll(channel, Curve_DuplicateSelected); }

// The main curve's selection is the master here. The alpha curve receives it only while alpha is
// on, the speed curve only while speed is on.
void Channel_SyncSelection(Channel* channel) {
  CurveBlock* main = Channel_GetMainCurve(channel);
  if (!main) return;
  ForValues(channel, [&](CurveBlock* c) {
    if (c != main) Curve_CopySelection(main, c);
  });
  if (CurveBlock* speed = SpeedIfOn(channel)) Curve_CopySelection(main, speed);
}

// The opposite direction: the speed curve is the master and the main curve is overwritten along
// with the other value curves.
void Channel_SyncSelectionFromSpeed(Channel* channel) {
  CurveBlock* speed = SpeedIfOn(channel);
  if (!speed) return;
  ForValues(channel, [&](CurveBlock* c) { Curve_CopySelection(speed, c); });
}

bool Channel_IsCurveSelected(const Channel* channel) { return Curve_TestFlag(Channel_GetMainCurve(channel), 4); }

// Answers whether the main curve's flag 4 was set before the call, not whether single keys were
// selected.
bool Channel_ClearSelection(Channel* channel) {
  CurveBlock* main = Channel_GetMainCurve(channel);
  if (!main) return false;
  const bool was = Curve_TestFlag(main, 4);
  for (CurveKey* k = main->firstKey; k; k = NextKey(k)) k->flags &= ~KeySelectedBit;
  Curve_SetFlag(main, 4, false);
  // Must follow the clearing above, since it copies the main curve's selection to the others.
  Channel_SyncSelection(channel);
  return was;
}

void Channel_TimeRange(const Channel* channel, double* first, double* last) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  if (first) *first = main ? main->startTime : 0;
  if (last) *last = main ? main->endTime : 0;
}

double Channel_NearestKeyTime(const Channel* channel, double time) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  return main ? Curve_NearestKeyTime(main, time) : 0;
}

// Each curve gets the original time, not the previous curve's result. The answer is that of the
// last curve visited, or 0 when there are no curves.
double Channel_SnapToKey(Channel* channel, double time, double window) {
  double result = 0;
  ForAll(channel, [&](CurveBlock* c) { result = Curve_SnapToKey(c, time, window); });
  return result;
}

bool Channel_TimeTaken(const Channel* channel, std::int32_t n, double time) {
  return Curve_TimeTaken(Channel_GetMainCurve(channel), n, time);
}

// Answers -1 when no key has the time, unlike Channel_KeyOnFrame, where 0 means none.
std::int32_t Channel_KeyIndexAtTime(const Channel* channel, double time) {
  int index = 0;
  return Curve_TimeTakenAt(Channel_GetMainCurve(channel), 0, time, &index) ? index : -1;
}

bool Channel_MoveWouldCollide(const Channel* channel, int selector, double dt) {
  return Curve_MoveWouldCollide(Channel_GetMainCurve(channel), selector, dt);
}

std::int32_t Channel_KeyAtFrame(const Channel* channel, std::int32_t from, std::int32_t frame) {
  const ProjectTime& p = gProjectTime;
  return Curve_KeyAtFrame(Channel_GetMainCurve(channel), from, frame, p.frameCount, p.startTime, p.framesPerSecond);
}

double Channel_SpeedAt(const Channel* channel, int which, double time) {
  const CurveBlock* speed = SpeedIfOn(channel);
  return speed ? Curve_SpeedValueAt(speed, which, time) : 0;
}

// Colours answer 0 before any curve is asked.
double Channel_TCBAt(const Channel* channel, int which, double time) {
  if (Channel_ColourPart(channel)) return 0;
  return Curve_TCBAt(Channel_GetMainCurve(channel), which, time);
}

double Channel_AngleAt(const Channel* channel, int which, double time) {
  const ScalarValue* s = Channel_ScalarPart(channel);
  return s ? Curve_AngleAt(&s->valueCurve, which, time) : 0;
}
