#pragma once
// The i386 plug-in of the bridge benchmarks: each 'GENM' calls
// TW_GetRectWidth({10, 20, 50, 80}) this many times, through the bridge.
inline constexpr int kHostCallsPerGenerate = 1000;
