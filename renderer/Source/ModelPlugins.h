#pragma once
// Objects of a frame made by model plug-ins.  A plug-in object whose
// descendants follow it in the frame is held back until they are read.
#include <cstdint>

// Runs (or holds back) the model plug-in of an object record, taking over
// its control block.
void ReadPluginModel(std::int32_t fileIndex, void* control);
// Counts the group just read for the held-back plug-in and runs every
// plug-in whose descendants are complete.
void UpdatePluginHierarchy();
