#pragma once
// What deforms an element as a whole: its context bound to it after
// loading, its deformer stream (own context, inherited ancestors), placing
// riders on it, and the refresh order after an edit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "animator/scene/skin_record_services.h"

namespace Atlas {
struct Matrix4;
}

// The element's context takes the element as owner and the element
// callback, then refreshes its names and lays its regions' lattices on their
// boxes.  Nothing without deformer data.
void DeformerContextRebind(Element* element);

// The element has regions to deform it, or inherits from an ancestor that
// has (skin is not yet deformed by this program).
bool ElementIsDeformed(const Element* element);
// The element's whole stream: its own context's section (with 'OCLS' when
// its first cached matrix is not the identity), then a section for each
// ancestor whose deformation it inherits, nearest first.  `capacity` is the
// storage to start with (0: the default).  False, `out` untouched, when
// nothing deforms the element.  The contexts' channels are brought to the
// current time (or the pinned time, DeformerChannelTime) first.  A skin's
// section takes its bones in `pose`.
bool GeometryBufferBuildForElement(const Element* element, std::size_t capacity, std::vector<std::uint8_t>* out,
                                   SkinPose pose = SkinPose::kNow);

// Deforms a position on the element (vertex -1) with a frame; true when it
// moved, with the frame as a matrix (rows: the deformed axes) when asked.
bool DeformPlacement(Element* element, double position[3], Atlas::Matrix4* matrix);

// Refreshes the geometry of every element of the nearest deformed
// ancestor's subtree that inherits from it, then of the ancestor itself.
void ReevaluateElementHierarchy(Element* element);
// After an edit that changes deformation: the element's inheriting subtree,
// then the element (or only the element when its parent deforms it), then
// the hierarchy of its deformed ancestor.
void UpdateDeformedElement(Element* element);
// An effector serving as a bone changed: the bones of its own context, or
// of every group above it.
void DeformersRefreshBones(Element* element);
