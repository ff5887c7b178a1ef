#pragma once
// The effector and sound dialogs, and playing a sound over its time range,
// which install themselves here when they are built.
#include "animator/scene/element_editor_slot.h"

using EffectorEditor = ElementEditorSlot<struct EffectorEditorTag>;
using SoundEditor = ElementEditorSlot<struct SoundEditorTag>;
using SoundPlayer = ElementEditorSlot<struct SoundPlayerTag>;
