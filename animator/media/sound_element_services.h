#pragma once
// What the layout window asks of the sound engine about a scene's sound
// elements; the engine installs it.  Without it a sound shows no channel
// rows.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class SoundElementServices {
 public:
  virtual ~SoundElementServices() = default;
  // The sound's channel layout, 1 to 5 (mono, stereo, three channels, four,
  // five); 0 when unknown.
  virtual std::int32_t SoundElement_ChannelLayout(const Element* sound) = 0;
};

using SoundElements = ServiceSlot<SoundElementServices>;
