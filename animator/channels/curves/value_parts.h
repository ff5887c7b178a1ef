#pragma once
// The value part of a channel by value kind: a scalar, three components or a
// colour, with their curves, current and previous value and, for scalars and
// vectors, the speed curve and re-timing cache of constant-speed travel.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/timing.h"
#include "base/color.h"
#include "base/math/vector3.h"

// A colour channel's packed word: byte 0 (least significant) alpha, then red,
// green, blue; byte n of a colour is its curve of that number.
constexpr std::uint32_t PackColour(const Atlas::ColorARGB& c) {
  return std::uint32_t(c.alpha) | std::uint32_t(c.red) << 8 | std::uint32_t(c.green) << 16 |
         std::uint32_t(c.blue) << 24;
}
constexpr Atlas::ColorARGB UnpackColour(std::uint32_t word) {
  return {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16), std::uint8_t(word >> 24)};
}

// Axis 0, 1, 2 of a vector; byte 0-3 (alpha, red, green, blue) of a colour.
inline double& VectorAxis(Atlas::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline double VectorAxis(const Atlas::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline std::uint8_t& ColourByte(Atlas::ColorARGB& c, int byte) {
  return byte == 0 ? c.alpha : byte == 1 ? c.red : byte == 2 ? c.green : c.blue;
}
inline std::uint8_t ColourByte(const Atlas::ColorARGB& c, int byte) {
  return byte == 0 ? c.alpha : byte == 1 ? c.red : byte == 2 ? c.green : c.blue;
}

// Re-timed times of a frame range: the time itself for a one-frame range,
// else one time per frame; first -1 when there is none.
struct RetimeCache {
  std::int32_t first = -1;
  std::int32_t last = -1;
  double single = 0;
  std::shared_ptr<std::vector<double>> times;
};

struct ScalarValue {
  std::int32_t speedOn = 0;  // the channel travels at the speed of its speed curve
  std::int32_t changed = 0;  // the last storing evaluation changed the value
  CurveBlock speedCurve;
  CurveBlock valueCurve;
  double currentValue = 0;
  double previousValue = 0;
  RetimeCache cache;
};

struct VectorValue {
  std::int32_t speedOn = 0;
  std::int32_t changed = 0;
  CurveBlock speedCurve;
  CurveBlock xCurve;
  CurveBlock yCurve;
  CurveBlock zCurve;
  Atlas::Vector3 currentValue;
  Atlas::Vector3 previousValue;
  RetimeCache cache;  // one time per frame, shared by the three components
};

struct ColourValue {
  std::int32_t alphaOn = 1;
  std::int32_t changed = 0;
  CurveBlock redCurve;
  CurveBlock greenCurve;
  CurveBlock blueCurve;
  CurveBlock alphaCurve;  // curve values 0-255
  std::uint32_t currentColour = 0;
  std::uint32_t previousColour = 0;
  RetimeCache cache;  // colours build none; kept so it can be cleared
};

// Upkeep.
void ScalarValue_Init(ScalarValue* part, double value, std::uint32_t flags, int type, int unit);
void VectorValue_Init(VectorValue* part, const Atlas::Vector3& value, std::uint32_t flags, int type);
void ColourValue_Init(ColourValue* part, const Atlas::ColorARGB& colour, std::uint32_t flags, int type);
void ScalarValue_Free(ScalarValue* part);
void VectorValue_Free(VectorValue* part);
void ColourValue_Free(ColourValue* part);
void ScalarValue_ClearCache(ScalarValue* part);
void VectorValue_ClearCache(VectorValue* part);
void ColourValue_ClearCache(ColourValue* part);
// The target's re-timing cache, made for the curves it had, is dropped (the
// source's is not taken: it is rebuilt on need).  Throw Atlas::AllocException
// when memory runs out.
void ScalarValue_Copy(const ScalarValue* from, ScalarValue* to);
void VectorValue_Copy(const VectorValue* from, VectorValue* to);
void ColourValue_Copy(const ColourValue* from, ColourValue* to);

// Key edits across the components.  Insert and append answer false, with
// every curve as it was, when a key cannot be made.
bool ScalarValue_InsertKey(ScalarValue* part, double t, double value, bool finish);
bool VectorValue_InsertKey(VectorValue* part, double t, const Atlas::Vector3& value, bool finish);
bool ColourValue_InsertKey(ColourValue* part, double t, const Atlas::ColorARGB& colour, bool finish);
bool ScalarValue_AppendKey(ScalarValue* part, double t, double value);
bool VectorValue_AppendKey(VectorValue* part, double t, const Atlas::Vector3& value);
bool ColourValue_AppendKey(ColourValue* part, double t, const Atlas::ColorARGB& colour);
void ScalarValue_DeleteKeys(ScalarValue* part, int selector, double t);
void VectorValue_DeleteKeys(VectorValue* part, int selector, double t);
void ColourValue_DeleteKeys(ColourValue* part, int selector, double t);
void ScalarValue_SetKeyValue(ScalarValue* part, int n, double value);
void VectorValue_SetKeyValue(VectorValue* part, int n, const Atlas::Vector3& value);
void ScalarValue_SetKeyValueQuick(ScalarValue* part, int n, double value);
void VectorValue_SetKeyValueQuick(VectorValue* part, int n, const Atlas::Vector3& value);
void ColourValue_SetKeyValue(ColourValue* part, int n, const Atlas::ColorARGB& colour);
void ScalarValue_SetType(ScalarValue* part, int type);
void VectorValue_SetType(VectorValue* part, int type);
void ColourValue_SetType(ColourValue* part, int type);
void ScalarValue_MarkFlat(ScalarValue* part);
void VectorValue_MarkFlat(VectorValue* part);
// Copies flag bit 2 from each value key to the speed key at its position.
void Curve_CopyFlatBits(const CurveBlock* valueCurve, CurveBlock* speedCurve);

// Re-timed time of frame n, or t where there is none.
double ScalarValue_RetimedTime(const ScalarValue* part, std::int32_t n, double t);
double VectorValue_RetimedTime(const VectorValue* part, std::int32_t n, double t);
double ScalarValue_CachedTime(const ScalarValue* part, std::int32_t n, double t);
double VectorValue_CachedTime(const VectorValue* part, std::int32_t n, double t);
double ColourValue_CachedTime(const ColourValue* part, std::int32_t n, double t);

// The value for a request, kept in the part unless the request says not to
// (no request: the current value, nothing kept); also written to `out`.
double ScalarValue_Evaluate(ScalarValue* part, const ChannelTiming* request, double* out);
Atlas::Vector3 VectorValue_Evaluate(VectorValue* part, const ChannelTiming* request, Atlas::Vector3* out);
std::uint32_t ColourValue_Evaluate(ColourValue* part, const ChannelTiming* request, std::uint32_t* out);
void ScalarValue_Update(ScalarValue* part, const ChannelTiming* request);
void VectorValue_Update(VectorValue* part, const ChannelTiming* request);
void ColourValue_Update(ColourValue* part, const ChannelTiming* request);
// One curve of the part at the request's time, with re-timing and the frame table.
double ScalarValue_EvalCurve(ScalarValue* part, CurveBlock* curve, const ChannelTiming* request);
double VectorValue_EvalCurve(VectorValue* part, CurveBlock* curve, const ChannelTiming* request);
double ColourValue_EvalCurve(ColourValue* part, CurveBlock* curve, const ChannelTiming* request);
