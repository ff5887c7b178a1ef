#pragma once
// Strength maps read from their own files: what the model-file loader asks
// of the groups subsystem, which owns the map format and the weights of a
// target.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
struct ObjectNode;
}  // namespace Atlas
struct Element;

// A map as read: three coordinates per vertex and one weight each.
struct StrengthMapData {
  std::vector<float> positions;
  std::vector<float> weights;
};

class StrengthMapServices {
 public:
  virtual ~StrengthMapServices() = default;
  // Reads the chunk of vertex positions and the chunk of weights; false when
  // either is missing or their counts differ.  A damaged file may raise.
  virtual bool StrengthMap_Read(Atlas::Strm_Stream& stream, StrengthMapData* out) = 0;
  // Readies the target's weights for the context's geometry.
  virtual void StrengthMap_Prepare(Element* context, Atlas::ObjectNode* target) = 0;
  // Mode 0 replaces the target's weights, 1 combines them; entries the map
  // does not reach keep the target's own.
  virtual void StrengthMap_Apply(Atlas::ObjectNode* target, const StrengthMapData& map, std::int32_t mode) = 0;
};

using StrengthMaps = ServiceSlot<StrengthMapServices>;
