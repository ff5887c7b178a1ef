#pragma once
// Objects of a frame made by model plug-ins.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

// Runs the model plug-in of an object record with its control block.
LATER_STAGE void ReadPluginModel(std::int32_t fileIndex, void* control);
// Runs the plug-in work that waited for the group just read.
LATER_STAGE void UpdatePluginHierarchy();
