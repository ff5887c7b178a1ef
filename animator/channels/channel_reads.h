#pragma once
// Reading one channel of a list at a time without disturbing its current
// value: what the render hand-off, the camera and light accessors and the
// flare calls read element parameters with.
#include <cstdint>

struct Channel;

// The value of the channel of the id in the list at the time (timing mode 2,
// nothing stored).  False, with *out untouched, when the list has no such
// channel.
bool ChannelList_ValueAt(Channel* list, std::int32_t id, double time, std::int16_t valueType, void* out);
// A scalar's value so; 0 without the channel.
double ChannelList_DoubleAt(Channel* list, std::int32_t id, double time);
