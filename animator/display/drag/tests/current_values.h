/*
 * Looks up a channel by id in an element's channel list and copies its current value into plain
 * doubles, so that one expectation can compare a whole vector or a group of scalars.
 */
#pragma once
// An element's channels' current values by id, for the drag tests.
#include <initializer_list>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/element_access.h"

namespace drag_test {

inline std::vector<double> VectorOf(Element* e, std::int32_t id) {
  double v[3] = {};
  Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeThree, v);
  return {v[0], v[1], v[2]};
}

inline std::vector<double> ScalarsOf(Element* e, std::initializer_list<std::int32_t> ids) {
  std::vector<double> out;
  // Results keep the order of the ids: {2070, 2060} gives 2070's value first.
  for (std::int32_t id : ids) {
    double v = 0;
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
    out.push_back(v);
  }
  return out;
}

}  // namespace drag_test
