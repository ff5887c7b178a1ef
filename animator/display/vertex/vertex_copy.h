#pragma once
// Copies between vertex lists of any two of the three element forms, through
// an affine transform when one is given.  Doubles going to floats are rounded
// before the transform, so a float list gets the image of what it can hold;
// a four-float destination keeps a four-float source's w and gets 1 from the
// others.
#include <cstdint>

#include "animator/display/vertex/vertex_list.h"
#include "base/math/matrix4.h"

// Elements sourceStart.. of source into destinationStart.. of destination.
// False, writing nothing, when either list is empty or of an unknown form,
// or when either range leaves its list; the destination is never grown.
bool CopyVertexRange(const VertexList* source, std::int32_t sourceStart, VertexList* destination,
                     std::int32_t destinationStart, std::int32_t count, const Atlas::Matrix4* transform);
// The destination resized to the source's count and every element copied
// untransformed; nothing when either is missing.
void CopyVertexList(const VertexList* source, VertexList* destination);
// The source's elements, through the transform, after the destination's own.
bool AppendVertexList(VertexList* destination, const VertexList* source, const Atlas::Matrix4* transform);
// The same list, or equal counts (a missing list counts 0) and every x, y, z
// within 0.00001 of its partner.
bool VertexListsEqual(const VertexList* a, const VertexList* b);
