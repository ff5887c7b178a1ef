#include "animator/scene/element_timing.h"

#include "animator/channels/channel_services.h"
#include "animator/channels/project_time.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"

void Element_SetChannelTiming(Element* element, std::int32_t mode) {
  ChannelServices* channels = Channels::Get();
  if (!element || !channels) return;
  std::int32_t frame = 0;
  double time = 0;
  Time_ForMode(mode, &frame, &time);
  for (Channel* c = Element_GetChannels(element); c; c = channels->Channel_Nth(c, 1))
    channels->Channel_SetTiming(c, mode, frame, time);
}
