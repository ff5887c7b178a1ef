#pragma once
// The morph sets' answers to the display meshes, the render hand-off and
// the object files' loading of target lists.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/mesh_deform_services.h"

// The overall amount of the element's sets at the time (now for none),
// after refreshing their records' weights; 0 when nothing morphs.
double MorphWeightOf(Element* element, const double* time);
// The same with the records' weights as they stand (a weight being dragged
// in the morph dialog, not yet its channel's).
double MorphStandingWeightOf(Element* element);
// The evaluator of `element`'s sets over one list of the group (mode 2
// positions, 3 normals, 4 normals negated).
std::unique_ptr<MorphPointEvaluator> NewMorphPointEvaluator(Element* group, Element* element, std::int32_t mode,
                                                            const VertexList* list, double weight);
std::vector<MorphTargetInfo> ActiveMorphTargets(const Element* group);
double MorphScale(const Atlas::ObjectNode* set, double time);

// Installs the object files' view of the records (MorphTargets).
void MorphSlots_Install();
