#pragma once
// One key of an animation curve, its interpolation types and flag bits.
#include <cstdint>

#include "base/object_list.h"

// Interpolation of a curve; a curve's 16-bit type word may hold other values,
// which evaluate as described where they are read.
enum CurveType : std::int16_t {
  CurveLinear = 0,
  CurveSpline = 1,
  CurveTCB = 2,
  CurveStep = 3,
  CurveHermite = 4,
  CurveBezier = 5,
  CurveWeightedBezier = 6,
  CurveSpeed = 1000,
};

// Key flag bits.
constexpr std::uint32_t KeySpeedSetBit = 1u << 0;   // speed key: speed set by the user, not recomputed
constexpr std::uint32_t KeyMeasuredBit = 1u << 1;   // cleared when the segment's arc length is measured
constexpr std::uint32_t KeyFlatBit = 1u << 2;       // repeats its predecessor's value within the tolerance
constexpr std::uint32_t KeyHoldBit = 1u << 3;       // the segment starting here keeps the key value
constexpr std::uint32_t KeySelectedBit = 1u << 4;
constexpr std::uint32_t KeySelected2Bit = 1u << 5;  // copied and cleared together with the selection
constexpr std::uint32_t KeyMarkedBit = 1u << 15;

// TangentFlags bits of TCB, Bezier and weighted Bezier keys.
constexpr std::uint32_t TangentLinearInBit = 1u << 0;   // TCB: the segment ending here is linear
constexpr std::uint32_t TangentBrokenBit = 1u << 0;     // Bezier: in- and out-angle differ
constexpr std::uint32_t TangentByHandBit = 1u << 1;     // Bezier: angles set by hand, no smoothing
constexpr std::uint32_t TangentStraightOutBit = 1u << 2;  // out-tangent points at the next key
constexpr std::uint32_t TangentStraightInBit = 1u << 3;   // in-tangent points at the previous key

// Key selectors of the multi-key edits; n > 0 addresses key n (1-based).
constexpr int KeyCurrent = 0;
constexpr int KeyAll = -1;
constexpr int KeyMarked = -2;
constexpr int KeySelected = -3;

// Tangent components by number.
constexpr int TangentOut = 1;
constexpr int TangentIn = 2;
constexpr int AngleOut = 3;
constexpr int AngleIn = 4;

// Angle conversions at the single precision the stored angles were made with.
constexpr double DegreesPerRadian = 57.295780181884766;
constexpr double RadiansPerDegree = 0.01745329238474369;

// A key: a node of its curve's time-ordered list.  The fields after `value`
// are read by the curve's type; a type uses only the ones it names.
struct CurveKey : Atlas::ObjectNode {
  std::uint32_t flags = 0;
  double time = 0;
  double value = 0;  // speed keys: arc length of the segment starting here

  // TCB parameters; spare words of the other value types.
  float tension = 0;
  float continuity = 0;
  float bias = 0;
  // Value change over the whole segment (Hermite form, segment parameter 0..1).
  double outTangent = 0;
  double inTangent = 0;
  // Bezier types: slope angles in degrees of value per second.
  double outAngle = 0;
  double inAngle = 0;
  // Weighted Bezier.
  double outWeight = 1;
  double inWeight = 1;
  std::uint32_t tangentFlags = 0;
  // Spline: single-precision value difference to the next key.
  float splineDelta = 0;

  // Speed keys (CurveSpeed).
  float speed = 0;
  float acceleration = 0;
  double tolerance = 0;        // arc subdivision tolerance
  // a5, a4, a3, a2, a1 of the distance quintic, in double precision: rounded
  // to single precision, a quintic that comes to rest at a key could run
  // backwards just before it.
  double coefficients[5] = {};
  std::int32_t segmentNumber = 0;
};

// The word new keys take as their flags; the preferences set it (bit 3 makes
// new keys hold) and reset it to 0.
std::uint32_t Key_DefaultFlags();
void Key_SetDefaultFlags(std::uint32_t flags);
void Key_ResetDefaultFlags();

// A new unlinked key of the type's layout at a time with a value; null when
// memory runs out.  The caller owns it until a curve takes it; free with delete.
CurveKey* Key_Create(double value, double time, int type);
// Clears the part of the key the type reads and sets the default flags.
void Key_Init(CurveKey* key, int type);
// Copies time, value, flags and the fields of the type (all 0 for no source).
void Key_CopyFields(const CurveKey* from, CurveKey* to, int type);

float Key_GetTCB(const CurveKey* key, int n);  // 1 tension, 2 continuity, 3 bias
void Key_SetTCB(CurveKey* key, int n, float x);
// Tangent component n (TangentOut .. AngleIn) as the type stores or implies it.
double Key_GetTangent(const CurveKey* key, int type, int n);
void Key_SetComponentValue(CurveKey* key, int n, double x);
float Key_GetSpeedParam(const CurveKey* key, int n);  // 1 speed, 2 acceleration
void Key_SetSpeedParam(CurveKey* key, int n, float x);
double Key_GetWeight(const CurveKey* key, int n);  // 1 out, 2 in
void Key_SetWeight(CurveKey* key, int n, double x);
void Key_SetTangentFlag(CurveKey* key, int bit, bool on);
// The first key from `key` on that is not flat, or the last key.
CurveKey* Key_SkipFlatForward(CurveKey* key);
// Back over flat keys to the key whose value they repeat.
CurveKey* Key_SkipFlatBackward(CurveKey* key);

// The neighbours of a key in its list.
inline CurveKey* NextKey(const CurveKey* key) { return static_cast<CurveKey*>(key->next); }
inline CurveKey* PreviousKey(const CurveKey* key) { return static_cast<CurveKey*>(key->previous); }

// List walks over the object list operations.
CurveKey* KeyList_FirstOf(CurveKey* key);
CurveKey* KeyList_Last(CurveKey* key);
int KeyList_CountFrom(const CurveKey* key);
