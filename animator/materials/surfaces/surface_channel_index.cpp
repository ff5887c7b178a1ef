/*
 * Finds channels lazily: the cursor moves on only until the wanted id turns up, and channels
 * passed on the way are kept in slots.
 */
#include "animator/materials/surfaces/surface_channel_index.h"

#include "animator/channels/channel.h"

SurfaceChannelIndex::SurfaceChannelIndex(Channel* start) : start_(start), cursor_(start) { Enter(start); }

void SurfaceChannelIndex::Enter(Channel* channel) {
  // Ids between the tens (folders of other trees) take no slot.
  if (channel && InRange(channel->id) && channel->id % 10 == 0) {
    Channel*& slot = slots_[std::size_t((channel->id - kFirst) / 10)];
    // The first of duplicate ids wins; id 2010 takes slot 1.
    if (!slot) slot = channel;
  }
}

Channel* SurfaceChannelIndex::Find(std::int32_t id) {
  if (!InRange(id) || id % 10 != 0) return Channel_FindById(start_, id);
  Channel*& slot = slots_[std::size_t((id - kFirst) / 10)];
  while (!slot && cursor_) {
    cursor_ = Channel_Next(cursor_);
    Enter(cursor_);
  }
  return slot;
}
