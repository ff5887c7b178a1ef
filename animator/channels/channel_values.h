#pragma once
// Reading and writing channel values.  Every entry point takes a channel,
// looks at its value kind and applies one curve or value-part operation to
// the curves of that kind; values cross in typed buffers (ChannelValueType).
// Null channels and folders are accepted everywhere and give 0, false or no
// effect.  Key numbers n are 1-based; selectors as in curve_key.h.
#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/channels/curves/timing.h"

namespace Atlas {
struct Matrix4;
}

// Evaluation and the current value.
// Writes the value for the request (the current value without one) into the
// buffer as the type asks; answers whether the last evaluation changed it.
bool Channel_Evaluate(Channel* channel, const ChannelTiming* request, std::int16_t valueType, void* out);
bool Channel_GetCurrentValue(Channel* channel, std::int16_t valueType, void* out);
// The value at time 0, the current value left as it is; a null channel
// gives the type's zero value (a colour opaque black).
bool Channel_EvaluateAtZero(Channel* channel, std::int16_t valueType, void* out);
bool Channel_Update(Channel* channel, const ChannelTiming* request);
// Re-evaluates the current value for a time mode (mode 1: `frame` is a key number).
void Channel_SetTiming(Channel* channel, std::int32_t timeMode, std::int32_t frame, double time);
bool Channel_GetScalar(Channel* channel, double* out);
bool Channel_GetVector(Channel* channel, double out[3]);
bool Channel_GetColor(Channel* channel, std::uint8_t out[4]);
// Sets the current value only; null gives 0, the zero vector or four zero bytes.
void Channel_StoreCurrent(Channel* channel, std::int16_t valueType, const void* value);

// Keys and key values.  A null value stands for 0, the zero vector or opaque
// black in the stores, and for the current value in the inserts.
void Channel_StoreValue(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value);
void Channel_StoreValueQuick(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value);
void Channel_OffsetKeyValue(Channel* channel, const CurveBlock* curve, std::int32_t n, std::int16_t valueType,
                            const void* delta);
// False when a key cannot be made (the curves stay as they were).
bool Channel_InsertKey(Channel* channel, double time, std::int16_t valueType, const void* value);
bool Channel_AppendKey(Channel* channel, double time, std::int16_t valueType, const void* value);
// Frame-table entry of frame n (every entry for n < 0) / of a frame, added when missing.
void Channel_SetFrameValue(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value);
void Channel_PutFrameValue(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value);
void Channel_DeleteKeys(Channel* channel, int selector, double time);
void Channel_SelectKey(Channel* channel, std::int32_t n);
// Key n becomes the current key of each value curve (the colour curves of a
// colour), leaving key times and the speed curve alone.
void Channel_SetFrame(Channel* channel, std::int32_t n);
std::int32_t Channel_CurrentKeyIndex(const Channel* channel);
void Channel_SelectKeyAtCurrentTime(Channel* channel);
bool Channel_HasMarkedKeys(const Channel* channel);
void Channel_RebuildCurve(Channel* channel);
void Channel_RebuildSegments(Channel* channel);
void Channel_RemoveFrameRange(Channel* channel, std::int32_t first, std::int32_t last);

// The curves of a channel: main is the value curve of a scalar, X of three
// components, red of a colour; values are every value curve (a colour's
// alpha only when it has one); all adds the speed curve when it is on (a
// colour: all four).
int Channel_ValueCurves(Channel* channel, CurveBlock* out[4]);
int Channel_AllCurves(Channel* channel, CurveBlock* out[5]);

// One curve operation over a set of the channel's curves.
std::int32_t Channel_MainKeyCount(const Channel* channel);
std::int32_t Channel_GetInterpolation(const Channel* channel);
void Channel_SetInterpolation(Channel* channel, int type);
std::int32_t Channel_GetUnit(const Channel* channel);
std::int32_t Channel_SampleCount(Channel* channel);
bool Channel_HasSeveralKeys(Channel* channel);
bool Channel_HasSpeedCurve(const Channel* channel);
bool Channel_HasAlpha(const Channel* channel);
void Channel_SetAlpha(Channel* channel, bool on);
void Channel_SetPartFlag(Channel* channel, std::uint8_t value);
double Channel_KeyTime(const Channel* channel, std::int32_t n);
std::uint32_t Channel_KeyFlags(const Channel* channel, std::int32_t n);
void Channel_SetKeyFlags(Channel* channel, std::int32_t n, std::uint32_t word);
float Channel_KeyTCB(const Channel* channel, int k, std::int32_t n);
void Channel_SetKeyTCB(Channel* channel, std::int32_t n, int k, float x);
double Channel_KeyTangent(const Channel* channel, int k, std::int32_t n);
void Channel_SetKeyTangent(Channel* channel, std::int32_t n, int k, double x);
// n <= 0 the current key, past the end the last key; TCB, Bezier and
// weighted Bezier curves only.
std::uint32_t Channel_KeyTangentFlags(const Channel* channel, std::int32_t n);
void Channel_SetKeyTangentFlags(Channel* channel, std::int32_t n, std::uint32_t word);
float Channel_SpeedKeyParam(const Channel* channel, int k, std::int32_t n);
void Channel_SetSpeedKeyParam(Channel* channel, std::int32_t n, int k, float x);
int Channel_GetExtrapolation(const Channel* channel, int side);
void Channel_SetExtrapolation(Channel* channel, int side, int mode);
bool Channel_GetCycleOffset(const Channel* channel, int side);
void Channel_SetCycleOffset(Channel* channel, int side, bool on);
void Channel_SetKeyTime(Channel* channel, std::int32_t n, double time);
void Channel_SetKeyTimeSorted(Channel* channel, std::int32_t n, double time);
void Channel_OffsetKeyTimes(Channel* channel, int selector, double dt);
void Channel_ScaleKeyTimes(Channel* channel, double centre, double factor);
void Channel_RemapKeyTimes(Channel* channel, int selector, int mode, double lo, double hi, double oldPivot,
                           double newPivot);
void Channel_DuplicateSelectedKeys(Channel* channel);
void Channel_SyncSelection(Channel* channel);
void Channel_SyncSelectionFromSpeed(Channel* channel);
bool Channel_IsCurveSelected(const Channel* channel);
bool Channel_ClearSelection(Channel* channel);
void Channel_TimeRange(const Channel* channel, double* first, double* last);
double Channel_NearestKeyTime(const Channel* channel, double time);
double Channel_SnapToKey(Channel* channel, double time, double window);
bool Channel_TimeTaken(const Channel* channel, std::int32_t n, double time);
std::int32_t Channel_KeyIndexAtTime(const Channel* channel, double time);  // -1 when free
bool Channel_MoveWouldCollide(const Channel* channel, int selector, double dt);
// The 1-based number of the main curve's key on the frame from key `from`
// on, 0 when none.
std::int32_t Channel_KeyAtFrame(const Channel* channel, std::int32_t from, std::int32_t frame);
double Channel_SpeedAt(const Channel* channel, int which, double time);
double Channel_TCBAt(const Channel* channel, int which, double time);
double Channel_AngleAt(const Channel* channel, int which, double time);

// The speed curve and constant-speed re-timing.
void Channel_SetSpeedOn(Channel* channel, bool on);
// One speed key of value 0 at each value key's time; false (and no keys)
// when a key cannot be made.
bool Channel_BuildSpeedCurve(CurveBlock* speedCurve, CurveBlock* valueCurve);
void Channel_NumberSpeedKeys(Channel* channel);
void Channel_SyncKeyTimesFromSpeed(Channel* channel);
bool Channel_BuildRetimeCache(Channel* channel, const TimingCurve* timing);
void Channel_ClearRetimeCache(Channel* channel);
double Channel_RetimedTime(Channel* channel, std::int32_t frame, double time);
void Channel_GetRetimeSamples(const Channel* channel, TimingCurve* out);
void Channel_MirrorPrevious(Channel* channel);
// Moves a three-component channel's keys, handles and current value by a
// matrix (rows 0-2 linear, row 3 translation).
void Channel_TransformPoints(Channel* channel, const Atlas::Matrix4& matrix);
