#pragma once
// What the map readers use of the HDR map values: the 'HDRI' options record.
#include "renderer/Source/LaterStage.h"

struct HDROptions;

// Reads the body of an 'HDRI' record (its tag consumed) from the control
// stream into a new memory-budget block; null when it cannot be had.
LATER_STAGE HDROptions* ReadHDROptions();
