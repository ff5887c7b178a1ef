#include "animator/scene/element_stack.h"

#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"

namespace {

void AddWithDescendants(Element* element, std::vector<Element*>& out) {
  out.push_back(element);
  for (Atlas::ObjectNode* child = Atlas::ObjectNodeFirstChild(element); child;
       child = Atlas::ObjectNodeNextSibling(child))
    AddWithDescendants(static_cast<Element*>(child), out);
}

}  // namespace

bool ElementStack_FillModelFiles(std::vector<Element*>& out) {
  try {
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
      if (!Atlas::ObjectNodeParent(e)) AddWithDescendants(e, out);
    for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) out.push_back(e);
  } catch (...) {
    return false;
  }
  return true;
}
