#pragma once

#include <cstdint>

#include "animator/groups/region_box.h"
#include "base/service_slot.h"

struct Element;

// What the scene asks of groups and models.
class GroupsServices {
 public:
  virtual ~GroupsServices() = default;
  // The region spanned by two corners (in any order).
  virtual void RegionSetBox(RegionBox* region, double x0, double y0, double z0, double x1, double y1,
                            double z1) = 0;
  // Marks a channel of a model plug-in group changed, for its plug-in
  // ancestors too.
  virtual void MarkPlugInChannelChanged(Element* element, int32_t channelNumber) = 0;
};

using Groups = ServiceSlot<GroupsServices>;
