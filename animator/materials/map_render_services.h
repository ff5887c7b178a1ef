#pragma once
// What the render hand-off asks of texture-map records.
#include <cstdint>

#include "base/service_slot.h"

struct Element;
namespace Atlas {
struct Matrix4;
struct ObjectNode;
}  // namespace Atlas

class MapRenderServices {
 public:
  virtual ~MapRenderServices() = default;
  virtual std::uint32_t MapRecordFlags(const Atlas::ObjectNode* map) = 0;
  // The map's matrix relative to its group at the time; false when it cannot
  // be formed.
  virtual bool MapRecordRelativeMatrix(const Atlas::ObjectNode* map, const Element* group, double time,
                                       Atlas::Matrix4* out) = 0;
};

using MapRender = ServiceSlot<MapRenderServices>;
