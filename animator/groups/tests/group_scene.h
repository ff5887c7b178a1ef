#pragma once
// A scene that makes real group elements, for the groups' tests.
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

inline void StartGroupScene() {
  Scene_Start();
  Element_ResetRegistry();
  Element_RegisterKind(kKindGroup);
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
}
