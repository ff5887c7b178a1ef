#pragma once
// A model plug-in instance attached to its group, and the controllers
// (plug-in parents) the groups below plug-in groups keep.
#include "plugins/abi/plugin_records.h"

struct Element;
struct PlugInInstance;

// The instance serves the element through the model host callback and
// becomes its attachment; nothing when either is null.
void AttachModelPlugIn(Element* element, PlugInInstance* instance);
// The host callback every model plug-in instance serves its group through,
// for instances made again from undo or project data.
HostCallbackProc GetModelPlugInHostCallback();
// A group: its controller cleared.  Null: while plug-in instances exist,
// the controller of every group with no plug-in group among its ancestors.
// (The groups a given element controls are released by
// Group_ClearPlugInParentRefs.)
void ClearGroupController(Element* group);
