// Channel evaluation into typed buffers, the current value, the speed curve
// and the re-timing cache of constant-speed channels.
#include <cstring>

#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/retime.h"
#include "base/math/matrix4.h"
#include "base/math/scalar.h"
#include "base/math/vector3.h"
#include "base/param_value.h"

namespace {

// Evaluates a channel for a timing request and writes the answer into the caller's buffer in the
// type asked for. Channel_Evaluate makes sure the re-timing cache exists, fills the buffer with a
// default and lets EvaluatePart ask the scalar, vector or colour part. The getters for one kind
// read the stored current value instead, and Channel_SetTiming is what refreshes it. EnsureCache
// builds only while the cache's first frame is negative, so code that changes speed has to clear
// the cache. Buffers are written by byte copy and need room for the type but no alignment.
template <class T>
void Put(void* out, T value) {
  std::memcpy(out, &value, sizeof value);
}

// What an evaluation writes before the value part answers.
void PreFill(std::int16_t type, void* out) {
  // Gives the caller a defined result when the part cannot answer the type: a vector asked for a
  // double leaves 0.0. A type not listed here leaves the buffer untouched.
  switch (type) {
    case ValueTypeReal: Put(out, 0.0f); break;
    case ValueTypeColour:
    // Alpha is the first component, so the default colour is opaque black.
    case ValueTypeOpaqueColour: Put(out, Atlas::ColorARGB{255, 0, 0, 0}); break;
    case ValueTypeDouble: Put(out, 0.0); break;
    case ValueTypeInt32: Put(out, std::int32_t(0)); break;
    case ValueTypeInt16: Put(out, std::int16_t(0)); break;
    case ValueTypeTruth: Put(out, std::uint8_t(0)); break;
    case ValueTypeThree: Put(out, Atlas::Vector3()); break;
    default: break;
  }
}

// Types not listed, such as colours, are not written and keep what PreFill stored.
void WriteScalar(std::int16_t type, double value, void* out) {
  switch (type) {
    case ValueTypeReal: Put(out, float(value)); break;
    case ValueTypeDouble: Put(out, value); break;
    case ValueTypeInt32: Put(out, Atlas::FloorToInt(value)); break;
    case ValueTypeInt16: Put(out, Atlas::FloorToShort(value)); break;
    // Exactly 0.5 counts as true, 0.49 as false.
    case ValueTypeTruth: Put(out, std::uint8_t(value >= 0.5 ? 1 : 0)); break;
    default: break;
  }
}

// Scalars and three-component channels on a speed curve re-time from a
// cache over the project's frames, built on first need.
void EnsureCache(Channel* channel) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    // Three conditions must hold: speed is on, there are at least two keys to move between, and no
    // cache exists yet, which a negative first frame marks. Once built, the cache is reused until
    // it is cleared.
    if (s->speedOn && s->valueCurve.count > 1 && s->cache.first < 0) ScalarValue_BuildCache(s, &gProjectFrameCurve);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    // The x curve's key count stands for all three axes.
    if (v->speedOn && v->xCurve.count > 1 && v->cache.first < 0) VectorValue_BuildCache(v, &gProjectFrameCurve);
  }
}

// The value part's evaluation for a request; answers the changed word.
bool EvaluatePart(Channel* channel, const ChannelTiming* request, std::int16_t type, void* out) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    double value = ScalarValue_Evaluate(s, request, nullptr);
    // The evaluation above runs even without a buffer, because updates need only its effect on the
    // part and the changed answer.
    if (out) WriteScalar(type, value, out);
    return s->changed != 0;
  }
  if (VectorValue* v = Channel_VectorPart(channel)) {
    const Atlas::Vector3 value = VectorValue_Evaluate(v, request, nullptr);
    // A vector answers no other type; the buffer then keeps its default.
    if (out && type == ValueTypeThree) Put(out, value);
    return v->changed != 0;
  }
  if (ColourValue* c = Channel_ColourPart(channel)) {
    std::uint32_t word = ColourValue_Evaluate(c, request, nullptr);
    // The part works with a packed word, which is unpacked to four components only for a colour
    // request.
    if (out && (type == ValueTypeColour || type == ValueTypeOpaqueColour)) Put(out, UnpackColour(word));
    return c->changed != 0;
  }
  return false;
}

}  // namespace

// A null channel leaves the buffer as it was, whereas Channel_EvaluateAtZero fills in the default
// in that case.
bool Channel_Evaluate(Channel* channel, const ChannelTiming* request, std::int16_t valueType, void* out) {
  if (!channel) return false;
  // Must run before the evaluation, which may take its times from the cache.
  EnsureCache(channel);
  if (out) PreFill(valueType, out);
  return EvaluatePart(channel, request, valueType, out);
}

bool Channel_GetCurrentValue(Channel* channel, std::int16_t valueType, void* out) {
  return Channel_Evaluate(channel, nullptr, valueType, out);
}

bool Channel_EvaluateAtZero(Channel* channel, std::int16_t valueType, void* out) {
  if (!channel) {
    if (out) PreFill(valueType, out);
    return false;
  }
  ChannelTiming request;
  // The request uses mode 2 at frame 0 and time 0 with TimingNoStoreBit set, so it does not depend
  // on the project's current time.
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, 0.0, 0);
  return Channel_Evaluate(channel, &request, valueType, out);
}

bool Channel_Update(Channel* channel, const ChannelTiming* request) {
  // Type 0 with no buffer: only the part's own state and the changed answer matter.
  return Channel_Evaluate(channel, request, 0, nullptr);
}

void Channel_SetTiming(Channel* channel, std::int32_t timeMode, std::int32_t frame, double time) {
  if (!channel) return;
  ChannelTiming request;
  // Each mode fills in just what it uses: mode 0 neither frame nor time, mode 1 the frame, and
  // higher modes the frame, the time and the length of a frame.
  if (timeMode == 0)
    ChannelTiming_Init(&request, 0, 0, 0, 0, 0);
  else if (timeMode == 1)
    ChannelTiming_Init(&request, 1, 0, frame, 0, 0);
  else
    ChannelTiming_Init(&request, std::int16_t(timeMode), 0, frame, time, Time_FrameDuration());
  // Modes 0 and 1 carry no time to re-time, so no cache is built for them. EvaluatePart is called
  // directly, because Channel_Evaluate would build it in every mode.
  if (timeMode > 1) EnsureCache(channel);
  EvaluatePart(channel, &request, 0, nullptr);
}

// Reads the stored value without evaluating. The answer tells only whether the channel is a
// scalar, so a null out can be used to test the kind.
bool Channel_GetScalar(Channel* channel, double* out) {
  ScalarValue* s = Channel_ScalarPart(channel);
  if (!s) return false;
  EnsureCache(channel);
  if (out) *out = s->currentValue;
  return true;
}

bool Channel_GetVector(Channel* channel, double out[3]) {
  VectorValue* v = Channel_VectorPart(channel);
  if (!v) return false;
  EnsureCache(channel);
  if (out) {
    out[0] = v->currentValue.x;
    out[1] = v->currentValue.y;
    out[2] = v->currentValue.z;
  }
  return true;
}

bool Channel_GetColor(Channel* channel, std::uint8_t out[4]) {
  ColourValue* c = Channel_ColourPart(channel);
  if (!c) return false;
  if (out) Put(out, UnpackColour(c->currentColour));
  return true;
}

void Channel_StoreCurrent(Channel* channel, std::int16_t valueType, const void* value) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    double x = 0;
    // Without a value, 0 is stored. The stored value lasts until the next evaluation that writes
    // it, since no key changes here.
    if (value) Atlas::ParamValueAsDouble(valueType, value, x);
    s->currentValue = x;
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    Atlas::Vector3 x;
    if (value) Atlas::ParamValueAsVector(valueType, value, x);
    v->currentValue = x;
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    Atlas::ColorARGB x;
    if (value) Atlas::ParamValueAsColor(valueType, value, x);
    // A null value stores the word 0 instead of packing a default colour.
    c->currentColour = value ? PackColour(x) : 0;
  }
}

void Channel_SetSpeedOn(Channel* channel, bool on) {
  CurveBlock* speed = Channel_GetSpeedCurve(channel);
  if (!speed) return;
  // One of the two parts must exist here, since a channel with neither has no speed curve and has
  // already returned.
  std::int32_t& flag = Channel_ScalarPart(channel) ? Channel_ScalarPart(channel)->speedOn
                                                   : Channel_VectorPart(channel)->speedOn;
  if ((flag != 0) != on) {
    if (on) {
      // The flag stays 0 when the speed keys cannot be created, so the channel goes on without
      // speed.
      flag = Channel_BuildSpeedCurve(speed, Channel_GetMainCurve(channel)) ? 1 : 0;
    } else {
      flag = 0;
      Curve_FreeKeys(speed);
    }
    // Done for both directions, as cached times fit only the speed state they were built in.
    Channel_ClearRetimeCache(channel);
  }
  Channel_RebuildCurve(channel);
}

bool Channel_BuildSpeedCurve(CurveBlock* speedCurve, CurveBlock* valueCurve) {
  if (!speedCurve || !valueCurve) return false;
  // Sorting comes first because the speed keys are appended in the order of the value keys, and
  // the two are later paired by position.
  Curve_SortKeys(valueCurve);
  Curve_FreeKeys(speedCurve);
  speedCurve->type = CurveSpeed;
  speedCurve->unit = valueCurve->unit;
  // A constant has nothing to pace. The speed curve stays without keys and this still counts as
  // success.
  if (valueCurve->count < 2) return true;
  for (const CurveKey* k = valueCurve->firstKey; k; k = NextKey(k)) {
    // Value keys at 0, 1.5 and 4 give three speed keys at the same times.
    CurveKey* key = Key_Create(0, k->time, CurveSpeed);
    if (!key) {
      // Drops the keys made so far, so a failure does not leave a speed curve with fewer keys than
      // the value curve.
      Curve_FreeKeys(speedCurve);
      return false;
    }
    Curve_AppendKey(speedCurve, key);
  }
  Curve_UpdateTimeRange(speedCurve);
  return true;
}

void Channel_NumberSpeedKeys(Channel* channel) {
  if (Channel_HasSpeedCurve(channel)) Curve_NumberSegments(Channel_GetSpeedCurve(channel));
}

// The reverse of Channel_BuildSpeedCurve: after speed keys were moved, the value keys take over
// their times.
void Channel_SyncKeyTimesFromSpeed(Channel* channel) {
  if (!Channel_HasSpeedCurve(channel) || Channel_ColourPart(channel)) return;
  CurveBlock* speed = Channel_GetSpeedCurve(channel);
  if (speed->count < 2) return;
  CurveBlock* curves[4];
  const int n = Channel_ValueCurves(channel, curves);
  for (int i = 0; i < n; ++i) {
    CurveKey* v = curves[i]->firstKey;
    // Pairs keys by position and stops at the shorter list. Speed keys at 0, 2 and 5 move value
    // keys at 0, 1 and 5 to 0, 2 and 5.
    for (const CurveKey* s = speed->firstKey; s && v; s = NextKey(s), v = NextKey(v)) v->time = s->time;
  }
  // The new times change the spans between the keys, so anything derived from them has to be built
  // again.
  Channel_RebuildCurve(channel);
}

bool Channel_BuildRetimeCache(Channel* channel, const TimingCurve* timing) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) return ScalarValue_BuildCache(s, timing);
  if (VectorValue* v = Channel_VectorPart(channel)) return VectorValue_BuildCache(v, timing);
  // Colours are not re-timed: a cache request clears what is there and answers false.
  if (ColourValue* c = Channel_ColourPart(channel)) ColourValue_ClearCache(c);
  return false;
}

void Channel_ClearRetimeCache(Channel* channel) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) ScalarValue_ClearCache(s);
  if (VectorValue* v = Channel_VectorPart(channel)) VectorValue_ClearCache(v);
  if (ColourValue* c = Channel_ColourPart(channel)) ColourValue_ClearCache(c);
}

// A colour gets its time back unchanged.
double Channel_RetimedTime(Channel* channel, std::int32_t frame, double time) {
  EnsureCache(channel);
  if (ScalarValue* s = Channel_ScalarPart(channel)) return ScalarValue_RetimedTime(s, frame, time);
  if (VectorValue* v = Channel_VectorPart(channel)) return VectorValue_RetimedTime(v, frame, time);
  return time;
}

// A channel without a cache of its own answers with the project's frame curve, so a non-null out
// is filled in every case.
void Channel_GetRetimeSamples(const Channel* channel, TimingCurve* out) {
  if (!out) return;
  if (const ScalarValue* s = Channel_ScalarPart(channel); s && ScalarValue_CacheInfo(s, out)) return;
  if (const VectorValue* v = Channel_VectorPart(channel); v && VectorValue_CacheInfo(v, out)) return;
  *out = gProjectFrameCurve;
}

void Channel_MirrorPrevious(Channel* channel) {
  // Reflects the previous value about the current one: with a current value of 5 and a previous
  // value of 3, the previous value becomes 7.
  if (ScalarValue* s = Channel_ScalarPart(channel)) s->previousValue = 2 * s->currentValue - s->previousValue;
  if (VectorValue* v = Channel_VectorPart(channel))
    v->previousValue.Set(2 * v->currentValue.x - v->previousValue.x, 2 * v->currentValue.y - v->previousValue.y,
                         2 * v->currentValue.z - v->previousValue.z);
}

namespace {

Atlas::Vector3 Transformed(Atlas::Vector3 p, const Atlas::Matrix4& m) { return p.TransformPoint(m); }

}  // namespace

void Channel_TransformPoints(Channel* channel, const Atlas::Matrix4& matrix) {
  VectorValue* v = Channel_VectorPart(channel);
  if (!v) return;
  CurveBlock* curves[3] = {&v->xCurve, &v->yCurve, &v->zCurve};
  // With one key the value lives in the constants, so the key list is not walked.
  if (v->xCurve.count == 1) {
    const Atlas::Vector3 p = Transformed({v->xCurve.constant, v->yCurve.constant, v->zCurve.constant}, matrix);
    for (int i = 0; i < 3; ++i) curves[i]->constant = VectorAxis(p, i);
  } else {
    const bool hermite = v->xCurve.type == CurveHermite;
    CurveKey* k[3] = {v->xCurve.firstKey, v->yCurve.firstKey, v->zCurve.firstKey};
    // The three curves are walked together and the walk ends with the shortest, because a point
    // needs all three components.
    for (; k[0] && k[1] && k[2]; k[0] = NextKey(k[0]), k[1] = NextKey(k[1]), k[2] = NextKey(k[2])) {
      Atlas::Vector3 p, out, in;
      // All three axes are read before any is written, since the matrix can mix them.
      for (int i = 0; i < 3; ++i) {
        VectorAxis(p, i) = k[i]->value;
        // The tangent becomes a handle point a third of its length from the key, which can be
        // transformed like any other point. A value of 6 with an out tangent of 9 puts the handle
        // at 9.
        VectorAxis(out, i) = k[i]->value + k[i]->outTangent / 3;
        VectorAxis(in, i) = k[i]->value - k[i]->inTangent / 3;
      }
      p = Transformed(p, matrix);
      if (hermite) {
        out = Transformed(out, matrix);
        in = Transformed(in, matrix);
      }
      for (int i = 0; i < 3; ++i) {
        k[i]->value = VectorAxis(p, i);
        if (hermite) {
          // Turns the handle back into a tangent. Moving value 6 and handle 9 by 10 gives 16 and
          // 19, and 3 * (19 - 16) is 9 again, so a pure shift leaves tangents alone. The in side
          // uses -3 because its handle lies before the key.
          k[i]->outTangent = 3 * (VectorAxis(out, i) - VectorAxis(p, i));
          k[i]->inTangent = -3 * (VectorAxis(in, i) - VectorAxis(p, i));
        }
      }
    }
  }
  // Moves the current value along with the keys, so it matches them without a new evaluation.
  v->currentValue = Transformed(v->currentValue, matrix);
}
