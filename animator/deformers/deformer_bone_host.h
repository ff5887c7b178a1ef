#pragma once
// The element side of the bone services: the bones are effectors, whose
// records stand above the deformers and install this at start-up.
#include <cstdint>

#include "base/service_slot.h"

struct DeformerBoneRequest;
struct Element;

class DeformerBoneHostServices {
 public:
  virtual ~DeformerBoneHostServices() = default;
  // 'BLST' for the context's owner: the bones below it that admit the
  // scene's current element, with the rest matrices of everything below it
  // taken, and the owner's world matrix.  0, or 1 when the collection failed.
  virtual std::int32_t BoneList(Element* owner, DeformerBoneRequest& request) = 0;
  // 'BINF', 'BACT': 0, or 3 for an element that is not a bone.
  virtual std::int32_t BoneInfo(DeformerBoneRequest& request) = 0;
  virtual std::int32_t BoneActive(DeformerBoneRequest& request) = 0;
};

using DeformerBoneHost = ServiceSlot<DeformerBoneHostServices>;
