/*
 * Inverts an element's world matrix into a view matrix and flips y, falling back to the identity
 * whenever there is nothing to invert.
 */
#include "animator/display/primitives/element_view_matrix.h"

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "base/math/matrix.h"

void Element_ViewMatrix(const Element* element, Atlas::Matrix4* out) {
  Atlas::MatrixSetIdentity(*out);
  if (!element || !Element_IsFull(element)) return;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  if (!Atlas::MatrixInvert(world, *out)) {
    Atlas::MatrixSetIdentity(*out);
    return;
  }
  for (auto& row : out->m) row[1] = -row[1];
}
