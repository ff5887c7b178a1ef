#include "animator/elements/records/camera_record.h"

#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"

CameraElement* Camera_Record(Element* element) {
  return element && Atlas::ObjectNodeKind(element) == kKindCamera && Element_IsFull(element)
             ? static_cast<CameraElement*>(element)
             : nullptr;
}

const CameraElement* Camera_Record(const Element* element) { return Camera_Record(const_cast<Element*>(element)); }
