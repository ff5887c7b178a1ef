#pragma once
// What the scene's channel tables ask of materials, besides the material
// kind's own channel table (registered with Kind_SetChannelTable).
#include "base/service_slot.h"

struct Channel;
struct Element;

class MaterialChannelServices {
 public:
  virtual ~MaterialChannelServices() = default;
  // Appends the material parameter channels for the owner to the list that
  // starts at `first`.
  virtual void Material_CreateChannels(Channel* first, Element* owner) = 0;
};

using MaterialChannels = ServiceSlot<MaterialChannelServices>;
