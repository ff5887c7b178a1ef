// Keys and key values of channels: stores, inserts and appends across the
// components, frame-table values, key deletion and selection, and rebuilds.
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/retime.h"

namespace {

// Spreads a typed value over the component curves of a channel, and keeps those curves in step
// when keys are stored, inserted, selected, deleted or rebuilt. Most functions ask for the scalar,
// vector or colour part in turn and convert the value to that kind, so the caller's type need not
// match the channel's. The quick store differs from the full one for scalars and vectors; colours
// take the same path in both. No undo is recorded and no notification sent here, so callers do
// both around these calls. After key times change, Channel_RebuildCurve restores order, ranges and
// segments.
void StoreValue(Channel* channel, std::int32_t n, std::int16_t type, const void* value, bool quick) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    const double x = TypedAsDouble(type, value);
    quick ? ScalarValue_SetKeyValueQuick(s, n, x) : ScalarValue_SetKeyValue(s, n, x);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    const Atlas::Vector3 x = TypedAsVector(type, value);
    quick ? VectorValue_SetKeyValueQuick(v, n, x) : VectorValue_SetKeyValue(v, n, x);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    ColourValue_SetKeyValue(c, n, TypedAsColour(type, value));
  }
}

// Inserts or appends a key of every value curve; a null value keys the
// current value.
template <class Scalar, class Vector, class Colour>
bool AddKey(Channel* channel, std::int16_t type, const void* value, Scalar scalar, Vector vector, Colour colour) {
  // Declared outside the if because value may point into it until the key is added below. A
  // channel with none of the three parts, such as a folder, returns false.
  ChannelValueBuffer current;
  if (!value) {
    current = Channel_CurrentBuffer(channel);
    type = current.type;
    value = current.Data();
  }
  if (ScalarValue* s = Channel_ScalarPart(channel)) return scalar(s, TypedAsDouble(type, value));
  if (VectorValue* v = Channel_VectorPart(channel)) return vector(v, TypedAsVector(type, value));
  if (ColourValue* c = Channel_ColourPart(channel)) return colour(c, TypedAsColour(type, value));
  return false;
}

}  // namespace

void Channel_StoreValue(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value) {
  StoreValue(channel, n, valueType, value, false);
}

void Channel_StoreValueQuick(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value) {
  StoreValue(channel, n, valueType, value, true);
}

// Reads the key's present value, adds the delta and stores the sum by the quick path, so repeated
// calls accumulate. The curve argument serves scalars; a vector reads its own three curves, so a
// key at 1, 2, 3 with delta 0.5, 0, -1 becomes 1.5, 2, 2. A colour takes the delta as its new
// value, without adding.
void Channel_OffsetKeyValue(Channel* channel, const CurveBlock* curve, std::int32_t n, std::int16_t valueType,
                            const void* delta) {
  if (Channel_ScalarPart(channel)) {
    const double x = Curve_KeyValue(curve, n) + TypedAsDouble(valueType, delta);
    Channel_StoreValueQuick(channel, n, ValueTypeDouble, &x);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    const Atlas::Vector3 d = TypedAsVector(valueType, delta);
    const double x[3] = {Curve_KeyValue(&v->xCurve, n) + d.x, Curve_KeyValue(&v->yCurve, n) + d.y,
                         Curve_KeyValue(&v->zCurve, n) + d.z};
    Channel_StoreValueQuick(channel, n, ValueTypeThree, x);
  } else if (Channel_ColourPart(channel)) {
    Channel_StoreValueQuick(channel, n, valueType, delta);
  }
}

bool Channel_InsertKey(Channel* channel, double time, std::int16_t valueType, const void* value) {
  // A constant's time is its key's time: a key there is the constant itself,
  // not a second key at the same time.
  const CurveBlock* main = Channel_GetMainCurve(channel);
  // The times are compared exactly, so a constant at time 0 keyed at 0 is overwritten, while any
  // other time goes on to add a key.
  if (main && main->count < 2 && main->startTime == time) {
    const ChannelValueBuffer current = value ? ChannelValueBuffer() : Channel_CurrentBuffer(channel);
    // With no value given, the current value is stored back. The result is true although the key
    // count stays the same.
    Channel_StoreValue(channel, KeyCurrent, value ? valueType : current.type, value ? value : current.Data());
    return true;
  }
  return AddKey(
      channel, valueType, value, [&](ScalarValue* s, double x) { return ScalarValue_InsertKey(s, time, x, true); },
      [&](VectorValue* v, const Atlas::Vector3& x) { return VectorValue_InsertKey(v, time, x, true); },
      [&](ColourValue* c, const Atlas::ColorARGB& x) { return ColourValue_InsertKey(c, time, x, true); });
}

// Shares the null-value rule of the insert through AddKey, but goes straight there without the
// test for a constant at the same time.
bool Channel_AppendKey(Channel* channel, double time, std::int16_t valueType, const void* value) {
  return AddKey(
      channel, valueType, value, [&](ScalarValue* s, double x) { return ScalarValue_AppendKey(s, time, x); },
      [&](VectorValue* v, const Atlas::Vector3& x) { return VectorValue_AppendKey(v, time, x); },
      [&](ColourValue* c, const Atlas::ColorARGB& x) { return ColourValue_AppendKey(c, time, x); });
}

void Channel_SetFrameValue(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value) {
  Channel_ForEachComponent(channel, valueType, value,
                           [&](CurveBlock* curve, double x) { Curve_FrameTableSet(curve, n, x); });
}

void Channel_PutFrameValue(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value) {
  Channel_ForEachComponent(channel, valueType, value,
                           [&](CurveBlock* curve, double x) { Curve_FrameTablePut(curve, frame, x); });
}

void Channel_DeleteKeys(Channel* channel, int selector, double time) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) ScalarValue_DeleteKeys(s, selector, time);
  if (VectorValue* v = Channel_VectorPart(channel)) VectorValue_DeleteKeys(v, selector, time);
  if (ColourValue* c = Channel_ColourPart(channel)) ColourValue_DeleteKeys(c, selector, time);
  // A partial deletion leaves keys behind, so the retime cache is cleared for them; KeyAll skips
  // this step.
  if (selector != KeyAll) Channel_ClearRetimeCache(channel);
}

void Channel_SelectKey(Channel* channel, std::int32_t n) {
  CurveBlock* main = Channel_GetMainCurve(channel);
  if (!main) return;
  CurveBlock* curves[5];
  // Up to five curves: four value curves and a speed curve.
  const int count = Channel_AllCurves(channel, curves);
  // Key times are copied from the main curve before the selection, so that number n means the same
  // moment on each curve. Selecting first could pick keys at different times.
  for (int i = 0; i < count; ++i)
    if (curves[i] != main) Curve_CopyKeyTimes(curves[i], main);
  for (int i = 0; i < count; ++i) Curve_SelectCurrentKey(curves[i], n);
}

// Selects by number without aligning key times first. For scalars and vectors it covers the value
// curves and leaves the speed curve's current key alone, unlike Channel_SelectKey.
void Channel_SetFrame(Channel* channel, std::int32_t n) {
  CurveBlock* curves[5];
  const int count = Channel_ColourPart(channel) ? Channel_AllCurves(channel, curves) : Channel_ValueCurves(channel, curves);
  for (int i = 0; i < count; ++i) Curve_SelectCurrentKey(curves[i], n);
}

std::int32_t Channel_CurrentKeyIndex(const Channel* channel) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  // Zero stands for no current key; KeyIndex in the key edits relies on this, as real keys start
  // at 1.
  if (!main || !main->firstKey || !main->currentKey) return 0;
  return Atlas::ObjectNodeIndexOf(main->firstKey, main->currentKey);
}

void Channel_SelectKeyAtCurrentTime(Channel* channel) {
  // In time mode 1 the current key is chosen by number, so snapping to the current time would
  // override that choice.
  if (gProjectTime.timeMode == 1) return;
  Channel_SnapToKey(channel, gProjectTime.currentTime, gProjectTime.timeTolerance);
}

bool Channel_HasMarkedKeys(const Channel* channel) {
  const CurveBlock* main = Channel_GetMainCurve(channel);
  // The main curve speaks for the whole channel. A channel without one has nothing to walk and
  // gives false.
  for (const CurveKey* k = main ? main->firstKey : nullptr; k; k = NextKey(k))
    if (k->flags & KeyMarkedBit) return true;
  return false;
}

// The order matters: keys are sorted, the time range is taken from the sorted list, and then
// segments are built between neighbours. Moving a key from time 1 past one at time 2 would
// otherwise leave a segment running backwards.
void Channel_RebuildCurve(Channel* channel) {
  CurveBlock* curves[5];
  const int count = Channel_ColourPart(channel) ? Channel_AllCurves(channel, curves)
                                                : Channel_ValueCurves(channel, curves);
  CurveBlock* speed = Channel_HasSpeedCurve(channel) ? Channel_GetSpeedCurve(channel) : nullptr;
  for (int i = 0; i < count; ++i) {
    Curve_SortKeys(curves[i]);
    Curve_UpdateTimeRange(curves[i]);
  }
  // The speed curve is handled apart because the value-curve list used for scalars and vectors
  // does not include it.
  if (speed) {
    Curve_SortKeys(speed);
    Curve_UpdateTimeRange(speed);
  }
  Channel_RebuildSegments(channel);
}

// Rebuilds segments alone, for keys that are already in time order; Channel_RebuildCurve sorts
// first and then ends here. Flat marking comes before the value curves are rebuilt.
void Channel_RebuildSegments(Channel* channel) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    ScalarValue_MarkFlat(s);
    Curve_RebuildSegments(&s->valueCurve);
    // The speed curve works on the measured lengths of the value segments, so those must be
    // rebuilt before measuring, and the speed segments follow. The cache is cleared last because
    // it was filled from the old shape.
    if (s->speedOn) {
      ScalarValue_MeasureSegments(s);
      Curve_RebuildSegments(&s->speedCurve);
      ScalarValue_ClearCache(s);
    }
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    VectorValue_MarkFlat(v);
    for (CurveBlock* c : {&v->xCurve, &v->yCurve, &v->zCurve}) Curve_RebuildSegments(c);
    if (v->speedOn) {
      VectorValue_MeasureSegments(v);
      Curve_RebuildSegments(&v->speedCurve);
      VectorValue_ClearCache(v);
    }
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    // Alpha is rebuilt even when switched off, so its segments are current if it is turned on
    // later.
    for (CurveBlock* curve : {&c->redCurve, &c->greenCurve, &c->blueCurve, &c->alphaCurve})
      Curve_RebuildSegments(curve);
  }
}

// Works on the frame tables of the value curves and leaves their keys alone; Channel_DeleteKeys is
// the counterpart for keys.
void Channel_RemoveFrameRange(Channel* channel, std::int32_t first, std::int32_t last) {
  CurveBlock* curves[4];
  const int count = Channel_ValueCurves(channel, curves);
  for (int i = 0; i < count; ++i) Curve_FrameTableRemoveRange(curves[i], first, last);
}
