/*
 * Dispatches on the element's kind: groups rebuild their derived geometry, effectors update
 * through the elements service if one is installed, other kinds are left untouched.
 */
#include "animator/scene/element_geometry.h"

#include "animator/scene/elements_services.h"
#include "animator/scene/element.h"
#include "animator/scene/group_caches.h"

void Element_RefreshGeometry(Element* element) {
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup:
      Group_RebuildDerivedGeometry(element);
      break;
    case kKindEffector:
      if (ElementsServices* elements = Elements::Get()) elements->Effector_Update(element);
      break;
    default:
      break;
  }
}
