#include "animator/materials/surfaces/surface_channel_copy.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/undo_services.h"

namespace {

// A read of the value at time 0 that leaves the channel's current value.
ChannelTiming AtZero() {
  ChannelTiming request{};
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, 0.0, 0);
  return request;
}

void CopyValueAtZero(Channel* source, Channel* target) {
  const ChannelTiming request = AtZero();
  switch (source->valueKind) {
    case ChannelScalar: {
      double v = 0;
      Channel_Evaluate(source, &request, ValueTypeDouble, &v);
      Channel_SetValue(target, ValueTypeDouble, &v, 0);
      break;
    }
    case ChannelThree: {
      double v[3] = {};
      Channel_Evaluate(source, &request, ValueTypeThree, v);
      Channel_SetValue(target, ValueTypeThree, v, 0);
      break;
    }
    case ChannelColour: {
      std::uint8_t argb[4] = {255, 0, 0, 0};
      Channel_Evaluate(source, &request, ValueTypeColour, argb);
      Channel_SetValue(target, ValueTypeColour, argb, 0);
      break;
    }
    default: break;
  }
}

}  // namespace

void CopySurfaceChannel(Channel* source, Channel* target, std::int32_t mode) {
  if (!source || !target || source == target || source->valueKind != target->valueKind ||
      source->valueKind == ChannelFolder)
    return;
  if (mode == 1) {
    CopyValueAtZero(source, target);
  } else if (mode == 2) {
    if (UndoServices* undo = Undo::Get()) {
      undo->Undo_RecordChannel(target->element, target->id);
      // The negated id records the keys of the channel's whole group.
      undo->Undo_RecordChannelKeys(target->element, -target->id);
    }
    // The copy replaces the curves whole, keys and key marks with them.
    Channel_CopyCurve(source, target);
    Channel_RetimeCurrent(target);
  }
}
