/*
 * Brings the channels of one element to the project's current frame, with the project's time mode
 * deciding which frame and time they get.
 */
#include "animator/display/evaluation/element_evaluation.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"

void EvaluateElementsAtCurrentFrame(Element* element) {
  if (!element) return;
  std::int32_t mode = gProjectTime.timeMode;
  // A mode the project cannot hold evaluates as the frame modes do.
  if (mode < 1 || mode > 4) mode = 3;
  // Time_ForMode gets the address of this copy, so the frame used below is the one it leaves for
  // the mode.
  std::int32_t frame = gProjectTime.currentFrame;
  double time = 0;
  Time_ForMode(mode, &frame, &time);
  for (Channel* c = Channel_ClearFilter(Element_GetChannels(element)); c; c = Channel_NextFiltered(c)) {
    if (mode == 1) {
      Channel_SetFrame(c, frame);
      if (!ChannelIsConstrained(c)) Channel_SetTiming(c, 1, frame, 0.0);
    } else if (!ChannelIsConstrained(c)) {
      Channel_SetTiming(c, mode, frame, time);
    }
  }
}
