#pragma once
// The transform record of a full element recomputed from its link record,
// its animated local matrix and scale, its link flags and link mode, and its
// parent's record.  A parent must be current before its children: callers go
// through the constraint driver (constraint_driver.h) or update one element
// whose parent is current.
//
// Link modes: 1 hierarchical scale, 2 own scale, 3 scaled translation; 0
// for elements that are not full.
#include <cstdint>

#include "animator/scene/element_records.h"

struct Element;

// Bits of the link flag word (the hierarchy flag word of a full element).
enum LinkFlagBit : int {
  kLinkNoParentScale = 0,
  kLinkNoParentRotation = 1,
  kLinkNoParentPosition = 2,
  kLinkUnitScale = 3,
  kLinkKeptBit6 = 6,
  kLinkNoDeformFollow7 = 7,
  kLinkNoDeformFollow8 = 8,
  kLinkRestWithAnimated = 29,  // mode 2
  kLinkFileFlagsValid = 30,
  kLinkAnimatedFirst = 31,     // modes 1 and 3
};

// Recomputes and stores the element's transform record; 0 at once for an
// element that is not full or has link mode 0, else 1.
int Element_UpdateMatrices(Element* element);
// The position of the element's pivot in its parent's link space; parentRecord
// may be null (the parent's own record is read).
void Element_PivotPosition(uint32_t linkFlags, const HierarchyLink* link, const Element* parent,
                           const TransformRecord* parentRecord, double inOut[3]);
// Moves the pivot through the parent's deformation and turns the rest matrix
// with it; nothing changes when the deformation fails.
void Element_FollowParentDeformation(Element* parent, const HierarchyLink* link, double pivotInOut[3],
                                     Atlas::Matrix4* restMatrixInOut);
// The pivot frame of the element: the space its channels move it in.
void Element_ComputeTransform(Element* element, Atlas::Matrix4* out);
// The matrix that turns world directions into the element's link frame.
void Element_ParentDirectionMatrix(Element* element, Atlas::Matrix4* out);
// (1, 1, 1) when bit 3 is set, else the scale.
void LinkScaleOrUnit(uint32_t linkFlags, const double scale[3], double out[3]);
