#pragma once
// The note that a key operation made keys of the listed channels meet.
#include <string>

#include "animator/dialogs/collision_channels_dialog.h"

void ShowCollisionChannels(const CollidingChannels& channels);
// One line of the list: the element's name, ":" and the channel's path of
// names from its top folder down (the name of id 0 for a channel the
// element does not have).
std::string CollisionChannelLine(Element* element, std::int32_t channelId);

inline constexpr std::int32_t kCollisionLayout = 338, kCollisionPlaceholder = 6, kCollisionList = 1006;
