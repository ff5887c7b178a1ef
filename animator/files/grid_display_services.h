#pragma once
// The project's shown grid (the 'grdd' group): the switch ('gena'), the
// offset ('goff'), the grid and major scales ('gscl', 'gscM'), the extent of
// the ground square ('cscl'), the line count ('gres') and the three grid
// colours ('gclr', each 0x00RRGGBB, in their stored order).
#include <cstdint>

#include "base/service_slot.h"

struct GridDisplaySettings {
  bool shown = false;
  double offset[3] = {0, 0, 0};
  double scale[3] = {1, 1, 1};
  double majorScale[3] = {5, 5, 5};
  double extent = 0;
  std::int16_t lines = 0;
  std::uint32_t colours[3] = {0, 0, 0};
};

class GridDisplayServices {
 public:
  virtual ~GridDisplayServices() = default;
  virtual GridDisplaySettings GetGridDisplaySettings() = 0;
};

using GridDisplay = ServiceSlot<GridDisplayServices>;
