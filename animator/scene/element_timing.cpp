/*
 * Brings every channel of an element to one time mode; the frame and time are looked up once, so
 * all its channels get the same values.
 */
#include "animator/scene/element_timing.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"

void Element_SetChannelTiming(Element* element, std::int32_t mode) {
  if (!element) return;
  std::int32_t frame = 0;
  double time = 0;
  Time_ForMode(mode, &frame, &time);
  for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) Channel_SetTiming(c, mode, frame, time);
}
