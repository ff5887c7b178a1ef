#pragma once
// The group dialog and the model dialog of a model file, which install
// themselves here when they are built.
#include "animator/scene/element_editor_slot.h"

using GroupEditor = ElementEditorSlot<struct GroupEditorTag>;
using ModelEditor = ElementEditorSlot<struct ModelEditorTag>;
