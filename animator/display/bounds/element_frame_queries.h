#pragma once
// Small matrix queries of one element for the views and the render export.
#include <cstdint>

struct Element;
namespace Atlas {
struct Matrix4;
}

// The inverse of the element's world matrix with its y column negated; the
// identity so flipped for null, an element that is not full, one with skin,
// or a world matrix that cannot be inverted.
void Element_GetInverseFlippedMatrix(const Element* element, Atlas::Matrix4* out);
// The same of the saved copy of the world matrix.
void Element_GetInverseFlippedSavedMatrix(const Element* element, Atlas::Matrix4* out);
// Whether the element's local matrix is not the identity (false for null).
bool Element_HasLocalMatrix(const Element* element);
