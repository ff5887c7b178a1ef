/*
 * Reads owner, folder and run size straight from the record; the size leaves out the channel
 * itself.
 */
#include "animator/channels/channel_routines.h"

Element* Channel_GetElement(const Channel* channel) { return channel ? channel->element : nullptr; }

Channel* Channel_GetParent(const Channel* channel) { return channel ? channel->parent : nullptr; }

std::int32_t GetItemCount(const Channel* channel) { return channel ? channel->descendantCount : 0; }
