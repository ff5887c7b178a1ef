/*
 * Finds a channel by id and evaluates it through a timing request built for that one call; the
 * scalar read goes through the general one.
 */
#include "animator/channels/channel_reads.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"

bool ChannelList_ValueAt(Channel* list, std::int32_t id, double time, std::int16_t valueType, void* out) {
  Channel* channel = Channel_FindById(list, id);
  if (!channel) return false;
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  Channel_Evaluate(channel, &request, valueType, out);
  return true;
}

double ChannelList_DoubleAt(Channel* list, std::int32_t id, double time) {
  // Stays 0 without the channel, since ChannelList_ValueAt then writes nothing.
  double value = 0;
  ChannelList_ValueAt(list, id, time, ValueTypeDouble, &value);
  return value;
}
