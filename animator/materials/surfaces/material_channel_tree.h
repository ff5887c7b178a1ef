#pragma once
// The surface channel tree every group and material carries: 85 channels
// under folder 2000, declared in table order after the owner's own.
#include <cstdint>

#include "animator/scene/material_channel_services.h"

struct Channel;
struct Element;

// Appends the tree to the owner's channel list and stores the list back.
void MaterialDeclareChannels(Element* owner);
// The name id a surface channel is declared with; 0 for other ids.
std::int32_t MaterialChannelNameId(std::int32_t id);

class MaterialChannelSlot final : public MaterialChannelServices {
 public:
  void Material_CreateChannels(Channel* first, Element* owner) override;
};
