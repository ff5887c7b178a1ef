#pragma once

#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct DeformerContext;
struct Element;
struct GeometryBuffer;
namespace Atlas {
struct ObjectNode;
}
struct SkinData;

// What the scene asks of the deformers.
class DeformersServices {
 public:
  virtual ~DeformersServices() = default;

  // Deformation lists (records of object kind 18).
  virtual Atlas::ObjectNode* DeformationList_Free(Atlas::ObjectNode* first) = 0;  // answers null
  // A copy of one deformation record for a new owner.
  virtual Atlas::ObjectNode* Deformation_Copy(Atlas::ObjectNode* source, Element* newOwner) = 0;
  virtual int32_t Deformation_TargetCount(Atlas::ObjectNode* deformation) = 0;

  // Deformer contexts.
  virtual void DeformerContextDelete(DeformerContext* data) = 0;
  // A copy of source for a new owner; replaces (and frees) the owner's old
  // block, which is passed as previous.
  virtual DeformerContext* DeformerContextReplaceWithCopy(DeformerContext* source, Element* newOwner, DeformerContext* previous) = 0;
  virtual int32_t DeformerContextRegionCount(DeformerContext* data) = 0;
  // Every bone node of the context loads its channels.
  virtual void DeformersLoadChannels(DeformerContext* data) = 0;

  // Geometry buffers: their storage, then the buffer itself.
  virtual void GeometryBufferFree(GeometryBuffer* buffer) = 0;
  virtual void GeometryBufferDelete(GeometryBuffer* buffer) = 0;

  virtual std::vector<Element*> Skin_CollectBones(SkinData* skin) = 0;

  // Re-evaluates the deformed geometry of an element and its hierarchy.
  virtual void UpdateDeformedElement(Element* element) = 0;
  // Whether what a view drag moves is deformed at each step of it (the
  // deformation dialog's setting); when not, the deformation waits for the
  // drag's end.
  virtual bool DeformsWhileDragging() = 0;
  // Rebuilds the element's deformation.
  virtual void Element_RefreshDeformedGeometry(Element* element) = 0;
  virtual void Effector_UpdateDeformation(Element* effector) = 0;
};

using Deformers = ServiceSlot<DeformersServices>;
