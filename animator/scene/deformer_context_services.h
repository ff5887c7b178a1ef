#pragma once
// What the scene's transform evaluation and group caches ask of the deformer
// contexts, besides what deformers_services.h declares.
#include <cstdint>

#include "base/service_slot.h"

struct DeformerContext;
struct Element;
namespace Atlas {
struct Matrix4;
}

class DeformerContextServices {
 public:
  virtual ~DeformerContextServices() = default;
  // Deforms a point through the element's deformer data and gives the local
  // deformation matrix there; false, both unchanged, when the element has no
  // deformer data or the deformation fails.
  virtual bool DeformPlacement(Element* element, double point[3], Atlas::Matrix4* localMatrix) = 0;
  // The deformer context a new group or effector starts with.
  virtual DeformerContext* NewDeformerContext(Element* element) = 0;
  // Sends every deformer node the bone messages 'DGBN' and 'DABN' for the
  // target group ('DGBN' only without a target).
  virtual void DeformersGetBones(DeformerContext* data, Element* target) = 0;
  // The context's centre point and its flag word (bit 1: the centre lies in
  // the group).
  virtual void DeformerContext_GetCentre(DeformerContext* data, double out[3]) = 0;
  virtual std::uint32_t DeformerContext_Flags(DeformerContext* data) = 0;
  virtual void DeformerContext_SetFlags(DeformerContext* data, std::uint32_t flags) = 0;
  // Every morph target list of the model file's deformations that names the
  // source gets an entry for the target as well.
  virtual void Deformations_AddMorphTargetsFor(Element* modelFile, Element* source, Element* target) = 0;
};

using DeformerContexts = ServiceSlot<DeformerContextServices>;
