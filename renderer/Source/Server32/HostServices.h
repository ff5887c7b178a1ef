#pragma once
// Host services of the bridge built by later stages (32-bit plug-in runs);
// each takes the command record of its request.  QuickTime is QTMovieIO2.h.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

// 'OPLG' and 'CPLG': the outcome is the record's status word.
LATER_STAGE void PluginLibraryExec(unsigned char* commandRecord);
// A plug-in selector: the plug-in's result.
LATER_STAGE std::int32_t PluginExec(unsigned char* commandRecord);
