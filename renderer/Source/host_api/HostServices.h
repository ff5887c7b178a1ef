#pragma once
// Host services of the bridge for plug-in runs; each takes the command record
// of its request.  QuickTime is QTMovieIO2.h.
#include <cstdint>

// 'OPLG' and 'CPLG': the outcome is the record's status word.
void PluginLibraryExec(unsigned char* commandRecord);
// A plug-in selector: the plug-in's result.  The bridge's callbacks go to
// the renderer through the job's call-client operation ('PCMD'); inside a
// host that renders in its own process, to `serve` on the same record.
std::int32_t PluginExec(unsigned char* commandRecord);
using PluginCallbackServer = std::int32_t (*)(unsigned char* commandRecord);
std::int32_t PluginExec(unsigned char* commandRecord, PluginCallbackServer serve);

// Ends a 32-bit bridge the job left open: a renderer process that died
// before its 'CPLG' leaves none running for the next job.
void EndPluginRuns();

// Runs between the waits of at most 100 ms on the 32-bit bridge (the
// host's window and abort requests); true while the job's abort is asked for.
using BridgeWaitHook = bool (*)();
void SetBridgeWaitHook(BridgeWaitHook hook);
