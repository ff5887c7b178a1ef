// Scalar and three-component value parts; colours in colour_value.cpp.
#include "animator/channels/curves/value_parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/retime.h"
#include "animator/channels/curves/value_parts_private.h"

// ---------------------------------------------------------------------------
// Shared by every value kind.

double RetimeCache_Time(const RetimeCache& cache, std::int32_t n, double t) {
  if (cache.first < 0) return t;
  // A one-frame cache answers its single time for whatever n is asked; n is not compared with
  // first.
  if (cache.first == cache.last) return cache.single;
  // Outside the cached frames the caller's own time comes back, unlike a TimingCurve table, which
  // clamps to its ends.
  if (!cache.times || n < cache.first || n > cache.last) return t;
  size_t i = size_t(n - cache.first);
  return i < cache.times->size() ? (*cache.times)[i] : t;
}

void RetimeCache_Clear(RetimeCache& cache) { cache = RetimeCache(); }

double ValuePart_KeyValue(CurveBlock* curve, const ChannelTiming* request) {
  if (request->mode == 1) return Curve_KeyValue(curve, request->frame);
  // Mode 0 on an animated curve without a current key reads the curve at the request's time. That
  // time is used as it is, without the re-timing cache that ValuePart_EvalCurve goes through.
  if (Curve_IsAnimated(curve) && !Curve_CurrentKey(curve))
    return Curve_Evaluate(curve, request->time, request->frameDuration);
  return Curve_KeyValue(curve, 0);
}

bool ValuePart_HasKeyAt(const CurveBlock* curve, double t) {
  const std::vector<CurveKey*>& keys = Curve_KeyIndex(curve);
  // The binary search needs the index sorted by time. The match is exact, so a key at 1.0 is not
  // found for 1.0000001.
  const auto at =
      std::lower_bound(keys.begin(), keys.end(), t, [](const CurveKey* k, double time) { return k->time < time; });
  return at != keys.end() && (*at)->time == t;
}

// Picks the time to read the curve at, re-timed through the cache, but lets values from the
// curve's frame table take precedence. Nothing is stored in the part; that is left to Evaluate.
double ValuePart_EvalCurve(const RetimeCache& cache, CurveBlock* curve, const ChannelTiming* request) {
  if (!curve || !request) return 0;
  const ChannelTiming& r = *request;
  const double w = r.frameDuration;
  double tabled;
  if (r.mode == 2) {
    // A time between frames blends the re-timed times of the two frames it
    // lies between; without re-timing that gives the request's own time.
    double b = Time_FrameToTime(r.frame);
    double q = RetimeCache_Time(cache, r.frame, r.time);
    if (std::fabs(b - r.time) > 0.00001 && w != 0) {
      // With w 0.04, frame 3 at b 0.08 and a request time of 0.07, d is 0.25. The neighbour is
      // then frame 2 at 0.04, and without re-timing q becomes 0.08 + (0.04 - 0.08) * 0.25 = 0.07,
      // the time asked for.
      double d = (b - r.time) / w;
      std::int32_t neighbour = d >= 0 ? r.frame - 1 : r.frame + 1;
      double g = RetimeCache_Time(cache, neighbour, d >= 0 ? b - w : b + w);
      q = RetimeCache_Time(cache, r.frame, b);
      q = q + (g - q) * std::fabs(d);
    }
    // A table entry for the frame wins over the blended time, which only matters when there is
    // none.
    if (Curve_FrameTableGet(curve, r.frame, &tabled)) return tabled;
    return Curve_Evaluate(curve, q, w);
  }
  if ((r.options & TimingRangeBit) && Curve_HasFrameTable(curve)) {
    double a, e;
    bool hasFrom = Curve_FrameTableGet(curve, r.rangeFromFrame, &a);
    bool hasTo = Curve_FrameTableGet(curve, r.rangeToFrame, &e);
    // One tabled end is enough to blend; the other is evaluated at its own re-timed time. With
    // neither, control drops to the plain evaluation at the end.
    if (hasFrom || hasTo) {
      if (!hasFrom) a = Curve_Evaluate(curve, RetimeCache_Time(cache, r.rangeFromFrame, r.rangeFromTime), w);
      if (!hasTo) e = Curve_Evaluate(curve, RetimeCache_Time(cache, r.rangeToFrame, r.rangeToTime), w);
      double span = r.rangeToTime - r.rangeFromTime;
      // From 10 at time 0.04 to 20 at 0.08, time 0.05 gives 10 + 10 * 0.01 / 0.04 = 12.5. An empty
      // span would divide by zero and takes the from value instead.
      return span != 0 ? a + (e - a) * (r.time - r.rangeFromTime) / span : a;
    }
  } else if (!(r.options & TimingRangeBit) && Curve_FrameTableGet(curve, r.frame, &tabled)) {
    return tabled;
  }
  return Curve_Evaluate(curve, RetimeCache_Time(cache, r.frame, r.time), w);
}

// ---------------------------------------------------------------------------
// Scalars and vectors: one or three value curves, the speed curve and cache.

namespace {

// A view of one part that lets the helpers below treat scalars and vectors alike. It holds
// pointers into the part and owns nothing, so passing it by value still edits the part, and it
// must not outlive it. Exactly one of scalar and vector is set.
struct Components {
  ScalarValue* scalar = nullptr;
  VectorValue* vector = nullptr;
  std::int32_t* speedOn;
  std::int32_t* changed;
  CurveBlock* speed;
  CurveBlock* curves[3];
  int n;
  double* current[3];
  double* previous[3];
  RetimeCache* cache;
};

// The initialisers follow the field order of Components, so a field added or moved there has to be
// matched in both overloads. Only the first of the three array slots is filled here; the rest are
// null, and loops must stop at n.
Components Of(ScalarValue* p) {
  return {p,       nullptr, &p->speedOn,          &p->changed,           &p->speedCurve, {&p->valueCurve},
          1,       {&p->currentValue},          {&p->previousValue}, &p->cache};
}

Components Of(VectorValue* p) {
  Atlas::Vector3& c = p->currentValue;
  Atlas::Vector3& q = p->previousValue;
  return {nullptr, p, &p->speedOn, &p->changed, &p->speedCurve, {&p->xCurve, &p->yCurve, &p->zCurve}, 3,
          {&c.x, &c.y, &c.z}, {&q.x, &q.y, &q.z}, &p->cache};
}

// Lays a vector out as the array the helpers take. Used as a temporary in a call, it lives until
// that call has returned, so the pointer must not be kept.
struct Triple {
  explicit Triple(const Atlas::Vector3& v) : v{v.x, v.y, v.z} {}
  double v[3];
};

// Brings the speed side in line with edited value curves. Refresh rebuilds the value segments
// before calling this, so that the measuring sees the new ones. The cached times belong to the old
// curves and are dropped; until a cache is built again, lookups return the plain time.
void Retime(Components& c) {
  if (!*c.speedOn) return;
  if (c.scalar) ScalarValue_MeasureSegments(c.scalar);
  else VectorValue_MeasureSegments(c.vector);
  Curve_RebuildSegments(c.speed);
  RetimeCache_Clear(*c.cache);
}

void MarkFlat(Components& c) {
  double tolerance = AnimationPrefs_ValueTolerance();
  if (c.n == 1) Curve_MarkFlatKeys(c.curves[0], tolerance);
  else Curve_MarkFlatKeys3(c.curves[0], c.curves[1], c.curves[2], tolerance);
  // Curve 0 stands for all components here, which fits as the three curves are marked in one joint
  // call.
  if (*c.speedOn) Curve_CopyFlatBits(c.curves[0], c.speed);
}

// After a key edit: flat keys, segments, re-timing.
void Refresh(Components& c, bool retime) {
  MarkFlat(c);
  for (int i = 0; i < c.n; ++i) Curve_RebuildSegments(c.curves[i]);
  if (retime) Retime(c);
}

// `ordered`: the keys went in through Curve_InsertKey, in time order, so
// the range is that of the first and the last key.
void Finish(Components& c, bool ordered = false) {
  // Time ranges come before Refresh, and the speed curve is included only while it is in use.
  void (*update)(CurveBlock*) = ordered ? Curve_UpdateOrderedTimeRange : Curve_UpdateTimeRange;
  for (int i = 0; i < c.n; ++i) update(c.curves[i]);
  if (*c.speedOn) update(c.speed);
  Refresh(c, true);
}

// Makes one key per value curve (and a speed key); all or none.
bool MakeKeys(Components& c, double t, const double* values, CurveKey* keys[3], CurveKey** speedKey) {
  *speedKey = nullptr;
  bool ok = true;
  for (int i = 0; i < c.n; ++i) {
    keys[i] = Key_Create(values[i], t, c.curves[i]->type);
    // The loop carries on after a failure, so each slot holds a key or null and the clean-up can
    // delete them all.
    ok = ok && keys[i];
  }
  if (*c.speedOn) {
    *speedKey = Key_Create(0, t, CurveSpeed);
    ok = ok && *speedKey;
  }
  if (!ok) {
    for (int i = 0; i < c.n; ++i) delete keys[i];
    delete *speedKey;
  }
  return ok;
}

// Adds a key at t to every component, and to the speed curve when it is on, or to none of them.
// The new keys belong to this function until a curve accepts them.
bool InsertKey(Components c, double t, const double* values, bool finish) {
  // A key already at t counts as success and keeps its value; Finish is not run either. Only the
  // first curve is looked at, which relies on the components having their keys at the same times.
  if (ValuePart_HasKeyAt(c.curves[0], t)) return true;
  CurveKey* keys[3] = {};
  CurveKey* speedKey;
  if (!MakeKeys(c, t, values, keys, &speedKey)) return false;
  // A constant needs a key of its own first; undo what went in if one of
  // those cannot be made.
  int done = 0;
  for (; done < c.n; ++done)
    if (!Curve_InsertKey(c.curves[done], keys[done])) break;
  bool ok = done == c.n && (!speedKey || Curve_InsertKey(c.speed, speedKey));
  if (!ok) {
    // If the z curve of a vector refuses its key, done is 2: the x and y keys are taken back out
    // of their curves and their slots nulled, because those curves owned them. The z key and the
    // speed key were never accepted and are deleted below. If the speed curve refuses, done is 3
    // and only the speed key is left to delete.
    for (int i = 0; i < done; ++i) {
      Curve_DeleteKeys(c.curves[i], KeyCurrent, t, *c.current[i]);
      keys[i] = nullptr;
    }
    for (int i = 0; i < c.n; ++i) delete keys[i];
    delete speedKey;
    return false;
  }
  // Passing finish as false lets a caller add many keys and pay for the range, flat marks and
  // segments once.
  if (finish) Finish(c, true);
  return true;
}

// Unlike InsertKey, this neither looks for a key already at t nor runs Finish, so both are up to
// the caller.
bool AppendKey(Components c, double t, const double* values) {
  CurveKey* keys[3] = {};
  CurveKey* speedKey;
  if (!MakeKeys(c, t, values, keys, &speedKey)) return false;
  for (int i = 0; i < c.n; ++i) Curve_AppendKey(c.curves[i], keys[i]);
  if (speedKey) Curve_AppendKey(c.speed, speedKey);
  return true;
}

void DeleteKeys(Components c, int selector, double t) {
  // The speed curve loses its keys along with the value curves, since Curve_CopyFlatBits pairs the
  // two by position.
  if (*c.speedOn) Curve_DeleteKeys(c.speed, selector, t, 0);
  for (int i = 0; i < c.n; ++i) Curve_DeleteKeys(c.curves[i], selector, t, *c.current[i]);
  if (selector != KeyAll) Finish(c);
}

void SetKeyValue(Components c, int n, const double* values, bool retime) {
  for (int i = 0; i < c.n; ++i) Curve_SetKeyValue(c.curves[i], n, values[i]);
  // Refresh is enough because key times have not moved, so the time ranges still hold.
  Refresh(c, retime);
}

void SetType(Components c, int type) {
  // The speed curve keeps its own type; only value curves change.
  for (int i = 0; i < c.n; ++i) Curve_SetType(c.curves[i], type);
  Refresh(c, true);
}

// Works out all components of a request and, unless the no-store bit is set, records them in the
// part. Every path fills n entries of value, so callers may pass an uninitialised array.
void Evaluate(Components c, const ChannelTiming* request, double* value) {
  if (!request) {
    for (int i = 0; i < c.n; ++i) value[i] = *c.current[i];
    return;
  }
  bool store = !(request->options & TimingNoStoreBit);
  switch (request->mode) {
    case 0:
    case 1:
      for (int i = 0; i < c.n; ++i) value[i] = ValuePart_KeyValue(c.curves[i], request);
      if (store) {
        *c.changed = 1;
        // A key read makes current and previous equal, so no step from the earlier value remains,
        // yet changed is still set.
        for (int i = 0; i < c.n; ++i) *c.current[i] = *c.previous[i] = value[i];
      }
      return;
    case 2:
    case 3:
    case 4: {
      for (int i = 0; i < c.n; ++i) value[i] = ValuePart_EvalCurve(*c.cache, c.curves[i], request);
      if (store) {
        bool changed = false;
        for (int i = 0; i < c.n; ++i) {
          // Compared before current is overwritten, and exactly, without a tolerance. With current
          // 5, a result of 7 leaves previous 5, current 7 and changed 1; a second 7 leaves
          // previous 7 and changed 0. One differing component is enough to set it for a vector.
          changed = changed || value[i] != *c.current[i];
          *c.previous[i] = *c.current[i];
          *c.current[i] = value[i];
        }
        *c.changed = changed;
      }
      return;
    }
    case 5:
      // This mode and the next only read, whatever the store bit says.
      for (int i = 0; i < c.n; ++i) value[i] = *c.current[i];
      return;
    case 6:
      for (int i = 0; i < c.n; ++i) value[i] = *c.previous[i];
      return;
    default:
      // Any other mode, 7 included, gives zeros and leaves the part untouched.
      for (int i = 0; i < c.n; ++i) value[i] = 0;
      return;
  }
}

double RetimedTime(std::int32_t speedOn, const RetimeCache& cache, std::int32_t n, double t) {
  // Stricter than RetimeCache_Time: the speed curve has to be on, and a cache starting at frame 0
  // is ignored as well as an absent one.
  if (!speedOn || cache.first <= 0) return t;
  return RetimeCache_Time(cache, n, t);
}

}  // namespace

void ScalarValue_Init(ScalarValue* part, double value, std::uint32_t flags, int type, int unit) {
  part->currentValue = part->previousValue = value;
  part->changed = 0;
  RetimeCache_Clear(part->cache);
  // Only the low byte of flags counts, so 0x100 leaves the speed curve off. The curve is
  // initialised either way.
  part->speedOn = std::int32_t(flags & 0xff);
  Curve_Init(&part->speedCurve, 0, CurveSpeed, unit);
  Curve_Init(&part->valueCurve, value, type, unit);
}

void VectorValue_Init(VectorValue* part, const Atlas::Vector3& value, std::uint32_t flags, int type) {
  part->currentValue = part->previousValue = value;
  part->changed = 0;
  RetimeCache_Clear(part->cache);
  part->speedOn = std::int32_t(flags & 0xff);
  Curve_Init(&part->speedCurve, 0, CurveSpeed, 5);
  Curve_Init(&part->xCurve, value.x, type, 5);
  Curve_Init(&part->yCurve, value.y, type, 5);
  Curve_Init(&part->zCurve, value.z, type, 5);
}

void ScalarValue_Free(ScalarValue* part) {
  RetimeCache_Clear(part->cache);
  Curve_Reset(&part->valueCurve);
  if (part->speedOn) Curve_FreeKeys(&part->speedCurve);
}

void VectorValue_Free(VectorValue* part) {
  RetimeCache_Clear(part->cache);
  for (CurveBlock* c : {&part->xCurve, &part->yCurve, &part->zCurve}) Curve_Reset(c);
  if (part->speedOn) Curve_FreeKeys(&part->speedCurve);
}

void ScalarValue_ClearCache(ScalarValue* part) { RetimeCache_Clear(part->cache); }
void VectorValue_ClearCache(VectorValue* part) { RetimeCache_Clear(part->cache); }

void ScalarValue_Copy(const ScalarValue* from, ScalarValue* to) {
  // Copying a part onto itself stops here, before its own cache would be dropped.
  if (!from || !to || from == to) return;
  RetimeCache_Clear(to->cache);
  to->currentValue = from->currentValue;
  to->previousValue = from->previousValue;
  to->speedOn = from->speedOn;
  Curve_CopyFrom(&to->valueCurve, &from->valueCurve);
  // With speedOn 0 the target's old speed curve stays in place but goes unused by the key edits.
  // Curve copies come last, so if one throws, the target already has the new values and flag.
  if (from->speedOn) Curve_CopyFrom(&to->speedCurve, &from->speedCurve);
}

void VectorValue_Copy(const VectorValue* from, VectorValue* to) {
  if (!from || !to || from == to) return;
  RetimeCache_Clear(to->cache);
  to->currentValue = from->currentValue;
  to->previousValue = from->previousValue;
  to->speedOn = from->speedOn;
  Curve_CopyFrom(&to->xCurve, &from->xCurve);
  Curve_CopyFrom(&to->yCurve, &from->yCurve);
  Curve_CopyFrom(&to->zCurve, &from->zCurve);
  if (from->speedOn) Curve_CopyFrom(&to->speedCurve, &from->speedCurve);
}

bool ScalarValue_InsertKey(ScalarValue* part, double t, double value, bool finish) {
  return InsertKey(Of(part), t, &value, finish);
}

bool VectorValue_InsertKey(VectorValue* part, double t, const Atlas::Vector3& value, bool finish) {
  return InsertKey(Of(part), t, Triple(value).v, finish);
}

bool ScalarValue_AppendKey(ScalarValue* part, double t, double value) { return AppendKey(Of(part), t, &value); }

bool VectorValue_AppendKey(VectorValue* part, double t, const Atlas::Vector3& value) {
  return AppendKey(Of(part), t, Triple(value).v);
}

void ScalarValue_DeleteKeys(ScalarValue* part, int selector, double t) { DeleteKeys(Of(part), selector, t); }
void VectorValue_DeleteKeys(VectorValue* part, int selector, double t) { DeleteKeys(Of(part), selector, t); }

void ScalarValue_SetKeyValue(ScalarValue* part, int n, double value) { SetKeyValue(Of(part), n, &value, true); }

void VectorValue_SetKeyValue(VectorValue* part, int n, const Atlas::Vector3& value) {
  SetKeyValue(Of(part), n, Triple(value).v, true);
}

void ScalarValue_SetKeyValueQuick(ScalarValue* part, int n, double value) {
  // Leaves the speed segments and the re-timing cache as they were; a later edit that re-times,
  // such as ScalarValue_SetKeyValue, brings them up to date.
  SetKeyValue(Of(part), n, &value, false);
}

void VectorValue_SetKeyValueQuick(VectorValue* part, int n, const Atlas::Vector3& value) {
  SetKeyValue(Of(part), n, Triple(value).v, false);
}

void ScalarValue_SetType(ScalarValue* part, int type) { SetType(Of(part), type); }
void VectorValue_SetType(VectorValue* part, int type) { SetType(Of(part), type); }

void ScalarValue_MarkFlat(ScalarValue* part) {
  Components c = Of(part);
  MarkFlat(c);
}

void VectorValue_MarkFlat(VectorValue* part) {
  Components c = Of(part);
  MarkFlat(c);
}

void Curve_CopyFlatBits(const CurveBlock* valueCurve, CurveBlock* speedCurve) {
  if (!valueCurve || !speedCurve) return;
  // Walks both lists in step and stops at the shorter one. Only the flat bit is replaced: speed
  // flags 5 beside a value key that is not flat become 1.
  const CurveKey* v = valueCurve->firstKey;
  for (CurveKey* s = speedCurve->firstKey; v && s; v = NextKey(v), s = NextKey(s))
    s->flags = (s->flags & ~KeyFlatBit) | (v->flags & KeyFlatBit);
}

double ScalarValue_RetimedTime(const ScalarValue* part, std::int32_t n, double t) {
  return RetimedTime(part->speedOn, part->cache, n, t);
}

double VectorValue_RetimedTime(const VectorValue* part, std::int32_t n, double t) {
  return RetimedTime(part->speedOn, part->cache, n, t);
}

double ScalarValue_CachedTime(const ScalarValue* part, std::int32_t n, double t) {
  // Reads the cache without asking whether the speed curve is on, which ScalarValue_RetimedTime
  // does.
  return RetimeCache_Time(part->cache, n, t);
}

double VectorValue_CachedTime(const VectorValue* part, std::int32_t n, double t) {
  return RetimeCache_Time(part->cache, n, t);
}

double ScalarValue_Evaluate(ScalarValue* part, const ChannelTiming* request, double* out) {
  double value;
  Evaluate(Of(part), request, &value);
  if (out) *out = value;
  return value;
}

Atlas::Vector3 VectorValue_Evaluate(VectorValue* part, const ChannelTiming* request, Atlas::Vector3* out) {
  double v[3];
  Evaluate(Of(part), request, v);
  Atlas::Vector3 value(v[0], v[1], v[2]);
  if (out) *out = value;
  return value;
}

void ScalarValue_Update(ScalarValue* part, const ChannelTiming* request) {
  // Run for its effect on the stored values, so a null request or one with the no-store bit does
  // nothing lasting.
  ScalarValue_Evaluate(part, request, nullptr);
}

void VectorValue_Update(VectorValue* part, const ChannelTiming* request) {
  VectorValue_Evaluate(part, request, nullptr);
}

double ScalarValue_EvalCurve(ScalarValue* part, CurveBlock* curve, const ChannelTiming* request) {
  // The part lends only its cache; the curve is the caller's choice, and current and previous
  // values are not touched.
  return ValuePart_EvalCurve(part->cache, curve, request);
}

double VectorValue_EvalCurve(VectorValue* part, CurveBlock* curve, const ChannelTiming* request) {
  return ValuePart_EvalCurve(part->cache, curve, request);
}
