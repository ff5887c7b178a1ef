#pragma once
// Host services of the bridge built by later stages (QuickTime and 32-bit
// plug-in runs); each takes the command record of its request.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

LATER_STAGE std::int32_t HostQuickTime(unsigned char* commandRecord);
// 'OPLG' and 'CPLG': the outcome is the record's status word.
LATER_STAGE void PluginLibraryExec(unsigned char* commandRecord);
// A plug-in selector: the plug-in's result.
LATER_STAGE std::int32_t PluginExec(unsigned char* commandRecord);
