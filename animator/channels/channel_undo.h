#pragma once
// The undo records the channel edits write, addressed by channel: the group
// form (negative id) covers every component of the channel.  Nothing is
// written without an installed undo store.
#include <cstdint>

#include "animator/channels/channel.h"
#include "animator/scene/undo_services.h"

inline void UndoChannelCurves(const Channel* channel) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannel(channel->element, -channel->id);
}

inline void UndoChannelKeyArrays(const Channel* channel) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelKeys(channel->element, -channel->id);
}

inline void UndoComponentKeyArray(const Channel* channel, std::int32_t componentId) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelKeys(channel->element, componentId);
}

// id: a component id, or the negated channel id for every component.
inline void UndoKeyChange(const Channel* channel, std::int32_t id, std::int16_t code, std::int32_t n) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordKeyChange(channel->element, id, code, n);
}

inline void UndoCurrentValue(const Channel* channel) {
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelCurrentValue(channel->element, channel->id);
}

inline void UndoCurrentValueAndFlags(const Channel* channel) {
  if (UndoServices* undo = Undo::Get()) {
    undo->Undo_RecordChannelCurrentValue(channel->element, channel->id);
    undo->Undo_RecordChannelFlags(channel->element, channel->id);
  }
}
