/*
 * Links a plug-in instance and its group in both directions, and clears the plugInParent pointer
 * of one group or of those standing below no plug-in group.
 */
#include "animator/groups/model_plugin_attachment.h"

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"

namespace {

// The walk starts at the parent, so a group's own instance does not count: a top-level plug-in
// group gives false.
bool HasPlugInAncestor(const Element* element) {
  for (const Element* e = Element_GetParent(element); e; e = Element_GetParent(e))
    if (Element_GetPlugInInstance(e)) return true;
  return false;
}

}  // namespace

void AttachModelPlugIn(Element* element, PlugInInstance* instance) {
  if (!element || !instance) return;
  instance->element = element;
  instance->elementKind = std::int16_t(Atlas::ObjectNodeKind(element));
  instance->callback = GetModelPlugInHostCallback();
  Element_SetPlugInInstance(element, instance);
}

HostCallbackProc GetModelPlugInHostCallback() { return PlugInHostCallbackModel; }

void ClearGroupController(Element* group) {
  if (group) {
    if (GroupElement* g = Group_Record(group)) g->plugInParent = nullptr;
    return;
  }
  // With no instance in the list the sweep is skipped and the groups keep what they have.
  if (!PlugInFirstInstance()) return;
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
    if (!HasPlugInAncestor(e)) Group_Record(e)->plugInParent = nullptr;
}
