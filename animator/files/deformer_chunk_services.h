#pragma once
// The project file's deformer chunks (a 'vers' chunk, a 'cntr' chunk, then
// the deformers) as the undo records carry an element's deformer data.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct DeformerContext;
struct Element;

class DeformerChunkServices {
 public:
  virtual ~DeformerChunkServices() = default;
  virtual std::vector<std::uint8_t> WriteDeformerChunks(const DeformerContext& data) = 0;
  // New deformer data from the bytes; failures raise.
  virtual DeformerContext* ReadDeformerChunks(const std::vector<std::uint8_t>& bytes) = 0;
  virtual void FreeDeformerData(DeformerContext* data) = 0;
  // The element's deformation follows its new deformer data.
  virtual void RefreshDeformation(Element* element) = 0;
};
using DeformerChunks = ServiceSlot<DeformerChunkServices>;
