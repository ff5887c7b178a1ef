#pragma once
// Typed value buffers read as what a channel kind stores, and the walk over a
// channel's value curves with the component each one takes from a value.
#include <cstdint>

#include "animator/channels/channel.h"

// The value readers of the base library: a null value reads as 0, the zero
// vector, or opaque black.
double TypedAsDouble(std::int16_t valueType, const void* value);
Atlas::Vector3 TypedAsVector(std::int16_t valueType, const void* value);
Atlas::ColorARGB TypedAsColour(std::int16_t valueType, const void* value);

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
    const Atlas::Vector3 x = value ? TypedAsVector(valueType, value) : Atlas::Vector3();
    f(&v->xCurve, x.x);
    f(&v->yCurve, x.y);
    f(&v->zCurve, x.z);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    const Atlas::ColorARGB x = value ? TypedAsColour(valueType, value) : Atlas::ColorARGB{0, 0, 0, 0};
    f(&c->redCurve, double(x.red));
    f(&c->greenCurve, double(x.green));
    f(&c->blueCurve, double(x.blue));
    if (c->alphaOn) f(&c->alphaCurve, double(x.alpha));
  }
}
