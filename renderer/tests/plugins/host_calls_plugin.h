#pragma once
// The i386 plug-ins of the bridge benchmarks: each 'GENM' of the host-call
// plug-in calls TW_GetRectWidth({10, 20, 50, 80}) this many times, through
// the bridge.
inline constexpr int kHostCallsPerGenerate = 1000;
// The grid plug-in's 'GENM': this many 'ADDV' callbacks, a grid of 100 x 100.
inline constexpr int kGridVertices = 10000;
