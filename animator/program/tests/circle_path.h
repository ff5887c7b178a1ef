#pragma once
// An element's position keyed on a circle of radius 4 about the y axis, one
// turn in 2 s, for the constraints that follow a path.
#include <cmath>
#include <numbers>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/element_access.h"

inline void KeyCircle(Element* e) {
  Channel* head = Element_GetChannels(e);
  Channel* vector = Channel_FindById(head, 1010);
  for (int i = 0; i <= 40; ++i) {
    const double t = i * 0.05, a = std::numbers::pi * t;
    const double p[3] = {4 * std::cos(a), 0.0, 4 * std::sin(a)};
    if (vector) {
      Channel_InsertKey(vector, t, ValueTypeThree, p);
      continue;
    }
    for (int axis = 0; axis < 3; ++axis)
      if (Channel* c = Channel_FindById(head, 1030 + 10 * axis)) Channel_InsertKey(c, t, ValueTypeDouble, &p[axis]);
  }
}
