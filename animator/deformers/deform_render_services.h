#pragma once
// What the render hand-off asks of the deformers: a deformed group's
// geometry for a frame, and its active morph targets.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

// One active target of an active morph deformation: the channel that weighs
// it (none: its own weight does), the deformation whose scale applies, the
// target's model file and the morph layer's offsets of its coordinate and
// normal chunks (below 1 when the target has no normals).
struct MorphTargetInfo {
  const Element* channelOwner = nullptr;
  std::int32_t channelId = 0;
  const Atlas::ObjectNode* deformation = nullptr;
  Atlas::FS_Locator modelFile;
  std::int32_t coordinateOffset = 0;
  std::int32_t normalOffset = 0;
  double weight = 0;  // the target's own weight, for a channel id of 0
};

class DeformRenderServices {
 public:
  virtual ~DeformRenderServices() = default;
  // The group has deformer data or skin, or an ancestor that deforms it.
  virtual bool GroupIsDeformed(const Element* group) = 0;
  // The group's deformed geometry at the frame time (or the blur time),
  // `referenceLength` bytes when one is given (0: its own length); false
  // when the deformers produce none.
  virtual bool GeometryBufferBuildForElement(const Element* group, bool blurTime, std::size_t referenceLength,
                                   std::vector<std::uint8_t>* out) = 0;
  // Rebuilds the group's deformed geometry at the two times.
  virtual void RebuildGroupGeometry(Element* group, double time, double blurTime) = 0;
  // The active targets of the group's active morph deformations (or of the
  // group whose deformations it uses).
  virtual std::vector<MorphTargetInfo> ActiveMorphTargets(const Element* group) = 0;
  virtual double MorphScale(const Atlas::ObjectNode* deformation, double time) = 0;
};

using DeformRender = ServiceSlot<DeformRenderServices>;
