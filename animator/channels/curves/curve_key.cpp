/*
 * Creates, initialises and copies curve keys by curve type, gives numbered access to their
 * parameters, and walks the list they are linked in. Key_Create allocates a key and passes it
 * through Key_Init, which stamps the shared default flags on it; Key_CopyFields then replaces
 * those flags along with the fields the type uses. A copy is therefore made by creating a key of
 * the same type first and copying into it second. The setters store a value and nothing else, so
 * dependent segment data is left to the caller.
 */
#include "animator/channels/curves/curve_key.h"

#include <cmath>
#include <new>

namespace {

// Read when a key is initialised: a change reaches keys made later, not existing ones, and stays
// in force until it is set again or reset.
std::uint32_t gDefaultKeyFlags = 0;

}  // namespace

std::uint32_t Key_DefaultFlags() { return gDefaultKeyFlags; }
void Key_SetDefaultFlags(std::uint32_t flags) { gDefaultKeyFlags = flags; }
void Key_ResetDefaultFlags() { gDefaultKeyFlags = 0; }

CurveKey* Key_Create(double value, double time, int type) {
  // Allocation failure gives null instead of an exception, so callers must test the result. They
  // own the key until it is linked into a curve.
  CurveKey* key = new (std::nothrow) CurveKey;
  if (!key) return nullptr;
  Atlas::ObjectNodeInitPlain(key);
  Key_Init(key, type);
  key->time = time;
  key->value = value;
  return key;
}

void Key_Init(CurveKey* key, int type) {
  if (!key) return;
  switch (type) {
    case CurveLinear:
    case CurveSpline:
    case CurveStep:
      // Tangents are not touched for these types; they hold what the key already had until the
      // segments are rebuilt.
      key->tension = key->continuity = key->bias = 0;
      break;
    case CurveTCB:
      key->tension = key->continuity = key->bias = 0;
      key->outTangent = key->inTangent = 0;
      key->tangentFlags = 0;
      break;
    case CurveHermite:
      key->tension = key->continuity = key->bias = 0;
      key->outTangent = key->inTangent = 0;
      break;
    case CurveBezier:
    case CurveWeightedBezier:
      key->tension = key->continuity = key->bias = 0;
      key->outTangent = key->inTangent = key->outAngle = key->inAngle = 0;
      key->tangentFlags = 0;
      // With both weights at 1 the denominator of the weighted segment formula sums to 1, which
      // makes it a plain Bezier.
      if (type == CurveWeightedBezier) key->outWeight = key->inWeight = 1.0;
      break;
    case CurveSpeed:
      key->speed = key->acceleration = 0;
      key->tolerance = 0;
      for (double& c : key->coefficients) c = 0;
      key->segmentNumber = 0;
      break;
    default:
      break;
  }
  // Outside the switch, so an unknown type gets the default flags as well; earlier flags are
  // replaced, not merged.
  key->flags = gDefaultKeyFlags;
}

// List links are not copied, so the target keeps its own place in whatever list it is in.
void Key_CopyFields(const CurveKey* from, CurveKey* to, int type) {
  if (!to) return;
  // Without a source only time, value and flags are cleared; the other fields keep their contents.
  if (!from) {
    to->time = to->value = 0;
    to->flags = 0;
    return;
  }
  to->time = from->time;
  to->value = from->value;
  to->flags = from->flags;
  switch (type) {
    case CurveLinear:
    case CurveHermite:
      to->outTangent = from->outTangent;
      to->inTangent = from->inTangent;
      break;
    case CurveSpline:
      to->outTangent = from->outTangent;
      to->inTangent = from->inTangent;
      to->splineDelta = from->splineDelta;
      break;
    case CurveTCB:
      to->tension = from->tension;
      to->continuity = from->continuity;
      to->bias = from->bias;
      to->outTangent = from->outTangent;
      to->inTangent = from->inTangent;
      to->tangentFlags = from->tangentFlags;
      break;
    case CurveWeightedBezier:
      to->outWeight = from->outWeight;
      to->inWeight = from->inWeight;
      // The weighted type adds its two weights and shares everything else with the plain Bezier.
      [[fallthrough]];
    case CurveBezier:
      to->outTangent = from->outTangent;
      to->inTangent = from->inTangent;
      to->outAngle = from->outAngle;
      to->inAngle = from->inAngle;
      to->tangentFlags = from->tangentFlags;
      break;
    case CurveSpeed:
      to->speed = from->speed;
      to->acceleration = from->acceleration;
      to->tolerance = from->tolerance;
      for (int i = 0; i < 5; ++i) to->coefficients[i] = from->coefficients[i];
      break;
    default:  // step keys carry nothing more
      break;
  }
}

float Key_GetTCB(const CurveKey* key, int n) {
  if (!key) return 0;
  switch (n) {
    case 1: return key->tension;
    case 2: return key->continuity;
    case 3: return key->bias;
    default: return 0;
  }
}

void Key_SetTCB(CurveKey* key, int n, float x) {
  if (!key) return;
  switch (n) {
    case 1: key->tension = x; break;
    case 2: key->continuity = x; break;
    case 3: key->bias = x; break;
    default: break;
  }
}

double Key_GetTangent(const CurveKey* key, int type, int n) {
  if (!key || n < 1 || n > 4) return 0;
  // The Bezier types store their angles, so these are returned as they are; other types derive
  // them below.
  if (type == CurveBezier || type == CurveWeightedBezier) {
    switch (n) {
      case TangentOut: return key->outTangent;
      case TangentIn: return key->inTangent;
      case AngleOut: return key->outAngle;
      default: return key->inAngle;
    }
  }
  double tangent = (n == TangentOut || n == AngleOut) ? key->outTangent : key->inTangent;
  // Counts on the two tangent selectors being numbered below the two angle selectors.
  if (n <= 2) return tangent;
  // An angle of a type that keeps none: the tangent's slope over the span of
  // its segment, the neighbouring segment where that one is missing.
  double span = 0;
  const CurveKey* prev = PreviousKey(key);
  const CurveKey* next = NextKey(key);
  // The out side prefers the segment after the key, the in side the one before. A key at time 2
  // with its next at 4 and an out tangent of 2 has slope 1, an out-angle of 45 degrees.
  if (n == AngleOut) {
    if (next) span = next->time - key->time;
    else if (prev) span = key->time - prev->time;
  } else {
    if (prev) span = key->time - prev->time;
    else if (next) span = next->time - key->time;
  }
  // A lone key, or a neighbour at the same time, leaves no span to divide by, so the tangent comes
  // back unconverted.
  if (span == 0) return tangent;
  return std::atan(tangent / span) * DegreesPerRadian;
}

// Tangent and angle are separate fields: setting one does not update the other.
void Key_SetComponentValue(CurveKey* key, int n, double x) {
  if (!key) return;
  switch (n) {
    case TangentOut: key->outTangent = x; break;
    case TangentIn: key->inTangent = x; break;
    case AngleOut: key->outAngle = x; break;
    case AngleIn: key->inAngle = x; break;
    default: break;
  }
}

float Key_GetSpeedParam(const CurveKey* key, int n) {
  if (!key) return 0;
  if (n == 1) return key->speed;
  if (n == 2) return key->acceleration;
  return 0;
}

void Key_SetSpeedParam(CurveKey* key, int n, float x) {
  if (!key) return;
  if (n == 1) key->speed = x;
  else if (n == 2) key->acceleration = x;
}

double Key_GetWeight(const CurveKey* key, int n) {
  // The fallback is 1, the neutral weight, where the other getters answer 0.
  if (!key) return 1.0;
  if (n == 1) return key->outWeight;
  if (n == 2) return key->inWeight;
  return 1.0;
}

void Key_SetWeight(CurveKey* key, int n, double x) {
  if (!key) return;
  if (n == 1) key->outWeight = x;
  else if (n == 2) key->inWeight = x;
}

void Key_SetTangentFlag(CurveKey* key, int bit, bool on) {
  // The argument is a bit position, not a mask: 3 addresses the value 8. The range test keeps the
  // shift within 32 bits.
  if (!key || bit < 0 || bit > 31) return;
  if (on) key->tangentFlags |= 1u << bit;
  else key->tangentFlags &= ~(1u << bit);
}

// Stops at the last key even when that one is flat, so a key passed in never yields null.
CurveKey* Key_SkipFlatForward(CurveKey* key) {
  while (key && (key->flags & KeyFlatBit) && NextKey(key)) key = NextKey(key);
  return key;
}

CurveKey* Key_SkipFlatBackward(CurveKey* key) {
  while (key && (key->flags & KeyFlatBit) && PreviousKey(key)) key = PreviousKey(key);
  return key;
}

// The cast relies on every node in the list being a CurveKey.
CurveKey* KeyList_FirstOf(CurveKey* key) { return static_cast<CurveKey*>(Atlas::ObjectNodeFirst(key)); }

CurveKey* KeyList_Last(CurveKey* key) { return static_cast<CurveKey*>(Atlas::ObjectNodeLast(key)); }

int KeyList_CountFrom(const CurveKey* key) { return Atlas::ObjectNodeCount(key); }
