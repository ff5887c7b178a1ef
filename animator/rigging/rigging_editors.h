#pragma once
// The editors of the rigging's elements and of links, which their dialogs
// install when they are built.
#include "animator/scene/element_editor_slot.h"

using LinkEditor = ElementEditorSlot<struct LinkEditorTag>;
using WorldEditor = ElementEditorSlot<struct WorldEditorTag>;
using IKHandleEditor = ElementEditorSlot<struct IKHandleEditorTag>;
using ForceEditor = ElementEditorSlot<struct ForceEditorTag>;
using SmokeEditor = ElementEditorSlot<struct SmokeEditorTag>;
