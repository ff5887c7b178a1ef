#pragma once
// Typed value buffers read as what a channel kind stores, and the walk over
// a channel's value curves with the component each one takes from a value.
// Not for callers outside the channel layer.
#include <cstdint>

#include "animator/channels/channel.h"

// The value readers of the base library: a null value reads as 0, the zero
// vector, or opaque black.
double TypedAsDouble(std::int16_t valueType, const void* value);
ChannelVector TypedAsVector(std::int16_t valueType, const void* value);
ColourBytes TypedAsColour(std::int16_t valueType, const void* value);

// The channel's current value as a typed buffer of its natural type.
struct ChannelValueBuffer {
  std::int16_t type = ValueTypeNone;
  union {
    double scalar;
    double vector[3];
    std::uint8_t colour[4];
  };
  ChannelValueBuffer() : vector{0, 0, 0} {}
  void* Data() { return vector; }
  const void* Data() const { return vector; }
};
ChannelValueBuffer Channel_CurrentBuffer(Channel* channel);

// Calls f(curve, component value) for each value curve: a scalar's value
// curve; X, Y, Z; red, green, blue and, when the channel has alpha, alpha
// from colour bytes 1, 2, 3 and 0.  A null value gives zeros throughout.
template <class F>
void Channel_ForEachComponent(Channel* channel, std::int16_t valueType, const void* value, F f) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    f(&s->valueCurve, value ? TypedAsDouble(valueType, value) : 0.0);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    const ChannelVector x = value ? TypedAsVector(valueType, value) : ChannelVector{};
    f(&v->xCurve, x[0]);
    f(&v->yCurve, x[1]);
    f(&v->zCurve, x[2]);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    const ColourBytes x = value ? TypedAsColour(valueType, value) : ColourBytes{};
    f(&c->redCurve, double(x[1]));
    f(&c->greenCurve, double(x[2]));
    f(&c->blueCurve, double(x[3]));
    if (c->alphaOn) f(&c->alphaCurve, double(x[0]));
  }
}
