#pragma once
// Deforming points of an element: directly through its live context (for
// interactive work), or from its deformer stream (its vertex lists).
#include <cstdint>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "animator/scene/element.h"

namespace Atlas {
struct Matrix4;
}

// Runs the point through the context's regions and deformers; the frame's
// first three rows (directions) come back re-orthogonalised and of length
// 1.  0, or the last non-zero 'DFRM' answer.  Nothing moves without a
// context or point, or while deformation is suspended; a given frame is
// set to the identity in every case.
std::int32_t DeformPointDirect(DeformerContext* context, std::int32_t vertexIndex, double point[3],
                               Atlas::Matrix4* frame, double normal[3]);
// The stream walk, unless deformation is suspended or there is no stream
// (0, nothing moves).  The stream is converted in place: evaluate only the
// element's deformed-geometry buffer, never one that is shipped or diffed.
std::int32_t DeformElementIfEnabled(std::vector<std::uint8_t>* stream, std::int32_t vertexIndex, double point[3],
                                    double normal[3], double (*frame)[3]);
// Whether the element takes its deformation from the ancestor: it is the
// ancestor, or every element from it up to the ancestor inherits (bit 7 of
// the hierarchy flag word).
bool InheritsDeformationFrom(const Element* ancestor, const Element* element);
// The nearest ancestor with deformer data, or null.
Element* DeformedAncestor(const Element* element);
constexpr std::uint32_t kElementInheritsDeformation = 1u << kHierDeformFromAncestor;
