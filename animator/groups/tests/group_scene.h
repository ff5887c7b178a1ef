#pragma once
// A scene that makes real group elements, for the groups' tests.
#include <memory>
#include <vector>

#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

inline void StartGroupScene() {
  Scene_Start();
  Element_ResetRegistry();
  Element_RegisterKind(kKindGroup);
  Element_SetKindRoutines(kKindGroup, &Group_KindRoutines());
}

// Shown, active groups made in the scene under a parent; with dependency
// bits, each with a plug-in instance of its own.
class SceneGroups {
 public:
  GroupElement* Add(Element* parent = nullptr, int dependencies = -1) {
    Element* e = Element_Create(kKindGroup);
    Element_AddToScene(e);
    made_.push_back(e);
    e->flagWord |= 1u << kFlagActive;
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
    if (dependencies >= 0) {
      instances_.push_back(std::make_unique<PlugInInstance>());
      PlugInInstance* instance = instances_.back().get();
      Atlas::ObjectNodeInit(&instance->node, kPlugInInstanceNodeKind, 0);
      instance->capabilityFlags = std::uint32_t(dependencies);
      instance->element = e;
      Group_Record(e)->plugIn = instance;
    }
    Element_RenumberHierarchy();
    return Group_Record(e);
  }
  // The groups let go of their instances; every element of the scene goes.
  void Clear() {
    for (Element* e : made_) Group_Record(e)->plugIn = nullptr;
    made_.clear();
    while (Element* e = Element_ListHead()) {
      ElementList_Remove(e);
      Element_Delete(e);
    }
    Element_ResetRegistry();
  }

 private:
  std::vector<Element*> made_;
  std::vector<std::unique_ptr<PlugInInstance>> instances_;
};
