#pragma once

#include <cstdint>

#include "base/service_slot.h"

class FWString;
struct Element;

// The per-kind entries through which the scene creates, copies and frees
// elements. Each kind's subsystem registers its routines at start-up
// (cameras NewCameraElement / CopyCameraElement / FreeCameraElement, lights
// NewLightElement ..., groups Group_Create ..., model files ModelFile_Create
// / ModelFile_Free, sounds SoundElementNew ..., and so on).
class ElementKindRoutines {
 public:
  virtual ~ElementKindRoutines() = default;
  // A new, unlinked record of the kind; a null name asks for the kind's
  // default. Failures propagate as exceptions.
  virtual Element* Create(const FWString* name) = 0;
  // Copies the settings of source into target (both of the kind).
  virtual void Copy(const Element* source, Element* target) = 0;
  // Frees the kind's data, the element's parts and the record.
  virtual void Free(Element* element) = 0;
};

// Registers the routines of a kind (null removes them); a kind without
// routines creates nothing.
void Element_SetKindRoutines(int32_t kind, ElementKindRoutines* routines);
ElementKindRoutines* Element_KindRoutines(int32_t kind);
