#pragma once
// What the display meshes ask of the deformers: morph weights and the morph
// evaluator over one list, and the deformation of single vertices.
#include <cstdint>
#include <memory>

#include "base/service_slot.h"

struct DeformerContext;
struct Element;
struct VertexList;

// Evaluates the morph of one list, vertex by vertex: four values in (four-
// float lists give their four, other lists x, y, z and 1), four out.
class MorphPointEvaluator {
 public:
  virtual ~MorphPointEvaluator() = default;
  virtual void Evaluate(std::int32_t vertex, double value[4]) = 0;
};

class MeshDeformServices {
 public:
  virtual ~MeshDeformServices() = default;
  // The element's morph weight now, or at a time.
  virtual double Morph_CurrentWeight(Element* element) = 0;
  virtual double Morph_WeightAt(Element* element, double time) = 0;
  // With the records' weights as they stand, not read from their channels.
  virtual double Morph_StandingWeight(Element* element) { return Morph_CurrentWeight(element); }
  // The evaluator of the element's deformation list over one list of the
  // owner (mode 2 vertices, 3 or 4 normals); null when there is none.
  virtual std::unique_ptr<MorphPointEvaluator> Morph_NewEvaluator(Element* owner, Element* element,
                                                                  std::int32_t mode, const VertexList* list,
                                                                  double weight) = 0;

  // Whether the deformer data has deformers to run.
  virtual bool Deformers_HasEntries(const DeformerContext* data) = 0;
  // Runs the target's deformers on one vertex (through the context when one
  // is given): the point (mode 1) or its normal (mode 2, the point as
  // context).  False when a deformer fails.
  virtual bool DeformPointDirect(DeformerContext* data, DeformerContext* context, Element* target,
                                     std::int32_t mode, std::int32_t vertex, double point[3],
                                     double normal[3]) = 0;
  // One value through the enabled deformers, with an optional context point.
  virtual void DeformElementIfEnabled(DeformerContext* data, double value[3], const double* context) = 0;
};

using MeshDeforms = ServiceSlot<MeshDeformServices>;
