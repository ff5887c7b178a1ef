#pragma once
// What the geometry drawer asks of the group drawing code: textured
// polygons through the drawer's texture projections (styles 7 to 9).
#include <cstdint>

#include "base/service_slot.h"

class GeometryDrawer;

class GroupDrawingServices {
 public:
  virtual ~GroupDrawingServices() = default;
  // Draws the drawer's polygons textured by its projections; false when
  // interrupted.
  virtual bool DrawTexturedPolygons(GeometryDrawer* drawer, std::int32_t style) = 0;
};

using GroupDrawing = ServiceSlot<GroupDrawingServices>;
