#pragma once
// The view matrix of an element that can be looked through.
#include "base/math/matrix4.h"

struct Element;

// The inverse of the element's world matrix with its y column negated; the
// identity for an element without a full transform or a singular matrix.
void Element_ViewMatrix(const Element* element, Atlas::Matrix4* out);
