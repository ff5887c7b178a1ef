#pragma once
// A group outside every list, freed with its channels: the surface owner
// the material tests work on.
#include <memory>

#include "animator/channels/channel.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"

namespace surface_test {

struct GroupFree {
  void operator()(GroupElement* g) const {
    ChannelList_FreeAll(Element_GetChannels(g));
    delete g;
  }
};
using Group = std::unique_ptr<GroupElement, GroupFree>;

// With `tree`, the surface channels and nothing else.
inline Group NewGroup(bool tree = true) {
  Group g(new GroupElement);
  Element_InitFull(g.get(), kKindGroup);
  if (tree) MaterialDeclareChannels(g.get());
  return g;
}

}  // namespace surface_test
