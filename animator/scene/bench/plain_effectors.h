#pragma once
// The benchmarks' element kind: effectors as plain full elements, so a scene
// of many keyed elements needs no kind code of its own.
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"

class PlainEffectors : public ElementKindRoutines {
 public:
  Element* Create(const FWString*) override {
    auto* e = new Element;
    Element_InitFull(e, kKindEffector);
    return e;
  }
  void Copy(const Element*, Element*) override {}
  void Free(Element* e) override {
    Element_FreeParts(e);
    delete e;
  }
};
