// The frames the drags carry displacements and axes through.
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "base/math/matrix.h"

// Yields the rotation part of the inverse of the element's cached matrix, without its translation.
void Element_GetParentDeltaMatrix(const Element* element, Atlas::Matrix4* out) {
  Atlas::Matrix4 parent, inverse;
  Element_GetCachedMatrix4(element, &parent);
  // A matrix that can't be inverted falls back to the default one, so the result is still defined.
  if (!Atlas::MatrixInvert(parent, inverse)) inverse = Atlas::Matrix4();
  Atlas::MatrixRotationPart(inverse, *out);
}

namespace {

void PivotFrame(const Element* element, int worldMatrix, Atlas::Matrix4* out) {
  *out = Atlas::Matrix4();
  // These elements get the default matrix, so callers need no check of their own.
  if (!element || !Element_IsFull(element) || Element_GetSkin(element)) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  double offset[3];
  LinkGetLinkOffset(&link, offset);
  Atlas::Matrix4 world;
  TransformGetMatrix(&element->transform, worldMatrix, &world);
  // The link offset goes in first and the world matrix is multiplied on after it; swapping them
  // would change the frame.
  Atlas::MatrixTranslate(*out, offset[0], offset[1], offset[2]);
  Atlas::MatrixPostMultiply(*out, world);
}

}  // namespace

void Element_GetPivotFrame(const Element* element, Atlas::Matrix4* out) { PivotFrame(element, 6, out); }

void Element_GetBlurPivotFrame(const Element* element, Atlas::Matrix4* out) { PivotFrame(element, 9, out); }
