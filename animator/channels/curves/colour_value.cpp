// Colour value parts: four byte curves (values 0-255) and a packed colour.
#include <array>

#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/value_parts.h"
#include "animator/channels/curves/value_parts_private.h"
#include "base/math/scalar.h"

namespace {

// The curves with the colour byte each one carries.
struct ByteCurve {
  CurveBlock* curve;
  // Index for ColourByte: 0 alpha, 1 red, 2 green, 3 blue.
  int byte;
};

// The order red, green, blue, alpha must match the byte order in MakeKeys, because insertion and
// appending pair keys[i] with curve i.
std::array<ByteCurve, 4> Curves(ColourValue* p) {
  return {{{&p->redCurve, 1}, {&p->greenCurve, 2}, {&p->blueCurve, 3}, {&p->alphaCurve, 0}}};
}

// updateRange is false after edits that leave key times alone, such as a new value or type; the
// segments are rebuilt either way.
void RebuildAll(ColourValue* p, bool updateRange) {
  for (ByteCurve c : Curves(p)) {
    if (updateRange) Curve_UpdateTimeRange(c.curve);
    Curve_RebuildSegments(c.curve);
  }
}

// One key per curve in the linear layout; all or none.
bool MakeKeys(double t, const Atlas::ColorARGB& colour, CurveKey* keys[4]) {
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    static const int bytes[4] = {1, 2, 3, 0};
    keys[i] = Key_Create(ColourByte(colour, bytes[i]), t, CurveLinear);
    ok = ok && keys[i];
  }
  // The loop above fills all four slots even after a failure, so each one is either a key or null
  // and can be deleted here.
  if (!ok)
    for (int i = 0; i < 4; ++i) delete keys[i];
  return ok;
}

// Modes up to 1 read the value of a key directly; higher modes evaluate the curve with the part's
// re-timing cache.
std::uint32_t ColourFromCurves(ColourValue* p, const ChannelTiming* request) {
  Atlas::ColorARGB c;
  for (ByteCurve bc : Curves(p)) {
    double v = request->mode <= 1 ? ValuePart_KeyValue(bc.curve, request)
                                  : ValuePart_EvalCurve(p->cache, bc.curve, request);
    // Interpolation can overshoot the keys, say to 260 between keys at 250 and 255, and a double
    // outside the byte range must not be converted unclamped.
    ColourByte(c, bc.byte) = std::uint8_t(Atlas::ClampToByte(v));
  }
  // With alpha off the alpha curve keeps its keys, but its result is replaced by full opacity.
  if (!p->alphaOn) c.alpha = 255;
  return PackColour(c);
}

}  // namespace

void ColourValue_Init(ColourValue* part, const Atlas::ColorARGB& colour, std::uint32_t, int type) {
  part->alphaOn = 1;
  part->currentColour = part->previousColour = PackColour(colour);
  part->changed = 0;
  RetimeCache_Clear(part->cache);
  // Each curve starts as a constant holding its own byte of the colour; unit 2 marks it as an
  // unsigned integer.
  for (ByteCurve c : Curves(part)) Curve_Init(c.curve, ColourByte(colour, c.byte), type, 2);
}

void ColourValue_Free(ColourValue* part) {
  RetimeCache_Clear(part->cache);
  for (ByteCurve c : Curves(part)) Curve_Reset(c.curve);
}

void ColourValue_ClearCache(ColourValue* part) { RetimeCache_Clear(part->cache); }

void ColourValue_Copy(const ColourValue* from, ColourValue* to) {
  if (!from || !to || from == to) return;
  to->alphaOn = from->alphaOn;
  to->currentColour = from->currentColour;
  to->previousColour = from->previousColour;
  Curve_CopyFrom(&to->redCurve, &from->redCurve);
  Curve_CopyFrom(&to->greenCurve, &from->greenCurve);
  Curve_CopyFrom(&to->blueCurve, &from->blueCurve);
  Curve_CopyFrom(&to->alphaCurve, &from->alphaCurve);
}

bool ColourValue_InsertKey(ColourValue* part, double t, const Atlas::ColorARGB& colour, bool finish) {
  // The red curve answers for all four, since keys are added to and deleted from the curves
  // together. A key already at t counts as success and keeps its old colour.
  if (ValuePart_HasKeyAt(&part->redCurve, t)) return true;
  CurveKey* keys[4];
  if (!MakeKeys(t, colour, keys)) return false;
  auto curves = Curves(part);
  int done = 0;
  for (; done < 4; ++done)
    if (!Curve_InsertKey(curves[done].curve, keys[done])) break;
  if (done < 4) {
    // Take back what went in; the part stays as it was.
    Atlas::ColorARGB current = UnpackColour(part->currentColour);
    for (int i = 0; i < done; ++i) {
      // An inserted key has become its curve's current key, so KeyCurrent addresses it. The
      // deletion disposes of the key, so its slot is cleared to keep the loop below from deleting
      // it twice; that loop frees the keys no curve accepted.
      Curve_DeleteKeys(curves[i].curve, KeyCurrent, t, ColourByte(current, curves[i].byte));
      keys[i] = nullptr;
    }
    for (int i = 0; i < 4; ++i) delete keys[i];
    return false;
  }
  // A caller adding many keys passes false and rebuilds once at the end instead of after each key.
  if (finish) RebuildAll(part, true);
  return true;
}

// Links the keys at the end without looking at t, so calls must come in time order, and the caller
// updates the range and rebuilds the segments afterwards.
bool ColourValue_AppendKey(ColourValue* part, double t, const Atlas::ColorARGB& colour) {
  CurveKey* keys[4];
  if (!MakeKeys(t, colour, keys)) return false;
  auto curves = Curves(part);
  for (int i = 0; i < 4; ++i) Curve_AppendKey(curves[i].curve, keys[i]);
  return true;
}

void ColourValue_DeleteKeys(ColourValue* part, int selector, double t) {
  // Read once before the deletions, so that all four curves receive bytes of the same colour as
  // their constant.
  Atlas::ColorARGB current = UnpackColour(part->currentColour);
  for (ByteCurve c : Curves(part)) Curve_DeleteKeys(c.curve, selector, t, ColourByte(current, c.byte));
  if (selector != KeyAll) RebuildAll(part, true);
}

void ColourValue_SetKeyValue(ColourValue* part, int n, const Atlas::ColorARGB& colour) {
  // A negative n writes every key, 0 the current key; a curve without keys takes the byte as its
  // constant.
  for (ByteCurve c : Curves(part)) Curve_SetKeyValue(c.curve, n, ColourByte(colour, c.byte));
  RebuildAll(part, false);
}

void ColourValue_SetType(ColourValue* part, int type) {
  for (ByteCurve c : Curves(part)) Curve_SetType(c.curve, type);
  RebuildAll(part, false);
}

double ColourValue_CachedTime(const ColourValue* part, std::int32_t n, double t) {
  return RetimeCache_Time(part->cache, n, t);
}

std::uint32_t ColourValue_Evaluate(ColourValue* part, const ChannelTiming* request, std::uint32_t* out) {
  std::uint32_t value;
  // Without a request nothing is evaluated or stored, and the colour of the last storing
  // evaluation comes back.
  if (!request) {
    value = part->currentColour;
  } else {
    bool store = !(request->options & TimingNoStoreBit);
    switch (request->mode) {
      case 0:
      case 1:
        value = ColourFromCurves(part, request);
        if (store) {
          // Key modes flag a change even when the colour is equal, unlike modes 2 to 4, which
          // compare.
          part->changed = 1;
          part->currentColour = part->previousColour = value;
        }
        break;
      case 2:
      case 3:
      case 4:
        value = ColourFromCurves(part, request);
        if (store) {
          // The comparison has to come before the next line overwrites currentColour.
          part->changed = value != part->currentColour;
          part->currentColour = part->previousColour = value;
        }
        break;
      case 5: value = part->currentColour; break;
      case 6: value = part->previousColour; break;
      case 7: value = 255; break;  // opaque black
      // Modes above 7 give all bits set, opaque white; negative ones give 0.
      default: value = request->mode > 7 ? 0xffffffffu : 0; break;
    }
  }
  if (out) *out = value;
  return value;
}

void ColourValue_Update(ColourValue* part, const ChannelTiming* request) {
  ColourValue_Evaluate(part, request, nullptr);
}

double ColourValue_EvalCurve(ColourValue* part, CurveBlock* curve, const ChannelTiming* request) {
  return ValuePart_EvalCurve(part->cache, curve, request);
}
