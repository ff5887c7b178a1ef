#pragma once
// Host services of the bridge for plug-in runs; each takes the command record
// of its request.  QuickTime is QTMovieIO2.h.
#include <cstdint>

// 'OPLG' and 'CPLG': the outcome is the record's status word.
void PluginLibraryExec(unsigned char* commandRecord);
// A plug-in selector: the plug-in's result.
std::int32_t PluginExec(unsigned char* commandRecord);
