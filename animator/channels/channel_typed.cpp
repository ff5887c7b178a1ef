/*
 * Reads typed value buffers through the base library's readers, and fetches a channel's current
 * value in the type its kind stores, so callers can hand the buffer's type and data straight back
 * to those readers.
 */
#include "animator/channels/channel_typed.h"

#include "animator/channels/channel_values.h"
#include "base/math/vector3.h"
#include "base/param_value.h"

double TypedAsDouble(std::int16_t valueType, const void* value) {
  double x = 0;
  Atlas::ParamValueAsDouble(valueType, value, x);
  return x;
}

Atlas::Vector3 TypedAsVector(std::int16_t valueType, const void* value) {
  Atlas::Vector3 x;
  Atlas::ParamValueAsVector(valueType, value, x);
  return x;
}

Atlas::ColorARGB TypedAsColour(std::int16_t valueType, const void* value) {
  Atlas::ColorARGB x;
  Atlas::ParamValueAsColor(valueType, value, x);
  return x;
}

ChannelValueBuffer Channel_CurrentBuffer(Channel* channel) {
  ChannelValueBuffer b;
  switch (Channel_GetValueKind(channel)) {
    case ChannelScalar: b.type = ValueTypeDouble; break;
    case ChannelThree: b.type = ValueTypeThree; break;
    case ChannelColour: b.type = ValueTypeColour; break;
    // Other kinds return before any value is read, as ValueTypeNone with zeroed data.
    default: return b;
  }
  Channel_GetCurrentValue(channel, b.type, b.Data());
  return b;
}
