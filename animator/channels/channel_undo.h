#pragma once
// The undo records the channel edits write, addressed by channel: the group
// form (negative id) covers every component of the channel.  They go to the
// scene's undo store (channel_scene.h).
#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/channels/channel_scene.h"

inline void UndoChannelCurves(const Channel* channel) { Channel_Scene().RecordCurves(channel->element, -channel->id); }

inline void UndoChannelKeyArrays(const Channel* channel) {
  Channel_Scene().RecordFrameTables(channel->element, -channel->id);
}

inline void UndoComponentKeyArray(const Channel* channel, std::int32_t componentId) {
  Channel_Scene().RecordFrameTables(channel->element, componentId);
}

// id: a component id, or the negated channel id for every component.
inline void UndoKeyChange(const Channel* channel, std::int32_t id, std::int16_t code, std::int32_t n) {
  Channel_Scene().RecordKeyChange(channel->element, id, code, n);
}

inline void UndoCurrentValue(const Channel* channel) {
  Channel_Scene().RecordCurrentValue(channel->element, channel->id);
}

inline void UndoCurrentValueAndFlags(const Channel* channel) {
  Channel_Scene().RecordCurrentValue(channel->element, channel->id);
  Channel_Scene().RecordFlags(channel->element, channel->id);
}
