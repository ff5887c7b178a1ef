#pragma once
// Small channel routines the deformer, layout and dialog code share: the
// owner and folder of a channel, the size of its run, and the group head
// and component of a channel id.
#include <cstdint>

#include "animator/channels/channel.h"

// Null, null and 0 for no channel.
Element* Channel_GetElement(const Channel* channel);
Channel* Channel_GetParent(const Channel* channel);
std::int32_t GetItemCount(const Channel* channel);

// Ids group by tens: the head n / 10 * 10 and the component n % 10, both
// truncating towards zero (-15 has the head -10 and the component -5).
constexpr std::int32_t RoundDownToTen(std::int32_t n) { return n / 10 * 10; }
constexpr std::int32_t ChannelIdComponent(std::int32_t n) { return n % 10; }

// The first of two equal values.
constexpr double MinDouble(double a, double b) { return b < a ? b : a; }
constexpr double MaxDouble(double a, double b) { return b > a ? b : a; }
