#pragma once
// A camera of plain element records, in the scene and looked through for the
// length of a test, and gone again afterwards with its kind's routines.
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/view_element.h"

class PlainViewCamera {
 public:
  PlainViewCamera() {
    Element_RegisterKind(kKindCamera);
    Element_SetKindRoutines(kKindCamera, &routines_);
    camera = Element_Create(kKindCamera);
    if (!camera) return;
    Element_AddToScene(camera);
    SetViewElement(camera);
  }
  ~PlainViewCamera() {
    ViewElement_Reset();
    if (camera) {
      ElementList_Remove(camera);
      Element_Delete(camera);
      // The cached drawing order held it; the next test's would read it freed.
      HierarchyOrder_Invalidate();
    }
    Element_SetKindRoutines(kKindCamera, nullptr);
  }
  PlainViewCamera(const PlainViewCamera&) = delete;
  PlainViewCamera& operator=(const PlainViewCamera&) = delete;

  Element* camera = nullptr;

 private:
  scene_test::TestKindRoutines routines_{kKindCamera};
};
